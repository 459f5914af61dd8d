// terminal_keys.h -- the bytes a terminal sends, as the PC keyboard would have given them
//
// Kept apart from the terminal device and free of terminal calls, so that any
// run of bytes can be tried on it. A terminal sends a key as a character in
// its encoding, a control character, or an escape sequence: those its
// description names (read when the device starts), and the forms of the ANSI
// and xterm families, which terminals send whatever their description says.
// An arrow comes as ESC [ A in the terminal's normal cursor mode and as ESC O A
// in its keypad mode, and is the same key; Shift with an arrow is the arrow.
#pragma once

#include <cstdint>

#include "devices/common/wait_rule.h"
#include "devices/terminal/terminal_description.h"
#include "platform/device.h"

namespace snake40 {

// One key going down: what it is to the machine, and the press it puts into
// the keyboard buffer. A key the game's keyboard has no press for (Ctrl+A, an
// é that code page 866 lacks, F13) still goes down: it ends the start pause
// and the Pause, and gives the buffer nothing.
struct TerminalKey {
  KeyDown down = KeyDown::press;
  KeyPress press;  // {0, 0}: nothing for the buffer
};

// Ctrl+S, which the terminal's flow control would take while the game runs,
// is the PC's Pause key.
inline constexpr std::uint8_t pauseByte = 0x13;

// The keys the terminal's description names, with the sequences it gives.
struct NamedKeySequence {
  char bytes[24] = {};
  std::uint8_t length = 0;
  KeyPress press;
};
inline constexpr int namedKeyRoom = 64;
struct TerminalKeyTable {
  NamedKeySequence keys[namedKeyRoom] = {};
  int count = 0;
};

// The description's key strings (kcuu1, kri, kLFT, kHOM5, kpp, kf12...) that
// begin with Esc; the rest are control characters read as such.
TerminalKeyTable readKeyTable(const TerminalDescription& description);

// How the terminal encodes characters: UTF-8, or one byte each, byte by byte
// (0 for a byte that stands for no character).
struct CharacterSet {
  bool utf8 = true;
  char32_t ofByte[256] = {};
};

// Reads the terminal's bytes in the order they came. A byte that never makes
// a character (0xFF in UTF-8, a sequence cut short) is dropped, however many
// come. An escape sequence that neither the description nor the ANSI forms
// name is dropped whole rather than typed into the answer at the question; an
// Esc followed by anything else is the Esc key.
class TerminalKeyReader {
 public:
  TerminalKeyReader(const TerminalKeyTable& table, const CharacterSet& characters);

  // Takes the next byte from the terminal.
  void read(std::uint8_t byte);

  // Nothing more has come for a while: an Esc held back is the Esc key, a
  // sequence cut short is dropped. A character cut short waits for the rest.
  void finish();

  // True while an Esc and what followed it are held back: they may be the
  // start of a key's sequence, and finish() must follow if nothing more comes.
  bool holdingEscape() const { return heldLength_ > 0; }

  // The next key the bytes have made, oldest first; false when there is none.
  bool take(TerminalKey& key);

 private:
  void start(std::uint8_t byte);
  void continueCharacter(std::uint8_t byte);
  void continueEscape(std::uint8_t byte);
  void resolveHeld(bool atEnd);
  void character(char32_t codePoint);
  void give(TerminalKey key);
  void replay(const std::uint8_t* bytes, int count);

  const TerminalKeyTable& table_;
  const CharacterSet& characters_;
  std::uint8_t held_[32] = {};  // an Esc and the bytes after it
  int heldLength_ = 0;
  std::uint8_t partial_[4] = {};  // a UTF-8 character begun
  int partialLength_ = 0;
  int partialNeeded_ = 0;
  static constexpr int readyRoom = 48;  // more than the bytes held back can make
  TerminalKey ready_[readyRoom] = {};
  int readyFirst_ = 0;
  int readyCount_ = 0;
};

}  // namespace snake40
