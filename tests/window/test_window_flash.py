#!/usr/bin/env python3
"""test_window_flash.py -- the game-over flash as the window really presents it

    test_window_flash.py WINDOW_FLASH_PRESENTER

On an Xvfb of its own, a short game played back in the real window runs
into the wall; the presenter writes down, at every present of the window
(SDL_UpdateWindowSurface and ...Rects), the colour at the middle of each of
the picture's cells. The flash counter finds every fill in the full form (at
least 20 changes in a second) and at most three flashes and no red flash in
any second in the gentle form, which is also the form of an unset
SNAKE40_FLASH.
"""
import os
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from checks import FONT_PATH, check, run_main, skipped  # noqa: E402
from flash_count import check_forms, game_over_script  # noqa: E402
import xvfb  # noqa: E402


def play(server, presenter, script, flash):
    """The pictures the window presented, [(ms, colours)], with SNAKE40_FLASH
    as given (None: unset)."""
    env = {key: value for key, value in server.env.items()
           if key not in ("SNAKE40_FLASH", "SDL_VIDEODRIVER", "WAYLAND_DISPLAY")}
    if flash is not None:
        env["SNAKE40_FLASH"] = flash
    done = subprocess.run([presenter, script], env=env, capture_output=True, text=True,
                          timeout=120, stdin=subprocess.DEVNULL)
    check(done.returncode == 0, "the playback ended with %d: %s" % (done.returncode, done.stderr))
    pictures = []
    for line in done.stdout.splitlines():
        fields = line.split()
        cells = [tuple(int(cell[i:i + 2], 16) for i in (0, 2, 4)) for cell in fields[1:]]
        check(len(cells) == 1000, "a present of %d cells" % len(cells))
        pictures.append((int(fields[0]), cells))
    return pictures


def main():
    presenter = sys.argv[1]
    reason = xvfb.missing(FONT_PATH)
    if reason:
        return skipped(reason)
    script = game_over_script("snake40-window-flash-")
    server = xvfb.XServer(os.environ)
    try:
        check_forms(lambda flash: play(server, presenter, script, flash), ("gentle", None),
                    "presented")
    finally:
        server.close()
    return 0


if __name__ == "__main__":
    sys.exit(run_main("window flash", main))
