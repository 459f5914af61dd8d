"""flash_count.py -- flashes in what a device really presented

Every device's flash test hands this the pictures the device put in front of
the player (each one: when it was shown, in ms, and its colours), decoded from
what the device actually did: the terminal's output bytes, the window's
presents, the page's canvas draws. A sampled capture would miss 25 ms fills.

By WCAG 2.3.1 a flash is a pair of opposing changes in relative luminance of
0.1 or more where the darker picture is below 0.8; a change to or from a
saturated red (red at least 0.8 of red, green and blue together) over a
quarter of the picture or more is a red change, and a pair of opposing red
changes a red flash. Changes in one direction one after another are one
change. The limit is three flashes, and no red flash, in any one second.

    counts = flash_counts(pictures)   # pictures: [(ms, [colour index, ...])]
    counts.changes, counts.flashes, counts.red_flashes   # most in any second

The native devices' flash tests play one short game over (GAME_OVER_SCRIPT)
in each form of the flash and check the counts with check_forms.
"""
import os
import tempfile
from collections import namedtuple

from checks import check

EGA = ["000000", "0000AA", "00AA00", "00AAAA", "AA0000", "AA00AA", "AA5500", "AAAAAA",
       "555555", "5555FF", "55FF55", "55FFFF", "FF5555", "FF55FF", "FFFF55", "FFFFFF"]


def _channel(value):
    value /= 255
    return value / 12.92 if value <= 0.03928 else ((value + 0.055) / 1.055) ** 2.4


def relative_luminance(rgb):
    red, green, blue = rgb
    return 0.2126 * _channel(red) + 0.7152 * _channel(green) + 0.0722 * _channel(blue)


def ega_rgb(colour):
    text = EGA[colour & 15]
    return tuple(int(text[i:i + 2], 16) for i in (0, 2, 4))


def saturated_red(rgb):
    total = sum(rgb)
    return total > 0 and rgb[0] >= 0.8 * total


def summary(colours):
    """A picture's mean relative luminance and its share of saturated red,
    from its pixels (or cells) as EGA indexes or (r, g, b) triples."""
    colours = list(colours)
    if not colours:
        raise ValueError("a picture with nothing in it")
    rgbs = [ega_rgb(c) if isinstance(c, int) else tuple(c) for c in colours]
    luminance = sum(relative_luminance(c) for c in rgbs) / len(rgbs)
    red = sum(1 for c in rgbs if saturated_red(c)) / len(rgbs)
    return luminance, red


Counts = namedtuple("Counts", "changes flashes red_flashes pictures")


def _changes(summaries, significant):
    """The changes between pictures shown one after another, as (ms, direction);
    changes in one direction one after another are one."""
    found = []
    anchor = None
    for ms, value in summaries:
        if anchor is None:
            anchor = value
            continue
        direction = significant(anchor, value)
        if direction == 0:
            continue
        if found and found[-1][1] == direction:
            anchor = value  # the same change goes on
            continue
        found.append((ms, direction))
        anchor = value
    return found


def _most_in_a_second(times):
    most = 0
    start = 0
    for end, at in enumerate(times):
        while at - times[start] >= 1000:
            start += 1
        most = max(most, end - start + 1)
    return most


def flash_counts(pictures):
    """pictures: [(ms, colours)] in the order shown. The most changes, flashes
    and red flashes that fall in any one second."""
    summaries = [(ms, summary(colours)) for ms, colours in pictures]

    def luminance_change(before, after):
        (old, _), (new, _) = before, after
        if abs(new - old) < 0.1 or min(old, new) >= 0.8:
            return 0
        return 1 if new > old else -1

    def red_change(before, after):
        (_, old), (_, new) = before, after
        if (old >= 0.25) == (new >= 0.25):
            return 0
        return 1 if new > old else -1

    changes = _changes(summaries, luminance_change)
    reds = _changes(summaries, red_change)
    # A flash is two opposing changes: in a second with n changes, n // 2.
    change_times = [ms for ms, _ in changes]
    red_times = [ms for ms, _ in reds]
    most_changes = _most_in_a_second(change_times)
    most_reds = _most_in_a_second(red_times)
    return Counts(most_changes, most_changes // 2, most_reds // 2, len(pictures))


def fills(pictures):
    """The colours of the pictures [(ms, colours)] that showed one colour, not
    black: the flash's fills a device presented."""
    return [colours[0] for _, colours in pictures
            if colours[0] != (0, 0, 0) and all(colour == colours[0] for colour in colours)]


# The head one cell from the right edge: the first frame ends the game; the
# answer "н" ends the program.
GAME_OVER_SCRIPT = """clock 12:00:00.00
seed 1
pace 10
start shift
set segment 1 39 12
frames 1
answer "н"
"""


def game_over_script(prefix):
    """GAME_OVER_SCRIPT written to a file in a new folder; its path."""
    path = os.path.join(tempfile.mkdtemp(prefix=prefix), "death.script")
    with open(path, "w", encoding="utf-8") as file:
        file.write(GAME_OVER_SCRIPT)
    return path


def check_forms(play, gentle_forms, shown):
    """play(flash): the pictures [(ms, colours)] a device showed with
    SNAKE40_FLASH as given (None: unset). The full form shows every fill (at
    least 20 changes in a second) and a red flash; each of gentle_forms at
    most three flashes and no red flash in any second, and two fills or
    more. shown: how the device shows its pictures, for the messages
    ("seen", "presented")."""
    full = play("full")
    counts = flash_counts(full)
    print("full: %s, %d fills %s" % (counts, len(fills(full)), shown))
    check(counts.changes >= 20, "the full flash: only %d changes %s in a second"
          % (counts.changes, shown))
    check(counts.red_flashes >= 1, "the full flash: no red flash %s" % shown)
    for flash in gentle_forms:
        pictures = play(flash)
        counts = flash_counts(pictures)
        seen = fills(pictures)
        print("%r: %s, fills %s %s" % (flash, counts, shown, seen))
        check(counts.flashes <= 3, "%r: %d flashes in a second" % (flash, counts.flashes))
        check(counts.red_flashes == 0, "%r: %d red flashes in a second"
              % (flash, counts.red_flashes))
        check(len(seen) >= 2, "%r: %d fills of the flash %s" % (flash, len(seen), shown))


def full_flash_pictures(start_ms=0, fill_ms=25):
    """The flash as the game draws it: three passes through colours 1 to 15."""
    return [(start_ms + i * fill_ms, [1 + i % 15]) for i in range(45)]


if __name__ == "__main__":
    print(flash_counts([(0, [0])] + full_flash_pictures(10)))
