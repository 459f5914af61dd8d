// terminal_keys.cpp -- key codes and typed characters to PC key presses
#include "devices/terminal/terminal_keys.h"

#include <curses.h>

#include "platform/cp866.h"

namespace snake40 {

namespace {

constexpr KeyPress enterKey{13, 28}, backspaceKey{8, 14}, tabKey{9, 15}, escKey{27, 1};
constexpr KeyPress spaceKey{32, 57};

// An extended key: no character, only the scan code.
constexpr KeyPress extended(std::uint8_t scanCode) {
  return KeyPress{0, scanCode};
}

struct CodeToPress {
  int code = 0;
  KeyPress press;
};

// Keys that every terminal description names the same way. Find and Select
// are where some terminals put Home and End of the editing block.
constexpr CodeToPress namedKeys[] = {
    {KEY_UP, extended(72)},    {KEY_DOWN, extended(80)},      {KEY_LEFT, extended(75)},
    {KEY_RIGHT, extended(77)}, {KEY_HOME, extended(71)},      {KEY_END, extended(79)},
    {KEY_FIND, extended(71)},  {KEY_SELECT, extended(79)},    {KEY_IC, extended(82)},
    {KEY_DC, extended(83)},    {KEY_BACKSPACE, backspaceKey}, {KEY_ENTER, enterKey},
    {KEY_F(1), extended(59)},  {KEY_F(2), extended(60)},      {KEY_F(3), extended(61)},
    {KEY_F(4), extended(62)},  {KEY_F(5), extended(63)},      {KEY_F(6), extended(64)},
    {KEY_F(7), extended(65)},  {KEY_F(8), extended(66)},      {KEY_F(9), extended(67)},
    {KEY_F(10), extended(68)},
};

std::optional<KeyPress> translateKeyCode(std::uint32_t value, const TerminalKeyCodes& codes) {
  if (value > 0x7FFFFFFFu) return std::nullopt;
  const int code = static_cast<int>(value);
  for (const CodeToPress& key : namedKeys)
    if (key.code == code) return key.press;
  // The codes found at start stand for keys only when the terminal has them.
  if (codes.ctrlLeft > 0 && code == codes.ctrlLeft) return extended(115);
  if (codes.ctrlRight > 0 && code == codes.ctrlRight) return extended(116);
  if (codes.ctrlEnd > 0 && code == codes.ctrlEnd) return extended(117);
  return std::nullopt;  // a resize, a mouse report or a key the game has no use for
}

std::optional<KeyPress> translateCharacter(std::uint32_t value) {
  switch (value) {
    case '\n':
    case '\r':
      return enterKey;
    case 8:
    case 127:  // what most terminals send for Backspace
      return backspaceKey;
    case '\t':
      return tabKey;
    case 27:
      return escKey;
    case ' ':
      return spaceKey;
    default:
      break;
  }
  if (value > 0x10FFFF) return std::nullopt;
  const int byte = unicodeToCp866(static_cast<char32_t>(value));
  if (byte < 32 || byte > 255) return std::nullopt;  // taken and ignored
  return KeyPress{static_cast<std::uint8_t>(byte), 0};
}

}  // namespace

std::optional<KeyPress> translateTerminalKey(int readResult, std::uint32_t value,
                                             const TerminalKeyCodes& codes) {
  if (readResult == OK) return translateCharacter(value);
  if (readResult == KEY_CODE_YES) return translateKeyCode(value, codes);
  return std::nullopt;
}

// Sequences longer than this are no key: what follows is read as typed.
constexpr int longestSequence = 16;

int TerminalKeyReader::read(int readResult, std::uint32_t value, const TerminalKeyCodes& codes,
                            KeyPress out[2]) {
  if (readResult != OK && readResult != KEY_CODE_YES) return 0;  // nothing was read
  const bool character = readResult == OK;
  int count = 0;
  switch (state_) {
    case State::afterEsc:
      if (character && (value == '[' || value == 'O')) {
        state_ = value == '[' ? State::controlSequence : State::singleShift;
        sequenceLength_ = 2;
        return 0;
      }
      out[count++] = escKey;
      state_ = State::plain;
      break;
    case State::controlSequence:
      // Parameter and intermediate bytes run on; a final byte ends the key.
      if (character && value >= 0x20 && value <= 0x7E && ++sequenceLength_ <= longestSequence) {
        if (value >= 0x40) state_ = State::plain;
        return 0;
      }
      state_ = State::plain;
      break;
    case State::singleShift:
      state_ = State::plain;
      if (character && value >= 0x20 && value <= 0x7E) return 0;
      break;
    case State::plain:
      break;
  }
  if (character && value == 27) {
    state_ = State::afterEsc;
    return count;
  }
  if (const std::optional<KeyPress> press = translateTerminalKey(readResult, value, codes))
    out[count++] = *press;
  return count;
}

int TerminalKeyReader::finish(KeyPress out[1]) {
  const bool escHeld = state_ == State::afterEsc;
  state_ = State::plain;
  if (!escHeld) return 0;
  out[0] = escKey;
  return 1;
}

}  // namespace snake40
