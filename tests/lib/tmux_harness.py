"""tmux_harness.py -- plays snake40 in a real terminal: a private tmux server per test.

Each Session runs the game under run_recorded.py, which writes the game's process
id and exit status to files and afterwards checks the terminal it leaves behind.
Every look at the screen polls capture-pane until a condition holds or a
generous deadline passes, so a loaded machine slows the tests but does not fail them.
"""

import contextlib
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

from checks import Failure, check, poll

RECORDER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "run_recorded.py")

HEAD = "\u263a"  # the snake's head
QUESTION = "Продолжить (д/н)?"


class Cell:
    __slots__ = ("char", "fg", "bg", "bold")

    def __init__(self, char, fg, bg, bold):
        self.char, self.fg, self.bg, self.bold = char, fg, bg, bold


_SGR = re.compile(r"\x1b\[([0-9;:]*)m")


def parse_cells(text):
    """Turns `capture-pane -e -N` output into rows of cells with their colours.

    Colours are tmux's: an int 0-255, a 24-bit colour as (red, green, blue), or None
    for the terminal's default."""
    rows = []
    fg = bg = None
    bold = False
    for line in text.split("\n"):
        cells = []
        at = 0
        while at < len(line):
            match = _SGR.match(line, at)
            if match:
                params = [int(p) if p else 0 for p in re.split("[;:]", match.group(1))]
                i = 0
                while i < len(params):
                    p = params[i]
                    if p == 0:
                        fg = bg = None
                        bold = False
                    elif p == 1:
                        bold = True
                    elif p == 22:
                        bold = False
                    elif 30 <= p <= 37:
                        fg = p - 30
                    elif 90 <= p <= 97:
                        fg = p - 90 + 8
                    elif 40 <= p <= 47:
                        bg = p - 40
                    elif 100 <= p <= 107:
                        bg = p - 100 + 8
                    elif p == 39:
                        fg = None
                    elif p == 49:
                        bg = None
                    elif p in (38, 48) and i + 2 < len(params) and params[i + 1] == 5:
                        if p == 38:
                            fg = params[i + 2]
                        else:
                            bg = params[i + 2]
                        i += 2
                    elif p in (38, 48) and i + 4 < len(params) and params[i + 1] == 2:
                        if p == 38:
                            fg = tuple(params[i + 2:i + 5])
                        else:
                            bg = tuple(params[i + 2:i + 5])
                        i += 4
                    i += 1
                at = match.end()
                continue
            if line[at] == "\x1b":  # some other sequence: skip its introducer
                at += 1
                continue
            cells.append(Cell(line[at], fg, bg, bold))
            at += 1
        rows.append(cells)
    return rows


class Session:
    """One tmux server on a private socket, one window running the game."""

    def __init__(self, name, binary, width=40, height=25, term="tmux-256color",
                 child_env=None, keep_hup_ignored=False, args=(), delay=None, shell=False,
                 most_seconds=None, features=None, terminfo=None):
        """With args, the game's command line; with delay, the game starts that
        many seconds after the pane (keys sent meanwhile are typed before it);
        with shell, the pane is an interactive shell that the recorder is
        started from, as a job; with most_seconds, the recorder gives up after
        that long instead of 300 s. COLORTERM is unset for the game unless
        child_env sets it, whatever the caller's is. With features, tmux is told
        that its terminal has them (-T, as "RGB"); with terminfo, the text of a
        terminfo source, its entries are compiled (tic -x) into a database of
        the session's own that the game reads first (TERMINFO)."""
        self.socket = "snake40-%s-%d" % (name, os.getpid())
        self.binary = binary
        self.width, self.height = width, height
        self.dir = tempfile.mkdtemp(prefix="snake40-%s-" % name)
        # The server's socket lives in the test's own directory, and goes with it.
        self.env = dict(os.environ, LANG="C.UTF-8", LC_ALL="C.UTF-8", TMUX_TMPDIR=self.dir)
        self.env.pop("TMUX", None)
        # A pane takes the server's environment: the caller's colour setting stays out.
        self.env.pop("COLORTERM", None)
        game_env = {"SNAKE40_DISPLAY": "terminal", "TERM": term, "LANG": "C.UTF-8",
                    "LC_ALL": "C.UTF-8"}
        if terminfo is not None:
            game_env["TERMINFO"] = self.compile_terminfo(terminfo)
        game_env.update(child_env or {})
        command = ["env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY", "-u", "COLORTERM",
                   "-u", "SNAKE40_FLASH"]
        command += ["%s=%s" % item for item in game_env.items()]
        command += [sys.executable, RECORDER, self.dir]
        if keep_hup_ignored:
            command.append("--keep-hup-ignored")
        if delay is not None:
            command += ["--delay", str(delay)]
        if most_seconds is not None:
            command += ["--most", str(most_seconds)]
        command += ["--", binary] + list(args)
        line = " ".join(_quote(part) for part in command)
        started = (["-T", features] if features else []) + [
            "new-session", "-d", "-s", "game", "-x", str(width), "-y", str(height)]
        if not shell:
            self.tmux(*started, line)
        else:
            self.tmux(*started, "env PS1='$ ' bash --norc --noprofile -i")
            self.wait_until("the shell's prompt", lambda: "$" in self.tmux(
                "capture-pane", "-p", "-t", "game"))
            self.type_text(line)
            self.send("Enter")
        self.tmux("set-option", "-g", "remain-on-exit", "off")

    def compile_terminfo(self, source):
        """The folder of the terminfo database compiled from source."""
        folder = os.path.join(self.dir, "terminfo")
        path = os.path.join(self.dir, "terminfo.src")
        with open(path, "w") as f:
            f.write(source)
        done = subprocess.run(["tic", "-x", "-o", folder, path], capture_output=True, text=True,
                              timeout=30)
        if done.returncode != 0:
            raise Failure("tic failed: %s" % done.stderr.strip())
        return folder

    # ---- tmux -------------------------------------------------------------

    def tmux(self, *args, check_status=True):
        """A tmux command; options of tmux itself (-T) may come before it."""
        result = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", "-u"] + list(args),
                                env=self.env, capture_output=True, text=True, timeout=30)
        if check_status and result.returncode != 0:
            raise Failure("tmux %s failed: %s" % (" ".join(args), result.stderr.strip()))
        return result.stdout

    def close(self):
        self.tmux("kill-server", check_status=False)
        # The recorder may still be writing its last file as the pane goes.
        deadline = time.monotonic() + 5
        while os.path.exists(self.dir) and time.monotonic() < deadline:
            shutil.rmtree(self.dir, ignore_errors=True)
            if os.path.exists(self.dir):
                time.sleep(0.1)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def send(self, *keys):
        self.tmux("send-keys", "-t", "game", *keys)

    def type_text(self, text):
        self.tmux("send-keys", "-t", "game", "-l", text)

    def format(self, fmt):
        return self.tmux("display-message", "-p", "-t", "game", fmt).strip()

    def resize(self, width, height):
        self.tmux("resize-window", "-t", "game", "-x", str(width), "-y", str(height))
        self.width, self.height = width, height

    def screen(self):
        """The pane's lines as text, trailing blanks cut."""
        text = self.tmux("capture-pane", "-p", "-t", "game")
        return [line.rstrip() for line in text.split("\n")[: self.height]]

    def cells(self):
        text = self.tmux("capture-pane", "-p", "-e", "-N", "-t", "game")
        return parse_cells(text)[: self.height]

    # ---- the picture --------------------------------------------------------

    def origin(self):
        """Row and column (0-based) of the picture's first cell: it is centred."""
        return (self.height - 25) // 2, (self.width - 40) // 2

    def picture_rows(self, lines):
        top, left = self.origin()
        rows = [line[left:left + 40] for line in lines[top:top + 25]]
        return rows + [""] * (25 - len(rows))  # a capture taken as the size changed

    def head(self, lines):
        """The head's cell as (row, column), 1-based in the picture, or None."""
        for row, text in enumerate(self.picture_rows(lines)):
            column = text.find(HEAD)
            if column >= 0:
                return row + 1, column + 1
        return None

    def wait_for(self, what, predicate, timeout=15.0, interval=0.05):
        """Polls the screen until predicate(lines) gives a true value; returns it."""
        deadline = time.monotonic() + timeout
        lines = []
        while True:
            lines = self.screen()
            value = predicate(lines)
            if value:
                return value
            if time.monotonic() > deadline:
                raise Failure("timed out waiting for %s; the screen was:\n%s"
                              % (what, "\n".join("|%s|" % line for line in lines)))
            time.sleep(interval)

    def wait_until(self, what, condition, timeout=15.0, interval=0.05):
        return poll(what, condition, seconds=timeout, every=interval)

    def wait_started(self):
        """Waits until the game has taken over the terminal (the start pause runs)."""
        # Its second screen, or (for a terminal without one) its hidden cursor.
        self.wait_until("the game to take over the terminal",
                        lambda: self.format("#{cursor_flag}") == "0")

    def reach(self, stage):
        """Brings the game to a wait: "start pause", "play" or "question"."""
        self.wait_started()
        if stage == "start pause":
            return
        self.send("x")
        self.wait_for("the head", lambda lines: self.head(lines))
        if stage == "question":
            self.wait_question()

    @contextlib.contextmanager
    def not_reading(self):
        """While it lasts, nothing reads the pane: tmux stands still, and what
        the pane's terminal holds for it is full, so that the game's next
        write waits. No tmux command may be given meanwhile."""
        tty = self.format("#{pane_tty}")
        server = int(self.format("#{pid}"))
        os.kill(server, signal.SIGSTOP)
        try:
            self.wait_until("tmux to stand still", lambda: process_state(server) == "T")
            fd = os.open(tty, os.O_WRONLY | os.O_NONBLOCK | os.O_NOCTTY)
            try:
                # The kernel moves what the pane holds on behind the writer's
                # back: full is when a moment later it still takes nothing.
                self.wait_until("the pane's terminal to be full", lambda: fill(fd) == 0)
            finally:
                os.close(fd)
            yield
        finally:
            os.kill(server, signal.SIGCONT)

    def wait_question(self, timeout=20.0):
        """Waits for the question on the picture's top row; returns the screen's lines."""
        return self.wait_for("the question on the top row",
                             lambda lines: self.picture_rows(lines)[0].startswith(QUESTION)
                             and lines, timeout=timeout)

    def answer_no(self):
        """At the question: н and Enter end the program with status 0, and the terminal
        is given back as it was."""
        self.wait_question()
        self.type_text("н")
        self.send("Enter")
        status = self.exit_status()
        check(status == "0", "the program ended with %s, not 0" % status)
        self.check_terminal_restored()

    # ---- the recorder's files -----------------------------------------------

    def read_file(self, name):
        try:
            with open(os.path.join(self.dir, name), encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return None

    def game_pid(self):
        text = self.wait_until("the game's process id", lambda: self.read_file("pid"))
        return int(text)

    def exit_status(self, timeout=15.0):
        """The game's exit status as text: a number, or "killed N"."""
        return self.wait_until("the game to end", lambda: self.read_file("status"), timeout).strip()

    def check_terminal_restored(self):
        """After the game: the terminal's modes are as they were before it (it
        echoes, is in cooked mode, has its flow control), its normal screen,
        cursor and cursor keys are back."""
        stty = self.wait_until("the recorder's stty report", lambda: self.read_file("stty"))
        flags = stty.split()
        for flag in ("echo", "icanon", "isig", "icrnl", "opost"):
            check(flag in flags, "stty after the game lacks %s:\n%s" % (flag, stty))
        before = self.read_file("modes-before")
        after = self.wait_until("the modes after the game", lambda: self.read_file("modes-after"))
        check(before == after, "the modes after the game are %s, not %s as before:\n%s"
              % (after, before, stty))
        self.wait_until("the normal screen to be back",
                        lambda: self.format("#{alternate_on}") == "0")
        check(self.format("#{cursor_flag}") == "1", "the cursor is hidden after the game")
        check(self.format("#{keypad_cursor_flag}") == "0",
              "the cursor keys are left in keypad mode after the game")
        # A typed line is echoed and arrives whole at Enter.
        self.wait_for("the recorder's prompt", lambda lines: any("type a line" in l for l in lines))
        # ...in the terminal's own colours: the game's are gone.
        prompt = [row for row in self.cells()
                  if "".join(cell.char for cell in row).startswith("type a line")]
        check(prompt and all(cell.fg is None and cell.bg is None and not cell.bold
                             for cell in prompt[0][:11]),
              "the text after the game is not in the terminal's own colours")
        self.type_text("still usable")
        self.wait_for("the typed line echoed", lambda lines: any("still usable" in l for l in lines))
        self.send("Enter")
        line = self.wait_until("the recorder to read the line", lambda: self.read_file("line"))
        check(line.strip() == "still usable", "the line read after the game was %r" % line)


def _quote(text):
    if re.fullmatch(r"[A-Za-z0-9_./=:-]+", text):
        return text
    return "'" + text.replace("'", "'\\''") + "'"


def fill(fd):
    """Writes to fd until it takes no more; returns how much it took."""
    taken = 0
    try:
        while True:
            taken += os.write(fd, b"." * 1024)
    except BlockingIOError:
        return taken


def process_state(pid):
    """The process's state letter (R, S, T, Z...), or None when it is gone."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0]
    except (FileNotFoundError, ProcessLookupError, IndexError):
        return None


def process_alive(pid):
    return process_state(pid) not in (None, "Z")


def resident_kb(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    return 0


def run_cases(cases):
    """Runs (name, function) pairs; prints each result and exits 1 if any failed."""
    failed = 0
    for name, case in cases:
        started = time.monotonic()
        try:
            case()
        except Exception as error:  # a failed check, or tmux itself going wrong
            failed += 1
            print("FAIL %s (%.1f s): %s" % (name, time.monotonic() - started, error))
        else:
            print("ok   %s (%.1f s)" % (name, time.monotonic() - started))
        sys.stdout.flush()
    print("%d passed, %d failed" % (len(cases) - failed, failed))
    sys.exit(1 if failed else 0)
