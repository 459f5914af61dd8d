#!/usr/bin/env python3
"""make_seeds.py -- writes the binary seeds of game_fuzz and terminal_keys_fuzz.

The fuzz targets read their input through libFuzzer's FuzzedDataProvider,
which takes whole numbers from the end of the input backwards. Each seed is
written here as the numbers the target will ask for, in order, so a seed
says what it plays: python3 fuzz/make_seeds.py rewrites fuzz/corpus/.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


class Input:
    """The numbers a target asks for, in the order it asks."""

    def __init__(self):
        self.taken = []  # bytes in the order the provider consumes them

    def range(self, low, high, value):
        assert low <= value <= high, (low, high, value)
        span = high - low
        count = 0
        while count < 8 and (span >> (8 * count)) > 0:
            count += 1
        offset = value - low
        # The first byte taken is the most significant one.
        for i in reversed(range(count)):
            self.taken.append((offset >> (8 * i)) & 0xFF)

    def byte(self, value):
        self.range(0, 255, value)

    def data(self):
        return bytes(reversed(self.taken))


# The player's key tables (tests/lib/player/player.cpp), by index, and the
# share of a hundred that picks each table under game_fuzz's habits.
ARROWS = ['up', 'down', 'left', 'right']
LETTERS = ['a', 'д', '#', 'quote', '1', 'comma', 'd']
NAMED = ['enter', 'esc', 'backspace', 'tab', 'home', 'end', 'ins', 'del', 'ctrl-left',
         'ctrl-right', 'ctrl-end']
UNNAMED = ['pgup', 'ctrl-home', 'f11', 'ctrl-a', 'none']
QUESTION_JUNK = ['x', '#', 'quote', 'р', 'backspace', 'left', 'right', 'home', 'end', 'ins',
                 'del', 'ctrl-left', 'ctrl-right', 'ctrl-end', 'tab', 'up', 'pgup', 'space',
                 'none', 'ctrl-a', 'f11']
SHARE = {'arrow': 0, 'space': 45, 'letter': 55, 'named': 65, 'unnamed': 80, 'codes': 90,
         'function': 97}
# game_fuzz's habits.
KEYS_PERCENT = {'poll': 20, 'frame': 20, 'flash': 10}
BURST_ONE_IN = 8
JUNK_MAX = 8
FLASH_FILLS = 45
FIELDS = ['direction', 'snakeLength', 'growPending', 'extraGrowth', 'bananasVisible', 'ammo',
          'clockTicked', 'statusColumn', 'messageAge', 'roll']
FIELD_RANGES = {'direction': (1, 4), 'snakeLength': (1, 200), 'growPending': (0, 1),
                'extraGrowth': (-1000000, 1000000), 'bananasVisible': (0, 1),
                'ammo': (0, 9999999), 'clockTicked': (0, 1), 'statusColumn': (1, 40),
                'messageAge': (0, 29), 'roll': (0, 199)}
PUTS = {'banana': [(1, 39), (2, 22)], 'bomb': [(1, 39), (2, 22)],
        'bullet': [(2, 38), (1, 22), (1, 4)], 'crate': [(2, 40), (2, 22), (1, 9)],
        'prize': [(1, 39), (2, 22), (1, 8)], 'effect': [(0, 8), (-1000000, 1000000)]}
PUT_INDEX = ['banana', 'bomb', 'bullet', 'crate', 'prize', 'effect']
DAY_MS = 24 * 60 * 60 * 1000


class Game:
    """The rolls game_fuzz's player makes and the changes its device reads, in order.

    A key is a name of the player's tables, ('f', n) for F1 to F10, or
    (character, scan code) for any pair of codes."""

    def __init__(self, before_start=(), start=None):
        self.input = Input()
        self.changes = []  # read at the next frame's poll
        self.keys = []  # pressed at the next frame's poll
        self.pause = None  # what the next frame pause does to the clock
        self.typed = []  # pressed during the next frame pause
        self.frames_left = 0
        self.frames_run = 0
        self.answers = 0
        self.game_overs = []  # the frames that end games, as SNAKE40_FUZZ_TRACE=1 tells them
        self.input.range(0, 99, 99)  # the program's first poll: no keys
        self.input.range(0, 3, len(before_start))
        for change in before_start:
            change(self)
            self.flush()
        if start is None:
            self.input.range(0, 99, 0)  # the whole start pause
            return
        if start == 'shift':
            self.input.range(0, 99, 99)
        elif start == 'burst':
            self.input.range(0, 99, 80)
        else:
            self.input.range(0, 99, 60)
        self.input.range(0, 2999, 0)  # the key comes as the pause starts
        if start == 'burst':
            for _ in range(18):
                self.key('right')
        elif start != 'shift':
            self.input.range(0, 2, len(start) - 1)
            for name in start:
                self.key(name)

    def key(self, name):
        """One key of play: the share that picks its table, then its place in it."""
        if isinstance(name, tuple) and name[0] == 'f':
            self.input.range(0, 99, SHARE['function'])
            self.input.range(0, 9, name[1] - 1)
        elif isinstance(name, tuple):
            self.input.range(0, 99, SHARE['codes'])
            self.input.byte(name[0])
            self.input.byte(name[1])
        elif name == 'space':
            self.input.range(0, 99, SHARE['space'])
        else:
            for table, share in ((ARROWS, 'arrow'), (LETTERS, 'letter'), (NAMED, 'named'),
                                 (UNNAMED, 'unnamed')):
                if name in table:
                    self.input.range(0, 99, SHARE[share])
                    self.input.range(0, len(table) - 1, table.index(name))
                    return
            raise ValueError(name)

    def some_keys(self, where, keys):
        """No keys, one or two, or a burst of 20 past the queue's room."""
        if not keys:
            self.input.range(0, 99, 99)
            return
        self.input.range(0, 99, KEYS_PERCENT[where] - 1)
        if keys == 'burst':
            self.input.range(0, BURST_ONE_IN - 1, 0)
            keys = ['up'] * 20
        else:
            assert len(keys) <= 2, keys
            self.input.range(0, BURST_ONE_IN - 1, 1)
            self.input.range(0, 1, len(keys) - 1)
        for name in keys:
            self.key(name)

    def flush(self):
        for change in self.changes:
            change()
        self.changes = []

    def frames(self, count):
        """count frames: each a key poll, the device's changes, a frame pause."""
        for i in range(count):
            self.frames_run += 1
            self.some_keys('poll', self.keys)
            self.keys = []
            if self.frames_left > 0:
                assert not self.changes
                self.frames_left -= 1
            else:
                self.flush()
                self.frames_left = min(count - i - 1, 31)
                self.input.byte(0)  # frames run
                self.input.range(0, 31, self.frames_left)
            pause, self.pause = self.pause, None
            if pause and pause[0] == 'jump':
                self.input.range(0, 31, 0)
                self.input.range(0, DAY_MS - 1, pause[1])
            else:
                self.input.range(0, 31, 1)
                self.input.range(0, 255, pause[1] if pause and pause[0] == 'late' else 0)
                if pause and pause[0] == 'stall':
                    self.input.range(0, 31, 0)
                    self.input.range(0, 3999, pause[1])
                else:
                    self.input.range(0, 31, 1)
            self.some_keys('frame', self.typed)
            self.typed = []
        return self

    def typed_ahead(self, *names):
        """Keys pressed during the next frame pause, left in the queue."""
        self.typed = list(names)
        return self

    def flash(self):
        """The game-over flash, with no keys."""
        self.game_overs.append(self.frames_run)
        for _ in range(FLASH_FILLS):
            self.input.range(0, 99, 99)
        return self

    def press(self, *names):
        self.keys.extend(names)
        return self

    def burst(self):
        self.keys = 'burst'
        return self

    def jump(self, hours, minutes, seconds, hundredths):
        """The next frame pause ends with the clock set to this time."""
        self.pause = ('jump', (((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths) * 10)
        return self

    def late(self, ms):
        self.pause = ('late', ms)
        return self

    def stall(self, ms):
        """The next frame pause held by the Pause key for 1 s and ms more."""
        self.pause = ('stall', ms)
        return self

    def change(self, code, *ranges):
        def emit():
            self.input.byte(code)
            for low, high, value in ranges:
                self.input.range(low, high, value)
        self.changes.append(emit)
        return self

    def set(self, field, value):
        return self.change(2, (0, 9, FIELDS.index(field)), (*FIELD_RANGES[field], value))

    def segment(self, i, x, y):
        return self.change(3, (1, 200, i), (2, 39, x), (1, 22, y))

    def put(self, name, *values):
        return self.change(4, (0, 5, PUT_INDEX.index(name)),
                           *[(low, high, v) for (low, high), v in zip(PUTS[name], values)])

    def seed(self, state):
        return self.change(6, (0, 0xFFFFFF, state))

    def clock_text(self, text):
        data = text.encode('cp866')
        return self.change(7, (0, 255, len(data)), *[(32, 255, b) for b in data])

    def answer(self, junk=(), go_on=True, two_answers=False):
        """The flash with no keys, then the question: junk typed (names of the
        question's table, or pairs of codes), then "д" or "н" and Enter,
        three keys at each key wait."""
        self.flash()
        typed = len(junk) + (4 if two_answers and go_on else 0) + 2
        assert typed <= 16 and len(junk) <= JUNK_MAX
        waits = (typed + 2) // 3
        for wait in range(waits):
            self.input.range(0, 799, 0)  # a key a moment after the last
            if wait == 0:
                self.input.range(0, JUNK_MAX, len(junk))
                for item in junk:
                    if isinstance(item, tuple):
                        self.input.range(0, 99, 0)
                        self.input.byte(item[0])
                        self.input.byte(item[1])
                    else:
                        self.input.range(0, 99, 99)
                        self.input.range(0, len(QUESTION_JUNK) - 1, QUESTION_JUNK.index(item))
                if self.answers < 2:  # the third answer is "н" with no roll
                    self.input.range(0, 15, 1 if go_on else 0)
                    if go_on:
                        self.input.range(0, 3, 0 if two_answers else 1)
                else:
                    assert not go_on
            self.input.range(0, 2, 2)
        self.answers += 1
        return self

    def data(self):
        return self.input.data()


def codes(text):
    """Pairs of codes typing text, a space with its scan code."""
    return [(b, 57 if b == 32 else 0) for b in text.encode('cp866')]


def game_seeds():
    seeds = {}

    # Round and round in a rectangle, over bananas, crates and every prize,
    # firing, then into the right edge; another game into the bottom edge,
    # then the end.
    g = Game()
    g.put('banana', 25, 12).put('crate', 30, 12, 5).put('prize', 33, 12, 5)
    g.frames(4)
    for lap in range(3):
        g.press('up').frames(6).press('left').frames(14)
        g.put('prize', 10 + lap, 6, 1 + lap).put('banana', 12, 6)
        g.press('down').frames(6).press('right').frames(14)
        g.put('prize', 30, 12, 4 + lap).set('ammo', 3).press('space').frames(2)
        g.press('space').frames(2)
    g.put('prize', 25, 12, 7).put('prize', 27, 12, 8).frames(5)
    g.answer()
    g.frames(5).press('down').frames(11)
    g.answer(go_on=False)
    seeds['rectangle'] = g.data()

    # Full lists and a long snake: every list filled to its room, effects that
    # run out together, a snake of 200 that owes growth; the start pause ended
    # by a burst past the queue's room.
    g = Game(before_start=[lambda g: g.set('extraGrowth', 1000000)], start='burst')
    for i in range(100):
        g.put('banana', 1 + i % 39, 2 + i % 21)
    for i in range(20):
        g.put('bullet', 2 + i, 3, 1 + i % 4)
        g.put('effect', 1, 1 + i % 3)
    for i in range(30):
        g.put('crate', 2 + i, 21, 1 + i % 9)
    g.set('snakeLength', 200).set('growPending', 1)
    g.frames(3)
    for i in range(30):
        g.put('prize', 20 + i % 5, 12, 1 + i % 8)
    g.frames(18)
    g.answer().frames(21)
    g.answer(go_on=False)
    seeds['full-lists'] = g.data()

    # The question edited every way: the caret keys, Ins, Del, Tab, keys the
    # editor ignores, a quoted answer with something after it and two answers
    # on one line ("Redo from start"), then д; in play a press with no text
    # and any pair of codes. Shift alone ends the start pause.
    g = Game(start='shift')
    g.frames(21)
    g.answer(junk=['x', 'tab', 'ins', 'ctrl-left', 'ctrl-right', 'end', 'home', 'del'])
    g.frames(3).press('none', (200, 99)).frames(18)
    g.answer(junk=['backspace', 'right', 'up', 'pgup', 'f11', 'ctrl-end', 'none', 'ctrl-a'],
             two_answers=True)
    g.frames(2).press(('f', 1), 'enter').frames(19)
    g.answer(junk=codes('"a" b'), go_on=False)
    seeds['question'] = g.data()

    # The clock across midnight, late, stalled and set anywhere, the seed and
    # a kept clock text, with effects counting down and invisible bananas
    # running out.
    g = Game(before_start=[lambda g: g.set('clockTicked', 0)])
    g.jump(23, 59, 58, 0)
    g.seed(123456).clock_text('23:59:59').put('effect', 1, 2).put('effect', 1, 1)
    g.put('effect', 3, 5).set('bananasVisible', 0).put('banana', 25, 12)
    g.frames(10).set('statusColumn', 1).put('effect', 1, 1).put('effect', 1, 1)
    g.put('effect', 1, 1).press('up').late(255).frames(1).stall(3999).frames(4)
    g.press('left').jump(12, 0, 0, 49).frames(5)
    g.clock_text('Ёж').set('clockTicked', 1).set('roll', 7).frames(5)
    g.segment(1, 2, 1).set('direction', 1).frames(1)
    g.answer().segment(5, 39, 22).set('snakeLength', 5).frames(20)
    seeds['clock'] = g.data()

    # Growth owed and bananas eaten in the same frame, then a shorter snake.
    g = Game(start=['right', 'a'])
    g.put('banana', 20, 12).put('banana', 20, 12).set('extraGrowth', 2).frames(1)
    g.set('snakeLength', 1).frames(3)
    g.put('banana', 24, 12).set('extraGrowth', 3).frames(1).set('snakeLength', 2).frames(16)
    g.answer(go_on=False)
    seeds['growth'] = g.data()

    # The question answered from keys typed during the last frame's pause,
    # with no key wait: the next frame is a new game's first.
    g = Game()
    g.frames(20).typed_ahead('д', 'enter').frames(1).flash()
    g.frames(21).answer(go_on=False)
    seeds['answer-typed-ahead'] = g.data()
    return seeds


def terminal_seeds():
    """A terminal: its encoding, the key sequences its description names, then
    its bytes, with pauses (0) and the game taking presses (1) between them."""
    PC_KEYS = ['up', 'down', 'left', 'right', 'space', 'enter', 'esc', 'backspace', 'tab',
               'home', 'end', 'ins', 'del', 'ctrl-left', 'ctrl-right', 'ctrl-end', 'shift',
               'ctrl', 'alt', 'f1', 'f2', 'f3', 'f4', 'f5', 'f6', 'f7', 'f8', 'f9', 'f10', 'pgup',
               'pgdn', 'ctrl-home', 'ctrl-pgup', 'ctrl-pgdn', 'f11', 'f12']

    def start(named=(), utf8=True, offset=0):
        i = Input()
        i.byte(1 if utf8 else 0)
        if not utf8:
            i.range(0, 0x480, offset)
        i.range(0, 8, len(named))
        for sequence, key in named:
            i.range(2, 12, len(sequence))
            for byte in sequence[1:]:
                i.byte(byte)
            i.range(0, len(PC_KEYS) - 1, PC_KEYS.index(key))
        return i

    def send(i, data):
        for byte in data:
            i.range(0, 31, 2)
            i.byte(byte)

    def pause(i):
        i.range(0, 31, 0)

    def take(i, count):
        i.range(0, 31, 1)
        i.range(0, 4, count)

    seeds = {}
    i = start()
    for sequence in [b'\x1b[A', b'\x1bOB', b'\x1b[C', b'\x1bOD', b'\x1b[H', b'\x1bOF',
                     b'\x1b[1;2A', b'\x1b[1;5D', b'\x1b[1;5H', b'\x1b[5~', b'\x1b[6;5~',
                     b'\x1bOP', b'\x1b[24~', b'\x1b[a', b'\x1bOt', b'\x13', b'\x1b', b'\x1b[',
                     b'\x1b[1;5', b'\x1bO']:
        send(i, sequence)
        pause(i)
        take(i, 2)
    seeds['keys'] = i.data()

    i = start()
    send(i, 'Продолжить (д/н)? Ёё№∙■\u00a0⌂░╬'.encode())
    send(i, bytes([10, 13, 8, 127, 9, 32, 0, 1, 31]))
    send(i, b'\xff' * 20 + b'\x80\xc0\xaf\xed\xa0\x80\xf4\x90\x80\x80\xd0x\xe2\x82')
    pause(i)
    seeds['characters'] = i.data()

    i = start(named=[(b'\x1b[[A', 'f1'), (b'\x1b[7^', 'ctrl-home'), (b'\x1b[d', 'left')])
    send(i, b'\x1b[[A\x1b[[x\x1b[7^\x1b[7\x1b[d\x1b[[')
    pause(i)
    seeds['named'] = i.data()

    # More presses than the queue has room for, then the game takes some.
    i = start()
    send(i, bytes(ord('a') + n for n in range(20)))
    take(i, 4)
    take(i, 4)
    seeds['queue-full'] = i.data()

    i = start(utf8=False, offset=0x3B0)  # bytes 0x80 to 0xFF as Cyrillic and beyond
    send(i, bytes(range(0x80, 0x100)))
    seeds['one-byte'] = i.data()
    return seeds


def write(target, seeds):
    folder = os.path.join(HERE, 'corpus', target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


if __name__ == '__main__':
    write('game_fuzz', game_seeds())
    write('terminal_keys_fuzz', terminal_seeds())
