#!/usr/bin/env python3
"""changelog_test.py -- packaging/changelog.py refuses a changelog that is not the release's, and writes Debian's format

    changelog_test.py CHANGELOG_TOOL CHANGELOG.md VERSION

A table of small changelogs, each either refused with its reason or taken;
the Debian changelog and the AppStream releases written from a two-version
one, compared whole; and the project's own CHANGELOG.md, which must name
VERSION at its top.
"""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

TOOL, PROJECT_CHANGELOG, PROJECT_VERSION = sys.argv[1:4]
MAINTAINER = "A Packager <packager@example.org>"

TWO_VERSIONS = """# Changes

Words about the file, above the first section.

## 1.1.0 (2027-02-03)

- Bananas ripen: a change with a line
  that goes on & on.
- A second change.

## 1.0.0 (2026-12-24)

- The first release.
"""

DEBIAN = """snake40 (1.1.0) unstable; urgency=medium

  * Bananas ripen: a change with a line
    that goes on & on.
  * A second change.

 -- A Packager <packager@example.org>  Wed, 03 Feb 2027 00:00:00 +0000

snake40 (1.0.0) unstable; urgency=medium

  * The first release.

 -- A Packager <packager@example.org>  Thu, 24 Dec 2026 00:00:00 +0000
"""

# (what is wrong, the changelog, the version asked for, a piece of the complaint)
REFUSED = [
    ("the newest section is not the project's version", TWO_VERSIONS, "1.2.0",
     "the newest section is 1.1.0, but the project's version is 1.2.0"),
    ("an older version asked for", TWO_VERSIONS, "1.0.0", "the newest section is 1.1.0"),
    ("the oldest first", "## 1.0.0 (2026-12-24)\n- a\n## 1.1.0 (2027-01-01)\n- b\n", "1.0.0",
     ":3: 1.1.0 (2027-01-01) is not older than 1.0.0"),
    ("a newer version dated before an older one", "## 1.1.0 (2026-01-01)\n- a\n## 1.0.0 (2026-12-24)\n- b\n",
     "1.1.0", "not older than 1.1.0"),
    ("no date", "## 1.0.0\n- a\n", "1.0.0", ":1: a section starts '## VERSION (YYYY-MM-DD)'"),
    ("no such date", "## 1.0.0 (2026-02-30)\n- a\n", "1.0.0", ":1: 2026-02-30 is not a date"),
    ("a section without a change", "## 1.0.0 (2026-12-24)\n\nNothing.\n", "1.0.0",
     ":3: a change starts '- '"),
    ("an empty section", "## 1.1.0 (2027-01-01)\n## 1.0.0 (2026-12-24)\n- a\n", "1.1.0",
     ":1: the section of 1.1.0 lists no change"),
    ("no section at all", "# Changes\n\nSoon.\n", "1.0.0", "no section"),
    ("a line too long for Debian's changelog", "## 1.0.0 (2026-12-24)\n- " + "x" * 77 + "\n", "1.0.0",
     ":2: the line is longer than 78 characters"),
]


def run(*arguments):
    return subprocess.run([sys.executable, TOOL, *arguments], capture_output=True, text=True)


def main():
    failures = []
    with tempfile.TemporaryDirectory() as work:
        path = os.path.join(work, "CHANGELOG.md")
        for what, text, version, complaint in REFUSED:
            with open(path, "w", encoding="utf-8") as file:
                file.write(text)
            for command in (["check"], ["appstream"], ["debian"]):
                extra = ["snake40", MAINTAINER, os.path.join(work, "out")] if command == ["debian"] else []
                result = run(command[0], path, version, *extra)
                if result.returncode != 1 or complaint not in result.stderr:
                    failures.append(f"{what} ({command[0]}): status {result.returncode}, said {result.stderr!r}")

        with open(path, "w", encoding="utf-8") as file:
            file.write(TWO_VERSIONS)
        out = os.path.join(work, "changelog")
        result = run("debian", path, "1.1.0", "snake40", MAINTAINER, out)
        written = open(out, encoding="utf-8").read() if os.path.exists(out) else ""
        if result.returncode != 0 or written != DEBIAN:
            failures.append(f"the Debian changelog (status {result.returncode}, {result.stderr!r}):\n{written}")
        result = run("check", path, "1.1.0")
        if result.returncode != 0 or result.stdout != "2027-02-03\n":
            failures.append(f"check printed {result.stdout!r}, not the newest date")
        result = run("appstream", path, "1.1.0")
        try:
            releases = ElementTree.fromstring(result.stdout)
            found = [(r.get("version"), r.get("date"), [li.text for li in r.iter("li")]) for r in releases]
        except ElementTree.ParseError as problem:
            found = [str(problem)]
        wanted = [("1.1.0", "2027-02-03", ["Bananas ripen: a change with a line that goes on & on.",
                                            "A second change."]),
                  ("1.0.0", "2026-12-24", ["The first release."])]
        if found != wanted:
            failures.append(f"the AppStream releases are {found}")

    result = run("check", PROJECT_CHANGELOG, PROJECT_VERSION)
    if result.returncode != 0:
        failures.append(f"the project's own CHANGELOG.md: {result.stderr.strip()}")

    for failure in failures:
        print(f"changelog_test: {failure}", file=sys.stderr)
    if not failures:
        print(f"changelog_test: {len(REFUSED)} bad changelogs refused, the good ones written out")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
