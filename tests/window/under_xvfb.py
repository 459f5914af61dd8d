#!/usr/bin/env python3
"""under_xvfb.py -- a test program run in an X server of its own: under_xvfb.py PROGRAM [ARG...]

Exits as the program does; 77 (skipped) where Xvfb is not installed.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
import xvfb  # noqa: E402


def main():
    if shutil.which("Xvfb") is None:
        print("skipped: Xvfb is not installed (scripts/bootstrap installs it)")
        return 77
    server = xvfb.XServer(os.environ)
    try:
        return subprocess.run(sys.argv[1:], env=server.env, timeout=200).returncode
    finally:
        server.close()


if __name__ == "__main__":
    sys.exit(main())
