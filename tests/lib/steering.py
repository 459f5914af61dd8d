"""steering.py -- hands on the game's keys, for terminal and window alike

RandomHand, seeded, steers with the arrows (two in one frame now and then)
and fires, and answers every question as the display's own answer function
does (typing, editing, then "д"). A snake that lives on for 8 s is sent into
the top edge, so that every run has its second game. square_turn steers a
snake round and round a small square, clear of the edges, for as long as a
measurement plays.
"""
import time

ARROWS = ["Up", "Down", "Left", "Right"]


class RandomHand:
    def __init__(self, rng, press, fire, question_up, answer, pause=(0.05, 0.45)):
        """press(*keys) presses keys by the display's names, fire is the name of
        the space bar, question_up() tells whether the question is shown,
        answer() answers it; pause is the range of seconds between two moves."""
        self.rng, self.press, self.fire = rng, press, fire
        self.question_up, self.answer, self.pause = question_up, answer, pause
        self.questions = []  # when each question was answered
        self.started = time.monotonic()

    def play(self, seconds):
        until = time.monotonic() + seconds
        rng = self.rng
        while time.monotonic() < until:
            if self.question_up():
                self.answer()
                self.questions.append(time.monotonic())
                continue
            if time.monotonic() - (self.questions[-1] if self.questions else self.started) > 8:
                self.press("Up")
                time.sleep(0.2)
                continue
            pick = rng.random()
            if pick < 0.75:
                self.press(rng.choice(ARROWS))
            elif pick < 0.85:
                self.press(self.fire)
            else:
                self.press(rng.choice(ARROWS), rng.choice(ARROWS))
            time.sleep(rng.uniform(*self.pause))


# Up, left, down, right: a turn every five cells keeps the snake on a square of five a side.
SQUARE = ["Up", "Left", "Down", "Right"]


def square_turn(turn, head=None):
    """The key of the turn-th turn round the square; where the head (row and column in
    the picture, 1-based) has drifted towards an edge, the key back towards the middle."""
    if head:
        row, column = head
        if row < 5:
            return "Down"
        if row > 18:
            return "Up"
        if column < 8:
            return "Right"
        if column > 32:
            return "Left"
    return SQUARE[turn % 4]
