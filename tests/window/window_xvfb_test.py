#!/usr/bin/env python3
"""window_xvfb_test.py -- the game in a real window under Xvfb, played with real key events

Each scenario starts its own X server (Xvfb picks a free display number) whose
screen memory is a file, so every look at the window is a plain read of that
file. Keys go in through xdotool as a player's keyboard would send them.

  window_xvfb_test.py play        steer, die, see the flash and the question, resize,
                                  answer д for a new game, then н
  window_xvfb_test.py close       closing the window in the start pause, in play and
                                  at the question ends the program with status 0
  window_xvfb_test.py no_display  no display: one line on standard error, status 1
  window_xvfb_test.py signals     Ctrl+C in the terminal that started it, SIGINT, SIGTERM,
                                  SIGHUP and SIGQUIT in the start pause, in play and at the
                                  question end the program with status 128 plus the signal
  window_xvfb_test.py fullscreen  F11 and Alt+Enter on a bare X server (2560x1440, no window
                                  manager): the window covers the screen, the picture fits
                                  it, and the second press gives the old size and place back
  window_xvfb_test.py pause       the PC's Pause key holds the game; the key that ends the
                                  pause is swallowed; the title says so
  window_xvfb_test.py layout      the built-in Cyrillic layout on a US keyboard: Right Ctrl
                                  alone ends the start pause and switches it, L types д
  window_xvfb_test.py signal_table  every other signal whose default action ends a process,
                                  recording: held still in a wait (SIGSTOP), sent the signal,
                                  let go (SIGCONT), the game ends with 128 plus the signal and
                                  its recording replays to the window's last picture
  window_xvfb_test.py display_lost  the X server killed while recording, in play, at the
                                  question and in the first second: one line, exit status 1,
                                  and the recording holds every frame the window showed
  window_xvfb_test.py file_size_limit  a file-size limit (ulimit -f): the game plays without
                                  sound; recording, the recording stops, the game goes on,
                                  and one line says so at the end
  window_xvfb_test.py second_screen  an X server with two screens: the window opens on the
                                  screen DISPLAY names, at the size that screen has room for
  window_xvfb_test.py wakeups     keys typed in play do not wake the frame's pause: its one
                                  timed sleep a frame (strace), the keys taken at the key poll
"""
import argparse
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

# The shared test modules are read straight from the source tree, leaving no compiled copies there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import held  # noqa: E402
import xvfb  # noqa: E402
from checks import FONT_PATH, Failure, check, poll, run_main, skipped  # noqa: E402
from window_harness import (COLOUR_OF, PALETTE, PICTURE_RECT, Game, XServer,  # noqa: E402
                            check_recording_begun, check_same_picture, flash_fill, head_where,
                            held_in_play, question_picture, reach, replayed_picture,
                            shows_question, wait_question)

TITLE = "snake40"
TITLE_PAUSED = "snake40 — пауза"
TITLE_RUSSIAN = "snake40 — РУС"


def check_crisp(game, colour):
    """Across, every window pixel is exactly its picture pixel's colour (three window
    pixels to a picture pixel, never smoothed); down, a window pixel is a mix of the
    picture rows around it, and a boundary between two picture rows is smoothed over
    at most the two window rows that one picture row's edge can cover (a picture row
    is 3.6 window rows tall)."""
    (wx, wy), size = game.geometry()
    check(size == (960, 720), "the crispness check wants the opening size")
    shot = game.server.shot()
    expected = question_picture(game.font, colour)
    most_mixed = 0
    for x in range(0, 8 * 19 * 3):
        px = x // 3
        mixed_run = 0
        for y in range(0, 40):
            rgb = shot.rgb(wx + x, wy + y)
            py = y * 200 // 720
            around = [PALETTE[expected[min(199, max(0, py + d))][px]] for d in (-1, 0, 1)]
            for value, shift in zip(rgb, (16, 8, 0)):
                options = [(c >> shift) & 255 for c in around]
                check(min(options) <= value <= max(options),
                      "window pixel %d,%d is no mix of the picture rows around it" % (x, y))
            mixed_run = mixed_run + 1 if rgb not in COLOUR_OF else 0
            most_mixed = max(most_mixed, mixed_run)
            check(mixed_run <= 2, "three smoothed rows in a row at window column %d" % x)
    return most_mixed


def play(server, snake40):
    with Game(server, snake40, {"SNAKE40_DISPLAY": "window"}) as game:
        check(game.geometry()[1] == (960, 720), "the window does not open at 960x720")
        game.focus()
        # Shift alone ends the 4-second start pause and puts nothing in the queue:
        # the snake comes out moving right from column 19 of row 12.
        pressed = time.monotonic()
        game.key("Shift_L")
        column, row = poll("the head after the start pause", game.head)
        check(time.monotonic() - pressed < 3.0, "Shift did not end the start pause")
        check(row == 12 and column >= 19, "the head starts at %d,%d" % (column, row))

        game.key("Up")
        column, row = poll("the head going up", head_where(game, lambda h: h[1] < 12))
        then = poll("the head going on up", head_where(game, lambda h: h[1] < row))
        check(then[0] == column, "going up, the head moved across: %s then %s" % ((column, row), then))

        game.key("Left")
        column, row = poll("the head going left", head_where(game, lambda h: h[0] < then[0]))
        later = poll("the head going on left", head_where(game, lambda h: h[0] < column))
        check(later[1] == row, "going left, the head moved up or down: %s then %s" % ((column, row), later))

        # It runs into the left edge: the flash, then the question on a cleared screen.
        fills = set()
        colour = None
        deadline = time.monotonic() + 60
        while colour is None:
            check(time.monotonic() < deadline, "no question after the snake died")
            fill = flash_fill(game)
            if fill:
                fills.add(fill)
            elif fills:
                colour = shows_question(game)
            time.sleep(0.01)
        check(len(fills) >= 1, "no flash was seen")
        check_crisp(game, colour)

        # Up only beeps at the question; without a sound card there is no sound and
        # no complaint on standard error (checked at the end).
        game.key("Up", "Down")
        game.key("Cyrillic_de")
        wait_question(game, "д typed after the beeps", "д", colour)
        game.key("BackSpace")
        wait_question(game, "the question again", colour=colour)

        # The question waits for a key; a new size shows the same picture again by itself.
        for size in ((1280, 720), (960, 1000), (960, 720)):
            server.xdotool("windowsize", game.window, str(size[0]), str(size[1]))
            poll("the window at %dx%d" % size, lambda: game.geometry()[1] == size)
            wait_question(game, "the question at %dx%d" % size, colour=colour)
            if size == (1280, 720):
                shot = server.shot()
                (wx, wy), _ = game.geometry()
                bars = {shot.rgb(wx + x, wy + y) for x in (0, 80, 159, 1120, 1200, 1279)
                        for y in (0, 300, 719)}
                check(bars == {(0, 0, 0)}, "the bars beside the picture are not black")

        # д and Enter: a new game at once, the head back at row 12 moving right.
        game.key("Cyrillic_de")
        wait_question(game, "д typed at the question", "д", colour)
        game.key("Return")
        column, row = poll("the head of the new game", game.head)
        check(row == 12, "the new game's head is on row %d" % row)

        # Left alone it runs into the right edge; н and Enter end the program.
        wait_question(game, "the question after the second game", seconds=60)
        game.answer_no()


def close(server, snake40, x_helper):
    # No SNAKE40_DISPLAY: with a display the window is chosen by default.
    for phase in ("start pause", "play", "question"):
        with Game(server, snake40) as game:
            reach(game, phase)
            subprocess.run([x_helper, "close", game.window], env=server.env, check=True,
                           timeout=30)
            status = game.wait_exit()
            check(status == 0, "closed in the %s, snake40 ended with status %d: %s"
                  % (phase, status, game.error_text()))
            check(game.error_text() == "", "closed in the %s, snake40 wrote: %s"
                  % (phase, game.error_text()))


def signals(server, snake40):
    """Each way a signal ends the game, in each of its waits (the question's key wait has
    no timeout: the signal must wake it)."""
    def ctrl_c(game):
        os.write(game.terminal, b"\x03")  # the terminal sends SIGINT to its foreground job

    def kill(number):
        return lambda game: game.process.send_signal(number)

    ways = [("Ctrl+C in the terminal", ctrl_c, 130), ("SIGINT", kill(signal.SIGINT), 130),
            ("SIGTERM", kill(signal.SIGTERM), 143), ("SIGHUP", kill(signal.SIGHUP), 129),
            ("SIGQUIT", kill(signal.SIGQUIT), 131)]
    for phase in ("start pause", "play", "question"):
        for name, send, expected in ways:
            with Game(server, snake40, in_terminal=True) as game:
                reach(game, phase)
                send(game)
                status = game.wait_exit()
                check(status == expected, "%s in the %s: status %d, not %d: %s"
                      % (name, phase, status, expected, game.error_text()))
                check(game.error_text() == "", "%s in the %s: snake40 wrote: %s"
                      % (name, phase, game.error_text()))


def fullscreen(server, snake40):
    """No window manager runs on the server: the window covers the screen itself."""
    with Game(server, snake40) as game:
        reach(game, "question")
        window_place = game.geometry()
        check(window_place[1] == (960, 720), "the window opens at %dx%d" % window_place[1])
        colour = wait_question(game, "the question in the window")
        for keys in (["F11"], ["alt+Return"]):
            game.key(*keys)
            poll("the window covering the screen after %s" % keys[0],
                 lambda: game.geometry() == ((0, 0), (2560, 1440)))
            wait_question(game, "the question on the full screen after %s" % keys[0],
                          colour=colour)
            game.key(*keys)
            poll("the window back after the second %s" % keys[0],
                 lambda: game.geometry() == window_place)
            wait_question(game, "the question in the window again", colour=colour)
        game.answer_no()


def pause(server, snake40):
    with Game(server, snake40) as game:
        game.focus()
        game.key("Shift_L")
        poll("the head after the start pause", game.head)
        game.key("Pause")
        game.wait_title(TITLE_PAUSED)
        held = game.head()
        check(held is not None and held[1] == 12, "the head is at %s when paused" % (held,))
        time.sleep(2)
        check(game.head() == held, "the head moved from %s to %s while paused"
              % (held, game.head()))
        # Up ends the pause and is swallowed: the head goes on to the right.
        game.key("Up")
        game.wait_title(TITLE)
        going = poll("the head going on right",
                     head_where(game, lambda h: h[0] > held[0] or h[1] != held[1]))
        check(going[1] == held[1], "the Up that ended the pause turned the head: %s then %s"
              % (held, going))
        game.key("Up")
        poll("the head going up", head_where(game, lambda h: h[1] < held[1]))


def layout(server, snake40):
    """A US keyboard, the desktop's layout never switched: the game's own layout types д."""
    with Game(server, snake40) as game:
        game.focus()
        # Right Ctrl alone ends the start pause, as any Ctrl going down does, and switches
        # the layout as it is let go.
        pressed = time.monotonic()
        game.key("Control_R")
        poll("the head after Right Ctrl", game.head)
        check(time.monotonic() - pressed < 3.0, "Right Ctrl did not end the start pause")
        game.wait_title(TITLE_RUSSIAN)
        colour = wait_question(game, "the question", seconds=60)
        game.key("Control_R")
        game.wait_title(TITLE)
        game.key("l")
        wait_question(game, "l typed with the layout off", "l", colour)
        game.key("BackSpace", "Control_R")
        game.wait_title(TITLE_RUSSIAN)
        game.key("l")
        wait_question(game, "д typed by L with the layout on", "д", colour)
        game.key("Return")
        column, row = poll("the head of the new game", game.head)
        check(row == 12, "the new game's head is on row %d" % row)
        check(game.title() == TITLE_RUSSIAN, "the new game has the title %r" % game.title())


# Every signal whose default action ends a process but those of a fault or abort, in one
# wait or another: in play and in the start pause the game stands stopped as it comes.
SIGNAL_TABLE = [
    ("HUP", "play"), ("INT", "start pause"), ("QUIT", "play"), ("TERM", "question"),
    ("PIPE", "play"), ("ALRM", "play"), ("USR1", "play"), ("USR2", "question"),
    ("XCPU", "play"), ("XFSZ", "play"), ("PROF", "start pause"), ("VTALRM", "play"),
    ("TRAP", "play"), ("SYS", "question"), ("IO", "play"), ("STKFLT", "play"),
    ("PWR", "start pause"), ("RTMIN", "play"), ("RTMAX", "question"),
]


def signal_table(server, snake40, framedump, folder):
    for name, phase in SIGNAL_TABLE:
        number = int(getattr(signal, "SIG" + name))
        what = "SIG%s %s" % (name, {"play": "in play", "start pause": "in the start pause",
                                      "question": "at the question"}[phase])
        path = os.path.join(folder, name.lower() + ".script")
        with Game(server, snake40, {"SNAKE40_DISPLAY": "window", **held.FLASH_SHOWN},
                  args=["--record", path]) as game:
            reach(game, phase)
            shown = None
            pid = game.process.pid
            if phase == "play":
                shown = held_in_play(game)
            elif phase == "start pause":
                check(held.hold(pid), "%s: the game was never caught in its wait" % what)
            os.kill(pid, number)
            if phase != "question":
                time.sleep(0.2)
                held.let_go(pid)
            status = game.wait_exit()
            check(status == 128 + number, "%s: status %d, not %d: %s"
                  % (what, status, 128 + number, game.error_text()))
            check(game.error_text() == "", "%s: snake40 wrote: %s" % (what, game.error_text()))
        check_recording_begun(what, path)
        if shown is not None:
            check_same_picture(what, shown, replayed_picture(framedump, path, folder))


def display_lost(x_helper, snake40, framedump, folder):
    """Each case on an X server of its own, killed while the game records."""
    for phase in ("play", "question", "first second"):
        path = os.path.join(folder, phase.replace(" ", "-") + ".script")
        server = XServer(x_helper)
        try:
            with Game(server, snake40, {"SNAKE40_DISPLAY": "window", **held.FLASH_SHOWN},
                      args=["--record", path]) as game:
                shown = None
                if phase != "first second":
                    reach(game, phase)
                if phase == "play":
                    shown = held_in_play(game)
                server.process.kill()
                server.process.wait()
                if phase == "play":
                    held.let_go(game.process.pid)
                status = game.wait_exit()
                lines = game.error_text().splitlines()
                check(status == 1, "the X server killed in %s: status %d: %s"
                      % (phase, status, game.error_text()))
                check(len(lines) == 1 and lines[0].startswith("snake40: ")
                      and "X server" in lines[0],
                      "the X server killed in %s: standard error is not one line of ours: %r"
                      % (phase, game.error_text()))
        finally:
            server.close()
        check_recording_begun(phase, path)
        if shown is not None:
            check_same_picture("the X server killed in play", shown,
                               replayed_picture(framedump, path, folder))


def file_size_limit(server, snake40, folder):
    """ulimit -f: the sound system's shared memory cannot be made, nor a long recording."""
    path = os.path.join(folder, "limited.script")
    cases = [
        ("a 1 MB limit", 1024 * 1024, []),
        ("a 200-byte limit while recording", 200, ["--record", path]),
    ]
    for name, limit, args in cases:
        with Game(server, snake40, {"SNAKE40_DISPLAY": "window"}, args=args,
                  file_size_limit=limit) as game:
            reach(game, "play")
            wait_question(game, "%s: the question" % name, seconds=60)
            game.key("Up")  # a beep, where there is sound
            game.key("Cyrillic_en", "Return")
            status = game.wait_exit()
            lines = game.error_text().splitlines()
            check(status == 0, "%s: status %d: %s" % (name, status, game.error_text()))
            if not args:
                check(lines == [], "%s: snake40 wrote: %s" % (name, game.error_text()))
                continue
            check(len(lines) == 1 and lines[0].startswith("snake40: the recording ")
                  and "stopped" in lines[0],
                  "%s: standard error is not one line about the recording: %r"
                  % (name, game.error_text()))
            check(os.path.getsize(path) <= limit, "%s: the recording passed the limit" % name)
            check_recording_begun(name, path)


def second_screen(x_helper, snake40):
    """Screen 0 at 1280x1024, screen 1 at 800x600; DISPLAY names one or the other."""
    server = XServer(x_helper, "1280x1024", more_screens=("800x600",))
    try:
        cases = [("", 0, (960, 720)), (".0", 0, (960, 720)), (".1", 1, (640, 480))]
        for suffix, screen, size in cases:
            display = server.env["DISPLAY"] + suffix
            with Game(server, snake40, {"SNAKE40_DISPLAY": "window", "DISPLAY": display}) as game:
                on_screen = server.xdotool("search", "--screen", str(screen), "--onlyvisible",
                                           "--name", "^snake40$") or ""
                check(game.window in on_screen.split(),
                      "DISPLAY=%s: the window is not on screen %d" % (display, screen))
                position, window_size = game.geometry()
                check(window_size == size, "DISPLAY=%s: the window opens at %dx%d, not %dx%d"
                      % ((display,) + window_size + size))
                # The start pause ends by itself; then the head moves along row 12.
                def head_on_screen():
                    picture = server.shot(screen).picture(position, PICTURE_RECT[size])
                    head = game.head(picture)
                    return head if head and head[1] == 12 else None
                poll("DISPLAY=%s: the head on screen %d" % (display, screen), head_on_screen,
                     seconds=60)
    finally:
        server.close()


WAKEUP_SECONDS = 1.2  # the head starts 21 cells from the right edge: about 2 s of play
WAKEUP_KEYS = 5  # typed during the traced play, one at a time, a letter that steers nothing


def wakeups(server, snake40, folder):
    """The game's own thread sleeps with a timeout only in the frame's pause (the display's
    reply to each picture is awaited with none), and no key typed in play wakes that sleep
    before its time: strace follows the thread over more than a second of play."""
    if shutil.which("strace") is None:
        return skipped("no strace here")
    report = os.path.join(folder, "strace.txt")
    with Game(server, snake40, {"SNAKE40_DISPLAY": "window"}) as game:
        reach(game, "play")
        tracer = subprocess.Popen(
            ["timeout", "-s", "INT", str(WAKEUP_SECONDS), "strace", "-e", "trace=poll", "-o",
             report, "-p", str(game.process.pid)],
            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        for _ in range(WAKEUP_KEYS):
            time.sleep(WAKEUP_SECONDS / (WAKEUP_KEYS + 1))
            game.key("z")
        errors = tracer.communicate()[1]
        lines = open(report).read().splitlines() if os.path.exists(report) else []
        if not lines:
            return skipped("strace may not trace the game here: %s" % errors.strip())
        # A sleep still going on as the trace ends has no result.
        timed = [line for line in lines if re.match(r"poll\(.*\], \d+, [1-9]\d*\) +=", line)]
        woken = [line for line in timed if not line.endswith("= 0 (Timeout)")]
        print("%d keys typed: %d timed sleeps, %d of them woken before their time"
              % (WAKEUP_KEYS, len(timed), len(woken)))
        check(len(timed) >= WAKEUP_SECONDS * 10 / 2,
              "only %d frame pauses in %.1f s of play" % (len(timed), WAKEUP_SECONDS))
        check(not woken, "%d of %d frame pauses woken with %d keys typed: %s"
              % (len(woken), len(timed), WAKEUP_KEYS, woken[0] if woken else ""))
        wait_question(game, "the question after the traced play", seconds=60)
        game.answer_no()

def no_display(snake40):
    base = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "SNAKE40_DISPLAY", "SDL_VIDEODRIVER",
                 "COLORTERM"):
        base.pop(name, None)
    unserved = xvfb.unserved_display()
    cases = [
        ("the window asked for, no display", {"SNAKE40_DISPLAY": "window"}),
        ("no display and no terminal", {}),
        ("the window asked for, a display nobody serves",
         {"SNAKE40_DISPLAY": "window", "DISPLAY": unserved}),
        ("an unknown display setting", {"SNAKE40_DISPLAY": "teletype"}),
    ]
    for name, extra in cases:
        env = dict(base)
        env.update(extra)
        try:
            done = subprocess.run([snake40], env=env, stdin=subprocess.DEVNULL,
                                  capture_output=True, timeout=30)
        except subprocess.TimeoutExpired:
            raise Failure(name + ": snake40 did not end")
        lines = done.stderr.decode(errors="replace").splitlines()
        check(done.returncode == 1, "%s: status %d" % (name, done.returncode))
        check(len(lines) == 1 and lines[0].startswith("snake40: ") and len(lines[0]) > 12,
              "%s: standard error is not one line: %r" % (name, done.stderr))
        check(done.stdout == b"", "%s: wrote on standard output" % name)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["play", "close", "no_display", "signals",
                                             "fullscreen", "pause", "layout", "signal_table",
                                             "display_lost", "file_size_limit", "second_screen",
                                             "wakeups"])
    parser.add_argument("--snake40", required=True)
    parser.add_argument("--x-helper")
    parser.add_argument("--framedump")
    args = parser.parse_args()

    def scenario():
        if args.scenario == "no_display":
            return no_display(args.snake40)
        reason = xvfb.missing(FONT_PATH)
        if reason:
            return skipped(reason)
        if args.scenario == "second_screen":
            return second_screen(args.x_helper, args.snake40)
        if args.scenario in ("signal_table", "display_lost", "file_size_limit", "wakeups"):
            folder = tempfile.mkdtemp(prefix="snake40-window-%s-" % args.scenario)
            try:
                if args.scenario == "display_lost":
                    return display_lost(args.x_helper, args.snake40, args.framedump, folder)
                server = XServer(args.x_helper)
                try:
                    if args.scenario == "signal_table":
                        return signal_table(server, args.snake40, args.framedump, folder)
                    if args.scenario == "wakeups":
                        return wakeups(server, args.snake40, folder)
                    return file_size_limit(server, args.snake40, folder)
                finally:
                    server.close()
            finally:
                shutil.rmtree(folder, ignore_errors=True)
        server = XServer(args.x_helper,
                         "2560x1440" if args.scenario == "fullscreen" else "1280x1024")
        try:
            if args.scenario == "close":
                return close(server, args.snake40, args.x_helper)
            scenarios = {"play": play, "signals": signals, "fullscreen": fullscreen,
                         "pause": pause, "layout": layout}
            return scenarios[args.scenario](server, args.snake40)
        finally:
            server.close()

    return run_main(args.scenario, scenario)


if __name__ == "__main__":
    sys.exit(main())
