#!/usr/bin/env python3
"""check_icon.py -- the icons are sound PNGs of the game's own head and banana glyphs.

    check_icon.py FONT SMALL.png LARGE.png

Reads the PNGs with nothing but zlib (every chunk's CRC checked, every filter
type undone) and checks that the small icon shows exactly the head (byte 1) in
light magenta and a banana "(" in yellow, each the font's glyph at twice its
size, head left of banana, on black with a margin; and that the large icon is
the small one scaled up by a whole factor, pixel for pixel.
"""
import gzip
import struct
import sys
import zlib

BLACK = (0x00, 0x00, 0x00)
LIGHT_MAGENTA = (0xFF, 0x55, 0xFF)
YELLOW = (0xFF, 0xFF, 0x55)
HEAD_BYTE = 1
BANANA_BYTE = ord("(")
GLYPH_SCALE = 2


class Bad(Exception):
    pass


def read_font(path):
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if len(data) < 4 + 256 * 8 or data[0:2] != b"\x36\x04" or data[3] != 8:
        raise Bad(f"{path} is not an 8x8 PSF1 font")
    return [data[4 + 8 * byte : 12 + 8 * byte] for byte in range(256)]


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    return (left, up, up_left)[distances.index(min(distances))]


def read_png(path):
    """Returns (width, height, rows of (r, g, b) tuples)."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise Bad(f"{path}: no PNG signature")
    at, header, packed, ended = 8, None, b"", False
    while at < len(data):
        if at + 12 > len(data):
            raise Bad(f"{path}: a chunk runs past the end of the file")
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise Bad(f"{path}: chunk {kind!r} has a wrong CRC or length")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            packed += body
        elif kind == b"IEND":
            ended = True
            at += 12 + length
            break
        at += 12 + length
    if header is None or not ended or at != len(data):
        raise Bad(f"{path}: IHDR or IEND missing, or bytes after IEND")
    width, height, depth, colour_type, method, filters, interlace = header
    if (depth, colour_type, method, filters, interlace) != (8, 2, 0, 0, 0):
        raise Bad(f"{path}: expected 8-bit RGB, not interlaced; header {header}")
    raw = zlib.decompress(packed)
    stride = 3 * width
    if len(raw) != height * (1 + stride):
        raise Bad(f"{path}: {len(raw)} bytes of pixels for {width}x{height}")
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind, line = raw[y * (1 + stride)], bytearray(raw[y * (1 + stride) + 1 : (y + 1) * (1 + stride)])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up, up_left = previous[i], previous[i - 3] if i >= 3 else 0
            if kind == 1:
                line[i] = (line[i] + left) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + up) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                line[i] = (line[i] + paeth(left, up, up_left)) & 0xFF
            elif kind != 0:
                raise Bad(f"{path}: row {y} has filter type {kind}")
        rows.append([tuple(line[x * 3 : x * 3 + 3]) for x in range(width)])
        previous = line
    return width, height, rows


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
    font = read_font(font_path)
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
    except (Bad, OSError, zlib.error) as problem:
        print(f"check_icon: {problem}", file=sys.stderr)
        return 1
    print("check_icon: both icons are the head and the banana of the game's font")
    return 0


if __name__ == "__main__":
    sys.exit(main())
