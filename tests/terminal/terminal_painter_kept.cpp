// terminal_painter_kept.cpp -- the terminal's painter as it was, with every string kept filled in
#include "terminal_painter_kept.h"

#include <curses.h>

#include <climits>
#include <cstring>

namespace snake40::kept {

void KeptStrings::read(const TerminalDescription& description) {
  *this = KeptStrings();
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

const Filled& KeptStrings::numbered(Numbered kind, int number) {
  const int index = static_cast<int>(kind);
  const bool kept = number >= 0 && number < keptNumbers;
  Filled& filled = kept ? numbered_[index][number] : scratch_;
  if (!kept || !filled.ready) {
    const char* text = numberedTemplate_[index];
    filled = fillIn(text != nullptr ? tiparm(text, number) : nullptr);
  }
  return filled;
}

void KeptStrings::placePicture(int top, int left) {
  if (top == top_ && left == left_) return;
  top_ = top;
  left_ = left;
  for (auto& row : cursorAt_)
    for (Filled& address : row) address.ready = false;
}

const Filled& KeptStrings::cursorAddress(int row, int column) {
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

CursorMove planKeptMove(KeptStrings& strings, int fromRow, int fromColumn, int toRow,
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

namespace {

// A blank shows only its background, so every blank of one background is the
// same cell whatever colour it was printed in.
Cell sentForm(const Cell& cell) {
  const Cell masked{cell.character, static_cast<std::uint8_t>(cell.colour & 15),
                    static_cast<std::uint8_t>(cell.background & 15)};
  if (masked.character == 0 || masked.character == ' ') return Cell{0, 0, masked.background};
  return masked;
}

bool sameCell(const Cell& a, const Cell& b) {
  return a.character == b.character && a.colour == b.colour && a.background == b.background;
}

}  // namespace

KeptPainter::KeptPainter(KeptStrings& strings, const TerminalColours& colours,
                         const GlyphSet& glyphs)
    : strings_(strings), colours_(colours), glyphs_(glyphs) {}

void KeptPainter::place(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  top_ = fits() ? (rows - screenRows) / 2 : 0;
  left_ = fits() ? (columns - screenColumns) / 2 : 0;
  strings_.placePicture(top_, left_);
  penKnown_ = false;
  loseCursor();
  redrawAll_ = true;
}

void KeptPainter::clear(TerminalOutput& out) {
  resetPen(out);
  out.put(strings_.fixed().clearScreen);
  loseCursor();
  redrawAll_ = true;
}

void KeptPainter::moveTo(int row, int column, TerminalOutput& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  const CursorMove move = planKeptMove(strings_, cursorRow_, cursorColumn_, row, column);
  out.put(move.bytes, move.length);
  cursorRow_ = row;
  cursorColumn_ = column;
}

void KeptPainter::resetPen(TerminalOutput& out) {
  out.put(strings_.fixed().attributesOff);
  out.put(strings_.fixed().originalColours);
  pen_ = Pen{};
  penKnown_ = true;
}

void KeptPainter::usePen(const Pen& pen, TerminalOutput& out) {
  if (penKnown_ && pen == pen_) return;
  // Bold and reverse are only ever switched off all at once.
  if (!penKnown_ || (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse)) resetPen(out);
  if (pen.bold && !pen_.bold) out.put(strings_.fixed().boldOn);
  if (pen.reverse && !pen_.reverse) out.put(strings_.fixed().reverseOn);
  if (pen.foreground >= 0 && pen.foreground != pen_.foreground)
    out.put(strings_.numbered(Numbered::foreground, pen.foreground));
  if (pen.background >= 0 && pen.background != pen_.background)
    out.put(strings_.numbered(Numbered::background, pen.background));
  pen_ = pen;
}

void KeptPainter::putGlyph(std::uint8_t character, int column, TerminalOutput& out) {
  out.put(glyphs_.bytes[character], glyphs_.length[character]);
  cursorColumn_ = column + 1;
  // In the last column the terminal's cursor waits to wrap: where it stands
  // is then best not assumed.
  if (cursorColumn_ >= columns_) loseCursor();
}

void KeptPainter::paint(const Picture& picture, TerminalOutput& out) {
  // The cells that changed, in row order.
  int count = 0;
  for (int row = 0; row < screenRows; ++row) {
    // Most rows are as they were: one comparison passes each of them.
    if (!redrawAll_ && std::memcmp(picture.cells[row], seen_[row], sizeof seen_[row]) == 0)
      continue;
    std::memcpy(seen_[row], picture.cells[row], sizeof seen_[row]);
    for (int column = 0; column < screenColumns; ++column) {
      const Cell cell = sentForm(picture.cells[row][column]);
      if (!redrawAll_ && sameCell(cell, sent_[row][column])) continue;
      sent_[row][column] = cell;
      const int screenRow = top_ + row, screenColumn = left_ + column;
      // The last cell of a terminal that wraps at once cannot be written
      // without scrolling it.
      if (strings_.autoMargins() && !strings_.wrapWaits() && screenRow == rows_ - 1 &&
          screenColumn == columns_ - 1)
        continue;
      changes_[count++] = Change{static_cast<short>(screenRow), static_cast<short>(screenColumn),
                                 cell, penOf(colours_, cell.colour, cell.background), false};
    }
  }
  // A colour change costs more than a cursor move: the cells are sent one
  // colour at a time, those the current colour draws first. A blank shows no
  // foreground, so any pen with the right background draws it.
  auto fitsPen = [](const Change& change, const Pen& pen) {
    if (change.cell.character == 0)
      return pen.background == change.pen.background && pen.reverse == change.pen.reverse;
    return pen == change.pen;
  };
  int left = count;
  while (left > 0) {
    int first = 0;
    while (changes_[first].sent) ++first;
    if (!penKnown_ || !fitsPen(changes_[first], pen_)) {
      bool anyFits = false;
      for (int i = first; i < count && !anyFits && penKnown_; ++i)
        anyFits = !changes_[i].sent && fitsPen(changes_[i], pen_);
      if (!anyFits) usePen(changes_[first].pen, out);
    }
    const Pen pen = pen_;
    for (int i = first; i < count; ++i) {
      Change& change = changes_[i];
      if (change.sent || !fitsPen(change, pen)) continue;
      moveTo(change.row, change.column, out);
      putGlyph(change.cell.character, change.column, out);
      change.sent = true;
      --left;
    }
  }
  redrawAll_ = false;
}

}  // namespace snake40::kept
