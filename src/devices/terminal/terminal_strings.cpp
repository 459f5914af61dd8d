// terminal_strings.cpp -- the terminal's strings, filled in, and the shortest way to move its
// cursor
#include "devices/terminal/terminal_strings.h"

#include <curses.h>  // tiparm, the one call of the terminal library here

#include <climits>
#include <cstring>

namespace snake40 {

Filled fillIn(const char* text) {
  Filled filled;
  if (text == nullptr) return filled;
  std::size_t length = 0;
  for (const char* c = text; *c != 0; ++c) {
    if (c[0] == '$' && c[1] == '<') {  // padding: $<5>, $<2*/>
      const char* end = c + 2;
      while (*end != 0 && std::strchr("0123456789.*/", *end) != nullptr) ++end;
      if (*end == '>') {
        c = end;
        continue;
      }
    }
    if (length == sizeof filled.bytes) return Filled{};  // too long to be ours
    filled.bytes[length++] = *c;
  }
  filled.length = static_cast<std::uint8_t>(length);
  filled.ready = true;
  return filled;
}

void TerminalStrings::read(const TerminalDescription& description) {
  *this = TerminalStrings();
  auto text = [&description](const char* name) {
    return description.text != nullptr ? description.text(name) : nullptr;
  };
  cursorAddress_ = text("cup");
  // Down is cud, not cud1: that is often a line feed, which the tty may turn into CR LF.
  const char* numberedNames[numberedKinds] = {"cub", "cuf", "cuu",   "cud",
                                              "hpa", "vpa", "setaf", "setab"};
  for (int kind = 0; kind < numberedKinds; ++kind)
    numberedTemplate_[kind] = text(numberedNames[kind]);
  fixed_.cursorLeft = fillIn(text("cub1"));
  fixed_.cursorUp = fillIn(text("cuu1"));
  fixed_.boldOn = fillIn(text("bold"));
  fixed_.reverseOn = fillIn(text("rev"));
  fixed_.attributesOff = fillIn(text("sgr0"));
  fixed_.originalColours = fillIn(text("op"));
  fixed_.clearScreen = fillIn(text("clear"));
  fixed_.hideCursor = fillIn(text("civis"));
  fixed_.showCursor = fillIn(text("cnorm"));
  fixed_.secondScreenOn = fillIn(text("smcup"));
  fixed_.secondScreenOff = fillIn(text("rmcup"));
  fixed_.keypadOn = fillIn(text("smkx"));
  fixed_.keypadOff = fillIn(text("rmkx"));
  fixed_.bell = fillIn(text("bel"));
  autoMargins_ = description.flag != nullptr && description.flag("am");
  wrapWaits_ = description.flag != nullptr && description.flag("xenl");
  colours_ = description.number != nullptr ? description.number("colors") : -1;
}

const Filled& TerminalStrings::numbered(Numbered kind, int number) {
  const int index = static_cast<int>(kind);
  const bool kept = number >= 0 && number < keptNumbers;
  Filled& filled = kept ? numbered_[index][number] : scratch_;
  if (!kept || !filled.ready) {
    const char* text = numberedTemplate_[index];
    filled = fillIn(text != nullptr ? tiparm(text, number) : nullptr);
  }
  return filled;
}

void TerminalStrings::placePicture(int top, int left) {
  if (top == top_ && left == left_) return;
  top_ = top;
  left_ = left;
  for (auto& row : cursorAt_)
    for (Filled& address : row) address.ready = false;
}

const Filled& TerminalStrings::cursorAddress(int row, int column) {
  const int pictureRow = row - top_, pictureColumn = column - left_;
  const bool kept = pictureRow >= 0 && pictureRow < screenRows && pictureColumn >= 0 &&
                    pictureColumn < screenColumns;
  Filled& filled = kept ? cursorAt_[pictureRow][pictureColumn] : scratch_;
  if (!kept || !filled.ready)
    filled = fillIn(cursorAddress_ != nullptr ? tiparm(cursorAddress_, row, column) : nullptr);
  return filled;
}

namespace {

// The shortest of some ways to move the cursor, held while they are compared.
struct Move {
  char bytes[sizeof(CursorMove::bytes)] = {};
  std::size_t length = SIZE_MAX;  // none yet

  // The way of first, then the way held in second (if given).
  void consider(const Filled& first, const Move* second = nullptr) {
    if (!first.ready || (second != nullptr && second->length == SIZE_MAX)) return;
    const std::size_t total = first.length + (second ? second->length : 0);
    if (total >= length) return;
    std::memcpy(bytes, first.bytes, first.length);
    if (second) std::memcpy(bytes + first.length, second->bytes, second->length);
    length = total;
  }
};

const Filled nothing = fillIn("");

}  // namespace

CursorMove planCursorMove(TerminalStrings& strings, int fromRow, int fromColumn, int toRow,
                          int toColumn) {
  CursorMove planned;
  if (fromRow == toRow && fromColumn == toColumn) return planned;
  Move best;
  best.consider(strings.cursorAddress(toRow, toColumn));
  if (fromRow >= 0 && fromColumn >= 0) {
    // Along the row: nothing, one back, some back, some on, or straight there.
    Move along;
    if (toColumn == fromColumn) along.consider(nothing);
    if (toColumn == fromColumn - 1) along.consider(strings.fixed().cursorLeft);
    if (toColumn < fromColumn)
      along.consider(strings.numbered(Numbered::left, fromColumn - toColumn));
    if (toColumn > fromColumn)
      along.consider(strings.numbered(Numbered::right, toColumn - fromColumn));
    along.consider(strings.numbered(Numbered::column, toColumn));
    if (toRow == fromRow) {
      best.consider(nothing, &along);
    } else {
      // To the row first, keeping the column, then along it.
      if (toRow == fromRow - 1) best.consider(strings.fixed().cursorUp, &along);
      if (toRow < fromRow) best.consider(strings.numbered(Numbered::up, fromRow - toRow), &along);
      if (toRow > fromRow) best.consider(strings.numbered(Numbered::down, toRow - fromRow), &along);
      best.consider(strings.numbered(Numbered::row, toRow), &along);
    }
  }
  if (best.length != SIZE_MAX) {
    std::memcpy(planned.bytes, best.bytes, best.length);
    planned.length = best.length;
  }
  return planned;
}

}  // namespace snake40
