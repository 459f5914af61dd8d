#!/usr/bin/env python3
"""test_failures.py -- every failure of the platform: one clear line and status 1, or the game goes on

  test_failures.py font      --snake40 P --replay P   no font, or a file that is no font
  test_failures.py display   --snake40 P              the window asked for and no display
  test_failures.py sdl       --snake40 P              SDL cannot start its video driver
  test_failures.py terminal  --snake40 P              no terminal, an unknown or too small one
  test_failures.py script    --replay P               the replay tool's own errors keep status 2
  test_failures.py audio     --snake40 P              no sound: the game plays on, beeps and all
  test_failures.py record_start --snake40 P           a game that never starts keeps --record's file
  test_failures.py arguments --snake40 P              arguments not taken, outside texts quoted
  test_failures.py play_errors --snake40 P --fixtures DIR  --play refuses what the replay refuses
  test_failures.py memory    --snake40 P              a script larger than the memory: one line
  test_failures.py display_choice --snake40 P         which display each environment gives, and
                                                      nothing foreign on standard error

Each run of a program has a deadline: a hang fails the test as surely as a
crash does. A failure must say what is wrong on one line of standard error,
starting with the program's name, and write nothing on standard output.
"""
import argparse
import concurrent.futures
import fcntl
import os
import pty
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

# The shared test modules are read straight from the source tree, leaving no compiled copies there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import xvfb  # noqa: E402
from checks import FONT_PATH, SKIPPED, Failure, check, poll, run_main, skipped  # noqa: E402

RUN_SECONDS = 30


def base_env():
    """The environment without any display, display choice, driver, font or colour setting."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SNAKE40_DISPLAY", "SDL_VIDEODRIVER",
                 "SDL_AUDIODRIVER", "SNAKE40_FONT", "COLORTERM"):
        env.pop(name, None)
    return env


def run(argv, extra=None, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, input_bytes=None):
    env = base_env()
    env.update(extra or {})
    try:
        done = subprocess.run(argv, env=env, stdin=stdin if input_bytes is None else None,
                              input=input_bytes, stdout=stdout, stderr=subprocess.PIPE,
                              timeout=RUN_SECONDS)
    except subprocess.TimeoutExpired:
        raise Failure("%s did not end within %d s" % (" ".join(argv), RUN_SECONDS))
    return done


def check_one_line(name, done, program, status, *words):
    """Status as expected, one line "program: ..." on standard error naming the words."""
    err = done.stderr.decode(errors="replace")
    check(done.returncode >= 0, "%s: killed by signal %d; standard error: %r"
          % (name, -done.returncode, err))
    check(done.returncode == status, "%s: status %d, not %d; standard error: %r"
          % (name, done.returncode, status, err))
    lines = err.split("\n")
    check(len(lines) == 2 and lines[1] == "", "%s: standard error is not one line: %r" % (name, err))
    line = lines[0]
    # A text from outside is quoted escaped: nothing in the line reaches the terminal raw.
    check(not any(ord(c) < 0x20 or 0x7f <= ord(c) <= 0x9f for c in line),
          "%s: the line holds control characters: %r" % (name, line))
    check(line.startswith(program + ": ") and len(line) > len(program) + 6,
          "%s: the line does not say what is wrong: %r" % (name, line))
    check(len(line) < 200, "%s: the line is %d characters long" % (name, len(line)))
    for word in words:
        check(word in line, "%s: %r does not mention %r" % (name, line, word))
    if done.stdout is not None:
        check(done.stdout == b"", "%s: wrote on standard output: %r" % (name, done.stdout[:200]))


def font(snake40, replay):
    folder = tempfile.mkdtemp(prefix="snake40-font-")
    try:
        missing = os.path.join(folder, "missing.psf.gz")
        junk = os.path.join(folder, "junk.psf")
        with open(junk, "wb") as f:
            f.write(b"\x36\x04\x00\x10" + b"\xff" * 100)  # a 16-line font, and cut short
        empty = os.path.join(folder, "empty.psf.gz")
        open(empty, "wb").close()
        # Opening a FIFO for reading waits for a writer that never comes.
        fifo = os.path.join(folder, "fifo.psf.gz")
        os.mkfifo(fifo)
        cases = [("missing", missing, "cannot open font"), ("not a font", junk, "not an 8x8"),
                 ("empty", empty, "not an 8x8"), ("a folder", folder, "not a file"),
                 ("a FIFO", fifo, "not a file"), ("a device", "/dev/zero", "not a file")]
        script = b"start\nframes 3\nscreen\n"
        for what, path, words in cases:
            # Whichever display would be chosen, the font is read first.
            for display in ("window", "terminal"):
                done = run([snake40], {"SNAKE40_FONT": path, "SNAKE40_DISPLAY": display})
                check_one_line("snake40, font %s, %s" % (what, display), done, "snake40", 1,
                               words, path)
            done = run([replay], {"SNAKE40_FONT": path}, input_bytes=script)
            check_one_line("snake40-replay, font %s" % what, done, "snake40-replay", 1, words, path)
        # The console-data font by default, and the same font named outright.
        if os.path.exists(FONT_PATH):
            for extra in ({}, {"SNAKE40_FONT": FONT_PATH}):
                done = run([replay], extra, input_bytes=script)
                check(done.returncode == 0 and done.stderr == b"" and len(done.stdout) > 0,
                      "snake40-replay with the font %r: status %d, %r"
                      % (extra, done.returncode, done.stderr))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def display(snake40):
    cases = [
        ("the window asked for, DISPLAY unset", {"SNAKE40_DISPLAY": "window"}),
        ("the window asked for, a display nobody serves",
         {"SNAKE40_DISPLAY": "window", "DISPLAY": xvfb.unserved_display()}),
        ("an unknown display choice", {"SNAKE40_DISPLAY": "teletype"}),
    ]
    for name, extra in cases:
        check_one_line(name, run([snake40], extra), "snake40", 1)


def sdl(snake40):
    cases = [
        ("no such video driver", {"SNAKE40_DISPLAY": "window", "SDL_VIDEODRIVER": "nonexistent"}),
        ("no such video driver, a display nobody serves",
         {"SNAKE40_DISPLAY": "window", "SDL_VIDEODRIVER": "nonexistent",
          "DISPLAY": xvfb.unserved_display()}),
        ("the X11 driver, a display nobody serves",
         {"SNAKE40_DISPLAY": "window", "SDL_VIDEODRIVER": "x11", "DISPLAY": xvfb.unserved_display()}),
    ]
    for name, extra in cases:
        check_one_line(name, run([snake40], extra), "snake40", 1)


def run_in_pty(snake40, extra, rows, columns, args=()):
    """snake40 on a terminal of the given size; standard error on a pipe of its own."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))
    env = base_env()
    env.update(extra)
    process = subprocess.Popen([snake40] + list(args), env=env, stdin=slave, stdout=slave,
                               stderr=subprocess.PIPE, start_new_session=True)
    os.close(slave)
    deadline = time.monotonic() + RUN_SECONDS
    err = b""
    try:
        # Drain the terminal so the program never blocks on writing to it.
        open_fds = [master, process.stderr.fileno()]
        while open_fds and time.monotonic() < deadline:
            ready, _, _ = select.select(open_fds, [], [], 0.1)
            for fd in ready:
                try:
                    chunk = os.read(fd, 4096)
                except OSError:
                    chunk = b""
                if not chunk:
                    open_fds.remove(fd)
                elif fd != master:
                    err += chunk
            if process.poll() is not None and process.stderr.fileno() not in open_fds:
                break
        try:
            process.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
            raise Failure("snake40 on a %dx%d terminal did not end" % (columns, rows))
    finally:
        os.close(master)
        process.stderr.close()
    return subprocess.CompletedProcess([snake40], process.returncode, None, err)


def terminal(snake40):
    cases = [
        ("no terminal, no display", {}, False),
        ("the terminal asked for, no terminal", {"SNAKE40_DISPLAY": "terminal"}, False),
        # Typing at a terminal, but the picture would go into a pipe.
        ("the terminal asked for, output on a pipe", {"SNAKE40_DISPLAY": "terminal"}, True),
    ]
    for name, extra, keyboard_on_terminal in cases:
        if keyboard_on_terminal:
            master, slave = pty.openpty()
            try:
                done = run([snake40], extra, stdin=slave, stdout=subprocess.PIPE)
            finally:
                os.close(slave)
                os.close(master)
        else:
            done = run([snake40], extra, stdout=subprocess.DEVNULL)
        check_one_line(name, done, "snake40", 1)
    for name, extra, rows, columns in [
        ("an unknown terminal type", {"SNAKE40_DISPLAY": "terminal", "TERM": "no-such-terminal"},
         30, 80),
        ("a terminal smaller than 40x25", {"SNAKE40_DISPLAY": "terminal", "TERM": "xterm"}, 20, 30),
    ]:
        check_one_line(name, run_in_pty(snake40, extra, rows, columns), "snake40", 1)


def script(replay):
    folder = tempfile.mkdtemp(prefix="snake40-script-")
    try:
        shown = b"start\nframes 1\nscreen\npng shot\n"
        cases = [
            ("a malformed line", [replay], b"start\nframes 0\n", "line 2: "),
            ("a line that cannot be obeyed", [replay], b"frames 1\n", "line 1: "),
            ("a script that cannot be read", [replay, os.path.join(folder, "none")], b"", "none"),
            ("a folder as the script", [replay, folder], b"", folder),
            ("two scripts", [replay, "a", "b"], b"", "snake40-replay: "),
            ("an unknown option", [replay, "--pngdir", folder], b"", "--pngdir"),
            ("a png line without --png-dir", [replay], shown, "line 4: "),
            ("a full disk", [replay, "--png-dir", folder], shown, "standard output"),
            ("no folder for the pictures", [replay, "--png-dir", os.path.join(folder, "none")],
             shown, "none/shot.png"),
        ]
        for name, argv, text, words in cases:
            if name == "a full disk":
                with open("/dev/full", "wb") as full:
                    done = run(argv, input_bytes=text, stdout=full)
            else:
                done = run(argv, input_bytes=text)
            err = done.stderr.decode(errors="replace")
            check(done.returncode == 2, "%s: status %d, %r" % (name, done.returncode, err))
            check(err.count("\n") == 1 and err.endswith("\n") and words in err,
                  "%s: standard error is not one line saying %r: %r" % (name, words, err))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# --- snake40's command line, --record and --play ------------------------------------------

PRECIOUS = b"precious\n"


def record_start(snake40):
    """A game that never starts leaves a recording's file as it was, and makes none."""
    folder = tempfile.mkdtemp(prefix="snake40-record-")
    try:
        cases = [
            # name, environment, the terminal's rows and columns (None: no terminal)
            ("no terminal", {}, None),
            ("a terminal smaller than 40x25", {"SNAKE40_DISPLAY": "terminal", "TERM": "xterm"},
             (20, 30)),
            ("SNAKE40_DISPLAY=bogus", {"SNAKE40_DISPLAY": "bogus"}, (30, 80)),
            ("a missing font", {"SNAKE40_DISPLAY": "terminal", "TERM": "xterm",
                                "SNAKE40_FONT": os.path.join(folder, "none.psf.gz")}, (30, 80)),
        ]
        for name, extra, size in cases:
            kept, new = os.path.join(folder, "kept.script"), os.path.join(folder, "new.script")
            with open(kept, "wb") as f:
                f.write(PRECIOUS)
            for what, path in (("an existing file", kept), ("a new name", new)):
                case = "%s, %s" % (name, what)
                if size is None:
                    done = run([snake40, "--record", path], extra, stdout=subprocess.DEVNULL)
                else:
                    done = run_in_pty(snake40, extra, size[0], size[1], ["--record", path])
                check_one_line(case, done, "snake40", 1)
            with open(kept, "rb") as f:
                text = f.read()
            check(text == PRECIOUS, "%s: the existing file now holds %r" % (name, text[:100]))
            check(not os.path.exists(new), "%s: a new name was made into a file" % name)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_in_pty_until_shown(snake40, extra, args):
    """snake40 on an 80x30 terminal until it has drawn the game, then SIGTERM: its status."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
    env = base_env()
    env.update(extra)
    process = subprocess.Popen([snake40] + list(args), env=env, stdin=slave, stdout=slave,
                               stderr=subprocess.PIPE, start_new_session=True)
    os.close(slave)
    shown = b""
    try:
        deadline = time.monotonic() + RUN_SECONDS
        while len(shown) < 200 and process.poll() is None and time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.1)
            if ready:
                try:
                    shown += os.read(master, 65536)
                except OSError:
                    break
        check(len(shown) >= 200, "snake40 %s drew no game: %r" % (" ".join(args), shown[:200]))
        process.send_signal(signal.SIGTERM)
        status = process.wait(timeout=RUN_SECONDS)
        return status, process.stderr.read()
    finally:
        if process.poll() is None:
            process.kill()
            process.wait()
        os.close(master)
        process.stderr.close()


def arguments(snake40):
    """Every argument snake40 does not take, and every text from outside it quotes: one
    line each, escaped, status 1."""
    folder = tempfile.mkdtemp(prefix="snake40-args-")
    server = None
    try:
        malformed = os.path.join(folder, "malformed.script")
        with open(malformed, "wb") as f:
            f.write(b"frames 0\n")
        png = os.path.join(folder, "png.script")
        with open(png, "wb") as f:
            f.write(b"png x\n")
        fifo = os.path.join(folder, "fifo")
        os.mkfifo(fifo)
        listening = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        sock = os.path.join(folder, "listener")
        listening.bind(sock)
        missing = os.path.join(folder, "none", "game.script")
        newline = os.path.join(folder, "no\nsuch", "a.script")
        escape = os.path.join(folder, "\x1b]0;pwned\x07")
        recorded = os.path.join(folder, "game.script")
        terminal = {"SNAKE40_DISPLAY": "terminal", "TERM": "xterm"}
        other_master, other_terminal = pty.openpty()
        cases = [
            # name, arguments, environment, where it runs, words of the line
            ("--record=FILE", ["--record=" + missing], {}, "pipe", ["recording", missing]),
            ("--play=FILE", ["--play=" + malformed], {}, "pipe", ["line 1:"]),
            ("--play and a png line", ["--play", png], {}, "pipe", ["line 1:", "png", "--play"]),
            ("an unknown option", ["--frob"], {}, "pipe", ["--frob"]),
            ("an unknown short option", ["-r", recorded], {}, "pipe", ["-r"]),
            ("an option's misspelling", ["--records", recorded], {}, "pipe", ["--records"]),
            ("an argument", [recorded], {}, "pipe", [recorded]),
            ("--record without FILE", ["--record"], {}, "pipe", ["--record", "FILE"]),
            ("--play without FILE", ["--play"], {}, "pipe", ["--play", "FILE"]),
            ("--record= without FILE", ["--record="], {}, "pipe", ["--record", "FILE"]),
            ("--play= without FILE", ["--play="], {}, "pipe", ["--play", "FILE"]),
            ("--record twice", ["--record", recorded, "--record=" + recorded], {}, "pipe",
             ["--record"]),
            ("--version to a full disk", ["--version"], {}, "full", ["standard output"]),
            ("--help to a full disk", ["--help"], {}, "full", ["standard output"]),
            ("--record into a FIFO", ["--record", fifo], terminal, "terminal", ["FIFO", fifo]),
            ("--record into a socket", ["--record", sock], terminal, "terminal",
             ["socket", sock]),
            ("--play - from the terminal", ["--play", "-"], terminal, "terminal",
             ["standard input"]),
            ("--play from a terminal", ["--play", os.ttyname(other_terminal)], terminal,
             "terminal", [os.ttyname(other_terminal), "terminal"]),
            ("TERM with a newline", [], {"SNAKE40_DISPLAY": "terminal", "TERM": "a\nb"},
             "terminal", ["a\\nb"]),
            ("TERM with an escape sequence", [],
             {"SNAKE40_DISPLAY": "terminal", "TERM": "\x1b]0;pwned\x07"}, "terminal",
             ["\\e]0;pwned\\x07"]),
            ("SNAKE40_DISPLAY with an escape sequence", [], {"SNAKE40_DISPLAY": "\x1b[2Jx\ny"},
             "pipe", ["\\e[2Jx\\ny"]),
            ("DISPLAY with an escape sequence", [],
             {"SNAKE40_DISPLAY": "window", "DISPLAY": "\x1b]0;pwned\x07"}, "pipe", []),
            ("a font path with an escape sequence", [], {"SNAKE40_FONT": escape}, "pipe",
             ["\\e]0;pwned\\x07"]),
            ("a recording's path with a newline", ["--record", newline], {}, "pipe",
             ["no\\nsuch"]),
            ("a script's path with an escape sequence", ["--play", escape], {}, "pipe",
             ["\\e]0;pwned\\x07"]),
        ]
        for name, args, extra, where, words in cases:
            if where == "full":
                with open("/dev/full", "wb") as full:
                    done = run([snake40] + args, extra, stdout=full)
            elif where == "terminal":
                done = run_in_pty(snake40, extra, 30, 80, args)
            else:
                done = run([snake40] + args, extra)
            check_one_line(name, done, "snake40", 1, *words)
        listening.close()
        os.close(other_master)
        os.close(other_terminal)
        check(os.path.exists(fifo) and not os.path.exists(os.path.dirname(missing))
              and not os.path.exists(recorded), "a refused recording changed the folder")
        # --record=FILE records: the game's first lines are in FILE.
        status, err = run_in_pty_until_shown(snake40, terminal, ["--record=" + recorded])
        check(status == 143 and err == b"", "--record=FILE: status %d, %r" % (status, err))
        check(os.path.exists(recorded), "--record=FILE wrote no recording")
        with open(recorded, "rb") as f:
            heading = f.readline()
        check(heading.startswith(b"# A game of snake40"),
              "--record=FILE wrote no recording: %r" % heading)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


def play_errors(snake40, fixtures):
    """Every fixture the replay refuses, played by --play in a terminal: the same words
    after "snake40: cannot play FILE: ", and status 1."""
    folder = tempfile.mkdtemp(prefix="snake40-play-")
    try:
        issue = os.path.join(folder, "after_the_end.script")
        with open(issue, "w", encoding="utf-8") as f:
            f.write('start\nframes 30\nanswer "н"\nframes 1\n')
        cases = [(issue, "line 4: the program has ended")]
        for name in sorted(os.listdir(fixtures)):
            if name.endswith(".stderr"):
                with open(os.path.join(fixtures, name), encoding="utf-8") as f:
                    words = f.read().rstrip("\n")
                cases.append((os.path.join(fixtures, name[:-len(".stderr")] + ".script"), words))
        check(len(cases) > 1, "no refused fixtures in " + fixtures)
        terminal = {"SNAKE40_DISPLAY": "terminal", "TERM": "xterm", "LANG": "C.UTF-8",
                    "LC_ALL": "C.UTF-8"}
        # Each plays at the game's own pace: a few seconds, all at once.
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            done = list(pool.map(lambda case: run_in_pty(snake40, terminal, 30, 80,
                                                         ["--play", case[0]]), cases))
        for (path, words), result in zip(cases, done):
            check_one_line(os.path.basename(path), result, "snake40", 1,
                           "snake40: cannot play %s: %s" % (path, words))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


def memory(snake40):
    """A script too large for the memory there is: one line and status 1, never an abort."""
    folder = tempfile.mkdtemp(prefix="snake40-memory-")
    try:
        fifo = os.path.join(folder, "endless")
        os.mkfifo(fifo)

        def endless():
            try:
                with open(fifo, "wb") as f:
                    while True:
                        f.write(b"frames 1\n" * 4096)
            except OSError:  # the reader has gone
                pass

        for name, args, feed in [("/dev/zero", ["--play", "/dev/zero"], None),
                                 ("/dev/zero on standard input", ["--play", "-"], "/dev/zero"),
                                 ("an endless FIFO", ["--play", fifo], endless)]:
            writer = None
            if callable(feed):
                writer = threading.Thread(target=feed, daemon=True)
                writer.start()
            stdin = open(feed, "rb") if isinstance(feed, str) else subprocess.DEVNULL
            try:
                limited = ["sh", "-c", 'ulimit -v 400000 && exec "$0" "$@"', snake40]
                process = subprocess.run(limited + args, env=base_env(), stdin=stdin,
                                         stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                         timeout=RUN_SECONDS * 4)
            except subprocess.TimeoutExpired:
                raise Failure("%s: snake40 --play did not end" % name)
            finally:
                if stdin is not subprocess.DEVNULL:
                    stdin.close()
            check_one_line(name, process, "snake40", 1, "cannot")
            if writer is not None:
                writer.join(RUN_SECONDS)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    return 0


# --- The game without sound, in a window under Xvfb ----------------------------------------

def asks_question(server, window):
    """True when the window shows the question: something lit in the prompt's cells of
    row 1 and every other row black (in play the status row is lit, in the flash
    everything is)."""
    out = server.xdotool("getwindowgeometry", "--shell", window) or ""
    values = dict(line.split("=", 1) for line in out.split() if "=" in line)
    if "X" not in values:
        return False
    x0, y0 = int(values["X"]), int(values["Y"])
    width, height = int(values["WIDTH"]), int(values["HEIGHT"])
    # The picture stands at 4:3 in the middle of the window, each of its 200 rows
    # 1.2 times as tall as its 320 columns are wide.
    scale = min(width / 320.0, height / 240.0)
    left, top = x0 + (width - 320 * scale) / 2, y0 + (height - 240 * scale) / 2
    rgb = server.shot().rgb

    def lit(x, y):
        return rgb(int(left + (x + 0.5) * scale), int(top + (y + 0.5) * 1.2 * scale)) != (0, 0, 0)
    prompt = any(lit(x, y) for x in range(0, 8 * 16) for y in range(0, 8))
    rest = any(lit(x, y) for x in range(0, 320, 3) for y in range(8, 200, 3))
    return prompt and not rest


def audio(snake40):
    reason = xvfb.missing(FONT_PATH)
    if reason:
        return skipped(reason)
    for driver in ("nonexistent", "dummy"):
        server = xvfb.XServer(base_env())
        try:
            env = dict(server.env)
            env.update({"SNAKE40_DISPLAY": "window", "SDL_AUDIODRIVER": driver})
            stderr = tempfile.TemporaryFile()
            process = subprocess.Popen([snake40], env=env, stdin=subprocess.DEVNULL,
                                       stdout=subprocess.DEVNULL, stderr=stderr)
            try:
                window = poll("the window", lambda: server.find_window(process), seconds=60.0,
                              every=0.05)
                server.xdotool("windowfocus", window)
                # Up ends the start pause and sends the snake into the top edge.
                server.xdotool("key", "Up")
                poll("the question", lambda: asks_question(server, window), seconds=60.0,
                     every=0.05)
                # Up and Down are refused at the question with a beep that has no
                # sound card to go to; then n and Enter end the program.
                for keys in (["Up"], ["Up", "Down"], ["n", "Return"]):
                    check(server.xdotool("key", "--delay", "50", *keys) is not None,
                          "xdotool could not press " + " ".join(keys))
                try:
                    status = process.wait(timeout=RUN_SECONDS)
                except subprocess.TimeoutExpired:
                    raise Failure("SDL_AUDIODRIVER=%s: snake40 did not end after n" % driver)
                stderr.seek(0)
                err = stderr.read().decode(errors="replace")
                check(status == 0, "SDL_AUDIODRIVER=%s: status %d, %r" % (driver, status, err))
                check(err == "", "SDL_AUDIODRIVER=%s: wrote on standard error: %r" % (driver, err))
            finally:
                xvfb.end(process)
        finally:
            server.close()
    return 0


# --- Which display each environment gives ----------------------------------------------------

class StartedInTerminal:
    """snake40 on a terminal of its own (80x30, TERM=xterm); what it writes there is kept."""

    def __init__(self, snake40, env):
        self.master, slave = pty.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 30, 80, 0, 0))
        self.stderr = tempfile.TemporaryFile()
        self.process = subprocess.Popen([snake40], env=env, stdin=slave, stdout=slave,
                                        stderr=self.stderr, start_new_session=True)
        os.close(slave)
        self.shown = b""

    def read_terminal(self, seconds):
        ready, _, _ = select.select([self.master], [], [], seconds)
        if ready:
            try:
                self.shown += os.read(self.master, 65536)
            except OSError:
                pass

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def wait_exit(self):
        deadline = time.monotonic() + RUN_SECONDS
        while self.process.poll() is None:
            check(time.monotonic() < deadline, "snake40 did not end")
            self.read_terminal(0.05)
        return self.process.returncode

    def close(self):
        xvfb.end(self.process)
        os.close(self.master)


def game_window(server):
    """snake40's visible window on the server, or None."""
    if server is None:
        return None
    found = server.xdotool("search", "--onlyvisible", "--name", "^snake40$")
    return found.split()[0] if found and found.split() else None


def chosen_display(started, server):
    """"window" or "terminal": where the game shows itself first."""
    deadline = time.monotonic() + 60
    while time.monotonic() < deadline:
        started.read_terminal(0.05)
        if len(started.shown) > 200:
            return "terminal"
        if game_window(server):
            return "window"
        if started.process.poll() is not None:
            raise Failure("snake40 ended with status %d before it showed the game: %r"
                          % (started.process.returncode, started.error_text()))
    raise Failure("snake40 showed the game nowhere")


def play_out(started, server, window):
    """A short game to its end in the window: Up into the top edge, a refused Up at the
    question (a beep, or silence where there is no sound), then n and Enter."""
    server.xdotool("windowfocus", window)
    server.xdotool("key", "Up")
    poll("the question", lambda: asks_question(server, window), seconds=60.0, every=0.05)
    for keys in (["Up"], ["n", "Return"]):
        check(server.xdotool("key", "--delay", "50", *keys) is not None,
              "xdotool could not press " + " ".join(keys))
    return started.wait_exit()


def display_choice(snake40):
    reason = xvfb.missing(FONT_PATH)
    if reason:
        return skipped(reason)
    runtime = tempfile.mkdtemp(prefix="snake40-runtime-")  # a session folder with no Wayland socket
    stale = {"WAYLAND_DISPLAY": "wayland-9"}
    cases = [
        # name, the environment's own settings, DISPLAY of an X server, the display expected
        ("SDL_VIDEODRIVER=dummy in a terminal", {"SDL_VIDEODRIVER": "dummy"}, False, "terminal"),
        ("SDL_VIDEODRIVER=offscreen in a terminal", {"SDL_VIDEODRIVER": "offscreen"}, False,
         "terminal"),
        ("SDL_VIDEODRIVER=dummy with DISPLAY", {"SDL_VIDEODRIVER": "dummy"}, True, "terminal"),
        ("a stale WAYLAND_DISPLAY with DISPLAY", stale, True, "window"),
        ("a stale WAYLAND_DISPLAY in a session folder with DISPLAY",
         dict(stale, XDG_RUNTIME_DIR=runtime), True, "window"),
        ("a stale WAYLAND_DISPLAY without DISPLAY", stale, False, "terminal"),
        ("a stale WAYLAND_DISPLAY in a session folder without DISPLAY",
         dict(stale, XDG_RUNTIME_DIR=runtime), False, "terminal"),
        ("no XDG_RUNTIME_DIR", {}, True, "window"),
        ("an XDG_RUNTIME_DIR that does not exist", {"XDG_RUNTIME_DIR": "/nonexistent/run"}, True,
         "window"),
        ("no sound device (ALSA)", {"SDL_AUDIODRIVER": "alsa", "AUDIODEV": "hw:99"}, True,
         "window"),
        ("no sound server (PulseAudio)",
         {"SDL_AUDIODRIVER": "pulseaudio", "PULSE_SERVER": "unix:/nonexistent/pulse"}, True,
         "window"),
    ]
    server = xvfb.XServer(base_env())
    try:
        for name, extra, with_display, expected in cases:
            env = base_env()
            env.pop("XDG_RUNTIME_DIR", None)
            env["TERM"] = "xterm"
            env.update(extra)
            if with_display:
                env["DISPLAY"] = server.env["DISPLAY"]
            started = StartedInTerminal(snake40, env)
            try:
                chosen = chosen_display(started, server)
                check(chosen == expected, "%s: the game plays in the %s, not the %s"
                      % (name, chosen, expected))
                if chosen == "window":
                    status, wanted = play_out(started, server, game_window(server)), 0
                else:
                    started.process.send_signal(signal.SIGTERM)
                    status, wanted = started.wait_exit(), 143
                err = started.error_text()
                check(status == wanted, "%s: status %d, not %d: %r" % (name, status, wanted, err))
                check(err == "", "%s: standard error holds %r" % (name, err))
            finally:
                started.close()
    finally:
        server.close()
        shutil.rmtree(runtime, ignore_errors=True)
    return 0


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kind", choices=["font", "display", "sdl", "terminal", "script", "audio",
                                         "display_choice", "record_start", "arguments",
                                         "play_errors", "memory"])
    parser.add_argument("--snake40")
    parser.add_argument("--replay")
    parser.add_argument("--fixtures")
    args = parser.parse_args()
    kinds = {
        "font": lambda: font(args.snake40, args.replay),
        "display": lambda: display(args.snake40),
        "sdl": lambda: sdl(args.snake40),
        "terminal": lambda: terminal(args.snake40),
        "script": lambda: script(args.replay),
        "audio": lambda: audio(args.snake40),
        "display_choice": lambda: display_choice(args.snake40),
        "record_start": lambda: record_start(args.snake40),
        "arguments": lambda: arguments(args.snake40),
        "play_errors": lambda: play_errors(args.snake40, args.fixtures),
        "memory": lambda: memory(args.snake40),
    }
    return run_main(args.kind, kinds[args.kind])


if __name__ == "__main__":
    sys.exit(main())
