#!/usr/bin/env python3
"""check_docs.py -- the installed copyright and changelog are what Debian's policy asks for

    check_docs.py DOCDIR LICENSE VERSION

DOCDIR/copyright must be in the machine-readable format (DEP-5): the project's
files under the Expat (MIT) licence of the snake40 developers, with LICENSE's
own text. DOCDIR/changelog.gz must be compressed by `gzip -9n` (no name, no
time stamp, the best compression) and hold Debian's changelog format, its
newest entry VERSION, as dpkg-parsechangelog reads it.
"""
import gzip
import os
import re
import shutil
import subprocess
import sys
import tempfile

DEP5_FORMAT = "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/"


class Bad(Exception):
    pass


def paragraphs(text):
    """DEP-5 paragraphs as lists of (field, value lines), continuation lines unfolded."""
    result = []
    for block in re.split(r"\n\s*\n", text.strip()):
        fields = []
        for line in block.splitlines():
            if line.startswith((" ", "\t")):
                if not fields:
                    raise Bad(f"copyright: a continuation line opens a paragraph: {line!r}")
                fields[-1][1].append("" if line.strip() == "." else line[1:])
            else:
                name, colon, value = line.partition(":")
                if not colon:
                    raise Bad(f"copyright: not a field: {line!r}")
                fields.append((name, [value.strip()]))
        result.append(fields)
    return result


def check_copyright(path, licence_path):
    with open(path, encoding="utf-8") as file:
        found = paragraphs(file.read())
    with open(licence_path, encoding="utf-8") as file:
        licence = file.read()
    header = dict((name, value) for name, value in found[0])
    if header.get("Format") != [DEP5_FORMAT] or header.get("Upstream-Name") != ["snake40"]:
        raise Bad(f"{path}: the header paragraph is not DEP-5's for snake40: {found[0]}")
    files = [dict(p) for p in found[1:] if p[0][0] == "Files"]
    if not files or files[0].get("Files") != ["*"] or files[0].get("License") != ["Expat"]:
        raise Bad(f"{path}: no 'Files: *' paragraph under the Expat licence")
    if files[0].get("Copyright") != ["2026 the snake40 developers"]:
        raise Bad(f"{path}: the project's copyright is {files[0].get('Copyright')}")
    texts = [p[0][1] for p in found[1:] if p[0][0] == "License" and p[0][1][0] == "Expat"]
    wanted = licence[licence.index("Permission is hereby granted") :].strip().splitlines()
    if len(texts) != 1 or texts[0][1:] != wanted:
        raise Bad(f"{path}: the Expat licence's text is not LICENSE's")


def check_changelog(path, version):
    with open(path, "rb") as file:
        packed = file.read()
    # The header: magic, deflate, flags (FNAME is 0x08), a four-byte time, extra flags (2: -9).
    if packed[:3] != b"\x1f\x8b\x08" or packed[3] & 0x08 or packed[4:8] != b"\0\0\0\0" or packed[8] != 2:
        raise Bad(f"{path}: not compressed by gzip -9n (header {packed[:10].hex()})")
    text = gzip.decompress(packed).decode("utf-8")
    first = text.splitlines()[0]
    if first != f"snake40 ({version}) unstable; urgency=medium":
        raise Bad(f"{path}: the newest entry is {first!r}")
    if "\n## " in text or not re.search(r"^ -- .+ <.+>  \w{3}, \d\d \w{3} \d{4} \d\d:\d\d:\d\d [+-]\d{4}$",
                                        text, re.MULTILINE):
        raise Bad(f"{path}: not in Debian's changelog format")
    if shutil.which("dpkg-parsechangelog"):
        with tempfile.NamedTemporaryFile("w", suffix=".changelog", delete=False) as plain:
            plain.write(text)
        try:
            run = subprocess.run(["dpkg-parsechangelog", "-l", plain.name, "-S", "Version"],
                                 capture_output=True, text=True)
        finally:
            os.unlink(plain.name)
        if run.returncode != 0 or run.stdout.strip() != version or run.stderr:
            raise Bad(f"{path}: dpkg-parsechangelog reads {run.stdout.strip()!r}: {run.stderr.strip()}")


def main():
    if len(sys.argv) != 4:
        print("usage: check_docs.py DOCDIR LICENSE VERSION", file=sys.stderr)
        return 2
    docdir, licence, version = sys.argv[1:]
    try:
        check_copyright(os.path.join(docdir, "copyright"), licence)
        check_changelog(os.path.join(docdir, "changelog.gz"), version)
    except (Bad, OSError, ValueError) as problem:
        print(f"check_docs: {problem}", file=sys.stderr)
        return 1
    print(f"check_docs: {docdir} holds a DEP-5 copyright and the changelog of {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
