// terminal_painter.cpp -- the picture onto a terminal: only the cells that changed
#include "devices/terminal/terminal_painter.h"

#include <cstring>

#include "platform/cp866.h"

namespace snake40 {

[[gnu::hot]] void TerminalOutput::put(const char* bytes, std::size_t length) {
  if (length > sizeof bytes_ - length_) flush();
  if (length > sizeof bytes_) return;  // no string of ours is that long
  std::memcpy(bytes_ + length_, bytes, length);
  length_ += length;
}

[[gnu::hot]] void TerminalOutput::flush() {
  if (length_ == 0) return;
  send(bytes_, length_);
  length_ = 0;
}

GlyphSet utf8Glyphs() {
  GlyphSet glyphs;
  for (int byte = 0; byte < 256; ++byte)
    glyphs.length[byte] = static_cast<std::uint8_t>(
        encodeUtf8(cp866ToUnicode(static_cast<std::uint8_t>(byte)), glyphs.bytes[byte]));
  return glyphs;
}

namespace {

// A cell as the terminal shows it, in one number: its character, colour and
// background. A blank shows only its background, so every blank of one
// background is the same cell whatever colour it was printed in.
[[gnu::hot]] std::uint32_t shownForm(const Cell& cell) {
  const std::uint32_t background = (cell.background & 15u) << 16;
  if (cell.character == 0 || cell.character == ' ') return background;
  return cell.character | (cell.colour & 15u) << 8 | background;
}

}  // namespace

CellPainter::CellPainter(TerminalStrings& strings, const TerminalColours& colours,
                         const GlyphSet& glyphs)
    : strings_(strings), colours_(colours), glyphs_(glyphs) {}

void CellPainter::place(int rows, int columns) {
  rows_ = rows;
  columns_ = columns;
  top_ = fits() ? (rows - screenRows) / 2 : 0;
  left_ = fits() ? (columns - screenColumns) / 2 : 0;
  penKnown_ = false;
  loseCursor();
  redrawAll_ = true;
}

void CellPainter::clear(TerminalOutput& out) {
  resetPen(out);
  out.put(strings_.fixed().clearScreen);
  loseCursor();
  redrawAll_ = true;
}

[[gnu::hot]] void CellPainter::moveTo(int row, int column, TerminalOutput& out) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  const CursorMove move = planCursorMove(strings_, cursorRow_, cursorColumn_, row, column);
  out.put(move.bytes, move.length);
  cursorRow_ = row;
  cursorColumn_ = column;
}

[[gnu::hot]] void CellPainter::resetPen(TerminalOutput& out) {
  out.put(strings_.fixed().attributesOff);
  out.put(strings_.fixed().originalColours);
  pen_ = Pen{};
  penKnown_ = true;
}

[[gnu::hot]] void CellPainter::putNumbered(Numbered kind, int number, TerminalOutput& out) {
  Filled room;
  const MeasuredString string = strings_.numberedString(kind, number, room);
  char bytes[sizeof(Filled::bytes)];
  out.put(bytes, writeMeasured(string, bytes));
}

[[gnu::hot]] void CellPainter::usePen(const Pen& pen, TerminalOutput& out) {
  if (penKnown_ && pen == pen_) return;
  // Bold and reverse are only ever switched off all at once.
  if (!penKnown_ || (pen_.bold && !pen.bold) || (pen_.reverse && !pen.reverse)) resetPen(out);
  if (pen.bold && !pen_.bold) out.put(strings_.fixed().boldOn);
  if (pen.reverse && !pen_.reverse) out.put(strings_.fixed().reverseOn);
  const bool newForeground = pen.foreground >= 0 && pen.foreground != pen_.foreground;
  const bool newBackground = pen.background >= 0 && pen.background != pen_.background;
  if (colours_.depth == ColourDepth::direct) {
    // The EGA's own colours, both in one sequence where both change.
    char bytes[rgbPenRoom];
    out.put(bytes, writeRgbPen(colours_, newForeground ? pen.foreground : -1,
                               newBackground ? pen.background : -1, bytes));
  } else {
    if (newForeground) putNumbered(Numbered::foreground, pen.foreground, out);
    if (newBackground) putNumbered(Numbered::background, pen.background, out);
  }
  pen_ = pen;
}

[[gnu::hot]] void CellPainter::putGlyph(std::uint8_t character, int column, TerminalOutput& out) {
  out.put(glyphs_.bytes[character], glyphs_.length[character]);
  cursorColumn_ = column + 1;
  // In the last column the terminal's cursor waits to wrap: where it stands
  // is then best not assumed.
  if (cursorColumn_ >= columns_) loseCursor();
}

// The cells that changed, in row order: how many.
[[gnu::hot]] int CellPainter::gatherChanges(const Picture& picture) {
  // Held apart from the members, which every byte stored might change for the compiler.
  const bool redrawAll = redrawAll_;
  const TerminalColours& colours = colours_;
  // The last cell of a terminal that wraps at once cannot be written without
  // scrolling it: the picture's cell there, if any, is left alone.
  const bool lastCellScrolls = strings_.autoMargins() && !strings_.wrapWaits();
  const int scrollingRow = lastCellScrolls ? rows_ - 1 - top_ : -1;
  const int scrollingColumn = columns_ - 1 - left_;
  Change* changes = changes_;
  int count = 0;
  for (int row = 0; row < screenRows; ++row) {
    // Most rows are as they were, and their counters say so.
    const std::uint32_t rowChanges = picture.rowChanges[row];
    if (!redrawAll && rowChanges != 0 && rowChanges == rowChangesSeen_[row]) continue;
    rowChangesSeen_[row] = rowChanges;
    // A row may have been written with what it showed: its cells say what changed.
    const Cell* cells = picture.cells[row];
    std::uint32_t* sent = sent_[row];
    const int skippedColumn = row == scrollingRow ? scrollingColumn : -1;
    for (int column = 0; column < screenColumns; ++column) {
      const std::uint32_t shown = shownForm(cells[column]);
      if (!redrawAll && shown == sent[column]) continue;
      sent[column] = shown;
      if (column == skippedColumn) continue;
      const auto character = static_cast<std::uint8_t>(shown);
      changes[count++] =
          Change{static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(column), character,
                 penOf(colours, static_cast<int>(shown >> 8 & 15), static_cast<int>(shown >> 16))};
    }
  }
  return count;
}

[[gnu::hot]] void CellPainter::paint(const Picture& picture, TerminalOutput& out) {
  int unsent = gatherChanges(picture);
  redrawAll_ = false;
  // A colour change costs more than a cursor move: the cells are sent one
  // colour at a time, those the current colour draws first, then those of
  // the first cell left, and so on. A blank shows no foreground, so any pen
  // with the right background draws it.
  auto fitsPen = [](const Change& change, const Pen& pen) {
    if (change.character == 0)
      return pen.background == change.pen.background && pen.reverse == change.pen.reverse;
    return pen == change.pen;
  };
  bool firstPen = true;
  while (unsent > 0) {
    if (!penKnown_ || !fitsPen(changes_[0], pen_)) {
      // After the first pen none left fits the pen in use.
      bool anyFits = false;
      for (int i = 1; i < unsent && firstPen && penKnown_ && !anyFits; ++i)
        anyFits = fitsPen(changes_[i], pen_);
      if (!anyFits) usePen(changes_[0].pen, out);
    }
    firstPen = false;
    const Pen pen = pen_;
    int kept = 0;
    for (int i = 0; i < unsent; ++i) {
      const Change change = changes_[i];
      if (!fitsPen(change, pen)) {
        changes_[kept++] = change;
        continue;
      }
      moveTo(top_ + change.row, left_ + change.column, out);
      putGlyph(change.character, left_ + change.column, out);
    }
    unsent = kept;
  }
}

}  // namespace snake40
