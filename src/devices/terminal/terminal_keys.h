// terminal_keys.h -- what the terminal library reads, as the PC keyboard would have given it
//
// Kept apart from the terminal device and free of terminal calls so that every
// value the library can hand over can be tried on it.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/device.h"

namespace snake40 {

// The key codes of the keys that the terminal's description names only under
// extended names (Ctrl with Left, Right and End), found when the device starts.
// A code of 0 or less means the terminal has no such key.
struct TerminalKeyCodes {
  int ctrlLeft = 0;
  int ctrlRight = 0;
  int ctrlEnd = 0;
};

// Translates one read of the wide-character key call: readResult is its return
// value (OK for a character, KEY_CODE_YES for a key code, anything else when
// nothing was read) and value the character or key code it stored. Gives the
// press for a key the game knows, and nothing for a character that code page
// 866 lacks, an unknown key code, a resize, an error or any other value.
std::optional<KeyPress> translateTerminalKey(int readResult, std::uint32_t value,
                                             const TerminalKeyCodes& codes);

// Reads, in order, what one drain of the terminal gives. The library hands
// over an escape sequence that the terminal's description does not name as its
// bytes one by one (Esc, then '[' or 'O', parameters, a final letter): that is
// a key the game has no use for, such as F12 or Shift with an arrow, and it is
// dropped whole rather than typed into the answer at the question. An Esc
// followed by anything else is the Esc key.
class TerminalKeyReader {
 public:
  // Takes one read (as translateTerminalKey does); stores 0 to 2 presses in out
  // and returns how many.
  int read(int readResult, std::uint32_t value, const TerminalKeyCodes& codes, KeyPress out[2]);

  // Nothing more is waiting: an Esc held back is the Esc key after all, and a
  // sequence cut short is dropped. Stores 0 or 1 press in out.
  int finish(KeyPress out[1]);

 private:
  enum class State { plain, afterEsc, controlSequence, singleShift };
  State state_ = State::plain;
  int sequenceLength_ = 0;
};

}  // namespace snake40
