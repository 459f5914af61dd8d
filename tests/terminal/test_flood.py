"""test_flood.py -- 5,000 keys as fast as tmux sends them, in the middle of a game.

usage: test_flood.py SNAKE40

The game goes on at its pace (the head keeps moving; the snake dies at the
edge as it would have), the type-ahead keeps no more than its 15 presses (the
ones left over are typed at the question, so the answer shows at most 15),
memory stays flat, and the question works afterwards.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import QUESTION, Session, check, resident_kb, run_cases  # noqa: E402

BINARY = sys.argv[1]


def flood():
    with Session("flood", BINARY) as s:
        s.wait_started()
        s.send("x")
        s.wait_for("the head", lambda lines: s.head(lines))
        pid = s.game_pid()
        # Late in the game, so that the flood still fills the type-ahead when
        # the snake dies and its leftovers show at the question.
        before = s.wait_for("the head near the right edge",
                            lambda lines: (h := s.head(lines)) and h[1] >= 33 and h)
        resident_before = resident_kb(pid)
        for _ in range(5):  # 5,000 keys: Latin and Cyrillic letters
            s.type_text("xд" * 500)
        s.wait_for("the head to move on after the flood or the question",
                   lambda lines: s.picture_rows(lines)[0].startswith(QUESTION)
                   or ((h := s.head(lines)) and h[1] > before[1]))
        lines = s.wait_question()
        answer = s.picture_rows(lines)[0][len(QUESTION) + 1:]
        check(len(answer) <= 15 and set(answer) <= set("xд"),
              "the keys left for the question were %r: more than the queue's 15" % answer)
        grown = resident_kb(pid) - resident_before
        check(grown < 1024, "the game grew by %d kB during the flood" % grown)

        # Esc empties the line; "д" then starts a new game, "н" ends the next.
        s.send("Escape")
        s.wait_for("the line emptied", lambda lines: s.picture_rows(lines)[0] == QUESTION)
        s.type_text("д")
        s.send("Enter")
        s.wait_for("the new game's head", lambda lines: s.head(lines))
        s.answer_no()


run_cases([("5,000 keys in play", flood)])
