#!/usr/bin/env python3
"""test_record_terminal.py -- snake40 --record and --play in a real terminal (tmux)

  test_record_terminal.py SNAKE40 REPLAY

- 20 s of real play on a seeded random steering pattern, with typing at
  the question and a second game, recorded; the game is then held still in
  a frame pause and ended by a signal. snake40-replay of the recording, with
  a screen line after it, prints exactly the 40x25 cells the pane showed.
- A closed terminal leaves a recording that replays to its end.
- A full disk stops the recording with one line once the terminal is given
  back; the game goes on to its end.
- A file that cannot be written, a script that cannot be read or is
  malformed: one line and status 1, before the terminal is touched.
- --play shows a script at the game's pace and ends on its last picture;
  the live keys do not steer it, and Esc ends it at once. A line it cannot
  obey where it stands ends it with one line once the terminal is given
  back, and status 1.
"""
import atexit
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(HERE, "..", "lib"))
from checks import Failure, check  # noqa: E402
import held  # noqa: E402
from steering import ARROWS, RandomHand  # noqa: E402
from tmux_harness import HEAD, QUESTION, Session, process_alive, run_cases  # noqa: E402

SNAKE40, REPLAY = sys.argv[1], sys.argv[2]
SEED = int(os.environ.get("SNAKE40_RECORD_SEED", "1640"))
PLAY_SECONDS = int(os.environ.get("SNAKE40_RECORD_SECONDS", "20"))
# The recordings and scripts of the run, removed at its end.
WORK = tempfile.mkdtemp(prefix="snake40-demo-")
atexit.register(shutil.rmtree, WORK, True)


def script_file(name, text):
    path = os.path.join(WORK, name)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path
# What a hand may type at the question before it empties the line and answers.
QUESTION_KEYS = ["a", "б", "#", "\"", "BSpace", "Left", "Right", "Home", "End", "DC", "IC",
                 "Tab", "Up", " "]


def replay_screen(script_text):
    """The 25 rows the replay of the script prints with a screen line after it."""
    done = subprocess.run([REPLAY], input=(script_text + "screen\n").encode(),
                          capture_output=True, timeout=60)
    check(done.returncode == 0 and done.stderr == b"",
          "the replay of the recording: status %d, %r" % (done.returncode, done.stderr))
    rows = done.stdout.decode().split("\n")[-26:-1]
    check(len(rows) == 25 and all(r.startswith("|") and r.endswith("|") for r in rows),
          "the replay printed no screen: %r" % done.stdout[-400:])
    return [r[1:-1] for r in rows]


def pane_picture(session):
    return [row.ljust(40) for row in session.picture_rows(session.screen())]


def playing(session):
    """The pane shows a game being played: a head, no question, and no flash
    (a corner cell on the black background)."""
    rows = session.picture_rows(session.screen())
    if rows[0].startswith(QUESTION) or not any(HEAD in row for row in rows):
        return False
    top, left = session.origin()
    cells = session.cells()
    corner = cells[top + 12][left] if len(cells) > top + 12 and len(cells[top + 12]) > left else None
    return corner is not None and corner.bg in (None, 0, 16)


def answer_question(session, rng, wanted):
    """Types and edits at the question, empties the line, then answers."""
    for _ in range(rng.randint(0, 6)):
        key = rng.choice(QUESTION_KEYS)
        if len(key) == 1 or key == "б":
            session.type_text(key)
        else:
            session.send(key)
        time.sleep(rng.uniform(0.06, 0.25))
    session.send("Escape")
    time.sleep(0.1)
    session.type_text(wanted)
    time.sleep(rng.uniform(0.06, 0.2))
    session.send("Enter")
    time.sleep(0.3)


def recorded_play_replays_exactly():
    rng = random.Random(SEED)
    path = os.path.join(WORK, "game.script")
    with Session("record", SNAKE40, width=80, height=30, args=["--record", path],
                 child_env=held.FLASH_SHOWN) as session:
        pid = session.game_pid()
        session.wait_started()
        hand = RandomHand(rng, session.send, "Space",
                          lambda: session.picture_rows(session.screen())[0].startswith(QUESTION),
                          lambda: answer_question(session, rng, "д"))
        session.send(rng.choice(ARROWS))  # ends the start pause
        hand.play(PLAY_SECONDS)
        check(hand.questions, "in %d s of steering the snake never died" % PLAY_SECONDS)
        # Held still in a frame pause of a game in play, its picture is the
        # one its recording ends on.
        deadline = time.monotonic() + 60
        while True:
            check(time.monotonic() < deadline, "the game was never caught in a frame pause")
            hand.play(rng.uniform(0.1, 0.5))
            if not held.hold(pid, seconds=1.0):
                continue  # at the question, say
            time.sleep(0.2)  # tmux takes in what the game sent last
            if playing(session):
                break
            held.let_go(pid)
        shown = pane_picture(session)
        played = time.monotonic() - hand.started
        os.kill(pid, signal.SIGTERM)
        held.let_go(pid)
        status = session.exit_status()
        check(status == str(128 + signal.SIGTERM), "the game ended with %s" % status)
        session.check_terminal_restored()
    with open(path, encoding="utf-8") as f:
        script = f.read()
    check(script.endswith("\n"), "the recording does not end in a whole line")
    check(script.startswith("# A game of snake40 "), "the recording does not say what it is")
    replayed = replay_screen(script)
    check(replayed == shown, "the replay ends on another screen:\n%s\nthe pane showed:\n%s"
          % ("\n".join("|%s|" % r for r in replayed), "\n".join("|%s|" % r for r in shown)))
    frames = held.frames_in(script)
    print("     %d games, %d frames in %.1f s: %d bytes, %.0f bytes a minute"
          % (len(hand.questions) + 1, frames, played, len(script.encode()),
             len(script.encode()) * 60 / played))
    check(frames > played * 5, "only %d frames were recorded in %.1f s" % (frames, played))


def closed_terminal_leaves_a_whole_recording():
    path = os.path.join(WORK, "closed.script")
    session = Session("record-closed", SNAKE40, args=["--record", path])
    try:
        pid = session.game_pid()
        session.wait_started()
        for key in ("Up", "Right", "Down"):
            session.send(key)
            time.sleep(0.4)
    finally:
        session.close()  # the terminal goes, and the game with it
    deadline = time.monotonic() + 15
    while process_alive(pid):
        check(time.monotonic() < deadline, "the game outlived its terminal")
        time.sleep(0.05)
    with open(path, encoding="utf-8") as f:
        script = f.read()
    check(script.endswith("\n"), "the recording does not end in a whole line: %r" % script[-80:])
    done = subprocess.run([REPLAY], input=script.encode(), capture_output=True, timeout=60)
    check(done.returncode == 0 and done.stderr == b"",
          "the recording of a closed terminal does not replay: %d %r" % (done.returncode, done.stderr))
    check(held.frames_in(script) >= 5, "the recording holds %d frames" % held.frames_in(script))


def full_disk_stops_the_recording_not_the_game():
    with Session("record-full", SNAKE40, width=80, height=30,
                 args=["--record", "/dev/full"]) as session:
        session.wait_started()
        session.send("Up")
        session.answer_no()
        lines = [line for line in session.screen() if line.startswith("snake40:")]
        check(lines == ["snake40: the recording /dev/full stopped: No space left on device"],
              "after the game the terminal shows %r" % session.screen())


def refused_before_the_terminal_is_touched():
    malformed = script_file("malformed.script", "start\nframes 3\njump\n")
    cases = [
        (["--record", os.path.join(WORK, "no-such-folder", "game.script")],
         "cannot write the recording"),
        (["--record", WORK], "cannot write the recording"),
        (["--record"], "--record needs a FILE"),
        (["--play", os.path.join(WORK, "missing.script")], "cannot read"),
        (["--play", malformed], "cannot play %s: line 3: " % malformed),
        (["--record", os.path.join(WORK, "a"), "--play", malformed], "cannot go together"),
    ]
    env = dict(os.environ, SNAKE40_DISPLAY="terminal")
    env.pop("COLORTERM", None)
    for args, words in cases:
        # No terminal at all: refused for the file before the missing terminal is found.
        done = subprocess.run([SNAKE40] + args, env=env, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=30)
        err = done.stderr.decode(errors="replace")
        check(done.returncode == 1, "%s: status %d (%r)" % (args, done.returncode, err))
        check(err.count("\n") == 1 and err.startswith("snake40: ") and words in err,
              "%s: standard error is %r" % (args, err))
        check(done.stdout == b"", "%s: wrote on standard output" % args)


SCRIPT = ("clock 12:00:00.00\npace 10\nseed 3\nstart shift\nframes 5\npress up\nframes 6\n"
          "press left\nframes 4\npress down\nframes 2\n")


def plays_to_its_end(name, path, expected, timeout, live_keys=()):
    """Plays the file back in a session of its own, pressing live_keys on the
    way: its last picture shows as expected, and the playback ends with
    status 0, giving the terminal back."""
    with Session(name, SNAKE40, args=["--play", path]) as session:
        session.wait_started()
        for key in live_keys:
            session.send(key)
            time.sleep(0.15)
        # Its last picture stays up for a moment, then the playback ends.
        session.wait_for("the last picture of %s" % os.path.basename(path),
                         lambda lines: [r.ljust(40) for r in session.picture_rows(lines)]
                         == expected, timeout=timeout)
        status = session.exit_status()
        check(status == "0", "the playback of %s ended with %s" % (os.path.basename(path), status))
        session.check_terminal_restored()


def play_shows_the_script_to_its_end():
    # The live keys change nothing.
    plays_to_its_end("play", script_file("turns.script", SCRIPT), replay_screen(SCRIPT), 20,
                     live_keys=("Right", "Down", "Space", "Right"))


def a_page_recording_plays_to_its_end():
    # Saved in the page at the question of its second game: the playback
    # ends on that question, as the replay does.
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "replay", "recorded",
                        "page.script")
    with open(path, encoding="utf-8") as f:
        expected = replay_screen(f.read())
    plays_to_its_end("play-page", path, expected, 60)


def esc_ends_the_playback():
    path = script_file("long.script", "start\nframes 15\npress up\nframes 1000\n")
    with Session("play-esc", SNAKE40, args=["--play", path]) as session:
        session.wait_started()
        session.wait_for("the head", session.head, timeout=20)
        session.send("Escape")
        status = session.exit_status(timeout=5)
        check(status == "0", "Esc ended the playback with %s" % status)
        session.check_terminal_restored()


def play_refuses_a_line_it_cannot_obey():
    path = script_file("answer-in-play.script", "start shift\nframes 5\nanswer \"\u0434\"\nframes 5\n")
    with Session("play-refused", SNAKE40, width=160, height=30, args=["--play", path]) as session:
        session.wait_started()
        status = session.exit_status()
        check(status == "1", "the playback ended with %s" % status)
        lines = [line for line in session.screen() if line.startswith("snake40:")]
        check(lines == ["snake40: cannot play %s: line 3: no question waits for an answer" % path],
              "after the playback the terminal shows %r" % session.screen())
        session.check_terminal_restored()


if __name__ == "__main__":
    run_cases([
        ("recorded play replays exactly", recorded_play_replays_exactly),
        ("a closed terminal leaves a whole recording", closed_terminal_leaves_a_whole_recording),
        ("a full disk stops the recording, not the game", full_disk_stops_the_recording_not_the_game),
        ("refused before the terminal is touched", refused_before_the_terminal_is_touched),
        ("--play shows the script to its end", play_shows_the_script_to_its_end),
        ("a recording made in the page plays to its end", a_page_recording_plays_to_its_end),
        ("Esc ends the playback", esc_ends_the_playback),
        ("--play refuses a line it cannot obey", play_refuses_a_line_it_cannot_obey),
    ])
