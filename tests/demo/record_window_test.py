#!/usr/bin/env python3
"""record_window_test.py -- snake40 --record in a real window under Xvfb, replayed pixel for pixel

  record_window_test.py --snake40 P --framedump P --x-helper P

20 s of real play with real key events on a seeded random steering
pattern, with typing at the question and a second game, recorded. The game
is then held still in a frame pause of a game in play, its window is
closed, and the replay of the recording must show the window's last
picture, every one of its 320x200 pixels.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
import held  # noqa: E402
import window_harness as window  # noqa: E402
import xvfb  # noqa: E402
from steering import ARROWS, RandomHand  # noqa: E402
from checks import FONT_PATH, check, run_main, skipped  # noqa: E402

SEED = int(os.environ.get("SNAKE40_RECORD_SEED", "1640"))
PLAY_SECONDS = int(os.environ.get("SNAKE40_RECORD_SECONDS", "20"))
QUESTION_KEYS = ["a", "numbersign", "quotedbl", "BackSpace", "Left", "Right", "Home", "End",
                 "Delete", "Insert", "Tab", "Up", "space"]
question_up = window.question_up


def answer_question(game, rng):
    """Types and edits at the question, empties the line, then answers "д"."""
    for _ in range(rng.randint(0, 5)):
        game.key(rng.choice(QUESTION_KEYS))
    game.key("Escape", "Cyrillic_de", "Return")


def recorded_window_replays_pixel_for_pixel(server, snake40, framedump, x_helper):
    rng = random.Random(SEED)
    folder = tempfile.mkdtemp(prefix="snake40-record-window-")
    try:
        recorded_and_replayed(server, snake40, framedump, x_helper, rng, folder)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def recorded_and_replayed(server, snake40, framedump, x_helper, rng, folder):
    path = os.path.join(folder, "game.script")
    with window.Game(server, snake40, {"SNAKE40_DISPLAY": "window", **held.FLASH_SHOWN},
                     args=["--record", path]) as game:
        game.focus()
        hand = RandomHand(rng, game.key, "space", lambda: question_up(game, game.picture()),
                          lambda: answer_question(game, rng), pause=(0.0, 0.35))
        game.key(rng.choice(ARROWS))  # ends the start pause
        hand.play(PLAY_SECONDS)
        check(hand.questions, "in %d s of steering the snake never died; row 1 shows %r"
              % (PLAY_SECONDS, window.top_row_text(game)))
        pid = game.process.pid
        shown = window.held_in_play(game, between=lambda: hand.play(rng.uniform(0.1, 0.4)),
                                    seconds=90)
        # Closed while it waits: the window hears it at its next look, and the
        # recording ends there (replayed_picture says which picture that is).
        subprocess.run([x_helper, "close", game.window], env=server.env, check=True, timeout=30)
        time.sleep(0.3)
        held.let_go(pid)
        status = game.wait_exit()
        check(status == 0, "closed, snake40 ended with status %d: %s" % (status, game.error_text()))
        check(game.error_text() == "", "snake40 wrote: " + game.error_text())

    with open(path, encoding="utf-8") as f:
        script = f.read()
    # The picture the replay shows in the frame pause the game was held in
    # is the one the window showed.
    window.check_same_picture("the recorded window", shown,
                              window.replayed_picture(framedump, path, folder))
    print("%d games, %d frames, %d bytes recorded" % (len(hand.questions) + 1,
                                                      held.frames_in(script),
                                                      len(script.encode())))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--snake40", required=True)
    parser.add_argument("--framedump", required=True)
    parser.add_argument("--x-helper", required=True)
    args = parser.parse_args()

    def scenario():
        reason = xvfb.missing(FONT_PATH)
        if reason:
            return skipped(reason)
        server = window.XServer(args.x_helper)
        try:
            return recorded_window_replays_pixel_for_pixel(server, args.snake40, args.framedump,
                                                           args.x_helper)
        finally:
            server.close()

    return run_main("the recorded window replays pixel for pixel", scenario)


if __name__ == "__main__":
    sys.exit(main())
