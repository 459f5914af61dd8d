"""held.py -- a running game held still in one of its waits, to look at what it shows

A game shows each picture when it begins a wait and then sleeps in the
system until the wait is over. Stopped there (SIGSTOP), it shows the
picture of the last frame it ran, and nothing changes it until it goes on.
Ended while stopped there, a recording holds exactly the frames that made
that picture. A game stopped anywhere else (in a frame's own few
microseconds, or in the key poll) is let go again and tried a moment later.
"""
import os
import signal
import time

# The environment of a game that is to be held in play: the flash shows its
# fills. In the gentle flash, which a game shows unless told, most of the
# flash's waits go on showing the frame the snake died in, so a game held
# there would look as if it were in play; its recording rightly ends in the
# flash, and no frame of play follows.
FLASH_SHOWN = {"SNAKE40_FLASH": "full"}

# The system calls a wait sleeps in with a timeout, and which argument holds
# it: a number of milliseconds, or None where it is a pointer (not readable
# from outside; a pointer that is not null means a timeout).
TIMED_WAITS = {
    7: (2, True),      # poll
    232: (3, True),    # epoll_wait
    281: (3, True),    # epoll_pwait
    271: (2, False),   # ppoll
    441: (3, False),   # epoll_pwait2
    23: (4, False),    # select
    270: (4, False),   # pselect6
}

# A wait with a timeout that a stop broke off goes on in restart_syscall
# (a wait without one is simply called again).
RESTART_SYSCALL = 219


def in_timed_wait(pid):
    """True when the stopped process's main thread sleeps in a wait with a timeout."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    if not fields or not fields[0].isdigit():
        return False  # "running": not in a system call
    if int(fields[0]) == RESTART_SYSCALL:
        return True
    known = TIMED_WAITS.get(int(fields[0]))
    if known is None or len(fields) < 2 + known[0]:
        return False
    value = int(fields[1 + known[0]], 16)
    if known[1]:
        return 0 < value < 0x80000000  # milliseconds, not 0 (a look) nor -1 (no end)
    return value != 0


def stopped(pid):
    """True once the process is in the stopped state."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] in ("T", "t")
    except (OSError, IndexError):
        return False


def hold(pid, seconds=10.0):
    """Stops the process in a timed wait; returns False (and lets it go) when
    it could not be caught in one within the time."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        os.kill(pid, signal.SIGSTOP)
        while not stopped(pid):
            time.sleep(0.001)
        if in_timed_wait(pid):
            return True
        os.kill(pid, signal.SIGCONT)
        time.sleep(0.013)
    return False


def let_go(pid):
    os.kill(pid, signal.SIGCONT)


def frames_in(script):
    """How many frames a recording runs: the sum of its frames lines."""
    total = 0
    for line in script.splitlines():
        words = line.split("#", 1)[0].split()
        if len(words) == 2 and words[0] == "frames":
            total += int(words[1])
    return total
