"""test_keys.py -- the editing keys as a real terminal sends them, at the question.

usage: test_keys.py SNAKE40

Under a terminal description that names Ctrl with the arrows (tmux-256color)
and under one that does not (screen: there the device knows the xterm
sequences tmux sends), the line editor of the question gets every key it knows: the arrows, Home, End,
Ins, Del, Backspace, Tab, Esc, Ctrl+Left, Ctrl+Right, Ctrl+End, and Shift
with an arrow is that arrow. Keys it has no use for (F1, F11, F12, Page Up,
Page Down, Ctrl+Home) type nothing, whether the terminal description names
them or the device reads their sequences by the xterm forms.

The cursor keys as a terminal sends them in either mode (ESC [ A in normal
cursor mode, ESC O A in keypad mode, and Shift with them, ESC [ 1 ; 2 A) are
the same keys, sent as raw bytes: typed before the game starts, in the start
pause, in play and at the question. Bytes that never make a character
(1,100 single bytes 0xFF at the question) are dropped, and the game goes on.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import QUESTION, Session, check, run_cases  # noqa: E402

UP, DOWN, LEFT, RIGHT = "1b 5b 41", "1b 5b 42", "1b 5b 44", "1b 5b 43"
UP_KEYPAD, DOWN_KEYPAD, LEFT_KEYPAD = "1b 4f 41", "1b 4f 42", "1b 4f 44"
HOME, END, HOME_KEYPAD, END_KEYPAD = "1b 5b 48", "1b 5b 46", "1b 4f 48", "1b 4f 46"
SHIFT_UP, SHIFT_LEFT = "1b 5b 31 3b 32 41", "1b 5b 31 3b 32 44"

BINARY = sys.argv[1]

PROMPT = len(QUESTION) + 1  # the answer starts after "? "

# (keys sent, the answer afterwards, the caret's index in it)
STEPS = [
    (["-l", "abc def"], "abc def", 7),
    (["C-Left"], "abc def", 4),
    (["C-Left"], "abc def", 0),
    (["C-Right"], "abc def", 4),
    (["BSpace"], "abcdef", 3),
    (["IC"], "abcdef", 3),
    (["-l", "X"], "abcXdef", 4),
    (["Home"], "abcXdef", 0),
    (["DC"], "bcXdef", 0),
    (["End"], "bcXdef", 6),
    (["Left"], "bcXdef", 5),
    (["Left"], "bcXdef", 4),
    (["C-End"], "bcXd", 4),
    (["F1"], "bcXd", 4),
    (["F12"], "bcXd", 4),
    (["S-Left"], "bcXd", 3),
    (["S-Right"], "bcXd", 4),
    (["F11"], "bcXd", 4),
    (["PPage"], "bcXd", 4),
    (["NPage"], "bcXd", 4),
    (["C-Home"], "bcXd", 4),
    (["Right"], "bcXd", 5),  # at the end, Right adds a blank
    (["Tab"], "bcXd", 8),  # blanks up to the next multiple of 8
    (["-l", "д"], "bcXd    д", 9),
    (["Escape"], "", 0),
]


def edit(term):
    with Session("keys-" + term, BINARY, term=term) as s:
        s.wait_started()
        s.send("x")
        s.wait_question()
        top, left = s.origin()
        for keys, answer, caret in STEPS:
            s.send(*keys)
            expected = QUESTION + " " + answer
            where = "1 %d %d" % (left + PROMPT + caret, top)
            s.wait_until(
                "%s to leave %r with the caret at %d" % (" ".join(keys), answer, caret),
                lambda: s.picture_rows(s.screen())[0] == expected.rstrip()
                and s.format("#{cursor_flag} #{cursor_x} #{cursor_y}") == where)
        s.type_text("н")
        s.send("Enter")
        check(s.exit_status() == "0", "the program did not end with 0")


def send_bytes(session, hexadecimal):
    session.send("-H", *hexadecimal.split())


def first_move(before, down_bytes):
    """Down sent as raw bytes before the game starts (while the terminal is in
    its normal cursor mode) or in the start pause: the snake's first move is down."""
    with Session("bytes-" + before.replace(" ", "-"), BINARY,
                 delay=1.5 if before == "before the start" else None) as s:
        if before == "before the start":
            send_bytes(s, down_bytes)
            s.wait_started()
        else:
            s.wait_started()
            send_bytes(s, down_bytes)
        head = s.wait_for("the head going down from the start cell",
                          lambda lines: (h := s.head(lines)) and h[0] > 12 and h)
        check(head[1] == 19, "the head left its column: %s" % (head,))
        s.wait_question()
        s.type_text("н")
        s.send("Enter")
        check(s.exit_status() == "0", "the program did not end with 0")


def steered(up_bytes):
    """Up sent as raw bytes in play turns the snake."""
    with Session("bytes-play", BINARY) as s:
        s.wait_started()
        s.send("x")
        start = s.wait_for("the head", lambda lines: s.head(lines))
        send_bytes(s, up_bytes)
        s.wait_for("the head to turn up", lambda lines: (h := s.head(lines)) and h[0] < start[0])
        s.answer_no()


# (bytes, the answer afterwards, the caret's index in it)
QUESTION_BYTES = [
    ("61 62 63", "abc", 3),
    (LEFT, "abc", 2),
    (LEFT_KEYPAD, "abc", 1),
    (END, "abc", 3),
    (HOME, "abc", 0),
    (END_KEYPAD, "abc", 3),
    (HOME_KEYPAD, "abc", 0),
    (RIGHT, "abc", 1),
    (SHIFT_LEFT, "abc", 0),
    (UP, "abc", 0),  # beeps
    (DOWN_KEYPAD, "abc", 0),
]


def edited_with_bytes():
    with Session("bytes-question", BINARY) as s:
        s.wait_started()
        s.send("x")
        s.wait_question()
        top, left = s.origin()
        for sent, answer, caret in QUESTION_BYTES:
            send_bytes(s, sent)
            expected = QUESTION + " " + answer
            where = "1 %d %d" % (left + PROMPT + caret, top)
            s.wait_until(
                "%s to leave %r with the caret at %d" % (sent, answer, caret),
                lambda: s.picture_rows(s.screen())[0] == expected.rstrip()
                and s.format("#{cursor_flag} #{cursor_x} #{cursor_y}") == where)
        s.send("Escape")
        s.type_text("н")
        s.send("Enter")
        check(s.exit_status() == "0", "the program did not end with 0")


def undecodable_bytes():
    """At the question, 1,100 bytes 0xFF, each written on its own: nothing is
    typed, the game does not end, and the answer still works."""
    with Session("bytes-ff", BINARY) as s:
        s.wait_started()
        s.send("x")
        s.wait_question()
        for _ in range(1100):
            s.send("-H", "ff")
        check(s.read_file("status") is None, "the game ended: %s" % s.read_file("status"))
        s.type_text("н")
        s.wait_for("н typed after the bytes",
                   lambda lines: s.picture_rows(lines)[0] == QUESTION + " н")
        s.send("Enter")
        status = s.exit_status()
        check(status == "0", "the program ended with %s, not 0" % status)


run_cases([
    ("Down as ESC [ B typed before the start", lambda: first_move("before the start", DOWN)),
    ("Down as ESC [ B in the start pause", lambda: first_move("in the start pause", DOWN)),
    ("Down as ESC O B in the start pause",
     lambda: first_move("in the start pause", DOWN_KEYPAD)),
    ("Up as ESC [ A in play", lambda: steered(UP)),
    ("Up as ESC O A in play", lambda: steered(UP_KEYPAD)),
    ("Shift+Up as ESC [ 1 ; 2 A in play", lambda: steered(SHIFT_UP)),
    ("the cursor keys in both forms at the question", edited_with_bytes),
    ("1,100 bytes 0xFF at the question", undecodable_bytes),
    ("the editing keys under tmux-256color", lambda: edit("tmux-256color")),
    ("the editing keys under screen", lambda: edit("screen")),
])
