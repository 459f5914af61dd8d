"""window_harness.py -- snake40 in a real window under Xvfb, and its picture read back

A Game runs the program on an XServer of the test's own (xvfb.py: Xvfb on a
display it picks, its screen memory a file); keys go in through xdotool as a
player's keyboard sends them. The window is read back as the 320x200 colour
indexes the game drew, glyph by glyph where text is wanted, and compared
pixel for pixel with what a replay of the game's recording shows.
"""
import fcntl
import gzip
import os
import pty
import resource
import signal
import subprocess
import tempfile
import termios
import time

import held
import xvfb
from checks import FONT_PATH, Failure, check, poll

PALETTE = [
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
]
COLOUR_OF = {((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255): i for i, rgb in enumerate(PALETTE)}
HEAD_COLOUR = 13
PROMPT = "Продолжить (д/н)? "
# Where the 320x200 picture must stand in a window of each size: x, y, width, height.
PICTURE_RECT = {
    (960, 720): (0, 0, 960, 720),
    (1280, 720): (160, 0, 960, 720),
    (960, 1000): (0, 140, 960, 720),
    (2560, 1440): (320, 0, 1920, 1440),
    (640, 480): (0, 0, 640, 480),
}


def load_font():
    with gzip.open(FONT_PATH) as f:
        data = f.read()
    check(data[0:2] == b"\x36\x04" and data[3] == 8, "the console font is not an 8x8 PSF1 font")
    return [data[4 + 8 * c: 12 + 8 * c] for c in range(256)]


class Shot(xvfb.Shot):
    """One look at the X screen, which must be in 24-bit colour."""

    def __init__(self, data):
        super().__init__(data)
        check(self.bits_per_pixel == 32 and self.masks == (0xFF0000, 0xFF00, 0xFF),
              "the X screen is not 24-bit colour")

    def picture(self, window, rect):
        """The 320x200 colour indexes scaled back from the centre of each picture pixel
        (-1 where a window pixel is no palette colour)."""
        wx, wy = window
        x0, y0, w, h = rect
        xs = [wx + x0 + (2 * px + 1) * w // 640 for px in range(320)]
        rows = []
        for py in range(200):
            y = wy + y0 + (2 * py + 1) * h // 400
            rows.append([COLOUR_OF.get(self.rgb(x, y), -1) for x in xs])
        return rows


class XServer(xvfb.XServer):
    """x_helper (tests/window/x_helper.cpp) gives д and н keys of their own; without it
    the server has the US keys alone."""

    def __init__(self, x_helper, size="1280x1024", more_screens=()):
        env = dict(os.environ)
        for name in ("WAYLAND_DISPLAY", "SNAKE40_DISPLAY", "SDL_VIDEODRIVER", "COLORTERM"):
            env.pop(name, None)
        super().__init__(env, size, more_screens)
        # The Russian letters the test types get keys of their own, as a Russian layout
        # has them: xdotool's remapping of a spare key for the moment of a press races a
        # busy program that reads the key map after the press.
        if x_helper is not None:
            subprocess.run([x_helper, "map", "Cyrillic_de", "Cyrillic_en"], env=self.env,
                           check=True, timeout=30)

    def shot(self, screen=0):
        return Shot(self.screen_bytes(screen))


def signals_as_a_shell_leaves_them(in_terminal=False, file_size_limit=None):
    """For the child: SIGINT and SIGQUIT as a shell leaves them for a job in the foreground
    (a test run in the background has them ignored); in_terminal: the terminal on its
    standard input is its own, as the terminal a player starts the game from;
    file_size_limit: the bytes ulimit -f allows, where there is a limit."""
    def prepare():
        for number in (signal.SIGINT, signal.SIGQUIT):
            signal.signal(number, signal.SIG_DFL)
        if file_size_limit is not None:
            resource.setrlimit(resource.RLIMIT_FSIZE, (file_size_limit, file_size_limit))
        if in_terminal:
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)
    return prepare


class EarlyEnd(Failure):
    """The game ended before its window appeared."""


class Game:
    """snake40 running in a window on the X server; in_terminal: started from a terminal
    of its own (self.terminal is the terminal's other end), else with no terminal. As a
    context manager, stopped at the end of the block."""

    def __init__(self, server, snake40, env_extra=None, in_terminal=False, args=(),
                 file_size_limit=None):
        self.file_size_limit = file_size_limit
        try:
            self.start(server, snake40, env_extra, in_terminal, args)
        except EarlyEnd as early:
            # Seen twice in hundreds of runs, each time under a full parallel suite: the
            # game gone within a fraction of a second of a fresh server's start. Said
            # aloud, and tried once more, so that the cause shows in the log.
            print("note: %s; starting it once more" % early)
            self.start(server, snake40, env_extra, in_terminal, args)

    def start(self, server, snake40, env_extra, in_terminal, args):
        self.server = server
        env = dict(server.env)
        env.pop("SNAKE40_FLASH", None)  # the game's own default, unless the test sets it
        env.update(env_extra or {})
        self.flash = env.get("SNAKE40_FLASH")
        self.stderr = tempfile.TemporaryFile()
        self.terminal = None
        if in_terminal:
            self.terminal, slave = pty.openpty()
            try:
                self.process = subprocess.Popen(
                    [snake40] + list(args), env=env, stdin=slave, stdout=slave, stderr=self.stderr,
                    preexec_fn=signals_as_a_shell_leaves_them(True, self.file_size_limit))
            finally:
                os.close(slave)
        else:
            self.process = subprocess.Popen(
                [snake40] + list(args), env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=self.stderr,
                preexec_fn=signals_as_a_shell_leaves_them(False, self.file_size_limit))
        self.window = poll("the window", self.find_window, seconds=60, every=0.05)
        self.font = load_font()

    def find_window(self):
        if self.process.poll() is not None:
            raise EarlyEnd("snake40 ended with status %d before its window appeared: %s"
                           % (self.process.returncode, self.error_text().strip()))
        return self.server.find_window(self.process)

    def geometry(self):
        out = self.server.xdotool("getwindowgeometry", "--shell", self.window) or ""
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return (int(values["X"]), int(values["Y"])), (int(values["WIDTH"]), int(values["HEIGHT"]))

    def focus(self):
        self.server.xdotool("windowfocus", self.window)
        (x, y), (w, h) = self.geometry()
        self.server.xdotool("mousemove", str(x + w // 2), str(y + h // 2))

    def key(self, *names):
        check(self.server.xdotool("key", "--delay", "30", *names) is not None,
              "xdotool could not press " + " ".join(names))

    def picture(self):
        position, size = self.geometry()
        check(size in PICTURE_RECT, "unexpected window size %dx%d" % size)
        return self.server.shot().picture(position, PICTURE_RECT[size])

    def head(self, picture=None):
        """The cell (column, row) where the snake's head glyph stands in its colour."""
        picture = picture or self.picture()
        cells = []
        for row in range(25):
            for column in range(40):
                if cell_shows(picture, self.font, column, row, 1, HEAD_COLOUR):
                    cells.append((column + 1, row + 1))
        return cells[0] if len(cells) == 1 else None

    def wait_exit(self, seconds=20):
        try:
            return self.process.wait(timeout=seconds)
        except subprocess.TimeoutExpired:
            raise Failure("snake40 did not end")

    def error_text(self):
        self.stderr.seek(0)
        return self.stderr.read().decode(errors="replace")

    def answer_no(self):
        """н and Enter at the question: the program ends with status 0, saying nothing."""
        self.key("Cyrillic_en", "Return")
        status = self.wait_exit()
        check(status == 0, "snake40 ended with status %d: %s" % (status, self.error_text()))
        check(self.error_text() == "", "snake40 wrote on standard error: " + self.error_text())

    def title(self):
        return (self.server.xdotool("getwindowname", self.window) or "").strip()

    def wait_title(self, wanted):
        try:
            return poll("the title %r" % wanted, lambda: self.title() == wanted)
        except Failure as failure:
            raise Failure("%s; the title is %r" % (failure, self.title()))

    def stop(self):
        xvfb.end(self.process)
        if self.terminal is not None:
            os.close(self.terminal)
            self.terminal = None

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()


def cell_shows(picture, font, column, row, byte, colour):
    glyph = font[byte]
    for y in range(8):
        line = picture[row * 8 + y]
        bits = glyph[y]
        for x in range(8):
            want = colour if bits & (0x80 >> x) else 0
            if line[column * 8 + x] != want:
                return False
    return True


def question_picture(font, colour, typed=""):
    """The whole expected screen at the question: the prompt and what was typed on row 1,
    the caret under the next cell, everything else black."""
    picture = [[0] * 320 for _ in range(200)]
    text = (PROMPT + typed).encode("cp866")
    for column, byte in enumerate(text):
        for y in range(8):
            for x in range(8):
                if font[byte][y] & (0x80 >> x):
                    picture[y][column * 8 + x] = colour
    caret = len(text)
    for y in (6, 7):
        for x in range(8):
            picture[y][caret * 8 + x] = colour
    return picture


def top_row_text(game):
    """What row 1 of the window shows, read back glyph by glyph (? for no glyph)."""
    picture = game.picture()
    text = ""
    for column in range(40):
        colours = {picture[y][column * 8 + x] for y in range(8) for x in range(8)} - {0}
        colour = colours.pop() if len(colours) == 1 else 15
        byte = next((b for b in range(32, 256)
                     if cell_shows(picture, game.font, column, 0, b, colour)), None)
        text += bytes([byte]).decode("cp866") if byte is not None else "?"
    return text.rstrip()


def wait_question(game, what, typed="", colour=None, seconds=30.0):
    """Waits for the question with typed after it (in colour, when given); a failure says
    what row 1 showed instead."""
    try:
        return poll(what, lambda: (lambda c: c if c and (colour is None or c == colour) else None)(
            shows_question(game, typed)), seconds=seconds)
    except Failure as failure:
        raise Failure("%s; row 1 shows %r" % (failure, top_row_text(game)))


def shows_question(game, typed=""):
    picture = game.picture()
    colour = picture[1][1]  # the П's top bar
    if colour <= 0:
        return None
    return colour if picture == question_picture(game.font, colour, typed) else None


def flash_fill(game):
    """The colour of a flood fill covering the whole picture, or None."""
    shot = game.server.shot()
    (wx, wy), size = game.geometry()
    x0, y0, w, h = PICTURE_RECT[size]
    seen = set()
    for row in range(25):
        for column in range(40):
            seen.add(COLOUR_OF.get(shot.rgb(wx + x0 + (column * 8 + 4) * w // 320,
                                            wy + y0 + (row * 8 + 4) * h // 200), -1))
    return seen.pop() if len(seen) == 1 and 0 < min(seen | {99}) < 16 else None


def head_where(game, wanted):
    """A poll condition: the head's cell when it satisfies wanted."""
    def condition():
        head = game.head()
        return head if head and wanted(head) else None
    return condition


def reach(game, phase):
    """Brings the game to the start pause, to play or to the question."""
    game.focus()
    if phase != "start pause":
        game.key("Shift_L")
        poll("the head", game.head)
    if phase == "question":
        wait_question(game, "the question", seconds=60)


def question_up(game, picture):
    """The question stands on the top row, in whatever colour it was drawn."""
    colour = picture[1][1]
    return colour > 0 and all(cell_shows(picture, game.font, column, 0, byte, colour)
                              for column, byte in enumerate(PROMPT.strip().encode("cp866")))


def in_play(game, picture):
    """A game being played: a head, no question, and no flash (a corner on black)."""
    return (not question_up(game, picture) and picture[12 * 8][0] == 0
            and game.head(picture) is not None)


def held_in_play(game, between=None, seconds=60):
    """Stops the game (SIGSTOP) in a frame pause of a game in play; returns the picture.
    between(), when given, runs before each try (a hand that goes on playing). The game
    shows the flash (held.FLASH_SHOWN): in the gentle one a game held in it looks in play."""
    check(game.flash == held.FLASH_SHOWN["SNAKE40_FLASH"],
          "a game to be held in play is to be started with held.FLASH_SHOWN")
    pid = game.process.pid
    deadline = time.monotonic() + seconds
    while True:
        check(time.monotonic() < deadline, "the game was never caught in a frame pause")
        if between is not None:
            between()
        if held.hold(pid, seconds=1.0):
            shown = game.picture()
            if in_play(game, shown):
                return shown
            held.let_go(pid)


def replayed_picture(framedump, path, folder):
    """The picture of the frame pause a recording ended in, as the replay shows it:
    200 rows of 320 colour indexes.

    A game held in a frame pause and ended there shows the picture of the
    frames before that pause. Ended by a signal, it ends in the pause, and
    the recording holds the frames before it: the picture is that of the
    frame pause after the recording's last frame. A close of the window or a
    lost display is heard only at the window's next look, the next frame's
    key poll: the held frame runs on first, and when it ends the game (the
    head into the edge), its flash hears the end and the recording holds
    that frame too; the picture is then that of its own frame pause."""
    with open(path, encoding="utf-8") as f:
        script = f.read()
    check(script.endswith("\n"), "the recording does not end in a whole line")
    frames = held.frames_in(script)
    played = os.path.join(folder, "replayed.script")
    with open(played, "w", encoding="utf-8") as f:
        f.write(script + "frames 1\n")
    frame = frames + 1
    done = subprocess.run([framedump, played, folder, "framePause:%d" % frame],
                          capture_output=True, timeout=120)
    added_line = script.count("\n") + 1
    if done.returncode != 0 and frames > 0 and done.stderr.startswith(
            b"line %d: frames cannot run while the question waits" % added_line):
        frame = frames  # the recording's last frame ended the game
        done = subprocess.run([framedump, path, folder, "framePause:%d" % frame],
                              capture_output=True, timeout=120)
    check(done.returncode == 0, "snake40-framedump: status %d, %r" % (done.returncode, done.stderr))
    with open(os.path.join(folder, "framePause-%d.bin" % frame), "rb") as f:
        replayed = f.read()
    return [list(replayed[y * 320:(y + 1) * 320]) for y in range(200)]


def check_same_picture(what, shown, replayed):
    differing = [(x, y) for y in range(200) for x in range(320) if shown[y][x] != replayed[y][x]]
    check(not differing, "%s: %d of the window's pixels differ from the replay's, the first at %s"
          % (what, len(differing), differing[:3]))


def check_recording_begun(what, path):
    with open(path, encoding="utf-8") as f:
        script = f.read()
    check(script.startswith("# A game of snake40") and script.endswith("\n"),
          "%s: the recording does not hold its start in whole lines: %r" % (what, script))
