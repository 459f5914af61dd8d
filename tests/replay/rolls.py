#!/usr/bin/env python3
"""rolls.py -- the game's random source worked by hand, for replay fixture authors.

    rolls.py run CLOCK STATE OP...
        Runs the draws OP on the generator state STATE (decimal, or "start"
        for the value at program start) with the clock standing at CLOCK
        (HH:MM:SS.CC). OP is "r" (reseed from the clock), "r@HH:MM:SS.CC"
        (reseed from that clock reading) or "bN" (randomBelow(N)). Prints
        every draw and the state after it.

    rolls.py find CLOCK FRAMES [--pace N] [PATTERN ...]
        Lists the seeds 0 to 255 for which FRAMES frames draw what the
        patterns ask (a reseed keeps only the low byte of the state, so these
        are all the seeds there are). CLOCK is what the clock reads in the
        first frame, after that frame's pause; each later frame reads N
        hundredths more (the script's pace). A PATTERN is one frame's draws;
        later frames repeat the last one. A draw may carry a condition:
        "b200>=9", "b100=1", "b50=5-49", "b50!1-4" (not 1 to 4). The default
        pattern is "r b200>=9", a frame with an empty field where nothing is
        added.

    rolls.py search FROM TO [PATTERN ...]
        Like find for one frame, over every clock reading from FROM to TO in
        hundredths: prints "CLOCK SEED" for the first 10 that fit.

    rolls.py text CLOCK
        The clock text that the effect countdown compares.

A frame draws in this order: "r b200" (the spawn roll), the spawn's own
draws (b39 b21 for a banana or a bomb, b39 b21 b9 for a crate, b39 b21 b8
for a prize), one b100 per crate (the vanishing rolls), "r b50" per banana
(its wander), then, while bananas are visible, one b4 per banana (its shape).
"""
import struct
import sys

START_STATE = 0x050000
DAY = 24 * 60 * 60 * 100


def parse_clock(text):
    hours, minutes, rest = text.split(":")
    seconds, hundredths = rest.split(".")
    return ((int(hours) * 60 + int(minutes)) * 60 + int(seconds)) * 100 + int(hundredths)


def show_clock(hundredths):
    return "%02d:%02d:%02d.%02d" % (hundredths // 360000, hundredths // 6000 % 60,
                                    hundredths // 100 % 60, hundredths % 100)


def seconds_since_midnight(hundredths):
    # The single-precision value nearest to the quotient.
    return struct.unpack("<f", struct.pack("<f", hundredths / 100))[0]


def reseed(state, seed):
    bits = struct.unpack("<Q", struct.pack("<d", seed))[0]
    a = (bits >> 32) & 0xFFFF
    b = (bits >> 48) & 0xFFFF
    return ((a ^ b) << 8) | (state & 0xFF)


def step(state):
    return (state * 0xFD43FD + 0xC39EC3) % (1 << 24)


def below(state, n):
    state = step(state)
    return (state * n) >> 24, state


def clock_text(hundredths):
    seconds = hundredths // 100 + (1 if hundredths % 100 >= 50 else 0)
    # The hour is not wrapped: the last half second of the day reads 24:00:00.
    return "%02d:%02d:%02d" % (seconds // 3600, seconds // 60 % 60, seconds % 60)


def parse_op(op):
    """("r", clock or None) or ("b", n, test or None)."""
    if op == "r":
        return ("r", None)
    if op.startswith("r@"):
        return ("r", parse_clock(op[2:]))
    if not op.startswith("b"):
        raise SystemExit("unknown draw %r" % op)
    body = op[1:]
    for mark in (">=", "<=", "=", "!"):
        if mark in body:
            n, condition = body.split(mark, 1)
            low, _, high = condition.partition("-")
            low = int(low)
            high = int(high) if high else low
            if mark == ">=":
                test = lambda v, low=low: v >= low
            elif mark == "<=":
                test = lambda v, low=low: v <= low
            elif mark == "=":
                test = lambda v, low=low, high=high: low <= v <= high
            else:
                test = lambda v, low=low, high=high: not low <= v <= high
            return ("b", int(n), test)
    return ("b", int(body), None)


def run(clock, state, ops):
    """Yields (op, value, state after, condition met) for each draw."""
    for op in ops:
        parsed = parse_op(op)
        if parsed[0] == "r":
            reading = clock if parsed[1] is None else parsed[1]
            state = reseed(state, seconds_since_midnight(reading))
            yield op, None, state, True
        else:
            value, state = below(state, parsed[1])
            yield op, value, state, parsed[2] is None or parsed[2](value)


def fits(clock, pace, seed, frames, patterns):
    state = seed
    for frame in range(frames):
        ops = patterns[min(frame, len(patterns) - 1)].split()
        for _, _, state, met in run((clock + frame * pace) % DAY, state, ops):
            if not met:
                return False
    return True


def main(argv):
    if len(argv) >= 3 and argv[0] == "run":
        state = START_STATE if argv[2] == "start" else int(argv[2])
        for op, value, after, met in run(parse_clock(argv[1]), state, argv[3:]):
            shown = "" if value is None else " -> %d" % value
            print("%-8s%s  state %d%s" % (op, shown, after, "" if met else "  (condition not met)"))
    elif len(argv) >= 3 and argv[0] == "find":
        rest = argv[3:]
        pace = 0
        if len(rest) >= 2 and rest[0] == "--pace":
            pace = int(rest[1])
            rest = rest[2:]
        patterns = rest or ["r b200>=9"]
        clock = parse_clock(argv[1])
        print(" ".join(str(s) for s in range(256)
                       if fits(clock, pace, s, int(argv[2]), patterns)))
    elif len(argv) >= 3 and argv[0] == "search":
        patterns = argv[3:] or ["r b200>=9"]
        shown = 0
        for clock in range(parse_clock(argv[1]), parse_clock(argv[2]) + 1):
            for seed in range(256):
                if fits(clock, 0, seed, 1, patterns):
                    print(show_clock(clock), seed)
                    shown += 1
                    if shown == 10:
                        return 0
    elif len(argv) == 2 and argv[0] == "text":
        print(clock_text(parse_clock(argv[1])))
    else:
        sys.stdout.write(__doc__)
        return 2
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main(sys.argv[1:]))
    except BrokenPipeError:  # the list was cut short by a pipe (head)
        sys.exit(0)
