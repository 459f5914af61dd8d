"""test_signals.py -- Ctrl+C, every signal that ends a process, and a closed terminal end the game cleanly.

usage: test_signals.py SNAKE40

Each way out is tried in a different wait of the game (the start pause, the
frame pause, the question's endless key wait): the program ends with status
128 plus the signal's number and, where the terminal survives, leaves it as it
was: its modes, its normal screen, its cursor, its cursor keys. So does every
other signal whose default action ends a process (the table below), and a
signal while the game is paused with Ctrl+S ends it at once. A closed
terminal (its pane or window killed) ends the game too, also when it ignores
SIGHUP as under nohup, within a frame (or so) of the terminal going: its
frame's pause watches the terminal's hang-up though not its keys. A program dying of abort or a fault still gives the
terminal back. After Ctrl+Z and fg the terminal is the game's again, before
any key is pressed, and the game goes on; so it is after a SIGSTOP to the
job, whose stop the shell saw.
"""

import os
import signal
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from tmux_harness import Session, check, process_alive, run_cases  # noqa: E402

BINARY = sys.argv[1]


def ends_with(name, stage, stop, expected, term="tmux-256color"):
    with Session(name, BINARY, term=term) as s:
        s.reach(stage)
        stop(s)
        status = s.exit_status()
        allowed = expected if isinstance(expected, tuple) else (str(expected),)
        check(status in allowed, "the program ended with %s, not %s" % (status, allowed[0]))
        s.check_terminal_restored()


def ctrl_c(session):
    session.send("C-c")


def kill_with(number):
    return lambda session: os.kill(session.game_pid(), number)


def closed_terminal(name, how, keep_hup_ignored):
    with Session(name, BINARY, keep_hup_ignored=keep_hup_ignored) as s:
        s.reach("play")
        pid = s.game_pid()
        s.tmux(how, "-t", "game")
        status = s.exit_status()
        check(status == "129", "the program ended with %s, not 129" % status)
        s.wait_until("the game's process to be gone", lambda: not process_alive(pid))


# Far more than a frame and the time the recorder takes to write the status
# down, far less than a game would go on for: not a measure of speed.
NOTICED_SECONDS = 2.0


def closed_terminal_noticed(name, stage):
    """The pane killed under nohup: no SIGHUP comes, only the terminal hangs up."""
    with Session(name, BINARY, keep_hup_ignored=True) as s:
        s.reach("play")
        if stage == "paused":
            s.send("C-s")
            time.sleep(0.5)
        killed = time.monotonic()
        s.tmux("kill-pane", "-t", "game")
        status = s.exit_status()
        took = time.monotonic() - killed
        check(status == "129", "the program ended with %s, not 129" % status)
        check(took < NOTICED_SECONDS, "the game noticed its terminal gone %.1f s late" % took)


def stopped_and_continued():
    """Ctrl+Z in play: the shell gets the terminal back as it was; fg: the game
    takes it again (second screen, keypad mode, hidden cursor) and draws the
    picture before any key is pressed, and the first key after it steers."""
    with Session("stop", BINARY, shell=True) as s:
        s.reach("play")
        s.send("C-z")
        s.wait_for("the shell to say the job stopped",
                   lambda lines: any("Stopped" in line for line in lines))
        s.wait_until("the terminal given back for the stop",
                     lambda: s.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}")
                     == "0 1 0")
        s.type_text("fg")
        s.send("Enter")
        # Nothing is pressed until the terminal is the game's again.
        s.wait_until("the terminal taken again after fg",
                     lambda: s.format("#{alternate_on} #{cursor_flag} #{keypad_cursor_flag}")
                     == "1 0 1")
        before = s.wait_for("the picture drawn again", lambda lines: s.head(lines))
        s.send("Up")
        s.wait_for("the head to turn up at the first key after fg",
                   lambda lines: (h := s.head(lines)) and h[0] < before[0])
        s.answer_no()


def stopped_from_outside():
    """SIGSTOP to the job (kill -STOP %1): the shell takes the terminal with its
    own modes; fg: the game takes it again and reads its keys as before."""
    with Session("sigstop", BINARY, shell=True) as s:
        s.reach("play")
        os.killpg(os.getpgid(s.game_pid()), signal.SIGSTOP)
        s.wait_for("the shell to say the job stopped",
                   lambda lines: any("Stopped" in line for line in lines))
        s.type_text("fg")
        s.send("Enter")
        before = s.wait_for("the picture drawn again", lambda lines: s.head(lines))
        s.send("Up")
        s.wait_for("the head to turn up at the first key after fg",
                   lambda lines: (h := s.head(lines)) and h[0] < before[0])
        s.answer_no()


def paused_then(stop):
    def ending(session):
        session.send("C-s")
        time.sleep(0.5)
        stop(session)
    return ending


# Every other signal whose default action ends a process, in one wait or another.
TABLE = [("SIG" + name, stage) for name, stage in [
    ("QUIT", "play"), ("PIPE", "play"), ("USR1", "start pause"), ("USR2", "question"),
    ("ALRM", "play"), ("XCPU", "question"), ("VTALRM", "start pause"), ("PROF", "play"),
    ("XFSZ", "question"), ("SYS", "play"), ("TRAP", "question"), ("STKFLT", "play"),
    ("PWR", "start pause"), ("IO", "question"), ("RTMIN", "play"), ("RTMAX", "question"),
]]


def table_case(name, stage):
    number = int(getattr(signal, name))
    where = {"play": "in play", "start pause": "in the start pause", "question": "at the question"}
    return ("%s %s" % (name, where[stage]),
            lambda: ends_with(name.lower(), stage, kill_with(number), 128 + number))


run_cases([
    ("Ctrl+C in the start pause", lambda: ends_with("int-pause", "start pause", ctrl_c, 130)),
    ("Ctrl+C in play", lambda: ends_with("int-play", "play", ctrl_c, 130)),
    ("SIGTERM in play", lambda: ends_with("term-play", "play", kill_with(signal.SIGTERM), 143)),
    ("SIGTERM in play, a terminal without a second screen",
     lambda: ends_with("term-linux", "play", kill_with(signal.SIGTERM), 143, term="linux")),
    ("SIGTERM at the question",
     lambda: ends_with("term-question", "question", kill_with(signal.SIGTERM), 143)),
    ("SIGHUP at the question",
     lambda: ends_with("hup-question", "question", kill_with(signal.SIGHUP), 129)),
    ("Ctrl+C at the question", lambda: ends_with("int-question", "question", ctrl_c, 130)),
    # An exception that nobody catches ends in abort; a fault in SIGSEGV. Neither
    # runs a destructor, and the program dies by the signal as it should.
    ("SIGABRT in play",
     lambda: ends_with("abrt-play", "play", kill_with(signal.SIGABRT), "killed 6")),
    # (Under AddressSanitizer its report of the fault ends the program with 1.)
    ("SIGSEGV at the question",
     lambda: ends_with("segv-question", "question", kill_with(signal.SIGSEGV),
                       ("killed 11", "1"))),
    ("SIGTERM while paused with Ctrl+S",
     lambda: ends_with("term-paused", "play", paused_then(kill_with(signal.SIGTERM)), 143)),
    ("SIGHUP while paused with Ctrl+S",
     lambda: ends_with("hup-paused", "play", paused_then(kill_with(signal.SIGHUP)), 129)),
] + [table_case(name, stage) for name, stage in TABLE] + [
    ("Ctrl+Z and fg in play", stopped_and_continued),
    ("SIGSTOP to the job and fg in play", stopped_from_outside),
    ("the pane killed", lambda: closed_terminal("kill-pane", "kill-pane", False)),
    ("the window killed", lambda: closed_terminal("kill-window", "kill-window", False)),
    ("the window killed under nohup",
     lambda: closed_terminal("kill-nohup", "kill-window", True)),
    ("the pane killed under nohup in play, noticed within a frame",
     lambda: closed_terminal_noticed("hangup-play", "play")),
    ("the pane killed under nohup while Ctrl+S holds play, noticed at once",
     lambda: closed_terminal_noticed("hangup-paused", "paused")),
])
