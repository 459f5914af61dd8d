#!/usr/bin/env python3
"""play_cost.py -- what playing snake40 costs the machine: CPU, memory, terminal bytes

  bench/play_cost.py [--seconds N] [--runs N] [--terminal-only | --window-only]
                     [--check] [--keep DIR] [SNAKE40]

Plays the real program for N seconds (20 unless told) in a terminal (tmux),
three times unless told (--runs), and then in a window (Xvfb), steering
round a square of five cells a side every half second so the snake stays
away from the edges. Should it die all the same (a bomb that came down on
its way), the question is answered "д" and play goes on. Prints, over the
half seconds that were all play (the terminal's figures leave out a game
over's flash and question):
  terminal: CPU seconds, CPU per move and its ratio to the floor (a bare
            loop that waits 100 ms in epoll and writes 20 bytes a frame,
            snake40-wait-floor, run beside the game), % of one core,
            peak RSS, bytes written to the terminal per second and per move,
            and bytes per move over the first 20 frames of the game; then
            the median of the runs' ratios, the figure to compare across
            machines;
  window:   CPU seconds, % of one core, peak RSS (and the X server's CPU).
CPU is read from /proc/PID/stat (whole process, in clock ticks) and from
/proc/PID/task/*/schedstat (nanoseconds, the threads alive at the end).
Bytes are what the game wrote (/proc/PID/io); a move is a frame of 100 ms.

SNAKE40 is the program to play, build-bench/snake40 or build/snake40 unless
told. --check makes the exit status 1 when a figure misses its goal;
--keep DIR leaves there what the terminal received and the last screens.
The game, tmux and the X server are the tests' own harnesses (tests/lib),
and every one of them is ended on every path.
"""
import argparse
import glob
import os
import shutil
import signal
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "tests", "lib"))
from checks import Failure  # noqa: E402
from steering import SQUARE_COURSE, RandomHand  # noqa: E402
from tmux_harness import HEAD, Session  # noqa: E402
import window_harness  # noqa: E402

QUESTION = "Продолжить"
HALF_SECOND = 0.5
missed = False  # a figure missed its goal


def die(message):
    raise Failure(message)


def cpu_ns(pid):
    """(whole process from /proc/PID/stat, the sum of its live threads' schedstat), in ns."""
    try:
        with open("/proc/%d/stat" % pid) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0, 0
    stat = (int(fields[11]) + int(fields[12])) * 1000000000 // os.sysconf("SC_CLK_TCK")
    sched = 0
    for task in glob.glob("/proc/%d/task/*/schedstat" % pid):
        try:
            with open(task) as f:
                sched += int(f.read().split()[0])
        except (OSError, IndexError, ValueError):
            pass
    return stat, sched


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


def ratio(a, b, scale=1, decimals=2):
    return format(a / b * scale if b else 0, ".%df" % decimals)


def verdict(value, goal, at_most=False):
    global missed
    if (float(value) <= goal) if at_most else (float(value) < goal):
        return "ok"
    missed = True
    return "MISSED"


def sleep_until(moment):
    left = moment - time.monotonic()
    if left > 0:
        time.sleep(left)


def wait_file(path, seconds):
    deadline = time.monotonic() + seconds
    while not (os.path.exists(path) and os.path.getsize(path)) and time.monotonic() < deadline:
        time.sleep(0.2)
    return os.path.exists(path) and os.path.getsize(path) > 0


def end_game(pid):
    """SIGTERM, and after 5 s SIGKILL."""
    if not alive(pid):
        return
    os.kill(pid, signal.SIGTERM)
    deadline = time.monotonic() + 5
    while alive(pid) and time.monotonic() < deadline:
        time.sleep(0.05)
    if alive(pid):
        os.kill(pid, signal.SIGKILL)


def measure_terminal(game, seconds, work, runs):
    out = os.path.join(work, "terminal.out")
    floor_txt = os.path.join(work, "floor.txt")
    open(out, "w").close()
    if os.path.exists(floor_txt):
        os.remove(floor_txt)  # each run measures its own
    with Session("play-cost", game, width=80, height=30, most_seconds=seconds + 120) as session:
        session.tmux("pipe-pane", "-O", "-t", "game", "cat >>'%s'" % out)
        pid = session.game_pid()
        session.wait_started()
        # Nothing more is written until the pause ends: wait for the pipe to settle.
        deadline = time.monotonic() + 10
        size = -1
        while time.monotonic() < deadline and size != os.path.getsize(out):
            size = os.path.getsize(out)
            time.sleep(0.2)
        start_offset = os.path.getsize(out)
        start_written = written_bytes(pid)
        # The floor, in a pane of the same tmux for as long as the play: both meet
        # the same load of the machine, so their ratio holds where the figures wander.
        floor_tool = os.path.join(os.path.dirname(game), "bench", "snake40-wait-floor")
        floor = os.access(floor_tool, os.X_OK)
        if floor:
            session.tmux("new-session", "-d", "-s", "floor", "-x", "80", "-y", "30",
                         "'%s' %d 20 '%s'" % (floor_tool, seconds * 10, floor_txt))
        # The figures add up the half seconds at whose start and end the screen
        # showed the snake: a game over's flash and question are left out.
        last_cpu, last_written, last_clean = cpu_ns(pid), start_written, True
        counted_stat = counted_sched = counted_bytes = 0
        counted_s = 0.0
        t0 = last_at = time.monotonic()
        # The key that ends the start pause is the first key of play: right, as the
        # snake already goes.
        session.send("Right")
        # Frame k's drawing is shown at the wait of frame k + 1, 100 ms later: 2.05 s
        # after the key, frames 1 to 20 are on the terminal and 21 is not.
        first20_at, first20_written = t0 + 2.05, None
        # The hand round the square, which answers "д" should a bomb meet the head.
        hand = RandomHand(None, session.send, "Space", None,
                          lambda: (session.type_text("д"), session.send("Enter")),
                          habits=SQUARE_COURSE)
        step = 1
        while step * HALF_SECOND <= seconds:
            moment = t0 + step * HALF_SECOND
            if first20_written is None and first20_at < moment:
                sleep_until(first20_at)
                first20_written = written_bytes(pid)
            sleep_until(moment)
            if not alive(pid):
                die("the game ended during play")
            now_cpu, now_written, now_at = cpu_ns(pid), written_bytes(pid), time.monotonic()
            lines = session.screen()
            with open(os.path.join(work, "screen-%d.txt" % step), "w") as f:
                f.write("\n".join(lines) + "\n")
            question = any(QUESTION in line for line in lines)
            clean = any(HEAD in line for line in lines) and not question
            if last_clean and clean:
                counted_stat += now_cpu[0] - last_cpu[0]
                counted_sched += now_cpu[1] - last_cpu[1]
                counted_bytes += now_written - last_written
                counted_s += now_at - last_at
            last_cpu, last_written, last_at, last_clean = now_cpu, now_written, now_at, clean
            hand.act(None if question else session.head(lines), question)
            step += 1
        rss, t1 = peak_rss_kb(pid), time.monotonic()
        floor_us = None
        if floor:
            if wait_file(floor_txt, 15):
                with open(floor_txt) as f:
                    floor_us = f.read().strip()
            session.tmux("kill-session", "-t", "floor", check_status=False)
        time.sleep(0.3)  # the pipe catches up
        received = os.path.getsize(out) - start_offset
        end_game(pid)

    # A move is a frame, and a frame lasts its 100 ms pause.
    moves = int((counted_s * 1000000 + 50000) // 100000)
    if moves <= 0:
        die("no half second of play was left to count")
    counted = ratio(counted_s, 1, 1, 2)
    cpu_per_move = ratio(counted_sched, moves, 0.001, 1)
    core_pct = ratio(counted_sched, counted_s * 1000000, 0.1, 3)
    print("terminal (tmux 80x30, TERM=tmux-256color): %s s of play, %s s counted, %d moves%s"
          % (ratio(t1 - t0, 1, 1, 2), counted, moves,
             " (%d game(s) over, answered д: the flash and the question are not counted)"
             % len(hand.questions) if hand.questions else ""))
    row = "  %-28s %s"
    print(row % ("CPU", "%s s (stat: %s s)" % (ratio(counted_sched, 1e9, 1, 4),
                                               ratio(counted_stat, 1e9, 1, 2))))
    print(row % ("CPU per move", "%s us   goal under 50 us: %s" % (cpu_per_move,
                                                                  verdict(cpu_per_move, 50))))
    if floor_us:
        print(row % ("the floor here", "%s us (a bare 100 ms wait on this terminal, 20 bytes a "
                     "frame, alongside)" % floor_us))
        print(row % ("CPU per move / the floor", ratio(float(cpu_per_move), float(floor_us))))
        runs.append((float(cpu_per_move), float(floor_us)))
    print(row % ("share of one core", "%s %%   goal under 0.1 %%: %s" % (core_pct,
                                                                       verdict(core_pct, 0.1))))
    print(row % ("peak RSS", "%s MB   goal under 10 MB: %s" % (ratio(rss, 1024, 1, 1),
                                                             verdict(rss, 10240))))
    print(row % ("bytes written", "%d (%s a second; the terminal received %d in all)"
                 % (counted_bytes, ratio(counted_bytes, float(counted), 1, 0), received)))
    print(row % ("bytes per move", "%s   goal at most 40: %s" % (
        ratio(counted_bytes, moves, 1, 1), verdict(ratio(counted_bytes, moves, 1, 3), 40, True))))
    first20 = (first20_written or 0) - start_written
    print(row % ("bytes per move, frames 1-20", "%s   goal at most 20: %s" % (
        ratio(first20, 20, 1, 1), verdict(ratio(first20, 20, 1, 3), 20, True))))


def report_runs(runs):
    """The median of the runs' ratios of CPU per move to the floor."""
    ratios = sorted((move / floor, move, floor) for move, floor in runs if floor > 0)
    if not ratios:
        return
    middle, move, floor = ratios[(len(ratios) - 1) // 2]
    print("terminal, the median of %d run(s): CPU per move %.1f us, the floor %.1f us, "
          "ratio %.2f (goal at most 1.3; the runs: %s)"
          % (len(ratios), move, floor, middle, " ".join("%.2f" % r[0] for r in ratios)))


def shows_head(server):
    """Whether the X screen shows the head's colour (FF55FF) anywhere: it does while a
    game runs, and not at the question, on a cleared screen."""
    shot = window_harness.xvfb.Shot(server.screen_bytes())
    if shot.bits_per_pixel != 32:
        return True  # cannot tell: take it as playing
    pixels = shot.data[shot.start:]
    at = pixels.find(b"\xff\x55\xff")
    while at >= 0:
        if at % 4 == 0 and at % shot.stride < shot.width * 4:
            return True
        at = pixels.find(b"\xff\x55\xff", at + 1)
    return False


def measure_window(game_path, seconds):
    server = window_harness.XServer(None, "1024x768")
    game = None
    try:
        game = window_harness.Game(server, game_path, {"SNAKE40_DISPLAY": "window"})
        pid = game.process.pid
        game.focus()
        time.sleep(0.3)
        start_cpu, start_x = cpu_ns(pid), cpu_ns(server.process.pid)
        t0 = time.monotonic()
        game.key("Right")
        hand = RandomHand(None, game.key, "space", None,
                          lambda: (server.xdotool("type", "--delay", "30", "д"),
                                   game.key("Return")),
                          habits=SQUARE_COURSE)
        step = 1
        while step * HALF_SECOND <= seconds:
            sleep_until(t0 + step * HALF_SECOND)
            if game.process.poll() is not None:
                die("the window game ended during play")
            # Every other half second, a look at the screen for the question.
            if step % 2 == 0 and not shows_head(server):
                time.sleep(0.2)
                if not shows_head(server):
                    hand.act(None, True)
            else:
                hand.act(None, False)
            step += 1
        sleep_until(t0 + seconds)
        end_cpu, end_x = cpu_ns(pid), cpu_ns(server.process.pid)
        rss, t1 = peak_rss_kb(pid), time.monotonic()
        end_game(pid)
    finally:
        if game is not None:
            game.stop()
        server.close()

    wall_us = (t1 - t0) * 1000000
    cpu, x_cpu = end_cpu[1] - start_cpu[1], end_x[1] - start_x[1]
    print("window (Xvfb 1024x768x24, SDL): %s s of play%s"
          % (ratio(t1 - t0, 1, 1, 2),
             ", %d game(s) over" % len(hand.questions) if hand.questions else ""))
    row = "  %-28s %s"
    print(row % ("CPU", "%s s (stat: %s s)" % (ratio(cpu, 1e9, 1, 4),
                                               ratio(end_cpu[0] - start_cpu[0], 1e9, 1, 2))))
    print(row % ("CPU per frame", "%s us (at 10 frames a second)"
                 % ratio(cpu, int(wall_us) // 100000, 0.001, 1)))
    core_pct = ratio(cpu, wall_us, 0.1, 3)
    print(row % ("share of one core", "%s %%   goal under 2 %%: %s" % (core_pct,
                                                                     verdict(core_pct, 2))))
    print(row % ("peak RSS", "%s MB" % ratio(rss, 1024, 1, 1)))
    print(row % ("the X server's CPU", "%s s (%s %% of one core)"
                 % (ratio(x_cpu, 1e9, 1, 4), ratio(x_cpu, wall_us, 0.1, 3))))


def arguments():
    parser = argparse.ArgumentParser(prog="play-cost", description=__doc__.split("\n\n", 1)[1],
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--seconds", type=int, default=20)
    parser.add_argument("--runs", type=int, default=3)
    only = parser.add_mutually_exclusive_group()
    only.add_argument("--terminal-only", action="store_true")
    only.add_argument("--window-only", action="store_true")
    parser.add_argument("--check", action="store_true")
    parser.add_argument("--keep", metavar="DIR")
    parser.add_argument("snake40", nargs="?")
    args = parser.parse_args()
    if not 3 <= args.seconds <= 600:
        parser.exit(2, "play-cost: --seconds takes a whole number from 3 to 600\n")
    if not 1 <= args.runs <= 9:
        parser.exit(2, "play-cost: --runs takes a whole number from 1 to 9\n")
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
        print("snake40 play cost: %s, %d s each" % (args.snake40, args.seconds))
        sys.stdout.flush()
        if not args.window_only:
            runs = []
            for run in range(1, args.runs + 1):
                if args.runs != 1:
                    print("-- terminal run %d of %d" % (run, args.runs))
                measure_terminal(args.snake40, args.seconds, work, runs)
                sys.stdout.flush()
            report_runs(runs)
        if not args.terminal_only:
            measure_window(args.snake40, args.seconds)
    except Failure as failure:
        print("play-cost: %s" % failure, file=sys.stderr)
        return 1
    finally:
        if args.keep:
            os.makedirs(args.keep, exist_ok=True)
            for kept in glob.glob(os.path.join(work, "*.out")) + glob.glob(os.path.join(work, "*.txt")):
                shutil.copy(kept, args.keep)
        shutil.rmtree(work, ignore_errors=True)
    return 1 if args.check and missed else 0


if __name__ == "__main__":
    sys.exit(main())
