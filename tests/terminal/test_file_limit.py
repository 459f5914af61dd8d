"""test_file_limit.py -- a recording that reaches the file-size limit stops; the game goes on.

usage: test_file_limit.py SNAKE40 REPLAY

Under `ulimit -f 1`, snake40 --record in a real terminal (tmux): the keys
typed at the question take the recording past the limit. The game plays on
(a new game, then н, status 0); the recording stops short in whole lines and
replays; once the terminal is given back, one line says that it stopped.
SIGXFSZ sent by another process still ends the game with 128 plus its number.
"""

import atexit
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import Session, check, run_cases  # noqa: E402

BINARY, REPLAY = sys.argv[1], sys.argv[2]
WORK = tempfile.mkdtemp(prefix="snake40-filelimit-")  # the recordings, removed at the end
atexit.register(shutil.rmtree, WORK, True)
LIMITED = 'ulimit -f 1 && exec "$0" "$@"'  # a block: 512 or 1024 bytes, as the shell counts


def recorded_past_the_limit(ending, expected):
    with Session("filelimit-%s" % ending, "/bin/sh", width=160, height=30,
                 args=["-c", LIMITED, BINARY, "--record", os.path.join(WORK, ending)]) as s:
        path = os.path.join(WORK, ending)
        s.reach("question")
        # Some 1.5 KB of lines: "press a", "press backspace".
        for _ in range(60):
            s.type_text("a")
            s.send("BSpace")
        s.type_text("д")
        s.send("Enter")
        s.wait_until("the new game's head", lambda: s.head(s.screen()) is not None)
        time.sleep(1.5)  # the recording is written at least once a second
        if ending == "answer":
            s.wait_question()
            s.type_text("н")
            s.send("Enter")
        else:
            os.kill(s.game_pid(), signal.SIGXFSZ)
        status = s.exit_status()
        check(status == expected, "the program ended with %s, not %s" % (status, expected))
        s.check_terminal_restored()
        lines = [line for line in s.screen() if line.startswith("snake40:")]
        check(lines == ["snake40: the recording %s stopped: File too large" % path],
              "after the game the terminal shows %r" % s.screen())
        with open(path, "rb") as f:
            script = f.read()
    check(0 < len(script) <= 1024 and script.endswith(b"\n"),
          "the recording is %d bytes, ending %r" % (len(script), script[-40:]))
    done = subprocess.run([REPLAY], input=script, capture_output=True, timeout=60)
    check(done.returncode == 0 and done.stderr == b"",
          "the recording cut short does not replay: %d %r" % (done.returncode, done.stderr))


run_cases([
    ("played on past the limit to н", lambda: recorded_past_the_limit("answer", "0")),
    ("kill -XFSZ from another process after the limit",
     lambda: recorded_past_the_limit("kill", str(128 + signal.SIGXFSZ))),
])
