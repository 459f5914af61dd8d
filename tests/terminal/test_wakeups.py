"""test_wakeups.py -- a frame of play wakes the program once and writes to the terminal once.

usage: test_wakeups.py SNAKE40

With no key pressed, each frame of play is one epoll wait (the frame's pause,
which shows the picture first) and one write (the picture's changes): the
key poll of the frame that follows the wait so closely does not look again.
Keys typed during play do not wake the frame's pause either: it reads them
when it ends, one read for the keys of a frame. strace counts the program's
system calls over more than a second of play, in a game of its own each.
Skipped (status 77) where there is no strace or it may not trace the game.
"""

import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import Session, check  # noqa: E402
from checks import run_main, skipped  # noqa: E402

BINARY = sys.argv[1]
SECONDS = 1.2  # the head starts 21 cells from the right edge: about 2 s of play
KEYS = 5  # typed during the traced play, one at a time, a letter that steers nothing


def counts(summary):
    """The calls of each system call in strace -c's table."""
    calls = {}
    for line in summary.splitlines():
        fields = line.split()
        if len(fields) >= 5 and fields[0][0].isdigit() and not line.startswith("100.00"):
            calls[fields[-1]] = int(fields[3])
    return calls


def traced_play(s, report, keys=0):
    """Ends the start pause of the session's game and traces SECONDS of its
    play with strace -c, typing keys letters that steer nothing one at a
    time meanwhile; the calls of each system call, strace's table and what
    strace said on standard error."""
    s.wait_started()
    s.send("x")
    s.wait_for("the head", lambda lines: s.head(lines))
    tracer = subprocess.Popen(
        ["timeout", "-s", "INT", str(SECONDS), "strace", "-f", "-c", "-o", report,
         "-p", str(s.game_pid())], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for _ in range(keys):
        time.sleep(SECONDS / (keys + 1))
        s.type_text("z")
    _, errors = tracer.communicate()
    summary = open(report).read() if os.path.exists(report) else ""
    print(summary)
    return counts(summary), summary, errors


def keys_typed_in_play(folder):
    """A frame's pause sleeps through the keys typed meanwhile."""
    with Session("wakeups-keys", BINARY) as s:
        calls, _, _ = traced_play(s, os.path.join(folder, "strace-keys.txt"), KEYS)
        waits = calls.get("epoll_wait", 0) + calls.get("epoll_pwait", 0)
        frames = calls.get("write", 0)
        reads = calls.get("read", 0)
        print("%d frames with %d keys typed: %d epoll waits, %d reads"
              % (frames, KEYS, waits, reads))
        check(frames >= SECONDS * 10 / 2, "only %d writes in %.1f s of play" % (frames, SECONDS))
        check(waits <= frames + 1, "%d epoll waits in %d frames with %d keys typed: the keys "
              "woke the frame's pause" % (waits, frames, KEYS))
        check(0 < reads <= KEYS, "%d reads for %d keys typed one at a time" % (reads, KEYS))
        s.answer_no()


def main():
    if shutil.which("strace") is None:
        return skipped("no strace here")
    folder = tempfile.mkdtemp(prefix="snake40-wakeups-")
    try:
        with Session("wakeups", BINARY) as s:
            calls, summary, errors = traced_play(s, os.path.join(folder, "strace.txt"))
            if "Operation not permitted" in errors or not summary:
                return skipped("strace may not trace the game here: %s" % errors.strip())
            waits = calls.get("epoll_wait", 0) + calls.get("epoll_pwait", 0)
            writes = calls.get("write", 0)
            frames = writes  # the snake moves every frame: each frame writes
            print("%d frames: %d epoll waits, %d writes, %d system calls in all"
                  % (frames, waits, writes, sum(calls.values())))
            check(frames >= SECONDS * 10 / 2, "only %d writes in %.1f s of play" % (writes, SECONDS))
            check(waits <= frames + 1, "%d epoll waits in %d frames: more than one a frame"
                  % (waits, frames))
            check(writes <= waits + 1, "%d writes in %d wake-ups: more than one a frame"
                  % (writes, waits))
            for name in ("read", "poll", "ppoll", "select", "pselect6"):
                check(calls.get(name, 0) == 0, "%d calls of %s with no key pressed"
                      % (calls.get(name, 0), name))
            s.answer_no()
        keys_typed_in_play(folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(run_main("wakeups", main))
