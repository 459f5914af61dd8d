"""xvfb.py -- an X server of a test's own: Xvfb on a display it picks, its screen memory a file.

Every look at the screen is a plain read of that file (XWD format), and keys go
in through xdotool as a player's keyboard would send them.
"""
import os
import select
import shutil
import struct
import subprocess
import tempfile
import time

from checks import Failure, check


def missing(font_path):
    """Why a game under Xvfb cannot be played here (a tool or the font is missing), or None."""
    for tool in ("Xvfb", "xdotool"):
        if shutil.which(tool) is None:
            return "%s is not installed (scripts/bootstrap installs it)" % tool
    if not os.path.exists(font_path):
        return "no console font at " + font_path
    return None


def unserved_display():
    """A display name that no X server serves."""
    return ":%d" % next(n for n in range(6000, 7000) if not os.path.exists("/tmp/.X11-unix/X%d" % n))


def end(process):
    """Kills the process if it still runs, and waits for it."""
    if process.poll() is None:
        process.kill()
        process.wait()


class Shot:
    """One look at the X screen, read from Xvfb's screen file."""

    def __init__(self, data):
        fields = struct.unpack(">25I", data[:100])
        self.width, self.height = fields[4], fields[5]
        self.little_endian = fields[7] == 0
        self.bits_per_pixel = fields[11]
        self.masks = (fields[14], fields[15], fields[16])
        self.data = data
        self.start = fields[0] + fields[19] * 12
        self.stride = fields[12]

    def rgb(self, x, y):
        at = self.start + y * self.stride + 4 * x
        if self.little_endian:
            return (self.data[at + 2], self.data[at + 1], self.data[at])
        return (self.data[at + 1], self.data[at + 2], self.data[at + 3])


class XServer:
    """Xvfb at 1280x1024 (or the size asked for) in 24-bit colour; env is the environment
    of the programs shown on it (the X authority dropped, DISPLAY set to the server's).
    more_screens: the sizes of screens 1, 2 and on, where the server is to have more."""

    def __init__(self, env, size="1280x1024", more_screens=()):
        self.dir = tempfile.mkdtemp(prefix="snake40-xvfb-")
        read_end, write_end = os.pipe()
        self.log = open(os.path.join(self.dir, "xvfb.log"), "w")
        screens = []
        for number, screen_size in enumerate(more_screens, 1):
            screens += ["-screen", str(number), screen_size + "x24"]
        # The server never resets (-noreset): an X server resets as its last
        # client goes, and a test that opens a window again at once could
        # knock while it resets and be told there is no display.
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", size + "x24", *screens,
             "-nolisten", "tcp", "-noreset", "-fbdir", self.dir],
            pass_fds=(write_end,), stdin=subprocess.DEVNULL, stdout=self.log, stderr=self.log)
        os.close(write_end)
        number = b""
        deadline = time.monotonic() + 60
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.close()
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.env = dict(env)
        self.env.pop("XAUTHORITY", None)
        self.env["DISPLAY"] = ":" + number.decode().strip()

    def screen_bytes(self, screen=0):
        with open(os.path.join(self.dir, "Xvfb_screen%d" % screen), "rb") as f:
            return f.read()

    def shot(self):
        return Shot(self.screen_bytes())

    def xdotool(self, *arguments):
        done = subprocess.run(["xdotool", *arguments], env=self.env, capture_output=True,
                              text=True, timeout=30)
        return done.stdout if done.returncode == 0 else None

    def find_window(self, process):
        """A poll condition's answer: snake40's visible window, or None while it has none."""
        check(process.poll() is None, "snake40 ended before its window appeared")
        found = self.xdotool("search", "--onlyvisible", "--name", "^snake40$")
        return found.split()[0] if found and found.split() else None

    def close(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()
        self.log.close()
        shutil.rmtree(self.dir, ignore_errors=True)
