"""run_recorded.py -- runs the game in a tmux pane and records how it ended.

usage: run_recorded.py DIR [--keep-hup-ignored] [--delay SECONDS] [--most SECONDS]
                        -- COMMAND [ARG...]

Writes DIR/modes-before (stty -g before the game), DIR/pid (the game's
process id) at start and DIR/status (its exit status, or "killed N" when a
signal killed it) at its end. Then, if the terminal is still there,
DIR/stty (stty -a as the game left the terminal) and DIR/modes-after (stty
-g), and asks for a line, which it writes to DIR/line: the test types one to
see that the terminal echoes and hands over whole lines again. With --delay
the game starts that long after the recorder, so that keys can be typed
before it. It gives up after 300 seconds, or the --most it is given.

The recorder itself outlives Ctrl+C and a hang-up, so that it can record
them; the game gets the default actions back (with --keep-hup-ignored it
inherits an ignored SIGHUP, as under nohup). Ctrl+Z stops the recorder only
once the game has stopped, as a shell that started the game would see it.
"""

import os
import resource
import signal
import subprocess
import sys
import time


def write(directory, name, text):
    path = os.path.join(directory, name)
    with open(path + ".part", "w", encoding="utf-8") as f:
        f.write(text)
    os.rename(path + ".part", path)


def main():
    args = sys.argv[1:]
    directory = args.pop(0)
    keep_hup_ignored = False
    delay = 0.0
    most_seconds = 300
    while args and args[0] != "--":
        option = args.pop(0)
        if option == "--keep-hup-ignored":
            keep_hup_ignored = True
        elif option == "--delay":
            delay = float(args.pop(0))
        elif option == "--most":
            most_seconds = int(args.pop(0))
    command = args[1:]
    signal.alarm(most_seconds)  # never outlive a stuck test
    for number in (signal.SIGHUP, signal.SIGINT, signal.SIGQUIT):
        signal.signal(number, signal.SIG_IGN)

    def restore_defaults():
        resource.setrlimit(resource.RLIMIT_CORE, (0, 0))  # a test that kills it leaves no core
        signal.signal(signal.SIGINT, signal.SIG_DFL)
        signal.signal(signal.SIGQUIT, signal.SIG_DFL)
        if not keep_hup_ignored:
            signal.signal(signal.SIGHUP, signal.SIG_DFL)

    def modes():
        done = subprocess.run(["stty", "-g"], capture_output=True, text=True, timeout=10)
        return done.stdout.strip()

    write(directory, "modes-before", modes())
    time.sleep(delay)
    game = subprocess.Popen(command, preexec_fn=restore_defaults)

    def stop_with_the_game(number, frame):
        # Until the game has stopped (or ended: it is left to be waited for).
        os.waitid(os.P_PID, game.pid, os.WSTOPPED | os.WEXITED | os.WNOWAIT)
        os.kill(os.getpid(), signal.SIGSTOP)

    signal.signal(signal.SIGTSTP, stop_with_the_game)
    write(directory, "pid", str(game.pid))
    code = game.wait()
    write(directory, "status", str(code) if code >= 0 else "killed %d" % -code)
    try:
        stty = subprocess.run(["stty", "-a"], capture_output=True, text=True, timeout=10)
        write(directory, "stty", stty.stdout + stty.stderr)
        write(directory, "modes-after", modes())
        sys.stdout.write("type a line: ")
        sys.stdout.flush()
        write(directory, "line", sys.stdin.readline())
        sys.stdin.readline()  # until the pane is closed
    except (OSError, subprocess.SubprocessError):
        pass  # the terminal is gone


if __name__ == "__main__":
    main()
