"""test_layers.py -- the layer check passes on the tree and catches each kind of
forbidden include, on a small made-up tree per case."""
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))

# (the including file, what it includes, allowed?)
CASES = [
    ("src/field/bananas.cpp", "state/game_state.h", True),
    ("src/field/bananas.cpp", "screen/text_screen.h", True),
    ("src/field/bananas.cpp", "snake/snake.h", False),
    ("src/state/game_state.h", "platform/device.h", False),
    ("src/screen/text_screen.cpp", "state/game_state.h", False),
    ("src/screen/text_screen.cpp", "keyboard.h", True),
    ("src/platform/clock.cpp", "screen/text_screen.h", False),
    ("src/game/game.cpp", "devices/terminal/terminal_device.h", False),
    ("src/devices/window/window_device.cpp", "devices/common/window_fit.h", True),
    ("src/devices/window/window_device.cpp", "devices/terminal/terminal_keys.h", False),
    ("src/platform/clock.cpp", "devices/common/window_fit.h", False),
    ("src/game/game.cpp", "devices/common/window_fit.h", False),
    ("src/devices/common/window_fit.cpp", "devices/terminal/terminal_device.h", False),
    ("src/devices/terminal/terminal_device.cpp", "screen/keyboard.h", False),
    ("src/app/main.cpp", "devices/window/window_device.h", True),
    ("src/app/main.cpp", "field/spawn.h", False),
    ("src/devices/recorder/recording_device.cpp", "platform/pc_keys.h", True),
    ("src/devices/recorder/recording_device.cpp", "game/game.h", False),
    ("src/devices/recorder/recording_device.cpp", "replay/script.h", False),
    ("src/app/demo.cpp", "devices/recorder/recording_device.h", True),
    ("src/app/playback.cpp", "script/scripted_device.h", True),
    ("src/app/playback.cpp", "replay/scripted_device.h", False),
    ("src/app/demo.cpp", "replay/replay_dumps.h", False),
    ("src/devices/terminal/terminal_device.cpp", "devices/recorder/recording_device.h", False),
    ("src/script/script.cpp", "state/game_state.h", True),
    ("src/script/script.cpp", "devices/terminal/terminal_device.h", False),
    ("src/script/scripted_device.cpp", "png/png_file.h", False),
    ("tools/replay/replay_dumps.cpp", "png/png_file.h", True),
    ("tools/replay/replay_dumps.cpp", "script/scripted_device.h", True),
    ("tools/icongen/icongen.cpp", "png/png_file.h", True),
    ("src/devices/window/window_screenshot.cpp", "png/png_file.h", True),
    ("src/devices/terminal/terminal_device.cpp", "png/png_file.h", False),
    ("src/png/png_file.cpp", "platform/ega_palette.h", False),
    ("src/game/game.cpp", "png/png_file.h", False),
    ("web/main.cpp", "png/png_file.h", False),
    ("web/main.cpp", "devices/browser/browser_device.h", True),
    ("web/main.cpp", "replay/script.h", False),
    ("src/newfolder/thing.cpp", "platform/device.h", False),
]

HEADERS = ["src/state/game_state.h", "src/platform/device.h", "src/devices/common/window_fit.h",
           "src/screen/text_screen.h", "src/screen/keyboard.h", "src/snake/snake.h",
           "src/field/spawn.h", "src/devices/terminal/terminal_device.h",
           "src/devices/terminal/terminal_keys.h", "src/devices/window/window_device.h",
           "src/devices/browser/browser_device.h", "src/devices/recorder/recording_device.h",
           "src/platform/pc_keys.h", "src/game/game.h", "tools/replay/script.h",
           "tools/replay/scripted_device.h", "src/platform/ega_palette.h",
           "src/script/script.h", "src/script/scripted_device.h", "tools/replay/replay_dumps.h",
           "src/png/png_file.h"]


def write(root, path, text=""):
    full = os.path.join(root, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w", encoding="utf-8") as out:
        out.write(text)


class LayerCheck(unittest.TestCase):
    def test_the_tree_keeps_to_its_layers(self):
        self.assertEqual(check_layers.forbidden_includes(ROOT), [])

    def test_each_edge_of_the_table(self):
        for including, include, allowed in CASES:
            with self.subTest(including=including, include=include):
                with tempfile.TemporaryDirectory() as root:
                    for header in HEADERS:
                        write(root, header)
                    write(root, including, '#include <cstdint>\n#include "%s"\n' % include)
                    problems = check_layers.forbidden_includes(root)
                    self.assertEqual(problems == [], allowed, problems)
                    if not allowed:
                        self.assertIn(including, problems[0])

    def test_includes_the_tree_does_not_hold_are_not_judged(self):
        with tempfile.TemporaryDirectory() as root:
            write(root, "web/main.cpp", '#include "generated/embedded_font.cpp"\n')
            self.assertEqual(check_layers.forbidden_includes(root), [])


if __name__ == "__main__":
    unittest.main()
