"""test_play.py -- two games played in a real terminal, steered, lost, and answered.

usage: test_play.py SNAKE40

In a 40x25 terminal with 256 colours, in an 80x30 one with 8 and in a 40x25
one that takes 24-bit colours (COLORTERM, as tmux is told its own terminal
does: -T RGB): the start
pause ends at a key, the head appears where the game starts it and moves,
turns up at the arrow, dies at the edge while the screen floods with solid
colour, the question asks on the top row with the cursor at its caret, "д"
starts a new game, "н" ends the program with status 0, and the terminal is
usable afterwards. A terminal that says in any way it takes 24-bit colours
(COLORTERM=truecolor or 24bit, RGB or tmux's Tc in its terminfo entry) shows
the EGA's own colours, and only those; any other COLORTERM changes nothing.
Ctrl+S is the machine's Pause key: nothing of the game runs until the next
key, which ends the pause and is swallowed.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import QUESTION, Failure, Session, check, run_cases  # noqa: E402

BINARY = sys.argv[1]

# The EGA's sixteen colours, as a terminal of 24 bits shows them.
EGA = [(0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
       (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
       (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
       (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF)]

# How each depth shows the head (EGA colour 13 on black): (foreground, bold),
# and its black; and the only colours it shows, where that is known. The
# 256-colour terminal gets the xterm palette's nearest colours, the 8-colour
# one the ANSI colours with bold for the bright half, one of 24 bits the
# EGA's own.
DEPTHS = {
    "256": {"head": (207, False), "black": 16, "palette": None},
    "8": {"head": (5, True), "black": 0, "palette": None},
    "24-bit": {"head": (EGA[13], False), "black": EGA[0], "palette": set(EGA)},
}
# Entries that say 24 bits in their description, compiled for the test.
RGB_TERMINFO = "snake40-rgb|tmux-256color saying 24 bits,\n\tRGB, use=tmux-256color,\n"
TC_TERMINFO = "snake40-tc|tmux-256color with tmux's flag for them,\n\tTc, use=tmux-256color,\n"


def head_moving_right(session, after_column):
    def predicate(lines):
        head = session.head(lines)
        return head if head and head[0] == 12 and head[1] > after_column else None

    return predicate


def check_head_colour(session, head, depth):
    if head is None:
        return False
    top, left = session.origin()
    cell = session.cells()[top + head[0] - 1][left + head[1] - 1]
    if cell.char != "\u263a":
        return False  # moved on between the two captures: try again
    check((cell.fg, cell.bold) == depth["head"],
          "the head is shown in colour %s%s, not %s" % (cell.fg, " bold" if cell.bold else "",
                                                      depth["head"]))
    check(cell.bg == depth["black"], "the head's background is %s, not black" % (cell.bg,))
    return True


def check_palette(picture, palette):
    """Every colour the picture's cells show is one of palette (when it is known)."""
    if palette is None:
        return
    shown = {cell.bg for row in picture for cell in row}
    shown |= {cell.fg for row in picture for cell in row if cell.char != " "}
    check(shown <= palette, "the picture shows colours %s, none of the EGA's"
          % sorted(shown - palette, key=str))


def watch_flash_until_question(session, black, palette=None):
    """Polls through the game-over flash; True when a capture showed the whole
    picture as one solid colour that is not black."""
    top, left = session.origin()
    deadline = time.monotonic() + 20
    solid = False
    while time.monotonic() < deadline:
        rows = session.cells()
        picture = [row[left:left + 40] for row in rows[top:top + 25]]
        check_palette(picture, palette)
        colours = {cell.bg for row in picture for cell in row}
        if (all(len(row) == 40 for row in picture) and len(colours) == 1
                and colours != {black} and colours != {None}
                and all(cell.char == " " for row in picture for cell in row)):
            solid = True
        text = "".join(cell.char for cell in picture[0]) if picture else ""
        if text.startswith(QUESTION):
            return solid
        time.sleep(0.01)
    raise Failure("the question never came after the snake died")


def check_caret(session, column):
    """The cursor is shown at the caret: the top row, the given picture column."""
    top, left = session.origin()
    session.wait_until("the cursor at column %d of the question" % column,
                       lambda: session.format("#{cursor_flag} #{cursor_x} #{cursor_y}")
                       == "1 %d %d" % (left + column - 1, top))


def play(width, height, term, depth_name, child_env=None, features=None):
    depth = DEPTHS[depth_name]
    with Session("play-%dx%d" % (width, height), BINARY, width, height, term,
                 child_env=child_env, features=features) as s:
        s.wait_started()
        check(s.format("#{cursor_flag}") == "0", "the cursor shows during the start pause")
        # A key that is no arrow ends the pause; the snake keeps its way right.
        s.send("x")
        first = s.wait_for("the head on row 12", lambda lines: s.head(lines))
        check(first[0] == 12 and 20 <= first[1] <= 40,
              "the head first appeared at %s, not on row 12 right of column 19" % (first,))
        moved = s.wait_for("the head to move right", head_moving_right(s, first[1]))
        s.wait_until("the head's colour", lambda: check_head_colour(s, s.head(s.screen()), depth))

        # Up turns it: the column stays, the rows fall, and the top edge kills it.
        s.send("Up")
        turned = s.wait_for("the head to turn up",
                            lambda lines: (h := s.head(lines)) and h[0] < 12 and h)
        check(turned[1] >= moved[1], "the head went left: %s after %s" % (turned, moved))
        s.wait_for("the head to climb", lambda lines: (h := s.head(lines)) and h[0] < turned[0]
                   and h[1] == turned[1])
        solid = watch_flash_until_question(s, depth["black"], depth["palette"])
        check(solid, "no capture of the flash showed the screen as one solid colour")
        s.wait_for("the question alone on the cleared screen",
                   lambda lines: (rows := s.picture_rows(lines))[0] == QUESTION
                   and all(row == "" for row in rows[1:]))
        check_caret(s, len(QUESTION) + 2)

        # "д" shows as typed, Enter starts a new game from the same place.
        s.type_text("д")
        s.wait_for("д typed after the question",
                   lambda lines: s.picture_rows(lines)[0] == QUESTION + " д")
        check_caret(s, len(QUESTION) + 3)
        s.send("Enter")
        again = s.wait_for("the head of the new game", lambda lines: s.head(lines))
        check(again[0] == 12 and again[1] >= 19, "the new game's head is at %s" % (again,))
        s.wait_until("the cursor hidden in play", lambda: s.format("#{cursor_flag}") == "0")
        s.wait_question()

        s.type_text("н")
        s.wait_for("н typed", lambda lines: s.picture_rows(lines)[0] == QUESTION + " н")
        s.send("Enter")
        status = s.exit_status()
        check(status == "0", "the program ended with status %s, not 0" % status)
        s.check_terminal_restored()


def depth_said(child_env, terminfo, term, depth_name):
    """The head in play shows in the colours of the depth that the terminal's
    setting and description give."""
    depth = DEPTHS[depth_name]
    with Session("depth", BINARY, term=term, child_env=child_env, terminfo=terminfo,
                 features="RGB") as s:
        s.reach("play")
        s.wait_until("the head's colour", lambda: check_head_colour(s, s.head(s.screen()), depth))
        check_palette(s.cells()[:25], depth["palette"])


def paused():
    """During play Ctrl+S: 2 s later the head has not moved. Up ends the pause
    and is swallowed (the head goes on right); the next Up turns it."""
    with Session("pause", BINARY) as s:
        s.wait_started()
        s.send("x")
        s.wait_for("the head on row 12", lambda lines: s.head(lines))
        s.send("C-s")
        time.sleep(0.3)  # a frame that was running ends
        still = s.head(s.screen())
        time.sleep(2.0)
        check(s.head(s.screen()) == still,
              "the head moved during the pause: %s, then %s" % (still, s.head(s.screen())))
        s.send("Up")
        moved = s.wait_for("the head to go on right after the pause",
                           lambda lines: (h := s.head(lines)) and h[1] > still[1] and h)
        check(moved[0] == still[0], "the Up that ended the pause turned the head: %s" % (moved,))
        s.send("Up")
        s.wait_for("the next Up to turn the head",
                   lambda lines: (h := s.head(lines)) and h[0] < still[0])
        s.answer_no()


DEPTH_CASES = [
    # name, the game's environment, a terminfo source, TERM, the depth shown
    ("COLORTERM=24bit", {"COLORTERM": "24bit"}, None, "tmux-256color", "24-bit"),
    ("RGB in the terminfo entry", None, RGB_TERMINFO, "snake40-rgb", "24-bit"),
    ("tmux's Tc in the terminfo entry", None, TC_TERMINFO, "snake40-tc", "24-bit"),
    ("COLORTERM of another value", {"COLORTERM": "256color"}, None, "tmux-256color", "256"),
]

run_cases([
    ("a 40x25 terminal with 256 colours", lambda: play(40, 25, "tmux-256color", "256")),
    ("an 80x30 terminal with 8 colours", lambda: play(80, 30, "screen", "8")),
    ("a 40x25 terminal of 24 bits (COLORTERM=truecolor)",
     lambda: play(40, 25, "tmux-256color", "24-bit", {"COLORTERM": "truecolor"}, "RGB")),
] + [
    ("24-bit colours or not: %s" % name,
     lambda env=env, terminfo=terminfo, term=term, depth=depth:
     depth_said(env, terminfo, term, depth))
    for name, env, terminfo, term, depth in DEPTH_CASES
] + [
    ("Ctrl+S pauses until the next key, which it swallows", paused),
])
