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


# The known keys of game_fuzz.cpp, by index.
KEYS = {'up': 0, 'down': 1, 'left': 2, 'right': 3, 'space': 8, 'enter': 10, 'esc': 11,
        'backspace': 12, 'tab': 13, 'home': 14, 'end': 15, 'ins': 16, 'del': 17,
        'ctrl-left': 18, 'ctrl-right': 19, 'ctrl-end': 20, 'f1': 21, 'f10': 22, 'д': 23,
        'н': 24, 'd': 25, 'quote': 26, 'comma': 27, '1': 28, 'none': 29}
KEY_COUNT = 30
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


class Game:
    """The changes, frames and answers that game_fuzz reads, as its device asks for them."""

    def __init__(self, before_start=(), start_key=None):
        self.input = Input()
        self.input.range(0, 3, len(before_start))
        for change in before_start:
            change(self)
        if start_key is None:
            self.input.byte(0)  # the full start pause
        elif start_key == 'modifier':
            self.input.byte(128)
        else:
            self.input.byte(129)
            self.key_index(start_key)

    def key_index(self, name):
        self.input.range(0, KEY_COUNT - 1, KEYS[name])

    def frames(self, count):
        """count frames (at least 1): one frames change per 32."""
        while count > 0:
            n = min(count, 32)
            self.input.byte(0)
            self.input.range(0, 31, n - 1)
            count -= n
        return self

    def press(self, *names):
        for name in names:
            self.input.byte(4)
            self.key_index(name)
        return self

    def press_codes(self, character, scan_code):
        self.input.byte(7)
        self.input.byte(character)
        self.input.byte(scan_code)
        return self

    def set(self, field, value):
        self.input.byte(8)
        self.input.range(0, 9, FIELDS.index(field))
        self.input.range(*FIELD_RANGES[field], value)
        return self

    def segment(self, i, x, y):
        self.input.byte(9)
        self.input.range(1, 200, i)
        self.input.range(2, 39, x)
        self.input.range(1, 22, y)
        return self

    def put(self, name, *values):
        self.input.byte(10)
        self.input.range(0, 5, PUT_INDEX.index(name))
        for (low, high), value in zip(PUTS[name], values):
            self.input.range(low, high, value)
        return self

    def clock(self, hours, minutes, seconds, hundredths):
        self.input.byte(12)
        self.input.range(0, 8639999, ((hours * 60 + minutes) * 60 + seconds) * 100 + hundredths)
        return self

    def pace(self, hundredths):
        self.input.byte(13)
        self.input.range(0, 100000, hundredths)
        return self

    def seed(self, state):
        self.input.byte(14)
        self.input.range(0, 0xFFFFFF, state)
        return self

    def clock_text(self, text):
        self.input.byte(15)
        data = text.encode('cp866')
        self.input.range(0, 255, len(data))
        for b in data:
            self.input.range(32, 255, b)
        return self

    # While the question waits, one of these per key the editor asks for.
    def answer_yes(self):
        self.input.byte(100)
        return self

    def answer_no(self):
        self.input.byte(0)
        return self

    def answer_key(self, name):
        self.input.byte(200)
        self.key_index(name)
        return self

    def answer_codes(self, character, scan_code):
        self.input.byte(255)
        self.input.byte(character)
        self.input.byte(scan_code)
        return self

    def answer_text(self, text):
        for b in text.encode('cp866'):
            self.answer_codes(b, 57 if b == 32 else 0)
        return self

    def data(self):
        return self.input.data()


def game_seeds():
    seeds = {}

    # Round and round in a rectangle, over bananas, crates and every prize,
    # firing, then into the top edge; another game, then the end.
    g = Game()
    g.put('banana', 25, 12).put('crate', 30, 12, 5).put('prize', 33, 12, 5)
    g.frames(4)
    for lap in range(3):
        g.press('up').frames(6).press('left').frames(14)
        g.put('prize', 10 + lap, 6, 1 + lap).put('banana', 12, 6)
        g.press('down').frames(6).press('right').frames(14)
        g.put('prize', 30, 12, 4 + lap).set('ammo', 3).press('space').frames(2)
        g.press('space').frames(2)
    g.put('prize', 25, 12, 7).put('prize', 27, 12, 8).frames(8)
    g.press('up').frames(14)
    g.answer_yes()
    g.frames(5).press('down').frames(14)
    g.answer_no()
    seeds['rectangle'] = g.data()

    # Full lists and a long snake: every list filled to its room, effects that
    # run out together, a snake of 200 that owes growth.
    g = Game(before_start=[lambda g: g.set('extraGrowth', 1000000)], start_key='right')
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
    g.frames(10)
    g.answer_yes().frames(40)
    seeds['full-lists'] = g.data()

    # The question edited every way: a line longer than its room, the caret
    # keys, Ins, Del, Tab, a quoted answer with something after it ("Redo
    # from start"), then д.
    g = Game(start_key='modifier')
    g.frames(25)
    g.answer_text('x' * 260)
    for name in ['home', 'ctrl-right', 'ins', 'd', 'del', 'end', 'ctrl-left', 'tab',
                 'backspace', 'right', 'up', 'f1', 'ctrl-end', 'esc']:
        g.answer_key(name)
    g.answer_text('"a" b')
    g.answer_key('enter')
    g.answer_text('a, b')
    g.answer_key('enter')
    g.answer_yes()
    g.frames(3).press_codes(0, 0).press_codes(200, 99).frames(30)
    g.answer_no()
    seeds['question'] = g.data()

    # The clock across midnight, the pace, the seed and a kept clock text,
    # with effects counting down and invisible bananas running out.
    g = Game(before_start=[lambda g: g.clock(23, 59, 58, 0), lambda g: g.pace(10)])
    g.seed(123456).clock_text('23:59:59').put('effect', 1, 2).put('effect', 1, 1)
    g.put('effect', 3, 5).set('bananasVisible', 0).put('banana', 25, 12)
    g.frames(10).set('statusColumn', 1).put('effect', 1, 1).put('effect', 1, 1)
    g.put('effect', 1, 1).frames(10).clock(12, 0, 0, 49).pace(100000).frames(5)
    g.clock_text('Ёж').set('clockTicked', 1).set('roll', 7).frames(5)
    g.segment(1, 2, 1).set('direction', 1).frames(2)
    g.answer_yes().segment(5, 39, 22).set('snakeLength', 5).frames(20)
    seeds['clock'] = g.data()

    # Growth owed and bananas eaten in the same frame, then a shorter snake.
    g = Game()
    g.put('banana', 20, 12).put('banana', 20, 12).set('extraGrowth', 2).frames(1)
    g.set('snakeLength', 1).frames(3)
    g.put('banana', 24, 12).set('extraGrowth', 3).frames(1).set('snakeLength', 2).frames(20)
    seeds['growth'] = g.data()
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
