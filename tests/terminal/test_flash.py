#!/usr/bin/env python3
"""test_flash.py -- the game-over flash as the terminal really shows it

    test_flash.py SNAKE40

A short game played back (`snake40 --play`) in a pseudo-terminal of its own
runs into the wall. Every byte the program writes is read as it comes, with
the time it came, and played into a small terminal of the test's own, so
that every picture the terminal was sent is seen, 25 ms fills included (a
capture of the screen now and then would miss most of them). The pictures'
cell backgrounds go to the flash counter: every fill in the full form (at
least 20 changes in a second), at most three flashes and no red flash in
any second in the gentle form, which is also the form of an unset
SNAKE40_FLASH.
"""
import fcntl
import os
import re
import select
import signal
import struct
import subprocess
import sys
import termios
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from checks import check, run_main  # noqa: E402
from flash_count import (check_forms, ega_rgb, fills, flash_counts,  # noqa: E402
                         game_over_script, saturated_red)

ROWS, COLUMNS = 30, 50  # the picture stands in the middle
TOP, LEFT = (ROWS - 25) // 2, (COLUMNS - 40) // 2

# The xterm palette: the 16 ANSI colours as the painter means them (the
# EGA's), the 6x6x6 cube and the greys.
ANSI_OF_EGA = [0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15]
ANSI = [ega_rgb(ANSI_OF_EGA.index(n)) for n in range(16)]
LEVELS = [0, 95, 135, 175, 215, 255]


def xterm_rgb(index):
    if index < 16:
        return ANSI[index]
    if index >= 232:
        grey = 8 + 10 * (index - 232)
        return (grey, grey, grey)
    cube = index - 16
    return (LEVELS[cube // 36], LEVELS[cube // 6 % 6], LEVELS[cube % 6])


class Screen:
    """What a terminal shows of the bytes played into it: each cell's
    background, by the SGR colours, cursor moves and erasures an
    xterm-256color description gives the painter."""

    SEQUENCE = re.compile(rb"\x1b\[([?>=]?)([0-9;]*)([@-~])|\x1b[()][0-9A-Za-z]|\x1b[@-Z\\-_=>78]")

    def __init__(self):
        self.cells = [[(0, 0, 0)] * COLUMNS for _ in range(ROWS)]
        self.row = self.column = 0
        self.foreground = self.background = None
        self.reverse = False
        self.pending = b""
        self.seen = []

    def shown_background(self):
        if self.reverse:
            return self.foreground or (170, 170, 170)
        return self.background or (0, 0, 0)

    def sgr(self, text):
        numbers = [int(n) if n else 0 for n in text.split(";")] if text else [0]
        i = 0
        while i < len(numbers):
            n = numbers[i]
            if n == 0:
                self.foreground = self.background = None
                self.reverse = False
            elif n == 7:
                self.reverse = True
            elif n == 27:
                self.reverse = False
            elif 30 <= n <= 37:
                self.foreground = xterm_rgb(n - 30)
            elif 90 <= n <= 97:
                self.foreground = xterm_rgb(n - 90 + 8)
            elif 40 <= n <= 47:
                self.background = xterm_rgb(n - 40)
            elif 100 <= n <= 107:
                self.background = xterm_rgb(n - 100 + 8)
            elif n == 39:
                self.foreground = None
            elif n == 49:
                self.background = None
            elif n in (38, 48) and i + 1 < len(numbers):
                if numbers[i + 1] == 5 and i + 2 < len(numbers):
                    colour = xterm_rgb(numbers[i + 2])
                    i += 2
                elif numbers[i + 1] == 2 and i + 4 < len(numbers):
                    colour = tuple(numbers[i + 2:i + 5])
                    i += 4
                else:
                    colour = None
                if n == 38:
                    self.foreground = colour
                else:
                    self.background = colour
            i += 1

    def erase(self, row, first, last):
        for column in range(first, last):
            self.cells[row][column] = self.background or (0, 0, 0)

    def clamp(self):
        self.row = max(0, min(ROWS - 1, self.row))
        self.column = max(0, min(COLUMNS - 1, self.column))

    def csi(self, private, text, final):
        if private:
            return  # modes: the cursor, the second screen, the keypad
        numbers = [int(n) if n else 0 for n in text.split(";")] if text else []
        first = numbers[0] if numbers else 0
        count = first or 1
        if final in "Hf":
            self.row = (numbers[0] if numbers and numbers[0] else 1) - 1
            self.column = (numbers[1] if len(numbers) > 1 and numbers[1] else 1) - 1
        elif final == "A":
            self.row -= count
        elif final == "B":
            self.row += count
        elif final == "C":
            self.column += count
        elif final == "D":
            self.column -= count
        elif final == "G":
            self.column = count - 1
        elif final == "d":
            self.row = count - 1
        elif final == "m":
            # A new colour begins the cells of a new picture: the one before
            # is seen first, should two pictures come in one read.
            self.seen.append(self.picture())
            self.sgr(text)
            return
        elif final == "J":
            rows = range(ROWS) if first == 2 else range(self.row, ROWS) if first == 0 else range(0, self.row + 1)
            for row in rows:
                self.erase(row, 0, COLUMNS)
        elif final == "K":
            self.erase(self.row, self.column if first != 1 else 0, COLUMNS if first != 1 else self.column + 1)
        elif final == "X":
            self.erase(self.row, self.column, min(COLUMNS, self.column + count))
        self.clamp()

    def put(self, data):
        """Plays the bytes in; the pictures shown on the way, the last one
        as it stands now."""
        self.seen = []
        self.take(data)
        return self.seen + [self.picture()]

    def take(self, data):
        data = self.pending + data
        self.pending = b""
        at = 0
        while at < len(data):
            byte = data[at]
            if byte == 0x1B:
                match = self.SEQUENCE.match(data, at)
                if match is None:
                    if len(data) - at < 16:
                        self.pending = data[at:]  # the rest comes with the next read
                        return
                    at += 1
                    continue
                if match.group(3) is not None:
                    self.csi(match.group(1).decode(), match.group(2).decode(), match.group(3).decode())
                at = match.end()
                continue
            if byte == 0x0D:
                self.column = 0
            elif byte == 0x0A:
                self.row = min(ROWS - 1, self.row + 1)
            elif byte == 0x08:
                self.column = max(0, self.column - 1)
            elif byte >= 0x20 and not 0x80 <= byte < 0xC0:
                # One glyph (a UTF-8 sequence counts once).
                length = 1 if byte < 0x80 else 2 if byte < 0xE0 else 3 if byte < 0xF0 else 4
                if len(data) - at < length:
                    self.pending = data[at:]
                    return
                self.cells[self.row][self.column] = self.shown_background()
                self.column = min(COLUMNS - 1, self.column + 1)
                at += length
                continue
            at += 1

    def picture(self):
        return [self.cells[TOP + row][LEFT + column] for row in range(25) for column in range(40)]


def play(binary, script, flash, resizing=False):
    """Plays the script back with SNAKE40_FLASH as given (None: unset); the
    pictures the terminal showed, [(ms, colours)], one after every read.
    resizing: once the flash shows, the terminal is resized again and again
    (each repaint must show what the flash showed), and the pictures are
    followed by whether any cell anywhere ever showed a saturated red."""
    env = {key: value for key, value in os.environ.items()
           if key not in ("COLORTERM", "SNAKE40_FLASH", "DISPLAY", "WAYLAND_DISPLAY")}
    env.update(TERM="xterm-256color", LANG="C.UTF-8", LC_ALL="C.UTF-8", SNAKE40_DISPLAY="terminal")
    if flash is not None:
        env["SNAKE40_FLASH"] = flash
    master, slave = os.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
    process = subprocess.Popen([binary, "--play", script], stdin=slave, stdout=slave,
                               stderr=subprocess.PIPE, env=env, start_new_session=True)
    os.close(slave)
    screen = Screen()
    pictures = []
    red_anywhere = False
    resizes = 0
    deadline = time.monotonic() + 60
    try:
        while True:
            check(time.monotonic() < deadline, "the playback did not end")
            ready, _, _ = select.select([master], [], [], 1.0)
            if not ready:
                continue
            try:
                data = os.read(master, 65536)
            except OSError:
                break  # the program closed its terminal
            if not data:
                break
            at = time.monotonic() * 1000
            for picture in screen.put(data):
                if not pictures or pictures[-1][1] != picture:
                    pictures.append((at, picture))
            if resizing:
                red_anywhere = red_anywhere or any(saturated_red(cell) for row in screen.cells
                                                   for cell in row)
                if fills(pictures) and resizes < 30:
                    # One row more, then back: the picture stays where it was.
                    resizes += 1
                    size = (ROWS + resizes % 2, COLUMNS, 0, 0)
                    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", *size))
                    process.send_signal(signal.SIGWINCH)
    finally:
        os.close(master)
        if process.poll() is None:
            process.kill()
        process.wait()
    errors = process.stderr.read().decode(errors="replace")
    check(process.returncode == 0, "the playback ended with %s: %s" % (process.returncode, errors))
    if resizing:
        check(resizes > 0, "the flash never showed, so the terminal was never resized")
        return pictures, red_anywhere
    return pictures


def main():
    binary = sys.argv[1]
    script = game_over_script("snake40-flash-")
    check_forms(lambda flash: play(binary, script, flash), ("gentle", None, ""), "seen")
    # A repaint during the fills the gentle form leaves unseen (the terminal
    # resized) shows the fill it showed last, never the one the game drew since.
    pictures, red_anywhere = play(binary, script, "gentle", resizing=True)
    counts = flash_counts(pictures)
    print("gentle, resized in the flash: %s" % (counts,))
    check(not red_anywhere, "a repaint in the gentle flash showed the saturated red")
    check(counts.flashes <= 3, "resized: %d flashes in a second" % counts.flashes)


if __name__ == "__main__":
    sys.exit(run_main("terminal flash", main))
