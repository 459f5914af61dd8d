"""checks.py -- how the scripted tests fail: one Failure with a message saying what did not hold.

The tests poll for what they wait on until a generous deadline passes, so a
loaded machine slows them down but does not fail them.
"""
import time

SKIPPED = 77  # the exit status CTest takes for a skipped test
FONT_PATH = "/usr/share/consolefonts/alt-8x8.psf.gz"  # the font the game reads


class Failure(Exception):
    pass


def skipped(reason):
    """Says why a test cannot run here and gives the status that says so."""
    print("skipped: " + reason)
    return SKIPPED


def run_main(name, body):
    """Runs body() and gives the exit status: SKIPPED when body returns it, 1
    when a check failed (with the message), 0 when it passed."""
    try:
        if body() == SKIPPED:
            return SKIPPED
    except Failure as failure:
        print("FAILED: %s" % failure)
        return 1
    print("passed: " + name)
    return 0


def check(condition, message):
    if not condition:
        raise Failure(message)


def poll(what, condition, seconds=30.0, every=0.02):
    """Calls condition until it returns something true and returns that; fails after the deadline."""
    deadline = time.monotonic() + seconds
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure("timed out waiting for " + what)
        time.sleep(every)
