// terminal_painter_kept.h -- the terminal's painter as it was, with every string kept filled in
//
// It filled in each numbered string for the numbers 0 to 255, and the
// cursor address for each cell of the picture, the first time it sent them,
// and compared every row with a copy of the picture. The painter of today
// must send the very same bytes: the differential tests hold it to this one.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/terminal/terminal_painter.h"
#include "devices/terminal/terminal_strings.h"

namespace snake40::kept {

class KeptStrings {
 public:
  KeptStrings() = default;  // no strings until read
  explicit KeptStrings(const TerminalDescription& description) { read(description); }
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

CursorMove planKeptMove(KeptStrings& strings, int fromRow, int fromColumn, int toRow, int toColumn);

class KeptPainter {
 public:
  KeptPainter(KeptStrings& strings, const TerminalColours& colours, const GlyphSet& glyphs);

  // The terminal is rows by columns and what it shows is not known: the
  // picture is centred on it (at the top left when it does not fit) and sent
  // whole at the next paint.
  void place(int rows, int columns);
  int top() const { return top_; }
  int left() const { return left_; }
  bool fits() const { return rows_ >= screenRows && columns_ >= screenColumns; }

  // Sends the cells that differ from what the terminal shows.
  void paint(const Picture& picture, TerminalOutput& out);
  // Clears the terminal's screen in its own colours; the picture is then sent whole.
  void clear(TerminalOutput& out);
  // Moves the cursor to a row and column of the terminal (from 0).
  void moveTo(int row, int column, TerminalOutput& out);
  // The terminal's own colours, no bold, no reverse.
  void resetPen(TerminalOutput& out);
  // Something else wrote to the terminal: where its cursor stands is not known.
  void loseCursor() { cursorRow_ = cursorColumn_ = -1; }

 private:
  void usePen(const Pen& pen, TerminalOutput& out);
  void putGlyph(std::uint8_t character, int column, TerminalOutput& out);

  KeptStrings& strings_;
  const TerminalColours& colours_;
  const GlyphSet& glyphs_;
  Pen pen_;
  bool penKnown_ = false;
  int cursorRow_ = -1, cursorColumn_ = -1;     // -1: not known
  int rows_ = 0, columns_ = 0;                 // the terminal's size
  int top_ = 0, left_ = 0;                     // where the picture's first cell stands
  bool redrawAll_ = true;                      // nothing of the picture is on the terminal yet
  Cell seen_[screenRows][screenColumns] = {};  // the picture's cells at the last paint
  Cell sent_[screenRows][screenColumns] = {};  // what the terminal shows of them
  // The cells one paint sends, gathered before any is sent.
  struct Change {
    short row = 0, column = 0;
    Cell cell;
    Pen pen;
    bool sent = false;
  };
  Change changes_[screenRows * screenColumns] = {};
};

}  // namespace snake40::kept
