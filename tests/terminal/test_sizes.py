"""test_sizes.py -- terminals unfit to start in, and one resized during the game.

usage: test_sizes.py SNAKE40

Too small at start: one line on standard error naming the size needed and the
size found, status 1, the terminal untouched; the same for a terminal type
that is unknown or cannot place the cursor. Shrunk below 40x25 during play:
a notice instead of the picture while the game goes on; grown back: the whole
picture again, centred. The same at the question, whose endless key wait must
wake for it.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import QUESTION, Session, check, run_cases  # noqa: E402

BINARY = sys.argv[1]
NOTICE = "snake40 needs 40x25"


def joined_lines_after_game(session):
    """The pane's lines, wrapped ones joined, once the recorder asks for its line."""
    def lines():
        text = session.tmux("capture-pane", "-p", "-J", "-t", "game")
        found = [line.rstrip() for line in text.split("\n") if line.strip()]
        return found if found and found[-1].startswith("type a line") else None

    return session.wait_until("the recorder's prompt after the game", lines)


def too_small(width, height):
    with Session("small-%dx%d" % (width, height), BINARY, width, height) as s:
        status = s.exit_status()
        check(status == "1", "a %dx%d terminal ended with %s, not 1" % (width, height, status))
        lines = joined_lines_after_game(s)
        expected = ("snake40: the terminal must be at least 40 columns by 25 rows; it is %dx%d"
                    % (width, height))
        check(lines[:1] == [expected], "the screen after the refusal was %r" % lines)
        check(len(lines) == 2 and lines[1].startswith("type a line"),
              "more than one line was written: %r" % lines)
        s.check_terminal_restored()


def unfit(term, expected):
    with Session("unfit-" + (term or "none"), BINARY, term=term) as s:
        status = s.exit_status()
        check(status == "1", "TERM=%s ended with %s, not 1" % (term, status))
        lines = joined_lines_after_game(s)
        check(lines[:1] == ["snake40: " + expected] and len(lines) == 2,
              "the screen after TERM=%s was %r" % (term, lines))
        s.check_terminal_restored()


def check_notice(session):
    def shown(lines):
        return lines[0] == NOTICE and all(line == "" for line in lines[1:])

    session.wait_for("the size notice alone", shown)


def check_whole_picture(session, lines):
    """The picture is back in full: in play the status row is there too."""
    rows = session.picture_rows(lines)
    if rows[0].startswith(QUESTION):
        return True
    return session.head(lines) is not None and any("Патроны" in row for row in rows)


def resized_in_play():
    with Session("resize-play", BINARY) as s:
        s.wait_started()
        s.send("x")
        before = s.wait_for("the head", lambda lines: s.head(lines))
        s.resize(30, 20)
        check_notice(s)
        time.sleep(1.0)  # the game goes on meanwhile
        s.resize(40, 25)

        # The head went on moving while the notice was shown, or the snake died.
        def moved_on(lines):
            head = s.head(lines)
            at_question = s.picture_rows(lines)[0].startswith(QUESTION)
            return check_whole_picture(s, lines) and (at_question or head[1] >= before[1] + 5)

        s.wait_for("the picture redrawn, the game gone on", moved_on)
        s.resize(60, 31)  # larger: the picture moves to the middle
        s.wait_for("the picture centred in 60x31", lambda lines: check_whole_picture(s, lines)
                   and all(line[:10].strip() == "" for line in lines))
        s.answer_no()


def resized_at_question():
    with Session("resize-question", BINARY) as s:
        s.wait_started()
        s.send("x")
        s.wait_question()
        s.type_text("д")
        s.wait_for("д typed", lambda lines: s.picture_rows(lines)[0] == QUESTION + " д")
        s.resize(39, 25)
        check_notice(s)
        s.resize(50, 27)
        s.wait_for("the question and its answer redrawn centred",
                   lambda lines: s.picture_rows(lines)[0] == QUESTION + " д"
                   and lines[0] == "" and lines[1].startswith("     " + QUESTION))
        top, left = s.origin()
        s.wait_until("the cursor at the caret again",
                     lambda: s.format("#{cursor_flag} #{cursor_x} #{cursor_y}")
                     == "1 %d %d" % (left + len(QUESTION) + 2, top))
        # The answer typed before the resize still counts: a new game begins.
        s.send("Enter")
        s.wait_for("the new game's head", lambda lines: s.head(lines))
        s.wait_question()
        s.type_text("н")
        s.send("Enter")
        check(s.exit_status() == "0", "the program did not end with 0")


run_cases([
    ("30x20 at start", lambda: too_small(30, 20)),
    ("80x24 at start", lambda: too_small(80, 24)),
    ("39x25 at start", lambda: too_small(39, 25)),
    ("no terminal type", lambda: unfit("", "TERM is not set: the game cannot tell what "
                                       "terminal this is")),
    ("a terminal type nobody knows",
     lambda: unfit("nosuchterm", "the terminal type 'nosuchterm' is not known (set TERM)")),
    ("a terminal that cannot place its cursor",
     lambda: unfit("dumb", "the terminal type 'dumb' cannot place the cursor: the game needs one "
                   "that can")),
    ("shrunk and grown in play", resized_in_play),
    ("shrunk and grown at the question", resized_at_question),
])
