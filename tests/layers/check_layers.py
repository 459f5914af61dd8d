"""check_layers.py -- the folders of the code and which may include which.

Reads every #include "..." line under src/, tools/ and web/ and fails on an
include between folders that the table below does not allow. The table is
the architecture: calls run one way, app -> game -> snake, field -> state,
and everything that draws or reads keys goes through screen -> platform;
devices know the platform's seam and nothing of the game.

    python3 check_layers.py ROOT     exit 1 and one line per forbidden include
"""
import os
import re
import sys

# folder -> the folders it may include from (its own is always allowed)
ALLOWED = {
    "src/state": set(),
    "src/platform": set(),
    "src/screen": {"src/platform"},
    "src/snake": {"src/state", "src/screen", "src/platform"},
    "src/field": {"src/state", "src/screen", "src/platform"},
    "src/game": {"src/snake", "src/field", "src/state", "src/screen", "src/platform"},
    # What the devices share and the game never uses: the wait rule, the
    # picture's fit and scaler, the Cyrillic layout, the system clock.
    "src/devices/common": {"src/platform"},
    "src/devices/terminal": {"src/devices/common", "src/platform"},
    # The window's screenshot key writes its PNG with the pictures' writer.
    "src/devices/window": {"src/devices/common", "src/platform", "src/png"},
    # The test page's clock writes its run with the script's writer.
    "src/devices/browser": {"src/devices/common", "src/platform", "src/script"},
    # The recorder writes its lines with the script's writer.
    "src/devices/recorder": {"src/devices/common", "src/platform", "src/script"},
    # The replay script: its reader, and the scripted device that sets the
    # game state for set and put lines.
    "src/script": {"src/game", "src/state", "src/platform"},
    # The program picks a device, may record on it, and plays scripts on it
    # (--play), with the script's scripted device.
    "src/app": {"src/game", "src/devices/terminal", "src/devices/window", "src/devices/recorder",
                "src/devices/common", "src/platform", "src/script"},
    # PNG files, written with libpng: the window's screenshots, the replay's
    # png lines and the icons.
    "src/png": set(),
    # The replay tool's dumps; its png lines and its GIF use the window's
    # scaler, and the GIF takes --play's pauses.
    "tools/replay": {"src/game", "src/state", "src/screen", "src/devices/common", "src/platform",
                     "src/script", "src/app", "src/png", "tools/gif"},
    "tools/icongen": {"src/platform", "src/png"},
    "tools/gif": set(),
    "tools/fontembed": {"src/platform"},
    # The page records its games and plays recordings as the program does.
    "web": {"src/app", "src/game", "src/devices/browser", "src/platform", "tools/fontembed"},
}

# Where an include path's first folder lives: includes are written from src/
# ("platform/device.h") or from tools/ ("replay/replay_dumps.h").
ROOTS = ("src", "tools")
SOURCE = re.compile(r"\.(c|cc|cpp|h|hpp)$")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(relative_path):
    """The folder of the table that a file (a path from the root) belongs to."""
    parts = relative_path.split("/")
    if parts[0] == "src" and len(parts) > 2 and parts[1] == "devices":
        return "/".join(parts[:3])
    if parts[0] in ROOTS and len(parts) > 2:
        return "/".join(parts[:2])
    return parts[0]


def included_folder(root, including_file, include):
    """The folder an include names, or None for a file the tree does not hold
    (a generated file, a system header written with quotes)."""
    beside = os.path.join(os.path.dirname(including_file), include)
    if os.path.exists(os.path.join(root, beside)):
        return folder_of(os.path.normpath(beside))
    for top in ROOTS:
        candidate = os.path.join(top, include)
        if os.path.exists(os.path.join(root, candidate)):
            return folder_of(candidate)
    return None


def forbidden_includes(root):
    """Every include across folders that the table forbids, as messages."""
    problems = []
    for top in ("src", "tools", "web"):
        for directory, _, names in os.walk(os.path.join(root, top)):
            for name in sorted(names):
                if not SOURCE.search(name):
                    continue
                path = os.path.relpath(os.path.join(directory, name), root)
                here = folder_of(path)
                if here not in ALLOWED:
                    problems.append("%s: folder %s is not in the table of layers" % (path, here))
                    continue
                with open(os.path.join(root, path), encoding="utf-8") as source:
                    for number, line in enumerate(source, 1):
                        match = INCLUDE.match(line)
                        if not match:
                            continue
                        there = included_folder(root, path, match.group(1))
                        if there is None or there == here or there in ALLOWED[here]:
                            continue
                        problems.append('%s:%d: %s may not include "%s" (%s)'
                                        % (path, number, here, match.group(1), there))
    return problems


def main(argv):
    if len(argv) != 2:
        print("usage: check_layers.py ROOT", file=sys.stderr)
        return 2
    problems = forbidden_includes(argv[1])
    for problem in problems:
        print(problem)
    if problems:
        print("%d forbidden include(s); the allowed edges are the table in %s"
              % (len(problems), os.path.basename(__file__)))
        return 1
    print("every include keeps to the layers")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
