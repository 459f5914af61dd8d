// terminal_strings.h -- the terminal's strings, filled in, and the shortest way to move its cursor
//
// The numbers are filled in by the terminal library's tiparm, which needs no
// terminal loaded. Filling a string in costs a formatted print: the strings
// that take one number are kept as they are filled in for the numbers 0 to
// 255, the cursor address for each cell of the picture, so a frame formats
// nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/terminal/terminal_description.h"
#include "platform/device.h"

namespace snake40 {

// A terminal string ready to send: its numbers filled in, its padding left
// out (no terminal that can show this game needs the delays).
struct Filled {
  char bytes[22] = {};
  std::uint8_t length = 0;
  bool ready = false;  // false: not filled in yet, or the terminal has no such string
};

// The string with its padding ($<5>) taken out; not ready for null or a
// string too long to be one of ours.
Filled fillIn(const char* text);

// The strings that take one number.
enum class Numbered : std::uint8_t { left, right, up, down, column, row, foreground, background };
inline constexpr int numberedKinds = 8;

// The strings without numbers that the device sends.
struct FixedStrings {
  Filled cursorLeft, cursorUp;                               // cub1, cuu1
  Filled boldOn, reverseOn, attributesOff, originalColours;  // bold, rev, sgr0, op
  Filled clearScreen;                                        // clear
  Filled hideCursor, showCursor;                             // civis, cnorm
  Filled secondScreenOn, secondScreenOff;                    // smcup, rmcup
  Filled keypadOn, keypadOff;                                // smkx, rmkx
  Filled bell;                                               // bel
};

class TerminalStrings {
 public:
  TerminalStrings() = default;  // no strings until read
  explicit TerminalStrings(const TerminalDescription& description) { read(description); }
  void read(const TerminalDescription& description);

  // False for a terminal that cannot place its cursor: the game needs one.
  bool canPlaceCursor() const { return cursorAddress_ != nullptr; }
  bool has(Numbered kind) const { return numberedTemplate_[static_cast<int>(kind)] != nullptr; }
  const FixedStrings& fixed() const { return fixed_; }
  bool autoMargins() const {
    return autoMargins_;
  }                                              // writing the last column moves the cursor on...
  bool wrapWaits() const { return wrapWaits_; }  // ...unless the wrap waits for the next character
  int colours() const { return colours_; }

  const Filled& numbered(Numbered kind, int number);
  // The picture's first cell stands at this row and column of the terminal:
  // the addresses kept are those of its cells.
  void placePicture(int top, int left);
  const Filled& cursorAddress(int row, int column);

 private:
  const char* cursorAddress_ = nullptr;               // cup: row and column
  const char* numberedTemplate_[numberedKinds] = {};  // cub cuf cuu cud hpa vpa setaf setab
  static constexpr int keptNumbers = 256;
  Filled numbered_[numberedKinds][keptNumbers] = {};
  Filled cursorAt_[screenRows][screenColumns] = {};
  int top_ = 0, left_ = 0;
  Filled scratch_;  // a string filled in for a number that is not kept
  FixedStrings fixed_;
  bool autoMargins_ = false;
  bool wrapWaits_ = false;
  int colours_ = -1;
};

// The bytes of one move of the cursor.
struct CursorMove {
  char bytes[2 * sizeof(Filled::bytes)] = {};
  std::size_t length = 0;
};

// The shortest of the ways the terminal has to move the cursor from one cell
// to another (rows and columns from 0): straight there by address, or to the
// row and then along it, by one, by some or by an absolute row or column. From
// a place not known (-1), only the address.
CursorMove planCursorMove(TerminalStrings& strings, int fromRow, int fromColumn, int toRow,
                          int toColumn);

}  // namespace snake40
