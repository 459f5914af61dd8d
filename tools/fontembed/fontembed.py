#!/usr/bin/env python3
"""fontembed.py -- writes the C++ source that embeds the 8x8 code page 866 font.

The page cannot read console-data's file at run time, so the build reads it,
ungzips it and writes its bytes into a source file:

    fontembed.py /usr/share/consolefonts/alt-8x8.psf.gz embedded_font.cpp

The bytes are checked to be an 8x8 PSF1 font of at least 256 glyphs, as the
game's own reader wants them; anything else stops the build with one line.
"""

import gzip
import sys


def fail(message):
    sys.stderr.write("fontembed: " + message + "\n")
    sys.exit(1)


def read_font(path):
    try:
        with open(path, "rb") as file:
            raw = file.read()
    except OSError as error:
        fail("cannot read %s: %s (the font comes with Debian's console-data package)"
             % (path, error.strerror))
    if raw[:2] == b"\x1f\x8b":
        try:
            raw = gzip.decompress(raw)
        except (OSError, EOFError) as error:
            fail("%s is not a readable gzip file: %s" % (path, error))
    # Magic 36 04, the mode byte, the height 8; then 256 (or 512) glyphs.
    if len(raw) < 4 + 256 * 8 or raw[0] != 0x36 or raw[1] != 0x04 or raw[3] != 8:
        fail("%s is not an 8x8 PSF1 font" % path)
    return raw


def source_text(font, path):
    lines = [
        "// embedded_font.cpp -- written by tools/fontembed/fontembed.py from",
        "// %s; do not edit" % path,
        '#include "fontembed/embedded_font.h"',
        "",
        "namespace snake40 {",
        "",
        "const std::uint8_t embeddedFontBytes[%d] = {" % len(font),
    ]
    for start in range(0, len(font), 16):
        row = font[start:start + 16]
        lines.append("    " + " ".join("0x%02x," % byte for byte in row))
    lines += [
        "};",
        "const long embeddedFontSize = %d;" % len(font),
        "",
        "}  // namespace snake40",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        fail("usage: fontembed.py FONT.psf[.gz] OUTPUT.cpp")
    font_path, output_path = argv[1], argv[2]
    text = source_text(read_font(font_path), font_path)
    try:
        with open(output_path, "w", encoding="ascii") as file:
            file.write(text)
    except OSError as error:
        fail("cannot write %s: %s" % (output_path, error.strerror))


if __name__ == "__main__":
    main(sys.argv)
