// terminal_keys_test.cpp -- what the terminal library reads becomes the PC's key presses
#include "devices/terminal/terminal_keys.h"

#include <curses.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace snake40 {
namespace {

// Codes such as a terminal with Ctrl+arrow keys in its description hands out.
constexpr TerminalKeyCodes ctrlCodes{0x230, 0x231, 0x232};

struct Read {
  int result = OK;
  std::uint32_t value = 0;
};

Read character(std::uint32_t value) {
  return Read{OK, value};
}
Read keyCode(int code) {
  return Read{KEY_CODE_YES, static_cast<std::uint32_t>(code)};
}

std::string describe(std::optional<KeyPress> press) {
  if (!press) return "nothing";
  char text[16];
  std::snprintf(text, sizeof text, "{%d, %d}", press->character, press->scanCode);
  return text;
}

struct TranslationCase {
  const char* name;
  Read read;
  std::optional<KeyPress> expected;
};

TEST(TranslateTerminalKey, GivesThePressOfEachKeyTheGameKnowsAndNothingElse) {
  const TranslationCase cases[] = {
      // Keys with a character code and their scan code.
      {"Enter as CR", character('\r'), KeyPress{13, 28}},
      {"Enter as LF", character('\n'), KeyPress{13, 28}},
      {"Enter of the keypad", keyCode(KEY_ENTER), KeyPress{13, 28}},
      {"Backspace as DEL", character(127), KeyPress{8, 14}},
      {"Backspace as BS", character(8), KeyPress{8, 14}},
      {"Backspace as a key code", keyCode(KEY_BACKSPACE), KeyPress{8, 14}},
      {"Tab", character('\t'), KeyPress{9, 15}},
      {"Esc", character(27), KeyPress{27, 1}},
      {"space bar", character(' '), KeyPress{32, 57}},
      // Typed text becomes its code page 866 byte.
      {"a", character('a'), KeyPress{'a', 0}},
      {"~", character('~'), KeyPress{'~', 0}},
      {"comma", character(','), KeyPress{',', 0}},
      {"д", character(0x0434), KeyPress{0xA4, 0}},
      {"н", character(0x043D), KeyPress{0xAD, 0}},
      {"А", character(0x0410), KeyPress{0x80, 0}},
      {"я", character(0x044F), KeyPress{0xEF, 0}},
      {"Ё", character(0x0401), KeyPress{0xF0, 0}},
      {"ё", character(0x0451), KeyPress{0xF1, 0}},
      {"light shade", character(0x2591), KeyPress{0xB0, 0}},
      {"house", character(0x2302), KeyPress{0x7F, 0}},
      // Characters that code page 866 lacks, or that nobody types, are taken and ignored.
      {"é", character(0x00E9), std::nullopt},
      {"euro sign", character(0x20AC), std::nullopt},
      {"smiling face (a pictograph)", character(0x263A), std::nullopt},
      {"Ctrl+A", character(1), std::nullopt},
      {"NUL", character(0), std::nullopt},
      {"unit separator", character(31), std::nullopt},
      {"a surrogate", character(0xD800), std::nullopt},
      {"past Unicode", character(0x110000), std::nullopt},
      {"the largest value", character(0xFFFFFFFF), std::nullopt},
      // Extended keys: no character, the scan code.
      {"Up", keyCode(KEY_UP), KeyPress{0, 72}},
      {"Down", keyCode(KEY_DOWN), KeyPress{0, 80}},
      {"Left", keyCode(KEY_LEFT), KeyPress{0, 75}},
      {"Right", keyCode(KEY_RIGHT), KeyPress{0, 77}},
      {"Home", keyCode(KEY_HOME), KeyPress{0, 71}},
      {"End", keyCode(KEY_END), KeyPress{0, 79}},
      {"Home as Find", keyCode(KEY_FIND), KeyPress{0, 71}},
      {"End as Select", keyCode(KEY_SELECT), KeyPress{0, 79}},
      {"Ins", keyCode(KEY_IC), KeyPress{0, 82}},
      {"Del", keyCode(KEY_DC), KeyPress{0, 83}},
      {"F1", keyCode(KEY_F(1)), KeyPress{0, 59}},
      {"F5", keyCode(KEY_F(5)), KeyPress{0, 63}},
      {"F10", keyCode(KEY_F(10)), KeyPress{0, 68}},
      {"Ctrl+Left", keyCode(0x230), KeyPress{0, 115}},
      {"Ctrl+Right", keyCode(0x231), KeyPress{0, 116}},
      {"Ctrl+End", keyCode(0x232), KeyPress{0, 117}},
      // Key codes the game has no use for, and reads that are no key.
      {"F11", keyCode(KEY_F(11)), std::nullopt},
      {"F0", keyCode(KEY_F(0)), std::nullopt},
      {"Page Up", keyCode(KEY_PPAGE), std::nullopt},
      {"a resize", keyCode(KEY_RESIZE), std::nullopt},
      {"a mouse report", keyCode(KEY_MOUSE), std::nullopt},
      {"key code 0", keyCode(0), std::nullopt},
      {"a key code past int", Read{KEY_CODE_YES, 0x80000000u}, std::nullopt},
      {"the largest key code", Read{KEY_CODE_YES, 0xFFFFFFFFu}, std::nullopt},
      {"an error, whatever it stored", Read{ERR, 'a'}, std::nullopt},
      {"an unknown result", Read{5, KEY_UP}, std::nullopt},
  };
  for (const TranslationCase& c : cases) {
    EXPECT_EQ(describe(translateTerminalKey(c.read.result, c.read.value, ctrlCodes)),
              describe(c.expected))
        << c.name;
  }
}

TEST(TranslateTerminalKey, CtrlKeysCountOnlyWhenTheTerminalHasThem) {
  const TerminalKeyCodes none;  // all 0: the terminal describes no such keys
  for (int code : {0, 0x230, KEY_MAX + 1})
    EXPECT_FALSE(translateTerminalKey(KEY_CODE_YES, static_cast<std::uint32_t>(code), none))
        << code;
  const TerminalKeyCodes conflicting{-1, -1, -1};  // what the library says for a clash
  EXPECT_FALSE(translateTerminalKey(KEY_CODE_YES, 0xFFFFFFFFu, conflicting));
}

// Every value in a sweep of both kinds of read becomes nothing or one real
// press: never a press with neither a character nor a scan code.
TEST(TranslateTerminalKey, NoReadGivesAnEmptyPress) {
  std::vector<std::uint32_t> values;
  for (std::uint32_t v = 0; v < 0x2600; ++v) values.push_back(v);
  for (std::uint32_t v : {0xD7FFu, 0xDFFFu, 0xFFFDu, 0x10FFFFu, 0x7FFFFFFFu, 0xFFFFFFFEu})
    values.push_back(v);
  for (int result : {OK, KEY_CODE_YES, ERR})
    for (std::uint32_t v : values) {
      const std::optional<KeyPress> press = translateTerminalKey(result, v, ctrlCodes);
      if (press) {
        ASSERT_TRUE(press->character != 0 || press->scanCode != 0) << result << " " << v;
      }
    }
}

struct ReaderCase {
  const char* name;
  std::vector<Read> reads;
  std::vector<std::string> expected;  // the presses, as describe() writes them
};

std::vector<Read> text(const char* ascii) {
  std::vector<Read> reads;
  for (const char* c = ascii; *c != 0; ++c)
    reads.push_back(character(static_cast<unsigned char>(*c)));
  return reads;
}

std::vector<Read> join(std::vector<Read> a, const std::vector<Read>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(TerminalKeyReader, DropsEscapeSequencesNoKeyNamesAndKeepsTheEscKey) {
  const std::string esc = "{27, 1}", x = "{120, 0}", up = "{0, 72}", a = "{97, 0}";
  const ReaderCase cases[] = {
      {"Esc alone", {character(27)}, {esc}},
      {"an unknown CSI key (Shift+Left)", text("\033[1;2D"), {}},
      {"an unknown SS3 key (F1 of a keypad)", text("\033OP"), {}},
      {"F12 then typing", text("\033[24~a"), {a}},
      {"Esc then a letter (Alt+x)", text("\033x"), {esc, x}},
      {"Esc twice", text("\033\033"), {esc, esc}},
      {"Esc then an arrow", {character(27), keyCode(KEY_UP)}, {esc, up}},
      {"a sequence cut by an arrow", join(text("\033[1"), {keyCode(KEY_UP)}), {up}},
      {"a sequence cut by the end of the input", text("\033[1;5"), {}},
      {"a sequence cut by a non-ASCII letter",
       join(text("\033["), {character(0x0434)}),
       {"{164, 0}"}},
      {"errors and resizes change nothing",
       {character(27), Read{ERR, 0}, keyCode(KEY_RESIZE)},
       {esc}},
      {"a run too long for a key is typed from its 17th byte",
       text("\033[111111111111111a"),
       {"{49, 0}", a}},
  };
  for (const ReaderCase& c : cases) {
    TerminalKeyReader reader;
    std::vector<std::string> got;
    KeyPress presses[2];
    for (const Read& read : c.reads) {
      const int count = reader.read(read.result, read.value, ctrlCodes, presses);
      ASSERT_GE(count, 0) << c.name;
      ASSERT_LE(count, 2) << c.name;
      for (int i = 0; i < count; ++i) got.push_back(describe(presses[i]));
    }
    if (reader.finish(presses) == 1) got.push_back(describe(presses[0]));
    EXPECT_EQ(got, c.expected) << c.name;
    // Whatever came before, the reader reads plainly again after finish.
    ASSERT_EQ(reader.read(OK, 'a', ctrlCodes, presses), 1) << c.name;
    EXPECT_EQ(describe(presses[0]), a) << c.name;
  }
}

}  // namespace
}  // namespace snake40
