// terminal_strings.h -- the terminal's strings, filled in, and the shortest way to move its cursor
//
// The numbers are filled in by the terminal library's tiparm, which needs no
// terminal loaded, but costs a formatted print and a walk through the
// library. So each string that takes numbers is tried once, when the
// description is read, for every number from 0 to 255: where it reads as
// some text, the number (plus a constant) in decimal and more text, that
// shape is kept, and a frame writes the string with two copies and a few
// digits. What fits no shape (a number sent as a character, in hexadecimal,
// or above 255) is filled in by tiparm when it is sent.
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
// Cold: the strings are read once, at the start, and kept off the frame's pages.
[[gnu::cold]] Filled fillIn(const char* text);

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

// How a string that takes numbers reads over a range of them: text, the
// first number plus a constant in decimal, text, and for the cursor address
// the second number the same way and text after it.
struct NumberShape {
  short first = 0, last = -1;  // the numbers it holds for (both of the address's)
  int offset[2] = {};          // added to each number, in the order they are written
  std::uint8_t numbers = 1;    // 1, or 2 for the address
  bool columnFirst = false;    // the address: the column is written before the row
  std::uint8_t before = 0, between = 0, after = 0;  // the lengths of the texts, kept in text
  char text[sizeof(Filled::bytes)] = {};
};

// A string to send, measured before it is written: one as it is, or one
// written from its shape.
struct MeasuredString {
  const char* bytes = nullptr;
  const NumberShape* shape = nullptr;
  int numbers[2] = {};  // the shape's, in the order the string takes them
  int length = -1;      // -1: the terminal has no such string
};

// Writes the string (at most sizeof(Filled::bytes) bytes) and returns how many it wrote.
std::size_t writeMeasured(const MeasuredString& string, char* to);

class TerminalStrings {
 public:
  TerminalStrings() = default;  // no strings until read
  explicit TerminalStrings(const TerminalDescription& description) { read(description); }
  [[gnu::cold]] void read(const TerminalDescription& description);

  // False for a terminal that cannot place its cursor: the game needs one.
  bool canPlaceCursor() const { return cursorAddress_ != nullptr; }
  bool has(Numbered kind) const { return numberedTemplate_[static_cast<int>(kind)] != nullptr; }
  const FixedStrings& fixed() const { return fixed_; }
  bool autoMargins() const {
    return autoMargins_;
  }                                              // writing the last column moves the cursor on...
  bool wrapWaits() const { return wrapWaits_; }  // ...unless the wrap waits for the next character
  int colours() const { return colours_; }

  // The string filled in, valid until the next call of the same function.
  const Filled& numbered(Numbered kind, int number);
  const Filled& cursorAddress(int row, int column);

  // The same strings measured; one that only tiparm can fill in is filled
  // into room, which the result points into.
  MeasuredString numberedString(Numbered kind, int number, Filled& room) const;
  MeasuredString addressString(int row, int column, Filled& room) const;

 private:
  static constexpr int shapeRoom = 4;  // the ranges of one string, as a colour's three
  static constexpr int shapedNumbers = 256;
  [[gnu::cold]] void learnShapes(int kind);
  [[gnu::cold]] void learnAddressShape();

  const char* cursorAddress_ = nullptr;               // cup: row and column
  const char* numberedTemplate_[numberedKinds] = {};  // cub cuf cuu cud hpa vpa setaf setab
  NumberShape shapes_[numberedKinds][shapeRoom] = {};
  NumberShape addressShape_;  // holds for no number when the address has no shape
  Filled numberedFilled_, addressFilled_;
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
// a place not known (-1), only the address. Of ways as short, the first in
// that order.
CursorMove planCursorMove(const TerminalStrings& strings, int fromRow, int fromColumn, int toRow,
                          int toColumn);

}  // namespace snake40
