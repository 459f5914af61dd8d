// text_screen.cpp -- printing into the cells and pixels of the text screen
#include "screen/text_screen.h"

#include <bit>
#include <cstring>

#include "platform/machine.h"

namespace snake40 {

namespace {

TextScreen theScreen;

// The text window is rows 1 to 24; row 25 lies outside it.
constexpr int windowRows = 24;
constexpr int flashShowMs = 25;

static_assert(std::endian::native == std::endian::little, "glyph rows are stored as 8 bytes");

// Each font row byte spread over 8 pixel bytes: 0xFF where the glyph has a pixel.
struct RowMasks {
  std::uint64_t mask[256] = {};
  constexpr RowMasks() {
    for (int bits = 0; bits < 256; ++bits)
      for (int x = 0; x < 8; ++x)
        if (bits & (0x80 >> x)) mask[bits] |= std::uint64_t{0xFF} << (8 * x);
  }
};
constexpr RowMasks rowMasks;

[[gnu::hot]] void touch() {
  ++theScreen.picture.generation;
}

void touchRows(int first, int last) {
  for (int row = first; row <= last; ++row) ++theScreen.picture.rowChanges[row - 1];
}

// The cell's glyph in its colour on black, as a print draws it.
void paintCell(int row, int column) {
  Picture& picture = theScreen.picture;
  const Cell& cell = picture.cells[row - 1][column - 1];
  const std::uint64_t colourBytes = std::uint64_t{0x0101010101010101} * cell.colour;
  const std::uint8_t* glyph = theScreen.font->glyphs[cell.character];
  for (int y = 0; y < cellPixels; ++y) {
    const std::uint64_t rowPixels = rowMasks.mask[glyph[y]] & colourBytes;
    std::memcpy(
        &picture.pixels[((row - 1) * cellPixels + y) * pixelWidth + (column - 1) * cellPixels],
        &rowPixels, sizeof rowPixels);
  }
}

[[gnu::hot]] void drawGlyph(int row, int column, std::uint8_t byte, int colour) {
  Picture& picture = theScreen.picture;
  picture.cells[row - 1][column - 1] = Cell{byte, static_cast<std::uint8_t>(colour), 0};
  ++picture.rowChanges[row - 1];
  if (theScreen.drawsPixels)
    paintCell(row, column);
  else
    theScreen.unpaintedColumns[row - 1] |= std::uint64_t{1} << (column - 1);
}

void scrollWindow() {
  Picture& picture = theScreen.picture;
  const int rowBytes = cellPixels * pixelWidth;
  std::memmove(&picture.pixels[0], &picture.pixels[rowBytes], (windowRows - 1) * rowBytes);
  std::memset(&picture.pixels[(windowRows - 1) * rowBytes], 0, rowBytes);
  std::memmove(&picture.cells[0][0], &picture.cells[1][0],
               (windowRows - 1) * sizeof picture.cells[0]);
  for (Cell& cell : picture.cells[windowRows - 1]) cell = Cell{};
  // The cells still to be drawn move up with their rows.
  std::uint64_t* unpainted = theScreen.unpaintedColumns;
  std::memmove(&unpainted[0], &unpainted[1], (windowRows - 1) * sizeof unpainted[0]);
  unpainted[windowRows - 1] = 0;
  ++theScreen.scrolls;
  touchRows(1, windowRows);
  touch();
}

}  // namespace

TextScreen& textScreen() {
  return theScreen;
}

void initScreen(const Font& font) {
  // The counters go on rising, so a device never takes a new screen for one it showed.
  const std::uint64_t generation = theScreen.picture.generation;
  std::uint32_t rowChanges[screenRows];
  std::memcpy(rowChanges, theScreen.picture.rowChanges, sizeof rowChanges);
  theScreen = TextScreen{};
  theScreen.font = &font;
  theScreen.drawsPixels = attachedDevice().showsPixels();
  theScreen.picture.generation = generation;
  std::memcpy(theScreen.picture.rowChanges, rowChanges, sizeof rowChanges);
  touchRows(1, screenRows);
  touch();
}

void drawPixels() {
  for (int row = 1; row <= screenRows; ++row) {
    std::uint64_t& columns = theScreen.unpaintedColumns[row - 1];
    for (std::uint64_t left = columns; left != 0; left &= left - 1)
      paintCell(row, std::countr_zero(left) + 1);
    columns = 0;
  }
}

[[gnu::hot]] const Picture& pictureToShow(const Device& device) {
  theScreen.drawsPixels = device.showsPixels();
  if (theScreen.drawsPixels) drawPixels();
  return theScreen.picture;
}

void closeScreen() {
  attachedDevice().close();
}

void clearScreen() {
  Picture& picture = theScreen.picture;
  std::memset(picture.pixels, 0, sizeof picture.pixels);
  for (auto& row : picture.cells)
    for (Cell& cell : row) cell = Cell{};
  for (std::uint64_t& columns : theScreen.unpaintedColumns) columns = 0;
  theScreen.cursorRow = 1;
  theScreen.cursorColumn = 1;
  theScreen.cursorOnScreen = true;
  touchRows(1, screenRows);
  touch();
}

[[gnu::hot]] void setColour(int colour) {
  if (colour >= 0 && colour <= 15) theScreen.currentColour = colour;
}

[[gnu::hot]] void moveCursor(int row, int column) {
  theScreen.cursorOnScreen =
      row >= 1 && row <= screenRows && column >= 1 && column <= screenColumns;
  if (theScreen.cursorOnScreen) {
    theScreen.cursorRow = row;
    theScreen.cursorColumn = column;
  }
}

[[gnu::hot]] void endLine() {
  theScreen.cursorColumn = 1;
  if (theScreen.cursorRow < windowRows) {
    ++theScreen.cursorRow;
  } else {
    // From row 24 the window scrolls; from row 25 the cursor first goes up to 24.
    theScreen.cursorRow = windowRows;
    scrollWindow();
  }
}

[[gnu::hot]] void putByte(std::uint8_t byte) {
  if (!theScreen.cursorOnScreen) return;
  if (theScreen.cursorColumn > screenColumns) endLine();
  drawGlyph(theScreen.cursorRow, theScreen.cursorColumn, byte, theScreen.currentColour);
  ++theScreen.cursorColumn;
  touch();
}

[[gnu::hot]] void printText(std::string_view bytes) {
  if (!theScreen.cursorOnScreen) return;
  const int length = static_cast<int>(bytes.size());
  // The fit check counts the whole text: one that would run past column 40
  // starts on the next row instead.
  if (theScreen.cursorColumn - 1 + length > screenColumns && theScreen.cursorColumn > 1) endLine();
  for (char byte : bytes) putByte(static_cast<std::uint8_t>(byte));
  endLine();
}

[[gnu::hot]] NumberText numberText(long value) {
  NumberText text;
  text.bytes[text.length++] = value < 0 ? '-' : ' ';
  unsigned long magnitude = value < 0 ? 0UL - static_cast<unsigned long>(value) : value;
  char digits[24];
  int count = 0;
  if (magnitude < 10000000UL) {
    do {
      digits[count++] = static_cast<char>('0' + magnitude % 10);
      magnitude /= 10;
    } while (magnitude != 0);
    while (count > 0) text.bytes[text.length++] = digits[--count];
  } else {
    // Seven significant digits and an exponent, as single-precision numbers
    // were printed: 12345678 gives 1.234568E+07.
    int exponent = 0;
    unsigned long divisor = 1;
    for (unsigned long rest = magnitude; rest >= 10; rest /= 10) ++exponent;
    for (int i = 0; i < exponent - 6; ++i) divisor *= 10;
    unsigned long mantissa = (magnitude + divisor / 2) / divisor;
    if (mantissa >= 10000000UL) {
      mantissa /= 10;
      ++exponent;
    }
    while (mantissa != 0) {
      digits[count++] = static_cast<char>('0' + mantissa % 10);
      mantissa /= 10;
    }
    int first = 0;  // trailing zeros of the mantissa are not printed
    while (first < count - 1 && digits[first] == '0') ++first;
    text.bytes[text.length++] = digits[count - 1];
    if (count - 1 > first) {
      text.bytes[text.length++] = '.';
      for (int i = count - 2; i >= first; --i) text.bytes[text.length++] = digits[i];
    }
    text.bytes[text.length++] = 'E';
    text.bytes[text.length++] = '+';
    text.bytes[text.length++] = static_cast<char>('0' + exponent / 10 % 10);
    text.bytes[text.length++] = static_cast<char>('0' + exponent % 10);
  }
  text.bytes[text.length++] = ' ';
  return text;
}

[[gnu::hot]] void printNumber(long value) {
  const NumberText text = numberText(value);
  printText(std::string_view(text.bytes, text.length));
}

void floodFill(int colour) {
  if (colour < 0 || colour > 15) return;
  Picture& picture = theScreen.picture;
  std::uint8_t* pixels = picture.pixels;
  const auto fill = static_cast<std::uint8_t>(colour);
  // The fill reads the glyphs' pixels, so every cell printed is drawn first.
  drawPixels();
  if (pixels[0] == fill) return;
  // Every pixel is painted when it is pushed, so each is pushed at most once.
  static std::uint16_t stack[pixelWidth * pixelHeight];
  bool changed[screenRows][screenColumns] = {};
  auto paint = [&](int at) {
    pixels[at] = fill;
    changed[at / pixelWidth / cellPixels][at % pixelWidth / cellPixels] = true;
  };
  int depth = 0;
  paint(0);
  stack[depth++] = 0;
  while (depth > 0) {
    const int at = stack[--depth];
    const int x = at % pixelWidth;
    const int y = at / pixelWidth;
    const int neighbours[4] = {x > 0 ? at - 1 : -1, x < pixelWidth - 1 ? at + 1 : -1,
                               y > 0 ? at - pixelWidth : -1,
                               y < pixelHeight - 1 ? at + pixelWidth : -1};
    for (int next : neighbours) {
      if (next >= 0 && pixels[next] != fill) {
        paint(next);
        stack[depth++] = static_cast<std::uint16_t>(next);
      }
    }
  }
  // A cell painted all over shows only the fill; one with a glyph left in it
  // keeps its character on the fill's background.
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      if (!changed[row][column]) continue;
      Cell& cell = picture.cells[row][column];
      const std::uint8_t* cellTop = &pixels[row * cellPixels * pixelWidth + column * cellPixels];
      bool uniform = true;
      for (int y = 0; y < cellPixels; ++y)
        for (int x = 0; x < cellPixels; ++x)
          uniform = uniform && cellTop[y * pixelWidth + x] == fill;
      if (uniform)
        cell = Cell{0, 0, fill};
      else
        cell.background = fill;
    }
  }
  touchRows(1, screenRows);
  touch();
  Device& device = attachedDevice();
  device.wait(WaitKind::flashFill, flashShowMs, pictureToShow(device), keyQueue());
}

}  // namespace snake40
