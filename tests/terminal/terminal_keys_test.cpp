// terminal_keys_test.cpp -- the bytes a terminal sends become the PC's key presses
#include "devices/terminal/terminal_keys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_descriptions.h"
#include "platform/pc_keys.h"

namespace snake40 {
namespace {

// What the keys that some bytes make are, in order: a press as "{character,
// scan code}", "key" for a key that gives the buffer nothing, "pause".
std::vector<std::string> keysOf(const std::string& bytes, const TerminalKeyTable& table,
                                const CharacterSet& characters = CharacterSet{}) {
  TerminalKeyReader reader(table, characters);
  std::vector<std::string> got;
  TerminalKey key;
  auto takeAll = [&] {
    while (reader.take(key)) {
      char text[16];
      if (key.down == KeyDown::pause)
        std::snprintf(text, sizeof text, "pause");
      else if (key.press == KeyPress{})
        std::snprintf(text, sizeof text, "key");
      else
        std::snprintf(text, sizeof text, "{%d, %d}", key.press.character, key.press.scanCode);
      got.push_back(text);
    }
  };
  for (char c : bytes) {
    reader.read(static_cast<std::uint8_t>(c));
    takeAll();
  }
  reader.finish();
  takeAll();
  return got;
}

std::string press(KeyPress key) {
  char text[16];
  std::snprintf(text, sizeof text, "{%d, %d}", key.character, key.scanCode);
  return text;
}

const std::string enter = press(pcKey::enter), backspace = press(pcKey::backspace),
                  tab = press(pcKey::tab), esc = press(pcKey::esc), space = press(pcKey::space),
                  up = press(pcKey::up), down = press(pcKey::down), left = press(pcKey::left),
                  right = press(pcKey::right), home = press(pcKey::home), end = press(pcKey::end),
                  a = press({'a', 0}), x = press({'x', 0}), nothing = "key";

struct KeyCase {
  const char* name;
  std::string bytes;
  std::vector<std::string> expected;
};

void checkCases(const std::vector<KeyCase>& cases, const TerminalKeyTable& table) {
  for (const KeyCase& c : cases) {
    EXPECT_EQ(keysOf(c.bytes, table), c.expected) << c.name;
    // Whatever came before, the reader reads plainly again after it.
    EXPECT_EQ(keysOf(c.bytes + "\033a" + "a", table).back(), a) << c.name;
  }
}

TEST(TerminalKeyReader, GivesThePressOfEachKeyTheGameKnows) {
  const std::vector<KeyCase> cases = {
      // Keys with a character code and their scan code.
      {"Enter as CR", "\r", {enter}},
      {"Enter as LF", "\n", {enter}},
      {"Enter of the keypad", "\033OM", {enter}},
      {"Backspace as DEL", "\x7f", {backspace}},
      {"Backspace as BS", "\b", {backspace}},
      {"Tab", "\t", {tab}},
      {"Esc", "\033", {esc}},
      {"space bar", " ", {space}},
      // Typed text becomes its code page 866 byte.
      {"a", "a", {a}},
      {"~", "~", {press({'~', 0})}},
      {"comma", ",", {press({',', 0})}},
      {"д", "\xD0\xB4", {press({0xA4, 0})}},
      {"н", "\xD0\xBD", {press({0xAD, 0})}},
      {"А", "\xD0\x90", {press({0x80, 0})}},
      {"я", "\xD1\x8F", {press({0xEF, 0})}},
      {"Ё", "\xD0\x81", {press({0xF0, 0})}},
      {"ё", "\xD1\x91", {press({0xF1, 0})}},
      {"light shade", "\xE2\x96\x91", {press({0xB0, 0})}},
      {"house", "\xE2\x8C\x82", {press({0x7F, 0})}},
      {"a digit of the keypad in its application mode", "\033Ot", {press({'4', 0})}},
      // Characters that code page 866 lacks, or that nobody types: a key, no press.
      {"é", "\xC3\xA9", {nothing}},
      {"euro sign", "\xE2\x82\xAC", {nothing}},
      {"smiling face (a pictograph)", "\xE2\x98\xBA", {nothing}},
      {"Ctrl+A", "\x01", {nothing}},
      {"NUL", std::string(1, '\0'), {nothing}},
      {"unit separator", "\x1f", {nothing}},
      // Extended keys: no character, the scan code; as the description names them.
      {"Up", "\033OA", {up}},
      {"Down", "\033OB", {down}},
      {"Left", "\033OD", {left}},
      {"Right", "\033OC", {right}},
      {"Home", "\033[1~", {home}},
      {"End", "\033[4~", {end}},
      {"Ins", "\033[2~", {press(pcKey::ins)}},
      {"Del", "\033[3~", {press(pcKey::del)}},
      {"PgUp", "\033[5~", {press(pcKey::pageUp)}},
      {"PgDn", "\033[6~", {press(pcKey::pageDown)}},
      {"F1", "\033OP", {press(pcKey::f1)}},
      {"F5", "\033[15~", {press(pcKey::function(5))}},
      {"F10", "\033[21~", {press(pcKey::f10)}},
      {"F11", "\033[23~", {press(pcKey::f11)}},
      {"F12", "\033[24~", {press(pcKey::f12)}},
      {"Ctrl+Left", "\033[1;5D", {press(pcKey::ctrlLeft)}},
      {"Ctrl+Right", "\033[1;5C", {press(pcKey::ctrlRight)}},
      {"Ctrl+End", "\033[1;5F", {press(pcKey::ctrlEnd)}},
      {"Ctrl+Home", "\033[1;5H", {press(pcKey::ctrlHome)}},
      {"Ctrl+PgUp", "\033[5;5~", {press(pcKey::ctrlPageUp)}},
      {"Ctrl+PgDn", "\033[6;5~", {press(pcKey::ctrlPageDown)}},
      // Ctrl+S is the machine's Pause key.
      {"Ctrl+S", "\x13", {"pause"}},
      // Keys the PC keyboard did not have go down and give nothing.
      {"F13", "\033[25~", {nothing}},
      {"Shift+F1", "\033[1;2P", {nothing}},
      {"Shift+Tab", "\033[Z", {nothing}},
      {"a private sequence", "\033[?1u", {nothing}},
  };
  checkCases(cases, readKeyTable(fakeTerminal("tmux-256color")));
}

// A terminal in its normal cursor mode, or one that ignores keypad mode,
// sends the arrows, Home and End as ESC [ A, the others as ESC O A: the same
// keys under every description.
TEST(TerminalKeyReader, BothFormsOfTheCursorKeysAreTheSameKey) {
  const std::vector<KeyCase> cases = {
      {"Up, normal mode", "\033[A", {up}},
      {"Up, keypad mode", "\033OA", {up}},
      {"Down, normal mode", "\033[B", {down}},
      {"Down, keypad mode", "\033OB", {down}},
      {"Right, normal mode", "\033[C", {right}},
      {"Right, keypad mode", "\033OC", {right}},
      {"Left, normal mode", "\033[D", {left}},
      {"Left, keypad mode", "\033OD", {left}},
      {"Home, normal mode", "\033[H", {home}},
      {"Home, keypad mode", "\033OH", {home}},
      {"End, normal mode", "\033[F", {end}},
      {"End, keypad mode", "\033OF", {end}},
      {"Home as VT220 Find", "\033[1~", {home}},
      {"End as VT220 Select", "\033[4~", {end}},
      {"Home as rxvt sends it", "\033[7~", {home}},
      {"End as rxvt sends it", "\033[8~", {end}},
      {"two arrows at once", "\033[A\033OB", {up, down}},
  };
  for (const char* terminal : {"tmux-256color", "linux", "screen", "vt100", "none"})
    checkCases(cases, readKeyTable(fakeTerminal(terminal)));
}

// Shift with an arrow is that arrow: the description's scroll keys (kri,
// kind) and shifted arrows (kLFT, kRIT), and the xterm forms.
TEST(TerminalKeyReader, ShiftWithAnArrowIsThatArrow) {
  const std::vector<KeyCase> cases = {
      {"Shift+Up (xterm)", "\033[1;2A", {up}},
      {"Shift+Down (xterm)", "\033[1;2B", {down}},
      {"Shift+Right (xterm)", "\033[1;2C", {right}},
      {"Shift+Left (xterm)", "\033[1;2D", {left}},
      {"Shift+Left (rxvt)", "\033[d", {left}},
      {"Shift+Up (rxvt)", "\033[a", {up}},
      {"Alt+Left", "\033[1;3D", {left}},
      {"Ctrl+Shift+Left is Ctrl+Left", "\033[1;6D", {press(pcKey::ctrlLeft)}},
      {"Ctrl+Up is Up", "\033[1;5A", {up}},
      {"Shift+Home", "\033[1;2H", {home}},
      {"Shift+Del", "\033[3;2~", {press(pcKey::del)}},
  };
  for (const char* terminal : {"tmux-256color", "rxvt-unicode", "screen", "none"})
    checkCases(cases, readKeyTable(fakeTerminal(terminal)));
}

// The description's own strings come first: a key no ANSI form names, and
// one that the forms would read otherwise.
TEST(TerminalKeyReader, TheDescriptionsStringsWin) {
  const TerminalKeyTable console = readKeyTable(fakeTerminal("linux"));
  EXPECT_EQ(keysOf("\033[[A", console), std::vector<std::string>{press(pcKey::f1)});
  EXPECT_EQ(keysOf("\033[[E", console), std::vector<std::string>{press(pcKey::function(5))});
  // Without it, ESC [ [ is a sequence of no key, and the A after it typed.
  const TerminalKeyTable none = readKeyTable(fakeTerminal("none"));
  EXPECT_EQ(keysOf("\033[[A", none), (std::vector<std::string>{nothing, press({'A', 0})}));
  // A string that begins like a longer one waits for the rest, and is its
  // own key when something else follows.
  const TerminalKeyTable rxvt = readKeyTable(fakeTerminal("rxvt-unicode"));
  EXPECT_EQ(keysOf("\033[7^", rxvt), std::vector<std::string>{press(pcKey::ctrlHome)});
  EXPECT_EQ(keysOf("\033Od", rxvt), std::vector<std::string>{press(pcKey::ctrlLeft)});
  EXPECT_EQ(keysOf("\033[[Ax", console), (std::vector<std::string>{press(pcKey::f1), x}));
  EXPECT_EQ(keysOf("\033[[x", console), (std::vector<std::string>{nothing, x}));
  // Strings that are no escape sequence (vt100's Backspace, ^H) are not the table's.
  const TerminalKeyTable vt100 = readKeyTable(fakeTerminal("vt100"));
  for (int i = 0; i < vt100.count; ++i) EXPECT_EQ(vt100.keys[i].bytes[0], '\033') << i;
  EXPECT_EQ(keysOf("\b", vt100), std::vector<std::string>{backspace});
  EXPECT_EQ(keysOf("\033Ot", vt100), std::vector<std::string>{press(pcKey::function(5))});
}

TEST(TerminalKeyReader, DropsEscapeSequencesNoKeyNamesAndKeepsTheEscKey) {
  const std::vector<KeyCase> cases = {
      {"Esc alone", "\033", {esc}},
      {"an SS3 key the PC lacks", "\033Oz", {nothing}},
      {"F12 then typing", "\033[24~a", {press(pcKey::f12), a}},
      {"Esc then a letter (Alt+x)", "\033x", {esc, x}},
      {"Esc twice", "\033\033", {esc, esc}},
      {"Esc then an arrow", "\033\033OA", {esc, up}},
      {"a sequence cut by an arrow", "\033[1\033OA", {up}},
      {"a sequence cut by the end of the input", "\033[1;5", {}},
      {"Esc [ alone", "\033[", {}},
      {"a sequence cut by a non-ASCII letter", "\033[\xD0\xB4", {press({0xA4, 0})}},
      {"a single shift cut by a control character", "\033O\r", {enter}},
      {"a run too long for a key is typed from its 17th byte",
       "\033[111111111111111a",
       {press({'1', 0}), a}},
  };
  checkCases(cases, readKeyTable(fakeTerminal("tmux-256color")));
}

// Bytes that never make a character are dropped, however many, and what
// comes after them reads as it should.
TEST(TerminalKeyReader, DropsBytesThatNeverDecode) {
  const TerminalKeyTable table = readKeyTable(fakeTerminal("tmux-256color"));
  EXPECT_EQ(keysOf(std::string(1100, '\xFF') + "a", table), std::vector<std::string>{a});
  const std::vector<KeyCase> cases = {
      {"0xFF", "\xFF", {}},
      {"a continuation byte alone", "\x80", {}},
      {"an overlong slash", "\xC0\xAF", {}},
      {"an overlong form of three bytes", "\xE0\x80\xAF", {}},
      {"a surrogate", "\xED\xA0\x80", {}},
      {"past Unicode", "\xF4\x90\x80\x80", {}},
      {"a character cut short by a letter", "\xD0x", {x}},
      {"a character cut short by an arrow", "\xE2\x82\033OA", {up}},
      {"a lead byte of four cut short", "\xF0\x9F\x98x", {x}},
  };
  checkCases(cases, table);
}

TEST(TerminalKeyReader, ReadsAOneByteEncoding) {
  CharacterSet koi8r;
  koi8r.utf8 = false;
  koi8r.ofByte[0xC4] = 0x0434;  // д
  koi8r.ofByte[0xCE] = 0x043D;  // н
  koi8r.ofByte[0x9A] = 0x00E9;  // é, which code page 866 lacks
  const TerminalKeyTable table = readKeyTable(fakeTerminal("tmux-256color"));
  EXPECT_EQ(keysOf("\xC4\xCE", table, koi8r),
            (std::vector<std::string>{press({0xA4, 0}), press({0xAD, 0})}));
  EXPECT_EQ(keysOf("\x9A", table, koi8r), std::vector<std::string>{nothing});
  EXPECT_EQ(keysOf("\xFF\033OAa", table, koi8r), (std::vector<std::string>{up, a}));
}

TEST(TerminalKeyReader, HoldsAnEscapeOnlyWhileAKeyMayFollow) {
  const TerminalKeyTable table = readKeyTable(fakeTerminal("tmux-256color"));
  const CharacterSet utf8;
  struct HoldCase {
    std::string bytes;
    bool holding;
  };
  const HoldCase cases[] = {
      {"\033", true},    {"\033[", true},  {"\033[1;5", true}, {"\033O", true},   {"a", false},
      {"\033OA", false}, {"\033x", false}, {"\xD0", false},    {"\033[[", false},
  };
  for (const HoldCase& c : cases) {
    TerminalKeyReader reader(table, utf8);
    for (char byte : c.bytes) reader.read(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(reader.holdingEscape(), c.holding) << c.bytes.substr(1);
    reader.finish();
    EXPECT_FALSE(reader.holdingEscape());
  }
}

// Every key of the PC keyboard table that a terminal can carry reaches the
// game from a terminal like tmux's: all but Shift, Ctrl and Alt alone.
TEST(TerminalKeyReader, DeliversEveryKeyOfThePcTable) {
  struct Sent {
    const char* name;
    std::string bytes;
  };
  const Sent sent[] = {
      {"up", "\033OA"},
      {"down", "\033OB"},
      {"left", "\033OD"},
      {"right", "\033OC"},
      {"space", " "},
      {"enter", "\r"},
      {"esc", "\033"},
      {"backspace", "\x7f"},
      {"tab", "\t"},
      {"home", "\033[1~"},
      {"end", "\033[4~"},
      {"ins", "\033[2~"},
      {"del", "\033[3~"},
      {"ctrl-left", "\033[1;5D"},
      {"ctrl-right", "\033[1;5C"},
      {"ctrl-end", "\033[1;5F"},
      {"f1", "\033OP"},
      {"f2", "\033OQ"},
      {"f3", "\033OR"},
      {"f4", "\033OS"},
      {"f5", "\033[15~"},
      {"f6", "\033[17~"},
      {"f7", "\033[18~"},
      {"f8", "\033[19~"},
      {"f9", "\033[20~"},
      {"f10", "\033[21~"},
      {"pgup", "\033[5~"},
      {"pgdn", "\033[6~"},
      {"ctrl-home", "\033[1;5H"},
      {"ctrl-pgup", "\033[5;5~"},
      {"ctrl-pgdn", "\033[6;5~"},
      {"f11", "\033[23~"},
      {"f12", "\033[24~"},
  };
  const TerminalKeyTable table = readKeyTable(fakeTerminal("tmux-256color"));
  for (const PcKey& key : pcKeys) {
    if (key.modifierAlone) continue;
    const Sent* found = nullptr;
    for (const Sent& s : sent)
      if (key.name == s.name) found = &s;
    ASSERT_NE(found, nullptr) << "no bytes for " << key.name;
    EXPECT_EQ(keysOf(found->bytes, table), std::vector<std::string>{press(key.press)}) << key.name;
  }
}

}  // namespace
}  // namespace snake40
