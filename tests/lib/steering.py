"""steering.py -- the hand on the game's keys, for terminal and window alike

RandomHand is the one made-up player of the scripted tests and of
play_cost: it looks at the live screen (question_up) so that it types at the
question (answer), and otherwise steers on the course its habits name.
On the random course, seeded, it steers with the arrows (two in one frame
now and then) and fires, and a snake that lives on for 8 s is sent into the
top edge, so that every run has its second game. On the square course it
turns every move round a small square, clear of the edges, for as long as a
measurement plays (square_turn).
"""
import collections
import time

ARROWS = ["Up", "Down", "Left", "Right"]

# What the hand does: its course ("random" or "square"), on the random course
# the shares of a single arrow and of fire (the rest two arrows at once), and
# the seconds a snake may live before it is sent into the top edge (None: for
# ever).
Habits = collections.namedtuple("Habits", "course arrow_share fire_share lives_s")
RANDOM = Habits("random", 0.75, 0.10, 8)
SQUARE_COURSE = Habits("square", 0, 0, None)


class RandomHand:
    def __init__(self, rng, press, fire, question_up, answer, pause=(0.05, 0.45),
                 habits=RANDOM):
        """press(*keys) presses keys by the display's names, fire is the name of
        the space bar, question_up() tells whether the question is shown,
        answer() answers it; pause is the range of seconds between two moves
        when the hand plays on its own (play)."""
        self.rng, self.press, self.fire = rng, press, fire
        self.question_up, self.answer, self.pause = question_up, answer, pause
        self.habits = habits
        self.questions = []  # when each question was answered
        self.started = time.monotonic()
        self.turn = 0  # the turns taken round the square in this game

    def act(self, head=None, question=None):
        """One move: the answer when the question is up (question, or else
        question_up()), else a move on the course; head is where the head is
        (row and column in the picture, 1-based), when it is known. Returns the
        seconds to wait before the next move, and whether it answered."""
        if question if question is not None else self.question_up():
            self.answer()
            self.questions.append(time.monotonic())
            self.turn = 0  # a new game from the start cell, heading right
            return 0, True
        born = self.questions[-1] if self.questions else self.started
        if self.habits.lives_s is not None and time.monotonic() - born > self.habits.lives_s:
            self.press("Up")
            return 0.2, False
        if self.habits.course == "square":
            self.press(square_turn(self.turn, head))
            self.turn += 1
            return 0, False
        rng = self.rng
        pick = rng.random()
        if pick < self.habits.arrow_share:
            self.press(rng.choice(ARROWS))
        elif pick < self.habits.arrow_share + self.habits.fire_share:
            self.press(self.fire)
        else:
            self.press(rng.choice(ARROWS), rng.choice(ARROWS))
        return rng.uniform(*self.pause), False

    def play(self, seconds):
        until = time.monotonic() + seconds
        while time.monotonic() < until:
            wait, _ = self.act()
            time.sleep(wait)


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
