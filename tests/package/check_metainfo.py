#!/usr/bin/env python3
"""check_metainfo.py -- the AppStream entry says what software centres must know of snake40

    check_metainfo.py METAINFO APP_ID VERSION DATE [SCREENSHOT_URL]

Checks the entry's id, its desktop entry, both licences, English and Russian
texts, the two programs it provides, the content rating and the release
VERSION of DATE; and that it has the three screenshots under SCREENSHOT_URL,
or none at all without it. Then, when appstreamcli (Debian's appstream) is
installed, that `appstreamcli validate --pedantic --no-net` finds nothing to
report; without it, exit status 77 once the rest has passed.
"""
import shutil
import subprocess
import sys
import xml.etree.ElementTree as ElementTree

LANG = "{http://www.w3.org/XML/1998/namespace}lang"
SCREENSHOTS = ("playing", "effect", "question")
VALIDATED = "✔ Validation was successful."


class Bad(Exception):
    pass


def texts(root, path):
    return [element.text.strip() for element in root.findall(path) if element.text]


def languages(root, path):
    return {element.get(LANG, "en") for element in root.findall(path)}


def check(path, app_id, version, date, screenshot_url):
    root = ElementTree.parse(path).getroot()
    found = {
        "component type": (root.tag, root.get("type")),
        "id": texts(root, "id"),
        "metadata_license": texts(root, "metadata_license"),
        "project_license": texts(root, "project_license"),
        "launchable": [(e.get("type"), e.text) for e in root.findall("launchable")],
        "provides": texts(root, "provides/binary"),
        "content_rating": [e.get("type") for e in root.findall("content_rating")],
        "releases": [(e.get("version"), e.get("date")) for e in root.findall("releases/release")][:1],
    }
    wanted = {
        "component type": ("component", "desktop-application"),
        "id": [app_id],
        "metadata_license": ["FSFAP"],
        "project_license": ["MIT"],
        "launchable": [("desktop-id", f"{app_id}.desktop")],
        "provides": ["snake40", "snake40-replay"],
        "content_rating": ["oars-1.1"],
        "releases": [(version, date)],
    }
    for key, value in wanted.items():
        if found[key] != value:
            raise Bad(f"{path}: {key} is {found[key]}, not {value}")
    for part in ("name", "summary", "description/p"):
        if not texts(root, part):
            raise Bad(f"{path}: no {part}")
    for part in ("summary", "description/p"):
        if languages(root, part) != {"en", "ru"}:
            raise Bad(f"{path}: {part} is in {sorted(languages(root, part))}, not in English and Russian")

    images = texts(root, "screenshots/screenshot/image")
    if screenshot_url:
        base = screenshot_url.rstrip("/")
        wanted_images = [f"{base}/{name}.png" for name in SCREENSHOTS]
        if images != wanted_images:
            raise Bad(f"{path}: the screenshots are {images}, not {wanted_images}")
        kinds = [e.get("type") for e in root.findall("screenshots/screenshot")]
        if kinds != ["default", "extra", "extra"]:
            raise Bad(f"{path}: the screenshots' types are {kinds}")
    elif root.find("screenshots") is not None:
        raise Bad(f"{path}: screenshots without a public address to show them from")

    if not shutil.which("appstreamcli"):
        print("check_metainfo: appstreamcli is not installed (Debian's appstream); not validated")
        return 77
    run = subprocess.run(["appstreamcli", "validate", "--pedantic", "--no-net", path],
                         capture_output=True, text=True)
    report = (run.stdout + run.stderr).strip()
    if run.returncode != 0 or report != VALIDATED:
        raise Bad(f"appstreamcli validate --pedantic --no-net {path} (status {run.returncode}):\n{report}")
    return 0


def main():
    if len(sys.argv) not in (5, 6):
        print("usage: check_metainfo.py METAINFO APP_ID VERSION DATE [SCREENSHOT_URL]", file=sys.stderr)
        return 2
    try:
        status = check(*sys.argv[1:5], sys.argv[5] if len(sys.argv) == 6 else "")
    except (Bad, OSError, ElementTree.ParseError) as problem:
        print(f"check_metainfo: {problem}", file=sys.stderr)
        return 1
    if status == 0:
        print(f"check_metainfo: {sys.argv[1]} is a valid entry of snake40 {sys.argv[3]}")
    return status


if __name__ == "__main__":
    sys.exit(main())
