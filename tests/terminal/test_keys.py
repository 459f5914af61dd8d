"""test_keys.py -- the editing keys as a real terminal sends them, at the question.

usage: test_keys.py SNAKE40

Under a terminal description that names Ctrl with the arrows (tmux-256color)
and under one that does not (screen: there the device knows the xterm
sequences tmux sends), the line editor of the question gets every key it knows: the arrows, Home, End,
Ins, Del, Backspace, Tab, Esc, Ctrl+Left, Ctrl+Right, Ctrl+End, and Shift
with an arrow is that arrow. Keys it has no use for (F1, F11, F12, Page Up,
Page Down, Ctrl+Home) type nothing, whether the terminal description names
them or the device reads their sequences by the xterm forms.
"""

import sys

from tmux_harness import QUESTION, Session, check, run_cases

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


run_cases([
    ("the editing keys under tmux-256color", lambda: edit("tmux-256color")),
    ("the editing keys under screen", lambda: edit("screen")),
])
