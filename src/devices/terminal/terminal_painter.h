// terminal_painter.h -- the picture onto a terminal: only the cells that changed
//
// The painter keeps what the terminal shows of the picture and sends, at
// each update, only the cells that differ from it, one colour at a time, with
// the shortest cursor moves the terminal has and a colour only where it
// changes: a moving snake costs a few bytes a frame. It writes into an
// output that gathers the bytes for one write; it never touches the terminal.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/terminal/terminal_colours.h"
#include "devices/terminal/terminal_strings.h"
#include "platform/device.h"

namespace snake40 {

// Bytes gathered for the terminal and sent in one write.
class TerminalOutput {
 public:
  virtual ~TerminalOutput() = default;
  void put(const char* bytes, std::size_t length);
  void put(const Filled& text) {
    if (text.ready) put(text.bytes, text.length);
  }
  // Sends what is gathered.
  void flush();

 protected:
  virtual void send(const char* bytes, std::size_t length) = 0;

 private:
  // The count first: a frame's few bytes then share its cache line.
  std::size_t length_ = 0;
  char bytes_[8192] = {};
};

// The bytes that show each code page 866 byte's glyph in the terminal's encoding.
struct GlyphSet {
  char bytes[256][8] = {};
  std::uint8_t length[256] = {};
};
GlyphSet utf8Glyphs();

class CellPainter {
 public:
  CellPainter(TerminalStrings& strings, const TerminalColours& colours, const GlyphSet& glyphs);

  // The terminal is rows by columns and what it shows is not known: the
  // picture is centred on it (at the top left when it does not fit) and sent
  // whole at the next paint.
  void place(int rows, int columns);
  int top() const { return top_; }
  int left() const { return left_; }
  bool fits() const { return rows_ >= screenRows && columns_ >= screenColumns; }

  // Sends the cells that differ from what the terminal shows. A row whose
  // change counter reads as at the last paint is passed without a look; one
  // whose counter reads 0 (a picture that does not count) is compared.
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
  int gatherChanges(const Picture& picture);
  void usePen(const Pen& pen, TerminalOutput& out);
  void putNumbered(Numbered kind, int number, TerminalOutput& out);
  void putGlyph(std::uint8_t character, int column, TerminalOutput& out);

  TerminalStrings& strings_;
  const TerminalColours& colours_;
  const GlyphSet& glyphs_;
  Pen pen_;
  bool penKnown_ = false;
  int cursorRow_ = -1, cursorColumn_ = -1;         // -1: not known
  int rows_ = 0, columns_ = 0;                     // the terminal's size
  int top_ = 0, left_ = 0;                         // where the picture's first cell stands
  bool redrawAll_ = true;                          // nothing of the picture is on the terminal yet
  std::uint32_t rowChangesSeen_[screenRows] = {};  // the picture's counters at the last paint
  // What the terminal shows of each cell: its character, colour and background in one number.
  std::uint32_t sent_[screenRows][screenColumns] = {};
  // The cells one paint sends (of the picture, from 0), gathered in row
  // order before any is sent; those not sent yet stay at the front.
  struct Change {
    std::uint8_t row = 0, column = 0, character = 0;
    Pen pen;
  };
  Change changes_[screenRows * screenColumns] = {};
};

}  // namespace snake40
