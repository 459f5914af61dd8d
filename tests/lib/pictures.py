"""pictures.py -- the game's font, palette and code page, and PNG files read with nothing but zlib.

The tests that look at pictures the programs wrote (the icons, the replay's
screenshots) read them here: every chunk's CRC checked, every filter type
undone, only 8-bit RGB accepted, which is what the programs write.
"""
import gzip
import struct
import zlib

# The EGA's sixteen colours, 0 black to 15 white.
PALETTE = [
    (0x00, 0x00, 0x00), (0x00, 0x00, 0xAA), (0x00, 0xAA, 0x00), (0x00, 0xAA, 0xAA),
    (0xAA, 0x00, 0x00), (0xAA, 0x00, 0xAA), (0xAA, 0x55, 0x00), (0xAA, 0xAA, 0xAA),
    (0x55, 0x55, 0x55), (0x55, 0x55, 0xFF), (0x55, 0xFF, 0x55), (0x55, 0xFF, 0xFF),
    (0xFF, 0x55, 0x55), (0xFF, 0x55, 0xFF), (0xFF, 0xFF, 0x55), (0xFF, 0xFF, 0xFF),
]

# What the replay's screen dump prints for the code page 866 bytes below 32 and
# for 127; 32 to 126 are ASCII and 128 to 255 Python's cp866.
PICTOGRAPHS = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"


class NotReadable(Exception):
    pass


def cp866_byte(character):
    """The code page 866 byte the screen dump shows as this character (32 for a blank)."""
    if character in PICTOGRAPHS:
        return PICTOGRAPHS.index(character) + 1
    if character == "⌂":
        return 127
    if " " <= character <= "~":
        return ord(character)
    try:
        return character.encode("cp866")[0]
    except UnicodeEncodeError:
        raise NotReadable("%r is no character of code page 866" % character)


def read_font(path):
    """The 256 glyphs of an 8x8 PSF1 font, gzip'd or not: 8 bytes each, the
    leftmost pixel in the high bit."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if len(data) < 4 + 256 * 8 or data[0:2] != b"\x36\x04" or data[3] != 8:
        raise NotReadable(f"{path} is not an 8x8 PSF1 font")
    return [data[4 + 8 * byte : 12 + 8 * byte] for byte in range(256)]


def paeth(left, up, up_left):
    estimate = left + up - up_left
    distances = (abs(estimate - left), abs(estimate - up), abs(estimate - up_left))
    return (left, up, up_left)[distances.index(min(distances))]


def read_png(path):
    """Returns (width, height, rows): each row the bytes r, g, b of its pixels."""
    with open(path, "rb") as file:
        data = file.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise NotReadable(f"{path}: no PNG signature")
    at, header, packed, ended = 8, None, b"", False
    while at < len(data):
        if at + 12 > len(data):
            raise NotReadable(f"{path}: a chunk runs past the end of the file")
        (length,) = struct.unpack(">I", data[at : at + 4])
        kind = data[at + 4 : at + 8]
        body = data[at + 8 : at + 8 + length]
        (crc,) = struct.unpack(">I", data[at + 8 + length : at + 12 + length])
        if len(body) != length or zlib.crc32(kind + body) != crc:
            raise NotReadable(f"{path}: chunk {kind!r} has a wrong CRC or length")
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
        raise NotReadable(f"{path}: IHDR or IEND missing, or bytes after IEND")
    width, height, depth, colour_type, method, filters, interlace = header
    if (depth, colour_type, method, filters, interlace) != (8, 2, 0, 0, 0):
        raise NotReadable(f"{path}: expected 8-bit RGB, not interlaced; header {header}")
    try:
        raw = zlib.decompress(packed)
    except zlib.error as problem:
        raise NotReadable(f"{path}: {problem}")
    stride = 3 * width
    if len(raw) != height * (1 + stride):
        raise NotReadable(f"{path}: {len(raw)} bytes of pixels for {width}x{height}")
    rows, previous = [], bytes(stride)
    for y in range(height):
        kind, line = raw[y * (1 + stride)], bytearray(raw[y * (1 + stride) + 1 : (y + 1) * (1 + stride)])
        if kind == 2:
            line = bytearray((a + b) & 0xFF for a, b in zip(line, previous))
        elif kind != 0:
            for i in range(stride):
                left = line[i - 3] if i >= 3 else 0
                up, up_left = previous[i], previous[i - 3] if i >= 3 else 0
                if kind == 1:
                    line[i] = (line[i] + left) & 0xFF
                elif kind == 3:
                    line[i] = (line[i] + (left + up) // 2) & 0xFF
                elif kind == 4:
                    line[i] = (line[i] + paeth(left, up, up_left)) & 0xFF
                else:
                    raise NotReadable(f"{path}: row {y} has filter type {kind}")
        rows.append(bytes(line))
        previous = rows[-1]
    return width, height, rows
