"""checks.py -- how the scripted tests fail: one Failure with a message saying what did not hold.

The tests poll for what they wait on until a generous deadline passes, so a
loaded machine slows them down but does not fail them.
"""
import time


class Failure(Exception):
    pass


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
