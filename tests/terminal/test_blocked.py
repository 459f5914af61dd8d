"""test_blocked.py -- a terminal that stops reading does not keep the game from ending.

usage: test_blocked.py SNAKE40

tmux is stopped and what its pane's terminal holds for it is filled, so that
the game's writes wait. One signal then ends the game within 2 s with 128
plus its number (abort: dies of it), both in play, where a frame's write is
held up, and at the question, where the words giving the terminal back are.
Once tmux reads again, the terminal is as it was before the game: its modes,
its normal screen, its cursor, its cursor keys.
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import Session, check, run_cases  # noqa: E402

BINARY = sys.argv[1]
BOUND_S = 2.0  # far longer than the moment the game waits for a terminal that takes nothing


def ends_while_not_reading(name, stage, number, expected):
    with Session("blocked-%s-%s" % (name.lower(), stage), BINARY) as s:
        s.reach(stage)
        pid = s.game_pid()
        with s.not_reading():
            if stage == "play":
                time.sleep(0.5)  # a frame or two: the next write waits
            os.kill(pid, number)
            sent = time.monotonic()
            status = s.wait_until("the game to end", lambda: s.read_file("status"), BOUND_S)
            took = time.monotonic() - sent
        check(status.strip() == expected, "the program ended with %s, not %s" % (status, expected))
        print("     ended %.2f s after the signal" % took)
        s.check_terminal_restored()


WHERE = {"play": "in play, a frame's write held up",
         "question": "at the question, the terminal's restore held up"}
CASES = []
for stage in ("play", "question"):
    for name in ("TERM", "INT", "HUP", "USR1", "ABRT"):
        number = int(getattr(signal, "SIG" + name))
        expected = "killed 6" if name == "ABRT" else str(128 + number)
        CASES.append(("SIG%s %s" % (name, WHERE[stage]),
                      lambda name=name, stage=stage, number=number, expected=expected:
                      ends_while_not_reading(name, stage, number, expected)))

run_cases(CASES)
