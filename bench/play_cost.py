#!/usr/bin/env python3
"""play_cost.py -- what playing snake40 costs the machine, against a bare floor beside it

  bench/play_cost.py [--seconds N] [--pairs N] [--terminal-only | --window-only]
                     [--colours 256|24bit] [--check] [--keep DIR] [SNAKE40]

Plays the real program in pairs, each pair the game and its floor running at
the same time for N seconds (12 unless told), so that both meet the same load
of the machine and their ratio holds where the figures wander:
  terminal: the game in tmux (80x30, TERM=tmux-256color, COLORTERM unset, so
            in the xterm palette's 256 colours; with --colours 24bit,
            COLORTERM=truecolor, so in the EGA's own colours) and, in another
            session of the same tmux server, snake40-wait-floor, which waits
            100 ms in epoll and writes 20 bytes a frame and does nothing else;
  window:   the game under Xvfb and, under an Xvfb of its own, the same size,
            snake40-window-floor, a bare SDL loop of the game's window size
            that sends one cell a frame (skipped, saying so, where it is not
            built).
Each kind runs --pairs pairs (9 unless told), "quiet" and "keys" in turn:
  quiet:  keys only where the snake must turn, round a rectangle of 20 by 14
          cells (a turn every 1.4 to 2 s), and only the frames away from the
          turns counted: from 0.25 s after a key to the moment of the next.
          A key wakes the game in its pause, so these are frames of play that
          no key reaches, as the floor's;
  keys:   a turn every half second round a square of five cells a side, and
          every frame counted: keys wake the game, not the floor.
Should the snake die all the same (a bomb that came down on its way), the
question is answered "д" and play goes on; the flash and the question are not
counted. Both programs' CPU is read at the same moments from
/proc/PID/task/*/schedstat (nanoseconds, every live thread), so the ratio of
a pair is the game's CPU over the floor's across the very same stretches of
time; a move is a frame of 100 ms. The keys go to the game alone: the floors
read no key (a key left unread would wake snake40-wait-floor at once, again
and again).

Prints each pair, then for each kind the median of the pairs' ratios with its
interquartile range, against the goals (terminal at most 1.15 quiet and 1.2
with keys, window at most 1.15 quiet; the aim 1.1 for each), and the game's
bytes per move over play and over the first 20 frames of a game (at most 40
and 20, medians of the terminal's runs, in either colours). --check makes the
exit status 1 when one of these misses, or cannot be measured. SNAKE40 is the program to
play, build-bench/snake40 or build/snake40 unless told, with the floors in
its bench/ folder. --keep DIR leaves there what the terminal received and
each run's last screen. The game, tmux and the X servers are the tests' own
harnesses (tests/lib), and every one of them is ended on every path.
"""
import argparse
import glob
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
from checks import Failure  # noqa: E402
from steering import SQUARE_COURSE, RandomHand  # noqa: E402
from tmux_harness import Session  # noqa: E402
import window_harness  # noqa: E402
import xvfb  # noqa: E402

QUESTION = "Продолжить"
HALF_SECOND = 0.5
AFTER_KEY = 0.25  # a quiet stretch begins this long after the key before it
KINDS = ("quiet", "keys")
# The rectangle of the quiet course: the head turns on these columns and rows.
# The screen shows the head a frame late and a key turns it at the next frame's
# poll: it turns a cell or two past these, still well clear of the edges.
LEFT_TURN, RIGHT_TURN, TOP_TURN, BOTTOM_TURN = 10, 30, 5, 19
MIDDLE_COLUMN, MIDDLE_ROW = 20, 12
# What is gated, kind by kind: the ratio at most this, the aim 1.1.
TERMINAL_GOALS = {"quiet": 1.15, "keys": 1.2}
WINDOW_GOALS = {"quiet": 1.15}
AIM = 1.1
missed = []  # the gates missed, or not measured


def die(message):
    raise Failure(message)


def sched_ns(pid):
    """The processor time of every live thread of pid, in ns (schedstat)."""
    total = 0
    for task in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(task) as f:
                total += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return total


def proc_field(path, name):
    try:
        with open(path) as f:
            return next((int(line.split()[1]) for line in f if line.startswith(name)), 0)
    except OSError:
        return 0


def peak_rss_kb(pid):
    return proc_field("/proc/%d/status" % pid, "VmHWM:")


def written_bytes(pid):
    return proc_field("/proc/%d/io" % pid, "wchar:")


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def children(pid):
    found = []
    for stat in glob.glob("/proc/[0-9]*/stat"):
        try:
            with open(stat) as f:
                if int(f.read().rsplit(")", 1)[1].split()[1]) == pid:
                    found.append(int(stat.split("/")[2]))
        except (OSError, IndexError, ValueError):
            pass
    return found


def command_name(pid):
    try:
        with open("/proc/%d/comm" % pid) as f:
            return f.read().strip()
    except OSError:
        return ""


def find_process(pid, name, seconds=10):
    """pid, or the first of its descendants, whose command name begins like name."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        todo = [pid]
        while todo:
            at = todo.pop(0)
            if command_name(at) == name[:15]:  # the kernel keeps 15 characters of it
                return at
            todo += children(at)
        time.sleep(0.05)
    return None


def sleep_until(moment):
    left = moment - time.monotonic()
    if left > 0:
        time.sleep(left)


def end_process(pid):
    """SIGTERM, and after 5 s SIGKILL."""
    if not alive(pid):
        return
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 5
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if alive(pid):
        os.kill(pid, signal.SIGKILL)


class Reading:
    __slots__ = ("at", "game", "floor", "written")

    def __init__(self, game_pid, floor_pid):
        self.at = time.monotonic()
        self.game = sched_ns(game_pid)
        self.floor = sched_ns(floor_pid)
        self.written = written_bytes(game_pid)


class Tally:
    """The stretches of a run that are counted: the game's and the floor's CPU, the time,
    the game's bytes."""

    def __init__(self, game_pid, floor_pid):
        self.game_pid, self.floor_pid = game_pid, floor_pid
        self.game_ns = self.floor_ns = self.written = 0
        self.seconds = 0.0
        self.start_written = written_bytes(game_pid)
        self.first20 = None  # bytes of the game's first 20 frames
        self.questions = 0
        self.rss = 0
        self.kind = None

    def read(self):
        return Reading(self.game_pid, self.floor_pid)

    def count(self, begin, end):
        self.game_ns += end.game - begin.game
        self.floor_ns += end.floor - begin.floor
        self.written += end.written - begin.written
        self.seconds += end.at - begin.at

    def moves(self):
        return self.seconds * 10

    def ratio(self):
        return self.game_ns / self.floor_ns if self.floor_ns > 0 else 0.0


class TerminalDisplay:
    def __init__(self, session):
        self.session = session
        self.lines = []

    def look(self):
        """Whether the snake is in play, whether the question is up, and the head's cell
        (row and column in the picture, 1-based) or None."""
        self.lines = self.session.screen()
        question = any(QUESTION in line for line in self.lines)
        head = None if question else self.session.head(self.lines)
        return head is not None, question, head

    def press(self, key):
        self.session.send(key)

    def answer(self):
        self.session.type_text("д")
        self.session.send("Enter")


class WindowDisplay:
    def __init__(self, server, game):
        self.server, self.game = server, game
        self.lines = []

    def look(self):
        picture = self.game.picture()
        question = window_harness.question_up(self.game, picture)
        playing = window_harness.in_play(self.game, picture)
        head = self.game.head(picture) if playing else None
        return head is not None, question, (head[1], head[0]) if head else None

    def press(self, key):
        self.game.key(key)

    def answer(self):
        self.server.xdotool("type", "--delay", "30", "д")
        self.game.key("Return")


def first20_watch(tally, t0):
    """A function to call before each sleep: 2.05 s after the key that starts the game,
    frames 1 to 20 are on the terminal and 21 is not; the bytes then are read."""
    at = t0 + 2.05

    def before(moment):
        if tally.first20 is None and at < moment:
            sleep_until(at)
            tally.first20 = written_bytes(tally.game_pid) - tally.start_written
    return before


def play_keys(display, tally, seconds, before):
    """A turn every half second round the small square; every half second at whose start
    and end the snake was in play is counted."""
    hand = RandomHand(None, display.press, "space", None, display.answer, habits=SQUARE_COURSE)
    t0 = time.monotonic()
    last, last_clean = tally.read(), True
    step = 1
    while step * HALF_SECOND <= seconds:
        moment = t0 + step * HALF_SECOND
        before(moment)
        sleep_until(moment)
        now = tally.read()
        clean, question, head = display.look()
        if last_clean and clean:
            tally.count(last, now)
        last, last_clean = now, clean
        hand.act(head, question)
        step += 1
    tally.questions = len(hand.questions)


def quiet_leg(direction, head):
    """Seconds until the head, heading so, reaches the rectangle's next turn."""
    row, column = head
    cells = {"Right": RIGHT_TURN - column, "Left": column - LEFT_TURN,
             "Up": row - TOP_TURN, "Down": BOTTOM_TURN - row}[direction]
    return max(1, cells) * 0.1


def quiet_turn(direction, head):
    """The turn round the rectangle, back towards the middle: the course corrects itself."""
    row, column = head
    if direction in ("Left", "Right"):
        return "Up" if row > MIDDLE_ROW else "Down"
    return "Left" if column > MIDDLE_COLUMN else "Right"


def play_quiet(display, tally, seconds, before):
    """Keys only to turn round the rectangle; the stretches between a key's wake and the
    next key are counted where the snake was in play at both ends."""
    until = time.monotonic() + seconds
    direction, answered = "Right", False
    while True:
        before(time.monotonic() + AFTER_KEY)
        time.sleep(AFTER_KEY)
        begin = tally.read()
        begin_clean, _, head = display.look()
        moment = time.monotonic() + (quiet_leg(direction, head) if begin_clean else HALF_SECOND)
        moment = min(moment, until)
        before(moment)
        sleep_until(moment)
        end = tally.read()
        clean, question, head = display.look()
        if begin_clean and clean:
            tally.count(begin, end)
        if time.monotonic() >= until:
            break
        if question:
            display.answer()
            tally.questions += 1
            answered = True
        elif head is None:
            if answered:  # the next game's start pause: the key starts it heading right
                display.press("Right")
                direction, answered = "Right", False
            # else the flash: the question comes next
        else:
            direction = quiet_turn(direction, head)
            display.press(direction)


# What the game's terminal says of its colours, by --colours.
COLOUR_SETTINGS = {"256": {}, "24bit": {"COLORTERM": "truecolor"}}


def measure_terminal(game, floor_tool, kind, seconds, work, keep, number, colours):
    out = os.path.join(work, "terminal-%d-%s.out" % (number, kind))
    rgb = colours == "24bit"
    with Session("play-cost", game, width=80, height=30, most_seconds=seconds + 120,
                 child_env=COLOUR_SETTINGS[colours], features="RGB" if rgb else None) as session:
        if keep:
            open(out, "w").close()
            session.tmux("pipe-pane", "-O", "-t", "game", "cat >>'%s'" % out)
        pid = session.game_pid()
        session.wait_started()
        # The floor, in a session of the same tmux server, for longer than the play.
        session.tmux("new-session", "-d", "-s", "floor", "-x", "80", "-y", "30",
                     "'%s' %d 20 /dev/null" % (floor_tool, seconds * 10 + 300))
        floor = find_process(int(session.tmux("display-message", "-p", "-t", "floor",
                                              "#{pane_pid}").strip()), "snake40-wait-floor")
        if floor is None:
            die("snake40-wait-floor did not start")
        # The start pause writes nothing more: a moment for both to settle in their waits.
        time.sleep(0.5)
        tally = Tally(pid, floor)
        display = TerminalDisplay(session)
        session.send("Right")  # the first key of play: right, as the snake already goes
        before = first20_watch(tally, time.monotonic())
        (play_quiet if kind == "quiet" else play_keys)(display, tally, seconds, before)
        if not alive(pid):
            die("the game ended during play")
        tally.rss = peak_rss_kb(pid)
        if keep:
            with open(os.path.join(work, "screen-%d-%s.txt" % (number, kind)), "w") as f:
                f.write("\n".join(display.lines) + "\n")
        session.tmux("kill-session", "-t", "floor", check_status=False)
        end_process(floor)
        time.sleep(0.3 if keep else 0)  # the pipe catches up
        end_process(pid)
    return tally


class WindowFloor:
    """snake40-window-floor on its X server, until stopped."""

    def __init__(self, server, tool):
        self.process = subprocess.Popen([tool], env=dict(server.env), stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        found = None
        deadline = time.monotonic() + 30
        while found is None and time.monotonic() < deadline:
            if self.process.poll() is not None:
                die("snake40-window-floor ended: %s"
                    % self.process.stderr.read().decode(errors="replace").strip())
            out = server.xdotool("search", "--onlyvisible", "--pid", str(self.process.pid), "")
            found = out.split()[0] if out and out.split() else None
            if found is None:
                time.sleep(0.05)
        if found is None:
            die("snake40-window-floor showed no window")

    def stop(self):
        xvfb.end(self.process)


def measure_window(game_path, floor_tool, kind, seconds, servers):
    game_server, floor_server = servers
    game = floor = None
    try:
        floor = WindowFloor(floor_server, floor_tool)
        game = window_harness.Game(game_server, game_path, {"SNAKE40_DISPLAY": "window"})
        pid = game.process.pid
        game.focus()
        time.sleep(0.5)
        tally = Tally(pid, floor.process.pid)
        x_start = sched_ns(game_server.process.pid), sched_ns(floor_server.process.pid)
        t0 = time.monotonic()
        game.key("Right")
        (play_quiet if kind == "quiet" else play_keys)(WindowDisplay(game_server, game), tally,
                                                       seconds, lambda moment: None)
        if game.process.poll() is not None:
            die("the window game ended during play")
        tally.rss = peak_rss_kb(pid)
        tally.x_ns = (sched_ns(game_server.process.pid) - x_start[0],
                      sched_ns(floor_server.process.pid) - x_start[1])
        tally.x_seconds = time.monotonic() - t0
        end_process(pid)
    finally:
        if game is not None:
            game.stop()
        if floor is not None:
            floor.stop()
    return tally


def us(ns, moves):
    return ns / 1000.0 / moves if moves else 0.0


def pair_line(number, kind, tally, terminal):
    moves = tally.moves()
    line = "  pair %d %-5s  game %6.1f us/move  floor %6.1f us  ratio %.3f  %5.1f s counted" % (
        number, kind, us(tally.game_ns, moves), us(tally.floor_ns, moves), tally.ratio(),
        tally.seconds)
    if terminal:
        line += "  %5.1f B/move  first 20 frames %4.1f B/move" % (
            tally.written / moves if moves else 0, (tally.first20 or 0) / 20.0)
    else:
        line += "  X servers %.3f / %.3f %% of a core" % tuple(
            x / 1e7 / tally.x_seconds for x in tally.x_ns)
    if tally.questions:
        line += "  (%d game(s) over, answered д)" % tally.questions
    print(line)
    sys.stdout.flush()


def spread(values):
    """The median and the quartiles (q1, q3) of values."""
    values = sorted(values)
    if len(values) < 2:
        return values[0], values[0], values[0]
    q1, median, q3 = statistics.quantiles(values, n=4, method="inclusive")
    return median, q1, q3


def gate(what, value, most):
    ok = value <= most
    if not ok:
        missed.append(what)
    return "ok" if ok else "MISSED"


def aim(value):
    if value <= AIM:
        return "the aim of %.2f reached, %.3f under it" % (AIM, AIM - value)
    return "%.3f over the aim of %.2f" % (value - AIM, AIM)


def summary(title, runs, goals, terminal):
    for kind in KINDS:
        tallies = [t for t in runs if t.kind == kind and t.moves() > 0 and t.floor_ns > 0]
        if not tallies:
            continue
        median, q1, q3 = spread([t.ratio() for t in tallies])
        game_us, _, _ = spread([us(t.game_ns, t.moves()) for t in tallies])
        floor_us, _, _ = spread([us(t.floor_ns, t.moves()) for t in tallies])
        line = "%s, %s: ratio median %.3f, IQR %.3f..%.3f (%d pairs, %.3f..%.3f); game %.1f us, " \
               "floor %.1f us a move" % (title, kind, median, q1, q3, len(tallies),
                                         min(t.ratio() for t in tallies),
                                         max(t.ratio() for t in tallies), game_us, floor_us)
        print(line)
        if kind in goals:
            print("  goal at most %.2f: %s; %s" % (
                goals[kind], gate("%s %s ratio" % (title, kind), median, goals[kind]),
                aim(median)))
            if len(tallies) < 9:
                print("  (fewer than 9 pairs: too few to resolve 1.1)")
        rss = max(t.rss for t in tallies)
        print("  peak RSS %.1f MB" % (rss / 1024.0))
    for kind in KINDS:
        if kind in goals and not any(t.kind == kind and t.moves() > 0 for t in runs):
            missed.append("%s %s ratio" % (title, kind))
            print("%s, %s: nothing counted" % (title, kind))
    if terminal:
        counted = [t for t in runs if t.moves() > 0]
        if not counted:
            return
        per_move, _, _ = spread([t.written / t.moves() for t in counted])
        first20, _, _ = spread([(t.first20 or 0) / 20.0 for t in counted])
        print("%s, bytes per move: median %.1f over play (the most %.1f): at most 40: %s; "
              "median %.1f over a game's first 20 frames (the most %.1f): at most 20: %s" % (
                  title, per_move, max(t.written / t.moves() for t in counted),
                  gate("bytes per move", per_move, 40), first20,
                  max((t.first20 or 0) / 20.0 for t in counted),
                  gate("bytes per move, first 20 frames", first20, 20)))


def run_pairs(pairs, measure):
    runs = []
    for number in range(1, pairs + 1):
        for kind in KINDS:
            tally = measure(kind, number)
            tally.kind = kind
            runs.append(tally)
    return runs


def terminal_pairs(args, work):
    floor_tool = os.path.join(os.path.dirname(args.snake40), "bench", "snake40-wait-floor")
    if not os.access(floor_tool, os.X_OK):
        missed.append("terminal")
        print("terminal: %s is not built (make bench-build): no pairs" % floor_tool)
        return

    def measure(kind, number):
        tally = measure_terminal(args.snake40, floor_tool, kind, args.seconds, work, args.keep,
                                 number, args.colours)
        pair_line(number, kind, tally, True)
        return tally

    setting = "COLORTERM=truecolor" if args.colours == "24bit" else "COLORTERM unset"
    print("terminal (tmux 80x30, TERM=tmux-256color, %s) against snake40-wait-floor beside it:"
          % setting)
    summary("terminal", run_pairs(args.pairs, measure), TERMINAL_GOALS, True)


def window_pairs(args):
    floor_tool = os.path.join(os.path.dirname(args.snake40), "bench", "snake40-window-floor")
    if not os.access(floor_tool, os.X_OK):
        missed.append("window")
        print("window: %s is not built: the window pairs are skipped" % floor_tool)
        return
    servers = []
    try:
        for _ in range(2):
            servers.append(window_harness.XServer(None, "1024x768"))

        def measure(kind, number):
            tally = measure_window(args.snake40, floor_tool, kind, args.seconds, servers)
            pair_line(number, kind, tally, False)
            return tally

        print("window (SDL, each on an Xvfb 1024x768x24 of its own) against "
              "snake40-window-floor:")
        summary("window", run_pairs(args.pairs, measure), WINDOW_GOALS, False)
    finally:
        for server in servers:
            server.close()


def arguments():
    parser = argparse.ArgumentParser(prog="play-cost", description=__doc__.split("\n\n", 1)[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=int, default=12)
    parser.add_argument("--pairs", type=int, default=9)
    only = parser.add_mutually_exclusive_group()
    only.add_argument("--terminal-only", action="store_true")
    only.add_argument("--window-only", action="store_true")
    parser.add_argument("--colours", choices=sorted(COLOUR_SETTINGS), default="256")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--keep", metavar="DIR")
    parser.add_argument("snake40", nargs="?")
    args = parser.parse_args()
    if not 4 <= args.seconds <= 600:
        parser.exit(2, "play-cost: --seconds takes a whole number from 4 to 600\n")
    if not 1 <= args.pairs <= 99:
        parser.exit(2, "play-cost: --pairs takes a whole number from 1 to 99\n")
    root = os.path.dirname(HERE)
    candidates = [args.snake40] if args.snake40 else [
        os.path.join(root, "build-bench", "snake40"), os.path.join(root, "build", "snake40")]
    args.snake40 = next((c for c in candidates if os.path.isfile(c) and os.access(c, os.X_OK)),
                        None)
    if args.snake40 is None:
        parser.exit(2, "play-cost: no snake40 to play (build it first: make bench, or name it)\n")
    args.snake40 = os.path.realpath(args.snake40)
    tools = ["tmux"] + ([] if args.terminal_only else ["Xvfb", "xdotool"])
    for tool in tools:
        if shutil.which(tool) is None:
            parser.exit(2, "play-cost: %s is missing (scripts/bootstrap installs it)\n" % tool)
    return args


def main():
    args = arguments()
    # INT, TERM and HUP end the program through its finally blocks, which end what it started.
    for number, status in ((signal.SIGINT, 130), (signal.SIGTERM, 143), (signal.SIGHUP, 143)):
        signal.signal(number, lambda *_, status=status: sys.exit(status))
    work = tempfile.mkdtemp(prefix="snake40-play-cost.")
    try:
        load = os.getloadavg()
        print("snake40 play cost: %s, %d pairs of %d s each, quiet and keys in turn "
              "(load average %.2f %.2f %.2f)" % (args.snake40, args.pairs, args.seconds, *load))
        sys.stdout.flush()
        if not args.window_only:
            terminal_pairs(args, work)
        if not args.terminal_only:
            window_pairs(args)
    except Failure as failure:
        print("play-cost: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for kept in glob.glob(os.path.join(work, "*.out")) + glob.glob(os.path.join(work, "*.txt")):
                shutil.copy(kept, args.keep)
        shutil.rmtree(work, ignore_errors=True)
    if args.check and missed:
        print("play-cost --check: missed: %s" % ", ".join(missed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
