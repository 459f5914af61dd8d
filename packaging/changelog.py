#!/usr/bin/env python3
"""changelog.py -- CHANGELOG.md read once, written out as the package and the AppStream entry want it

    changelog.py check CHANGELOG.md VERSION
        prints the newest section's date (YYYY-MM-DD)
    changelog.py debian CHANGELOG.md VERSION PACKAGE MAINTAINER OUT
        writes OUT in Debian's changelog format, newest first
    changelog.py appstream CHANGELOG.md VERSION
        prints the <releases> element of the AppStream entry

Every command first checks that CHANGELOG.md is well formed and that its
newest section is VERSION, the project's own version: a release whose
changelog does not name it is refused. Exit status 1 with one line
"CHANGELOG.md:LINE: what is wrong" otherwise.
"""
import datetime
import email.utils
import re
import sys
from xml.sax.saxutils import escape

SECTION = re.compile(r"^## (\d+(?:\.\d+)*) \((\d{4}-\d{2}-\d{2})\)$")
# Debian's changelog lines are at most 80 columns; an item line gains two.
WIDEST_LINE = 78


class Bad(Exception):
    pass


def version_key(version):
    return tuple(int(part) for part in version.split("."))


def parse(path):
    """The sections, newest first, as (version, date, items); an item is its list of lines."""
    with open(path, encoding="utf-8") as file:
        lines = file.read().splitlines()
    sections = []
    for number, line in enumerate(lines, 1):
        where = f"{path}:{number}"
        if line.startswith("## "):
            match = SECTION.match(line)
            if not match:
                raise Bad(f"{where}: a section starts '## VERSION (YYYY-MM-DD)', not '{line}'")
            try:
                date = datetime.date.fromisoformat(match[2])
            except ValueError:
                raise Bad(f"{where}: {match[2]} is not a date") from None
            if sections:
                newer_version, newer_date = sections[-1][0], sections[-1][1]
                if version_key(match[1]) >= version_key(newer_version) or date > newer_date:
                    raise Bad(f"{where}: {match[1]} ({date}) is not older than {newer_version} "
                              f"({newer_date}) above it: the newest section comes first")
            sections.append((match[1], date, [], number))
        elif not sections:
            continue  # the title and the words about the file
        elif len(line) > WIDEST_LINE:
            raise Bad(f"{where}: the line is longer than {WIDEST_LINE} characters")
        elif line.startswith("- "):
            sections[-1][2].append([line[2:]])
        elif line.startswith("  ") and line.strip() and sections[-1][2]:
            sections[-1][2][-1].append(line.strip())
        elif line.strip():
            raise Bad(f"{where}: a change starts '- ' and goes on indented by two blanks")
    if not sections:
        raise Bad(f"{path}: no section '## VERSION (YYYY-MM-DD)'")
    for version, _, items, number in sections:
        if not items:
            raise Bad(f"{path}:{number}: the section of {version} lists no change")
    return [section[:3] for section in sections]


def newest(path, version):
    sections = parse(path)
    if sections[0][0] != version:
        raise Bad(f"{path}: the newest section is {sections[0][0]}, but the project's version "
                  f"is {version}: add its section at the top")
    return sections


def debian(sections, package, maintainer):
    out = []
    for version, date, items in sections:
        out.append(f"{package} ({version}) unstable; urgency=medium\n\n")
        for item in items:
            out.append(f"  * {item[0]}\n")
            out.extend(f"    {line}\n" for line in item[1:])
        midnight = datetime.datetime(date.year, date.month, date.day, tzinfo=datetime.timezone.utc)
        out.append(f"\n -- {maintainer}  {email.utils.format_datetime(midnight)}\n\n")
    return "".join(out).rstrip("\n") + "\n"


def appstream(sections):
    out = ["<releases>"]
    for version, date, items in sections:
        out.append(f'    <release version="{version}" date="{date}">')
        out.append("      <description>")
        out.append("        <ul>")
        out.extend(f"          <li>{escape(' '.join(item))}</li>" for item in items)
        out.append("        </ul>")
        out.append("      </description>")
        out.append("    </release>")
    out.append("  </releases>")
    return "\n".join(out)


def main(argv):
    commands = {"check": 2, "debian": 5, "appstream": 2}
    if len(argv) < 2 or commands.get(argv[1]) != len(argv) - 2:
        print(__doc__.split("\n\n")[1], file=sys.stderr)
        return 2
    command, path, version = argv[1], argv[2], argv[3]
    try:
        sections = newest(path, version)
    except (Bad, OSError, UnicodeDecodeError) as problem:
        print(problem, file=sys.stderr)
        return 1
    if command == "check":
        print(sections[0][1])
    elif command == "appstream":
        print(appstream(sections))
    else:
        package, maintainer, out = argv[4:]
        with open(out, "w", encoding="utf-8") as file:
            file.write(debian(sections, package, maintainer))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
