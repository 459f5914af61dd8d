// keyboard_test.cpp -- the key poll, the start pause and the line editor of the question
#include <gtest/gtest.h>

#include "fake_device.h"

namespace snake40 {
namespace {

using testing::blanks;
using testing::FakeDevice;
using testing::rowText;
using testing::startScreen;
using testing::typeText;

// Scripts key presses into a fake device and checks what pollKey, pauseSeconds, takeAnswer and
// readLine make of them. Presses in device.arrived reach pollKey through the key queue, while
// those in device.typed feed readLine, which finishes at Enter, so each script for it ends with
// one. The key queue and the text screen are shared state, and SetUp starts the screen on the
// fixture's device before each test. Results are read back as key text, answers, screen rows,
// cursor positions and beeps.
constexpr KeyPress enter{13, 28}, backspace{8, 14}, tab{9, 15}, esc{27, 1};
// A character of 0 marks a key known only by its scan code, such as 77 for the right arrow.
KeyPress extended(std::uint8_t scanCode) {
  return KeyPress{0, scanCode};
}
const std::string yes = "\xA4";         // д
const std::string capitalYes = "\x84";  // Д
// Sixteen CP866 bytes, one to a column, so with the "? " that readLine adds, typing starts at
// column 19.
const std::string prompt =
    "\x8F\xE0\xAE\xA4\xAE\xAB\xA6\xA8\xE2\xEC (\xA4/\xAD)";  // Продолжить (д/н)

class KeyboardTest : public ::testing::Test {
 protected:
  void SetUp() override { startScreen(device); }
  FakeDevice device;
};

TEST_F(KeyboardTest, PollTakesOneKeyAtATime) {
  EXPECT_EQ(pollKey().length, 0);
  device.arrived.push_back(extended(77));
  device.arrived.push_back(KeyPress{' ', 57});
  EXPECT_EQ(pollKey(), extendedKey(77));
  EXPECT_EQ(pollKey(), spaceBar);
  EXPECT_EQ(pollKey().length, 0);
}

// The press of zeros must not end the poll with an empty result, or the 'a' behind it would look
// like no key at all.
TEST_F(KeyboardTest, PollSkipsAPressWithNoText) {
  device.arrived.push_back(KeyPress{0, 0});
  device.arrived.push_back(KeyPress{'a', 30});
  const KeyText key = pollKey();
  ASSERT_EQ(key.length, 1);
  EXPECT_EQ(key.bytes[0], 'a');
}

// The presses run from 'a' to 't'. Fifteen polls give 'a' to 'o', and the empty sixteenth shows
// that the other five were discarded, not left on the device until room came free.
TEST_F(KeyboardTest, QueueHoldsFifteenPressesAndDropsTheRest) {
  for (int i = 0; i < 20; ++i)
    device.arrived.push_back(KeyPress{static_cast<std::uint8_t>('a' + i), 0});
  for (int i = 0; i < 15; ++i) EXPECT_EQ(pollKey().bytes[0], 'a' + i);
  EXPECT_EQ(pollKey().length, 0);
}

// The PC timer ticks about 18.2 times a second: 4 seconds are 72.8 ticks, rounded to 73, which
// last about 4010 ms.
TEST_F(KeyboardTest, StartPauseIs73TicksAndAKeyWaitingBeforeItStaysQueued) {
  device.arrived.push_back(extended(80));  // typed before the pause: already waiting
  pauseSeconds(4);
  ASSERT_EQ(device.waits.size(), 1u);
  EXPECT_EQ(device.waits[0], WaitKind::startPause);
  EXPECT_EQ(device.durations[0], 4010);
  EXPECT_EQ(pollKey(), extendedKey(80));
}

TEST_F(KeyboardTest, TheKeyThatEndsThePauseIsReadNextAndAModifierLeavesNothing) {
  device.startPauseKeys.push_back(extended(72));
  pauseSeconds(4);
  EXPECT_EQ(pollKey(), extendedKey(72));
  device.startPauseKeys.push_back(KeyPress{0, 0});  // Shift alone
  pauseSeconds(4);
  EXPECT_EQ(pollKey().length, 0);
}

// The field taken is the expected return value; answer is checked even when the line is refused.
struct AnswerCase {
  std::string line;
  bool taken;
  std::string answer;
};

// Outside quotes, blanks around the answer are dropped, and a comma ends it and makes the line a
// refusal. Inside quotes both are kept, and after the closing mark only blanks may follow. A quote
// counts as a mark only where the answer begins, so a"b stays as typed.
TEST(TakeAnswer, BlanksQuotesAndCommas) {
  const AnswerCase cases[] = {
      {"\xA4", true, "\xA4"},
      {"  \xA4  ", true, "\xA4"},
      {"\t\xA4", true, "\xA4"},
      {"", true, ""},
      {"   ", true, ""},
      {"\xA4,\xAD", false, "\xA4"},
      {"\"\xA4\"", true, "\xA4"},
      {"\" \xA4 \"", true, " \xA4 "},
      {"\"\xA4, \xAD", true, "\xA4, \xAD"},  // no closing mark: to the end, as typed
      {"\"\xA4\" x", false, "\xA4"},
      {"\"\xA4\"  ", true, "\xA4"},
      {"a\"b", true, "a\"b"},
      {",", false, ""},
      {"\xA4\xA4", true, "\xA4\xA4"},
  };
  for (const AnswerCase& c : cases) {
    LineText answer;
    EXPECT_EQ(takeAnswer(c.line, answer), c.taken) << c.line;
    EXPECT_EQ(std::string(answer.view()), c.answer) << c.line;
  }
}

TEST_F(KeyboardTest, QuestionShowsThePromptAndReturnsTheTypedAnswer) {
  typeText(device, " " + yes + " ");
  device.typed.push_back(enter);
  const LineText answer = readLine(prompt);
  EXPECT_EQ(std::string(answer.view()), yes);
  EXPECT_EQ(rowText(1).substr(0, 21), prompt + "?  " + yes + " ");
  EXPECT_EQ(textScreen().cursorRow, 2);
  EXPECT_EQ(textScreen().cursorColumn, 1);
}

TEST_F(KeyboardTest, KeysAlreadyWaitingCountAsTyped) {
  device.arrived.push_back(KeyPress{0xA4, 0});
  attachedDevice().collectKeys(keyQueue());
  device.typed.push_back(enter);
  EXPECT_EQ(std::string(readLine(prompt).view()), yes);
}

// A refusal takes three rows: the prompt with the rejected line, a blank row and the message. The
// second prompt therefore stands on row 4, and its Enter leaves the cursor on row 5.
TEST_F(KeyboardTest, TwoAnswersAreRefusedWithRedoFromStart) {
  typeText(device, yes + "," + "\xAD");
  device.typed.push_back(enter);
  typeText(device, capitalYes);
  device.typed.push_back(enter);
  const LineText answer = readLine(prompt);
  EXPECT_EQ(std::string(answer.view()), capitalYes);
  EXPECT_EQ(rowText(1).substr(0, 21), prompt + "? " + yes + ",\xAD");
  EXPECT_EQ(rowText(2), blanks(40));
  EXPECT_EQ(rowText(3), "Redo from start" + blanks(25));
  EXPECT_EQ(rowText(4).substr(0, 19), prompt + "? " + capitalYes);
  EXPECT_EQ(textScreen().cursorRow, 5);
}

struct EditCase {
  const char* name;
  std::vector<KeyPress> keys;  // Enter is added
  std::string answer;
  int beeps;
};

std::vector<KeyPress> text(const std::string& bytes) {
  std::vector<KeyPress> keys;
  for (char b : bytes) keys.push_back(KeyPress{static_cast<std::uint8_t>(b), 0});
  return keys;
}
// Takes its left side by value, so the appended copy can be returned and the case table can chain
// typed text and editing keys in the order they are pressed.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST_F(KeyboardTest, EditingKeys) {
  const auto left = extended(75), right = extended(77), home = extended(71), end = extended(79);
  const auto ins = extended(82), del = extended(83), up = extended(72), down = extended(80);
  const auto ctrlLeft = extended(115), ctrlRight = extended(116), ctrlEnd = extended(117);
  // Typing overwrites until Ins is pressed: after "abc" and two lefts the caret is on b, so X
  // gives aXc, while Ins and XY give aXYbc. Tab stops count from the start of the typed line, not
  // from the screen's edge: after "ab" six blanks reach offset 8, though the prompt has already
  // used 18 columns.
  const EditCase cases[] = {
      {"backspace", text("ab") + std::vector{backspace}, "a", 0},
      {"backspace at start", std::vector{backspace} + text("a"), "a", 0},
      {"esc empties", text("abc") + std::vector{esc} + text("d"), "d", 0},
      {"overwrite", text("abc") + std::vector{left, left} + text("X"), "aXc", 0},
      {"insert", text("abc") + std::vector{left, left, ins} + text("XY"), "aXYbc", 0},
      {"left at start stays", std::vector{left, left} + text("ab"), "ab", 0},
      {"right at end adds a blank", text("a") + std::vector{right} + text("b"), "a b", 0},
      {"home and end",
       text("bc") + std::vector{home, ins} + text("a") + std::vector{end} + text("d"), "abcd", 0},
      {"del under the caret", text("abc") + std::vector{home, del}, "bc", 0},
      {"del at end does nothing", text("abc") + std::vector{del}, "abc", 0},
      {"ctrl-end cuts", text("abcdef") + std::vector{left, left, left, ctrlEnd}, "abc", 0},
      {"ctrl-left to word start", text("one two") + std::vector{ctrlLeft} + text("X"), "one Xwo",
       0},
      {"ctrl-left over blanks", text("one two  ") + std::vector{ctrlLeft, ctrlLeft} + text("X"),
       "Xne two", 0},
      {"ctrl-right to next word", text("one two") + std::vector{home, ctrlRight} + text("X"),
       "one Xwo", 0},
      {"tab to a multiple of 8", text("ab") + std::vector{tab} + text("c"), "ab      c", 0},
      {"tab at a multiple types 8", text("12345678") + std::vector{tab} + text("x"),
       "12345678        x", 0},
      {"up and down beep", text("a") + std::vector{up, down}, "a", 2},
      {"function keys do nothing", text("a") + std::vector{extended(59), extended(68)}, "a", 0},
      {"control characters do nothing", text("a") + std::vector{KeyPress{1, 0}, KeyPress{31, 0}},
       "a", 0},
  };
  for (const EditCase& c : cases) {
    // All cases share one fixture, so the screen is started again and the beeps are zeroed;
    // otherwise the two beeps of the up and down case would be counted in the cases after it.
    SetUp();
    device.beeps = 0;
    for (const KeyPress& key : c.keys) device.typed.push_back(key);
    device.typed.push_back(enter);
    EXPECT_EQ(std::string(readLine(prompt).view()), c.answer) << c.name;
    EXPECT_EQ(device.beeps, c.beeps) << c.name;
  }
}

// Characters 256 to 260 are refused with one beep each, and Enter must still be accepted on the
// full line.
TEST_F(KeyboardTest, TheLineHoldsAt255CharactersAndBeepsBeyond) {
  typeText(device, std::string(260, 'a'));
  device.typed.push_back(enter);
  const LineText answer = readLine(prompt);
  EXPECT_EQ(answer.length, 255);
  EXPECT_EQ(device.beeps, 5);
  // 18 columns of prompt and 255 characters: the line ends on row 7, column 33.
  EXPECT_EQ(rowText(7).substr(0, 33), std::string(33, 'a'));
  EXPECT_EQ(textScreen().cursorRow, 8);
}

// The text ends exactly at column 40, so Enter must move on by one row; a wrap followed by a
// separate line end would leave the cursor on row 3.
TEST_F(KeyboardTest, ALineFillingTheRowEndsOnTheNextRowOnly) {
  typeText(device, std::string(22, 'b'));  // 18 + 22 = 40 columns
  device.typed.push_back(enter);
  readLine(prompt);
  EXPECT_EQ(textScreen().cursorRow, 2);
  EXPECT_EQ(textScreen().cursorColumn, 1);
}

// Esc empties the line after six characters were shown, so the five columns behind the new x must
// be overwritten with blanks.
TEST_F(KeyboardTest, AShorterLineIsBlankedBehindItsEnd) {
  typeText(device, "abcdef");
  device.typed.push_back(esc);
  typeText(device, "x");
  device.typed.push_back(enter);
  readLine(prompt);
  EXPECT_EQ(rowText(1).substr(18), "x" + blanks(21));
}

// Twelve refusals of three rows each need 36 rows, more than the window has. Once the prompt is on
// row 24, each Enter scrolls it up to row 23 and keeps the cursor on row 24.
TEST_F(KeyboardTest, RepeatedRefusalsScrollTheWindow) {
  for (int i = 0; i < 12; ++i) {
    typeText(device, ",");
    device.typed.push_back(enter);
  }
  typeText(device, yes);
  device.typed.push_back(enter);
  EXPECT_EQ(std::string(readLine(prompt).view()), yes);
  EXPECT_EQ(rowText(23).substr(0, 19), prompt + "? " + yes);
  EXPECT_EQ(textScreen().cursorRow, 24);
}

}  // namespace
}  // namespace snake40
