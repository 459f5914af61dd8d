#!/usr/bin/env python3
"""check_replay.py -- runs snake40-replay on fixtures and compares what it prints.

    check_replay.py REPLAY FIXTURE.script
        Runs REPLAY on the script. FIXTURE.expected holds the exact standard
        output. Without FIXTURE.stderr the run must end with exit status 0
        and nothing on standard error. With it, the run must end with exit
        status 2 and one line on standard error that begins with the text
        FIXTURE.stderr holds ("line N:"), followed by a blank and the reason,
        or that is the line FIXTURE.stderr holds, when it holds the reason too.
        Standard error is UTF-8 in every case.

    check_replay.py REPLAY --malformed CASES
        Each line of CASES that is neither blank nor a "#" comment is a
        script line the replay must refuse as malformed. It is run as line 3
        of a script that prints the state and starts the game before it and
        runs a frame after it: the whole script is checked before anything
        runs, so nothing may reach standard output, and standard error must
        hold one line that begins "line 3: ".

    check_replay.py REPLAY --malformed CASES --png-dir
        The same, with a folder given to --png-dir: the png lines of CASES
        stay malformed even where pictures may be written.

    check_replay.py REPLAY --arguments VERSION
        A script file that cannot be read, more than one argument, an unknown
        option: exit status 2, one line on standard error, nothing on
        standard output. Without a file, or with "-", the script is read from
        standard input; a byte order mark before its first line is skipped;
        an empty script runs to its end at once. --help and --version answer
        on standard output (the version is VERSION). Output that cannot be
        written is exit status 2 and one line saying what; a pipe whose
        reader has gone ends the run by SIGPIPE, silently, even when the
        replay was started with SIGPIPE ignored. With --png-dir DIR, png NAME
        writes DIR/NAME.png, 960x720 RGB, before start and after end too; a
        picture that cannot be written is exit status 2 and one line naming
        it, after the output of the lines before, and leaves no file.

    check_replay.py REPLAY --limits [--no-memory-limit]
        A script holds at most 33554432 bytes, and a line at most 65536
        besides its newline: past either, the run is exit status 2 with one
        line "line N: ..." naming the line being read, and nothing printed,
        however much input would still come (/dev/zero, an endless pipe, more
        lines than a 32-bit counter holds). A script just within both runs.
        Each run is limited to 400000 KB of address space, the size of a
        small machine, which such a script fits in; with less, the replay
        says it is out of memory in one line. --no-memory-limit leaves the
        limits out (a sanitizer's runtime needs more address space).
"""
import difflib
import os
import resource
import signal
import struct
import subprocess
import sys
import tempfile
import threading

TIMEOUT_SECONDS = 300


def run(command):
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        return -1, b"", b"(no end after %d seconds)\n" % TIMEOUT_SECONDS
    return done.returncode, done.stdout, done.stderr


def one_error_line(stderr, prefix):
    """Why stderr is not one line "PREFIX reason" (or the whole line PREFIX,
    when PREFIX gives the reason too), in UTF-8, or None when it is."""
    try:
        text = stderr.decode("utf-8")
    except UnicodeDecodeError:
        return "standard error is not UTF-8: %r" % stderr
    if not text.endswith("\n") or text.count("\n") != 1:
        return "expected one line on standard error, got %r" % text
    if text == prefix + "\n" and ": " in prefix:
        return None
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


def check_malformed(replay, cases, png_dir=False):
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
            with tempfile.TemporaryDirectory() as pictures:
                options = ["--png-dir", pictures] if png_dir else []
                status, stdout, stderr = run([replay] + options + [name])
                if os.listdir(pictures):
                    stdout += b"(a picture written: %r)" % os.listdir(pictures)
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


def escaped(text):
    """text as a message shows it: control characters escaped, \\n, \\r, \\t and
    \\e by name, the others as \\xHH."""
    names = {"\n": "\\n", "\r": "\\r", "\t": "\\t", "\x1b": "\\e"}
    return "".join(names.get(c, "\\x%02x" % ord(c)) if ord(c) < 32 or ord(c) == 127 else c
                   for c in text)


def refused(result, *words):
    """Why a run is not exit status 2 with nothing on standard output and one
    line on standard error naming the words, with no control character but
    its newline, or None."""
    status, stdout, stderr = result
    text = stderr.decode("utf-8", "replace")
    if status != 2 or stdout or text.count("\n") != 1 or not text.endswith("\n") \
            or escaped(text[:-1]) != text[:-1]:
        return "exit %d, stdout %r, stderr %r" % (status, stdout[:200], text)
    for word in words:
        if word not in text:
            return "standard error %r does not mention %r" % (text, word)
    return None


def run_with_stdin(command, data):
    done = subprocess.run(command, input=data, capture_output=True, timeout=TIMEOUT_SECONDS)
    return done.returncode, done.stdout, done.stderr


def closed_pipe(replay, script, sigpipe_ignored):
    """The replay's exit status and standard error when the reader of its
    output pipe reads one line and goes."""
    read_end, write_end = os.pipe()
    err = tempfile.TemporaryFile()
    process = subprocess.Popen([replay, script], stdin=subprocess.DEVNULL, stdout=write_end,
                               stderr=err, restore_signals=not sigpipe_ignored)
    os.close(write_end)
    with os.fdopen(read_end, "rb") as reader:
        reader.readline()
    try:
        status = process.wait(timeout=TIMEOUT_SECONDS)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        status = "no end"
    err.seek(0)
    return status, err.read()


def check_arguments(replay, version):
    failures = []
    bom = b"\xef\xbb\xbf"
    with tempfile.TemporaryDirectory() as directory:
        def path(name, text=None):
            full = os.path.join(directory, name)
            if text is not None:
                with open(full, "wb") as f:
                    f.write(text)
            return full

        missing = path("no-such.script")
        present = path("empty.script", b"")
        state_text = b"start\nframes 1\nstate\n"
        script = path("state.script", state_text)
        from_file = run([replay, script])
        if from_file[0] != 0 or not from_file[1] or from_file[2]:
            failures.append("the state script: exit %d, stdout %r, stderr %r" % from_file)

        # Arguments that cannot run: exit 2, one line, nothing printed; the
        # control characters of a path or an option shown escaped.
        for name, command, words in [
            ("a file that cannot be read", [replay, missing], ["no-such.script"]),
            ("two files", [replay, present, present], ["snake40-replay: "]),
            ("an unknown option", [replay, "--frames", script], ["--frames"]),
            ("--png-dir without its folder", [replay, "--png-dir"], ["--png-dir"]),
            ("--png-dir with an empty folder", [replay, "--png-dir", "", script], ["--png-dir"]),
            ("a file with control characters in its name",
             [replay, os.path.join(directory, "a\nb\x1b[31mc\tä")],
             [escaped(os.path.join(directory, "a\nb\x1b[31mc\tä")), "No such file"]),
            ("an unknown option with control characters", [replay, "--\x1b]0;x\x07", script],
             ["--\\e]0;x\\x07"]),
        ]:
            why = refused(run(command), *words)
            if why:
                failures.append("%s: %s" % (name, why))

        # The same script from a file, from standard input, from "-", with a
        # byte order mark before it: the same output.
        for name, command, data in [
            ("standard input", [replay], state_text),
            ("-", [replay, "-"], state_text),
            ("a byte order mark in a file", [replay, path("bom.script", bom + state_text)], b""),
            ("a byte order mark on standard input", [replay, "-"], bom + state_text),
        ]:
            result = run_with_stdin(command, data)
            if result != from_file:
                failures.append("%s: exit %d, stdout %r, stderr %r" % ((name,) + result))
        # Only at the very start: a byte order mark on line 2 is an unknown word.
        result = run([replay, path("late-bom.script", b"start\n" + bom + b"frames 1\n")])
        why = one_error_line(result[2], "line 2:")
        if result[0] != 2 or result[1] or why:
            failures.append("a byte order mark on line 2: exit %d, stdout %r, %s"
                            % (result[0], result[1], why))

        # An empty script runs to its end at once.
        result = run([replay, present])
        if result != (0, b"", b""):
            failures.append("empty script: exit %d, stdout %r, stderr %r" % result)

        # --help and --version answer on standard output, whatever stands beside them.
        for command in ([replay, "--help"], [replay, missing, "--help"]):
            status, stdout, stderr = run(command)
            if status != 0 or stderr or not stdout.startswith(b"usage: snake40-replay") \
                    or b"--png-dir" not in stdout:
                failures.append("%s: exit %d, stdout %r, stderr %r"
                                % (command[1:], status, stdout, stderr))
        wanted = ("snake40-replay %s\nLicense: MIT\n" % version).encode()
        for command in ([replay, "--version"], [replay, "--version", missing]):
            result = run(command)
            if result != (0, wanted, b""):
                failures.append("%s: exit %d, stdout %r, stderr %r" % ((command[1:],) + result))

        # Output that cannot be written: exit 2 and one line saying what.
        with open("/dev/full", "wb") as full:
            done = subprocess.run([replay, script], stdin=subprocess.DEVNULL, stdout=full,
                                  stderr=subprocess.PIPE, timeout=TIMEOUT_SECONDS)
        why = refused((done.returncode, b"", done.stderr), "standard output")
        if why:
            failures.append("output to /dev/full: " + why)

        # A reader that goes: the replay is killed by SIGPIPE and says
        # nothing. The output is more than a pipe holds.
        many = path("many.script", b"start\nframes 1\n" + b"screen\n" * 100)
        for ignored in (False, True):
            status, err = closed_pipe(replay, many, ignored)
            if status != -signal.SIGPIPE or err:
                failures.append("a closed pipe%s: status %s, stderr %r"
                                % (" (SIGPIPE ignored when started)" if ignored else "",
                                   status, err))
        failures += png_cases(replay, directory, path)
    for failure in failures:
        print(failure)
    return not failures


def png_header(picture):
    """The width, height, bit depth and colour type of a PNG file, or None."""
    try:
        with open(picture, "rb") as f:
            data = f.read(33)
    except OSError:
        return None
    if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
        return None
    return struct.unpack(">IIBB", data[16:26])


def png_cases(replay, directory, path):
    """png NAME writes DIR/NAME.png, 960x720 RGB, also after end; a picture
    that cannot be written is exit 2 and one line, after what came before."""
    failures = []
    pictures = os.path.join(directory, "pictures")
    os.mkdir(pictures)
    longest = "n" * 64
    script = path("pictures.script", ("png before-start\nstart\nframes 1\npng a-B_9.x\n"
                                      "png %s\nframes 30\nanswer \"н\"\n"
                                      "png after.end\nstate\n" % longest).encode())
    status, stdout, stderr = run([replay, "--png-dir", pictures, script])
    if status != 0 or stderr or not stdout.startswith(b"over ") or b"end\ndirection" not in stdout:
        failures.append("png lines: exit %d, stdout %r, stderr %r" % (status, stdout, stderr))
    for name in ("before-start", "a-B_9.x", longest, "after.end"):
        header = png_header(os.path.join(pictures, name + ".png"))
        if header != (960, 720, 8, 2):
            failures.append("png %s: %s.png has the header %r, not 960x720 RGB"
                            % (name, name, header))
    # Where the picture cannot go: the output of the lines before it, then
    # one line naming the file.
    full = os.path.join(pictures, "full.png")
    os.symlink("/dev/full", full)
    script = path("unwritable.script", b"start\nframes 1\nstate\npng full\nstate\n")
    before = run([replay, path("state.script")])[1]
    for folder, name, reason in [(os.path.join(directory, "no-such-folder"), "full", "No such"),
                                 (os.path.join(directory, "no\nsuch\x1b[2J"), "full", "No such"),
                                 (pictures, "full", "No space"),
                                 (path("empty.script"), "full", "Not a directory")]:
        status, stdout, stderr = run([replay, "--png-dir", folder, script])
        text = stderr.decode("utf-8", "replace")
        wanted = "snake40-replay: cannot write %s/%s.png: %s" % (escaped(folder), name, reason)
        if status != 2 or stdout != before or text.count("\n") != 1 or not text.startswith(wanted):
            failures.append("a picture into %r: exit %d, stdout %r, stderr %r, expected %r"
                            % (folder, status, stdout[:100], text, wanted))
    if os.path.lexists(full):
        failures.append("a picture that could not be written is left behind")
    return failures

SCRIPT_BYTES = 33554432  # the most a script holds
LINE_BYTES = 65536  # the most a line holds, its newline aside
SMALL_MACHINE_KB = 400000  # the address space each run of the limit cases has


def limited_run(command, memory_kb):
    """run(), in an address space of memory_kb (None: no limit)."""
    def limit():
        if memory_kb is not None:
            resource.setrlimit(resource.RLIMIT_AS, (memory_kb * 1024, memory_kb * 1024))
    try:
        done = subprocess.run(command, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=TIMEOUT_SECONDS, preexec_fn=limit)
    except subprocess.TimeoutExpired:
        return -1, b"", b"(no end after %d seconds)\n" % TIMEOUT_SECONDS
    return done.returncode, done.stdout, done.stderr


def endless(fifo, line):
    """Writes line into fifo again and again until its reader goes."""
    chunk = line * (65536 // len(line) + 1)
    try:
        with open(fifo, "wb") as writer:
            while True:
                writer.write(chunk)
    except (BrokenPipeError, OSError):
        pass


def check_limits(replay, memory_limit=True):
    small = SMALL_MACHINE_KB if memory_limit else None
    failures = []
    with tempfile.TemporaryDirectory() as directory:
        def path(name, data):
            full = os.path.join(directory, name)
            with open(full, "wb") as f:
                f.write(data)
            return full

        # The fullest script of a line that is kept: seed lines, padded by a
        # comment to the very limit, then a game that shows its state.
        game = b"seed 1\nstart\nframes 1\nstate\n"
        seeds = (SCRIPT_BYTES - len(game) - 2) // len(b"seed 1\n")
        padding = SCRIPT_BYTES - len(game) - seeds * len(b"seed 1\n") - 1
        fullest = b"#" * padding + b"\n" + b"seed 1\n" * seeds + game
        assert len(fullest) == SCRIPT_BYTES
        fullest_lines = fullest.count(b"\n")
        expected_game = run([replay, path("game.script", game)])
        if expected_game[0] != 0 or not expected_game[1]:
            failures.append("the small game: exit %d, stdout %r, stderr %r" % expected_game)
        longest_line = b"#" + b"x" * (LINE_BYTES - 1)
        fifo = os.path.join(directory, "endless")
        os.mkfifo(fifo)

        past_script = "the script goes on past %d bytes, the most it may hold" % SCRIPT_BYTES
        past_line = "the line goes on past %d bytes, the most a line may hold" % LINE_BYTES
        # name, the script (a path, or the line an endless pipe repeats),
        # memory limit, expected status, standard output, standard error
        for name, script, memory_kb, status, stdout, stderr in [
            ("a script of the most bytes", path("fullest.script", fullest), small,
             0, expected_game[1], b""),
            ("one byte more", path("over.script", fullest + b"\n"), small,
             2, b"", "line %d: %s" % (fullest_lines + 1, past_script)),
            ("the last line that can be numbered", path("numbered.script",
                                                        b"\n" * (SCRIPT_BYTES - 5) + b"bogus"),
             small, 2, b"", "line %d: unknown command 'bogus'" % (SCRIPT_BYTES - 4)),
            ("more lines than the limit lets be", path("lines.script",
                                                       b"\n" * SCRIPT_BYTES + b"bogus\n"),
             small, 2, b"", "line %d: %s" % (SCRIPT_BYTES + 1, past_script)),
            ("a line of the most bytes", path("longest.script",
                                              game + longest_line + b"\r\n"), small,
             0, expected_game[1], b""),
            ("a line of one byte more", path("too-long.script",
                                             game + longest_line + b"x\n"), small,
             2, b"", "line 5: " + past_line),
            ("/dev/zero", "/dev/zero", small, 2, b"", "line 1: " + past_line),
            ("an endless pipe of lines", b"state\n", small,
             2, b"", "line %d: %s" % (SCRIPT_BYTES // 6 + 1, past_script)),
            ("an endless pipe of newlines", b"\n", small,
             2, b"", "line %d: %s" % (SCRIPT_BYTES + 1, past_script)),
            ("the most bytes in too little memory", path("fullest.script", fullest),
             64000 if memory_limit else None, 2, b"", "snake40-replay: out of memory"),
        ]:
            if memory_kb is None and "memory" in name:
                continue
            writer = None
            if isinstance(script, bytes):
                writer = threading.Thread(target=endless, args=(fifo, script), daemon=True)
                writer.start()
                script = fifo
            result = limited_run([replay, script], memory_kb)
            if writer is not None:
                # A replay that never opened the pipe leaves the writer waiting for a reader.
                os.close(os.open(fifo, os.O_RDONLY | os.O_NONBLOCK))
                writer.join(TIMEOUT_SECONDS)
            wanted = (status, stdout, stderr if isinstance(stderr, bytes) else
                      (stderr + "\n").encode())
            if result != wanted:
                failures.append("%s: exit %d, stdout %r, stderr %r; expected exit %d, stdout %r, "
                                "stderr %r" % ((name,) + tuple(v[:300] if isinstance(v, bytes)
                                                               else v for v in result + wanted)))
    for failure in failures:
        print(failure)
    return not failures


def main(argv):
    if len(argv) == 2 and argv[1].endswith(".script"):
        return 0 if check_fixture(argv[0], argv[1]) else 1
    if len(argv) in (3, 4) and argv[1] == "--malformed" and argv[3:] in ([], ["--png-dir"]):
        return 0 if check_malformed(argv[0], argv[2], png_dir=len(argv) == 4) else 1
    if len(argv) in (2, 3) and argv[1] == "--limits" and argv[2:] in ([], ["--no-memory-limit"]):
        return 0 if check_limits(argv[0], memory_limit=len(argv) == 2) else 1
    if len(argv) == 3 and argv[1] == "--arguments":
        return 0 if check_arguments(argv[0], argv[2]) else 1
    sys.stdout.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
