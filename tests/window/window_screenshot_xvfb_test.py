#!/usr/bin/env python3
"""window_screenshot_xvfb_test.py -- the screenshot key of the game's window under Xvfb

  window_screenshot_xvfb_test.py folders   F12 in the start pause writes a PNG of the
                                  window's picture into the pictures folder that
                                  user-dirs.dirs names (in $XDG_CONFIG_HOME, else in
                                  ~/.config), and into the home folder without one; the
                                  title says where, or why it could not
  window_screenshot_xvfb_test.py recorded  a recorded game with F12 in the start pause, in
                                  play and at the question, and Print Screen there too:
                                  each PNG at the question is the window's pixels as the
                                  display shows them and the replay's picture of that
                                  moment; the recording holds no trace of the keys
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import pictures  # noqa: E402
import xvfb  # noqa: E402
from checks import FONT_PATH, Failure, check, poll, run_main, skipped  # noqa: E402
from window_harness import PICTURE_RECT, PROMPT, Game, XServer, wait_question  # noqa: E402

TITLE = "snake40"


def user_dirs(folder, line):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "user-dirs.dirs"), "w", encoding="utf-8") as f:
        f.write('# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR="$HOME/Desktop"\n'
                + line + "\n")


def new_pngs(folder, seen):
    """The PNG files in folder that are not in seen."""
    if not os.path.isdir(folder):
        return []
    return sorted(name for name in os.listdir(folder)
                  if name.endswith(".png") and name not in seen)


def take_screenshot(game, key, folder, home, seen):
    """Presses key and waits for the title to name the one new file in folder. Returns
    the file's path."""
    game.key(key)
    return wait_screenshot(game, key, folder, home, seen)


def wait_screenshot(game, key, folder, home, seen):
    """Waits for the title to name the one new file in folder and returns its path."""
    name = poll("a screenshot in %s after %s" % (folder, key),
                lambda: (new_pngs(folder, seen) or [None])[0])
    path = os.path.join(folder, name)
    shown = "~" + path[len(home):] if path.startswith(home + "/") else path
    game.wait_title("snake40 — снимок: " + shown)
    check(new_pngs(folder, seen) == [name], "%s wrote %s" % (key, new_pngs(folder, seen)))
    check(name.startswith("snake40-") and len(name) >= len("snake40-2026-12-26-02-40-41.png"),
          "the screenshot is named %r" % name)
    seen.add(name)
    return path


def screen_rgb(game):
    """The RGB rows of the picture's rectangle of the window, as the display shows it."""
    shot = game.server.shot()
    (wx, wy), size = game.geometry()
    x0, y0, w, h = PICTURE_RECT[size]
    check(shot.little_endian, "the X screen is not little-endian")
    rows = []
    for y in range(h):
        at = shot.start + (wy + y0 + y) * shot.stride + 4 * (wx + x0)
        line = shot.data[at:at + 4 * w]
        row = bytearray(3 * w)
        row[0::3], row[1::3], row[2::3] = line[2::4], line[1::4], line[0::4]
        rows.append(bytes(row))
    return w, h, rows


def check_png_is(what, path, width, height, rows, skip=None):
    """The PNG at path is width x height with these rows; skip(x, y) leaves pixels out."""
    got_width, got_height, got_rows = pictures.read_png(path)
    check((got_width, got_height) == (width, height),
          "%s: the PNG is %dx%d, not %dx%d" % (what, got_width, got_height, width, height))
    for y in range(height):
        if got_rows[y] == rows[y]:
            continue
        for x in range(width):
            if got_rows[y][3 * x:3 * x + 3] != rows[y][3 * x:3 * x + 3] and not (skip and skip(x, y)):
                raise Failure("%s: pixel (%d, %d) is %s, not %s" % (
                    what, x, y, tuple(got_rows[y][3 * x:3 * x + 3]), tuple(rows[y][3 * x:3 * x + 3])))


# (what, where user-dirs.dirs is from the home folder and what it says, where the
# screenshot goes from the home folder); None: no such file. %(case)s is a folder
# beside the home folder.
FOLDER_CASES = [
    ("XDG_CONFIG_HOME's user-dirs.dirs", ("config", 'XDG_PICTURES_DIR="$HOME/Картинки"'),
     "Картинки"),
    ("~/.config/user-dirs.dirs, an absolute folder",
     (".config", 'XDG_PICTURES_DIR="%(case)s/shots"'), "%(case)s/shots"),
    ("no user-dirs.dirs", None, ""),
    ("a pictures folder that is not there", ("config", 'XDG_PICTURES_DIR="$HOME/Gone"'), ""),
]


def folders(server, snake40, root):
    for number, (what, dirs, expected) in enumerate(FOLDER_CASES):
        case = os.path.join(root, "case%d" % number)
        home = os.path.join(case, "home")
        os.makedirs(home)
        config = ""
        if dirs is not None:
            where, line = dirs
            user_dirs(os.path.join(home, where), line % {"case": case})
            config = os.path.join(home, where) if where == "config" else ""
        folder = os.path.join(home, expected % {"case": case}) if expected else home
        if expected:
            os.makedirs(folder, exist_ok=True)
        with Game(server, snake40, {"HOME": home, "XDG_CONFIG_HOME": config}) as game:
            try:
                game.focus()
                path = take_screenshot(game, "F12", folder, home, set())
                width, height, _ = pictures.read_png(path)
                check((width, height) == (960, 720),
                      "%s: the PNG is %dx%d" % (what, width, height))
                game.wait_title(TITLE)
            except Failure as failure:
                raise Failure("%s: %s" % (what, failure))
    # A home that is not a folder: the title says why in one line, and the game goes on.
    home = os.path.join(root, "not-a-folder")
    with open(home, "w", encoding="utf-8") as f:
        f.write("a file\n")
    with Game(server, snake40, {"HOME": home, "XDG_CONFIG_HOME": ""}) as game:
        game.focus()
        game.key("F12")
        title = poll("the title saying the screenshot failed",
                     lambda: (lambda t: t if t != TITLE else None)(game.title()))
        check(title.startswith("snake40 — снимок не записан: cannot write %s/snake40-" % home)
              and title.endswith(".png: Not a directory"), "the title says %r" % title)
        game.wait_title(TITLE)
        poll("the head of the game going on", game.head)


def caret_cell(x, y):
    """The window pixels of the question's caret cell and their blended edges: the window
    draws the caret, the replay's picture has none."""
    column = len(PROMPT.encode("cp866"))
    return y < (8 * 720 + 199) // 200 + 1 and (8 * column - 1) * 3 <= x < (8 * column + 9) * 3


def recorded(server, snake40, replay, root):
    home = os.path.join(root, "home")
    folder = os.path.join(home, "Картинки")
    os.makedirs(folder)
    user_dirs(os.path.join(root, "config"), 'XDG_PICTURES_DIR="$HOME/Картинки"')
    recording = os.path.join(root, "game.script")
    seen = set()
    with Game(server, snake40, {"HOME": home, "XDG_CONFIG_HOME": os.path.join(root, "config"),
                                "SNAKE40_DISPLAY": "window"}, args=["--record", recording]) as game:
        game.focus()
        game.key("F12", "Shift_L")
        wait_screenshot(game, "F12 in the start pause", folder, home, seen)
        poll("the head after the start pause", game.head)
        take_screenshot(game, "F12", folder, home, seen)
        wait_question(game, "the question", seconds=60)
        shots = [take_screenshot(game, key, folder, home, seen) for key in ("F12", "Print")]
        width, height, rows = screen_rgb(game)
        for key, path in zip(("F12", "Print Screen"), shots):
            check_png_is("%s at the question" % key, path, width, height, rows)
        game.answer_no()
    check(len(seen) == 4, "the screenshots are %s" % sorted(seen))

    with open(recording, encoding="utf-8") as f:
        lines = f.read().splitlines()
    starts = [line for line in lines if line.startswith("start")]
    check(starts == ["start shift"], "the start pause was recorded as %s" % starts)
    check(not any("f12" in line.lower() or "print" in line.lower() for line in lines),
          "the recording names the screenshot key: %s" % lines)
    # The replay's picture at the question: the recording without the keys of the answer
    # that end it.
    answer = len(lines)
    while answer > 0 and lines[answer - 1].split()[:1] in (["press"], ["type"]):
        answer -= 1
    check(lines[answer:] == ["press н", "press enter"], "the answer was recorded as %s"
          % lines[answer:])
    script = "\n".join(lines[:answer] + ["png question"]) + "\n"
    done = subprocess.run([replay, "--png-dir", root, "-"], input=script.encode(),
                          capture_output=True, timeout=120)
    check(done.returncode == 0, "snake40-replay: status %d, %r" % (done.returncode, done.stderr))
    check_png_is("the replay's picture of the question", os.path.join(root, "question.png"),
                 width, height, pictures.read_png(shots[0])[2], skip=caret_cell)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("scenario", choices=["folders", "recorded"])
    parser.add_argument("--snake40", required=True)
    parser.add_argument("--x-helper")
    parser.add_argument("--replay")
    args = parser.parse_args()

    def scenario():
        reason = xvfb.missing(FONT_PATH)
        if reason:
            return skipped(reason)
        root = tempfile.mkdtemp(prefix="snake40-screenshot-")
        server = XServer(args.x_helper)
        try:
            if args.scenario == "folders":
                return folders(server, args.snake40, root)
            return recorded(server, args.snake40, args.replay, root)
        finally:
            server.close()
            shutil.rmtree(root, ignore_errors=True)

    return run_main(args.scenario, scenario)


if __name__ == "__main__":
    sys.exit(main())
