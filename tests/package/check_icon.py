#!/usr/bin/env python3
"""check_icon.py -- the icons are sound PNGs of the game's own head and banana glyphs.

    check_icon.py FONT SMALL.png LARGE.png

Reads the PNGs with nothing but zlib (tests/lib/pictures.py) and checks that
the small icon shows exactly the head (byte 1) in light magenta and a banana
"(" in yellow, each the font's glyph at twice its size, head left of banana,
on black with a margin; and that the large icon is the small one scaled up by
a whole factor, pixel for pixel.
"""
import os
import sys

# The shared test modules are read straight from the source tree, leaving no compiled copies there.
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import pictures  # noqa: E402

BLACK = (0x00, 0x00, 0x00)
LIGHT_MAGENTA = (0xFF, 0x55, 0xFF)
YELLOW = (0xFF, 0xFF, 0x55)
HEAD_BYTE = 1
BANANA_BYTE = ord("(")
GLYPH_SCALE = 2


class Bad(Exception):
    pass


def read_png(path):
    """Returns (width, height, rows of (r, g, b) tuples)."""
    width, height, rows = pictures.read_png(path)
    return width, height, [[tuple(row[x * 3 : x * 3 + 3]) for x in range(width)] for row in rows]


def cropped(cells):
    """The set of (x, y) cells moved so that their bounding box starts at 0, 0."""
    if not cells:
        return frozenset(), None
    left = min(x for x, _ in cells)
    top = min(y for _, y in cells)
    box = (left, top, max(x for x, _ in cells), max(y for _, y in cells))
    return frozenset((x - left, y - top) for x, y in cells), box


def glyph_cells(glyph):
    return {
        (x, y)
        for y in range(8 * GLYPH_SCALE)
        for x in range(8 * GLYPH_SCALE)
        if glyph[y // GLYPH_SCALE] & (0x80 >> (x // GLYPH_SCALE))
    }


def check(font_path, small_path, large_path):
    font = pictures.read_font(font_path)
    width, height, small = read_png(small_path)
    if (width, height) != (32, 32):
        raise Bad(f"{small_path} is {width}x{height}, not 32x32")

    colours = {pixel for row in small for pixel in row}
    if not colours <= {BLACK, LIGHT_MAGENTA, YELLOW}:
        raise Bad(f"{small_path}: colours other than black, FF55FF and FFFF55: {sorted(colours)}")
    by_colour = {
        colour: {(x, y) for y, row in enumerate(small) for x, pixel in enumerate(row) if pixel == colour}
        for colour in (LIGHT_MAGENTA, YELLOW)
    }
    head, head_box = cropped(by_colour[LIGHT_MAGENTA])
    banana, banana_box = cropped(by_colour[YELLOW])
    if head != cropped(glyph_cells(font[HEAD_BYTE]))[0]:
        raise Bad(f"{small_path}: the light magenta pixels are not the head glyph at twice its size")
    if banana != cropped(glyph_cells(font[BANANA_BYTE]))[0]:
        raise Bad(f"{small_path}: the yellow pixels are not the banana glyph at twice its size")
    if head_box[2] >= banana_box[0]:
        raise Bad(f"{small_path}: the head does not stand left of the banana")
    lit_box = cropped(by_colour[LIGHT_MAGENTA] | by_colour[YELLOW])[1]
    if lit_box[0] < 1 or lit_box[1] < 1 or lit_box[2] > 30 or lit_box[3] > 30:
        raise Bad(f"{small_path}: a glyph touches the edge of the icon: {lit_box}")

    large_width, large_height, large = read_png(large_path)
    if large_width != large_height or large_width % 32 != 0:
        raise Bad(f"{large_path} is {large_width}x{large_height}, not a square multiple of 32")
    scale = large_width // 32
    for y in range(large_height):
        for x in range(large_width):
            if large[y][x] != small[y // scale][x // scale]:
                raise Bad(f"{large_path}: pixel {x},{y} is not the small icon's scaled by {scale}")


def main():
    if len(sys.argv) != 4:
        print("usage: check_icon.py FONT SMALL.png LARGE.png", file=sys.stderr)
        return 2
    try:
        check(*sys.argv[1:])
    except (Bad, pictures.NotReadable, OSError) as problem:
        print(f"check_icon: {problem}", file=sys.stderr)
        return 1
    print("check_icon: both icons are the head and the banana of the game's font")
    return 0


if __name__ == "__main__":
    sys.exit(main())
