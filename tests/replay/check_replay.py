#!/usr/bin/env python3
"""check_replay.py -- runs snake40-replay on fixtures and compares what it prints.

    check_replay.py REPLAY FIXTURE.script
        Runs REPLAY on the script. FIXTURE.expected holds the exact standard
        output. Without FIXTURE.stderr the run must end with exit status 0
        and nothing on standard error. With it, the run must end with exit
        status 2 and one line on standard error that begins with the text
        FIXTURE.stderr holds ("line N:"), followed by a blank and the reason.

    check_replay.py REPLAY --malformed CASES
        Each line of CASES that is neither blank nor a "#" comment is a
        script line the replay must refuse as malformed. It is run as line 3
        of a script that prints the state and starts the game before it and
        runs a frame after it: the whole script is checked before anything
        runs, so nothing may reach standard output, and standard error must
        hold one line that begins "line 3: ".

    check_replay.py REPLAY --arguments
        A script file that cannot be read, and more than one argument: exit
        status 2, one line on standard error, nothing on standard output.
        Without a file the script is read from standard input, and an empty
        script runs to its end at once.
"""
import difflib
import os
import subprocess
import sys
import tempfile

TIMEOUT_SECONDS = 300


def run(command):
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return -1, b"", b"(no end after %d seconds)\n" % TIMEOUT_SECONDS
    return done.returncode, done.stdout, done.stderr


def one_error_line(stderr, prefix):
    """Why stderr is not one line "PREFIX reason", or None when it is."""
    text = stderr.decode("utf-8", "replace")
    if not text.endswith("\n") or text.count("\n") != 1:
        return "expected one line on standard error, got %r" % text
    if not text.startswith(prefix + " ") or len(text.strip()) <= len(prefix):
        return "expected standard error to begin %r and give a reason, got %r" % (prefix, text)
    return None


def show_diff(expected, actual):
    lines = difflib.unified_diff(expected.decode("utf-8", "replace").splitlines(True),
                                 actual.decode("utf-8", "replace").splitlines(True),
                                 "expected", "printed")
    sys.stdout.writelines(list(lines)[:120])


def check_fixture(replay, script):
    base = script[: -len(".script")]
    if not os.path.exists(base + ".expected"):
        print("%s: no %s.expected beside it" % (script, os.path.basename(base)))
        return False
    with open(base + ".expected", "rb") as f:
        expected = f.read()
    error_prefix = None
    if os.path.exists(base + ".stderr"):
        with open(base + ".stderr", encoding="utf-8") as f:
            error_prefix = f.read().strip()
    status, stdout, stderr = run([replay, script])
    failures = []
    if stdout != expected:
        failures.append("standard output differs")
    if error_prefix is None:
        if status != 0:
            failures.append("exit status %d, expected 0" % status)
        if stderr:
            failures.append("standard error not empty: %r" % stderr.decode("utf-8", "replace"))
    else:
        if status != 2:
            failures.append("exit status %d, expected 2" % status)
        why = one_error_line(stderr, error_prefix)
        if why:
            failures.append(why)
    for failure in failures:
        print("%s: %s" % (os.path.basename(script), failure))
    if stdout != expected:
        show_diff(expected, stdout)
    return not failures


def check_malformed(replay, cases):
    ok = True
    with open(cases, encoding="utf-8") as f:
        lines = [line.rstrip("\n") for line in f]
    count = 0
    for line in lines:
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        count += 1
        with tempfile.NamedTemporaryFile("w", suffix=".script", encoding="utf-8",
                                         delete=False) as f:
            f.write("state\nstart\n%s\nframes 1\nscreen\n" % line)
            name = f.name
        try:
            status, stdout, stderr = run([replay, name])
        finally:
            os.unlink(name)
        problems = []
        if status != 2:
            problems.append("exit status %d, expected 2" % status)
        if stdout:
            problems.append("printed %d bytes before refusing" % len(stdout))
        why = one_error_line(stderr, "line 3:")
        if why:
            problems.append(why)
        if problems:
            ok = False
            print("malformed line %r: %s" % (line, "; ".join(problems)))
    if count == 0:
        print("no cases in %s" % cases)
        return False
    return ok


def check_arguments(replay):
    ok = True
    with tempfile.TemporaryDirectory() as directory:
        missing = os.path.join(directory, "no-such.script")
        present = os.path.join(directory, "empty.script")
        open(present, "w").close()
        for command in ([replay, missing], [replay, present, present]):
            status, stdout, stderr = run(command)
            text = stderr.decode("utf-8", "replace")
            if status != 2 or stdout or text.count("\n") != 1 or not text.strip():
                ok = False
                print("%s: exit %d, stdout %r, stderr %r" % (command[1:], status, stdout, text))
        # Without FILE the script comes from standard input.
        script = os.path.join(directory, "state.script")
        with open(script, "w") as f:
            f.write("start\nframes 1\nstate\n")
        from_file = run([replay, script])
        with open(script, "rb") as f:
            done = subprocess.run([replay], stdin=f, capture_output=True, timeout=TIMEOUT_SECONDS)
        if (done.returncode, done.stdout, done.stderr) != from_file or not from_file[1]:
            ok = False
            print("standard input: exit %d, stdout %r, stderr %r" % (done.returncode, done.stdout, done.stderr))
        # An empty script runs to its end at once.
        status, stdout, stderr = run([replay, present])
        if status != 0 or stdout or stderr:
            ok = False
            print("empty script: exit %d, stdout %r, stderr %r" % (status, stdout, stderr))
    return ok


def main(argv):
    if len(argv) == 2 and argv[1].endswith(".script"):
        return 0 if check_fixture(argv[0], argv[1]) else 1
    if len(argv) == 3 and argv[1] == "--malformed":
        return 0 if check_malformed(argv[0], argv[2]) else 1
    if len(argv) == 2 and argv[1] == "--arguments":
        return 0 if check_arguments(argv[0]) else 1
    sys.stdout.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
