#!/usr/bin/env python3
"""check_screenshots.py -- the README's screenshots are the replay's own screens, and the same every time.

    check_screenshots.py REPLAY FONT FOLDER

Plays every FOLDER/NAME.script twice with --png-dir into scratch folders, with
a screen and a colours dump after each of its png lines, and checks:
- both runs end with status 0 and nothing on standard error, and write the
  same pictures, byte for byte;
- each picture is a 960x720 RGB PNG, and each of its pixels is the colour of
  the picture pixels it shows as the dumped cells draw them, each character
  its FONT glyph in its colour on black: the 320x200 picture at 4:3, three
  times as wide and 3.6 times as tall, each column of it three columns of the
  PNG, and a PNG row either one picture row (that exact colour) or a mix of
  two neighbouring rows (every channel between theirs);
- the pictures committed in FOLDER show the same pixels (`make screenshots`
  makes them again), and each of them is made by a script;
- each recorded game FOLDER/gif/NAME.script, played with --gif twice, writes
  the same bytes as FOLDER/NAME.gif, and each GIF there is made by one.
"""
import os
import subprocess
import sys
import tempfile

# The shared test modules are read straight from the source tree, leaving no compiled copies there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import pictures  # noqa: E402

WIDTH, HEIGHT = 960, 720
# 320x200 at 960x720: enlarged three times with hard edges (960x600), then
# smoothly to 720 rows; the columns need no smoothing.
PRESCALE, ENLARGED_ROWS = 3, 600
TIMEOUT_SECONDS = 120


class Bad(Exception):
    pass


def with_dumps(script_text):
    """The script with a screen and a colours dump after each png line, and the picture names."""
    lines, names = [], []
    for line in script_text.splitlines():
        lines.append(line)
        words = line.split("#")[0].split()
        if words[:1] == ["png"]:
            names.append(words[1])
            lines += ["screen", "colours"]
    return "\n".join(lines) + "\n", names


def play(replay, font_path, script_text, folder):
    env = dict(os.environ, SNAKE40_FONT=font_path)
    done = subprocess.run([replay, "--png-dir", folder, "-"], input=script_text.encode(),
                          capture_output=True, timeout=TIMEOUT_SECONDS, env=env)
    if done.returncode != 0 or done.stderr:
        raise Bad("exit %d, standard error %r" % (done.returncode, done.stderr))
    return done.stdout.decode("utf-8")


def dumps(output, count):
    """The last count pairs of a screen (25 rows) and a colours dump (25 rows) in the output."""
    rows = [line[1:-1] for line in output.splitlines() if line.startswith("|") and line.endswith("|")]
    if len(rows) < count * 50:
        raise Bad("the dumps after the png lines are missing")
    rows = rows[len(rows) - count * 50:]
    return [(rows[i * 50 : i * 50 + 25], rows[i * 50 + 25 : i * 50 + 50]) for i in range(count)]


def expected_rows(font, screen, colours):
    """The 320x200 picture as the cells draw it, each row the RGB bytes of its
    pixels, three times over (the PNG's columns)."""
    rows = []
    for row in range(25):
        if len(screen[row]) != 40 or len(colours[row]) != 40:
            raise Bad("row %d of the dumps is not 40 cells" % (row + 1))
        for line in range(8):
            pixels = bytearray()
            for column in range(40):
                digit = colours[row][column]
                bits = 0 if digit == "." else font[pictures.cp866_byte(screen[row][column])][line]
                lit = pictures.PALETTE[0 if digit == "." else int(digit, 16)]
                for x in range(8):
                    pixels += bytes(lit if bits & (0x80 >> x) else pictures.PALETTE[0]) * PRESCALE
            rows.append(bytes(pixels))
    return rows


def sampled_rows(y):
    """The two picture rows whose colours PNG row y mixes (the same one twice when it shows one)."""
    place = (2 * y + 1) * ENLARGED_ROWS - HEIGHT  # twice the sample's place, in 1/720ths
    if place <= 0:
        return 0, 0
    whole = place // (2 * HEIGHT)
    return min(whole, ENLARGED_ROWS - 1) // PRESCALE, min(whole + 1, ENLARGED_ROWS - 1) // PRESCALE


def check_pixels(name, png_rows, expected):
    for y, row in enumerate(png_rows):
        first, second = sampled_rows(y)
        upper, lower = expected[first], expected[second]
        if row == upper or (upper != lower and all(
                min(a, b) <= c <= max(a, b) for a, b, c in zip(upper, lower, row))):
            continue
        for i in range(0, len(row), 3):
            if not all(min(a, b) <= c <= max(a, b)
                       for a, b, c in zip(upper[i : i + 3], lower[i : i + 3], row[i : i + 3])):
                raise Bad("%s: pixel %d,%d is %s, not the colour of picture pixel %d in row %d%s"
                          % (name, i // 3, y, tuple(row[i : i + 3]), i // 3 // PRESCALE, first,
                             "" if first == second else " or %d, or between" % second))


def check_script(replay, font_path, font, folder, script):
    with open(os.path.join(folder, script), encoding="utf-8") as f:
        text, names = with_dumps(f.read())
    if not names:
        raise Bad("%s writes no picture" % script)
    made = []
    with tempfile.TemporaryDirectory() as first, tempfile.TemporaryDirectory() as second:
        output = play(replay, font_path, text, first)
        play(replay, font_path, text, second)
        for name, (screen, colours) in zip(names, dumps(output, len(names))):
            picture = name + ".png"
            with open(os.path.join(first, picture), "rb") as a, open(os.path.join(second, picture), "rb") as b:
                fresh = a.read()
                if fresh != b.read():
                    raise Bad("%s: two runs of %s wrote different bytes" % (picture, script))
            width, height, rows = pictures.read_png(os.path.join(first, picture))
            if (width, height) != (WIDTH, HEIGHT):
                raise Bad("%s is %dx%d, not %dx%d" % (picture, width, height, WIDTH, HEIGHT))
            check_pixels(picture, rows, expected_rows(font, screen, colours))
            committed = os.path.join(folder, picture)
            if not os.path.exists(committed):
                raise Bad("%s is not in %s: make screenshots" % (picture, folder))
            with open(committed, "rb") as f:
                same_bytes = f.read() == fresh
            if not same_bytes and pictures.read_png(committed)[2] != rows:
                raise Bad("%s in %s is not what %s shows now: make screenshots"
                          % (picture, folder, script))
            made.append(picture)
    return made


def check_gif(replay, font_path, folder, script):
    """The moving picture of a recorded game, made again: the committed bytes."""
    name = script[: -len(".script")] + ".gif"
    env = dict(os.environ, SNAKE40_FONT=font_path)
    made = []
    with tempfile.TemporaryDirectory() as scratch:
        for run in ("first", "second"):
            out = os.path.join(scratch, run + ".gif")
            done = subprocess.run([replay, "--gif", out, os.path.join(folder, "gif", script)],
                                  capture_output=True, timeout=TIMEOUT_SECONDS, env=env)
            if done.returncode != 0 or done.stderr:
                raise Bad("%s: exit %d, standard error %r" % (script, done.returncode, done.stderr))
            with open(out, "rb") as f:
                made.append(f.read())
    if made[0] != made[1]:
        raise Bad("%s: two runs of gif/%s wrote different bytes" % (name, script))
    committed = os.path.join(folder, name)
    if not os.path.exists(committed):
        raise Bad("%s is not in %s: make screenshots" % (name, folder))
    with open(committed, "rb") as f:
        if f.read() != made[0]:
            raise Bad("%s in %s is not what gif/%s makes now: make screenshots"
                      % (name, folder, script))
    return name


def main():
    if len(sys.argv) != 4:
        print("usage: check_screenshots.py REPLAY FONT FOLDER", file=sys.stderr)
        return 2
    replay, font_path, folder = sys.argv[1:]
    try:
        font = pictures.read_font(font_path)
        scripts = sorted(name for name in os.listdir(folder) if name.endswith(".script"))
        if not scripts:
            raise Bad("no scripts in %s" % folder)
        made = []
        for script in scripts:
            made += check_script(replay, font_path, font, folder, script)
        recorded = os.path.join(folder, "gif")
        for script in sorted(os.listdir(recorded)) if os.path.isdir(recorded) else []:
            if script.endswith(".script"):
                made.append(check_gif(replay, font_path, folder, script))
        stray = sorted(set(n for n in os.listdir(folder) if n.endswith((".png", ".gif")))
                       - set(made))
        if stray:
            raise Bad("no script makes %s" % ", ".join(stray))
    except (Bad, pictures.NotReadable, OSError, subprocess.TimeoutExpired) as problem:
        print("check_screenshots: %s" % problem)
        return 1
    print("check_screenshots: %s are the replay's screens" % ", ".join(made))
    return 0


if __name__ == "__main__":
    sys.exit(main())
