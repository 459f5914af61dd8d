// text_screen_test.cpp -- printing, the fit check, line ends, scrolling and the flood fill
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fake_device.h"

namespace snake40 {
namespace {

using testing::blanks;
using testing::FakeDevice;
using testing::rowText;
using testing::startScreen;

class TextScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { startScreen(device); }
  FakeDevice device;
  TextScreen& screen = textScreen();
};

TEST_F(TextScreenTest, StartsBlackWithTheCursorHomeInColour15) {
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(screen.currentColour, 15);
  for (std::uint8_t pixel : screen.picture.pixels) ASSERT_EQ(pixel, 0);
}

TEST_F(TextScreenTest, NumberTextOfZeroAtTheStatusRow) {
  moveCursor(23, 10);
  printNumber(0);
  EXPECT_EQ(rowText(23), blanks(9) + " 0 " + blanks(28));
  EXPECT_EQ(screen.picture.cells[22][10].character, '0');
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(TextScreenTest, FitCheckMovesATextThatWouldRunPastColumn40) {
  moveCursor(5, 38);
  printNumber(7);  // three bytes fit exactly in columns 38 to 40
  EXPECT_EQ(rowText(5).substr(37), " 7 ");
  EXPECT_EQ(screen.cursorRow, 6);
  EXPECT_EQ(screen.cursorColumn, 1);
  moveCursor(8, 39);
  printNumber(7);  // does not fit: printed from column 1 of the next row
  EXPECT_EQ(rowText(8), blanks(40));
  EXPECT_EQ(rowText(9).substr(0, 3), " 7 ");
  EXPECT_EQ(screen.cursorRow, 10);
}

TEST_F(TextScreenTest, AFullRowIsOneLineNotTwo) {
  moveCursor(1, 1);
  printText(std::string(40, 'x'));
  EXPECT_EQ(screen.cursorRow, 2);
  EXPECT_EQ(screen.cursorColumn, 1);
}

TEST_F(TextScreenTest, ATextLongerThanTheRowWrapsAtColumn41) {
  moveCursor(3, 1);
  printText(std::string(45, 'y'));
  EXPECT_EQ(rowText(3), std::string(40, 'y'));
  EXPECT_EQ(rowText(4), std::string(5, 'y') + blanks(35));
  EXPECT_EQ(screen.cursorRow, 5);
}

TEST_F(TextScreenTest, EndingALineOnRow24ScrollsRows1To24AndLeavesRow25) {
  moveCursor(1, 1);
  printText("top");
  moveCursor(25, 1);
  printText("bottom");  // row 25: the cursor goes to 24 and the window scrolls
  moveCursor(24, 1);
  printText("last");
  EXPECT_EQ(rowText(25).substr(0, 6), "bottom");
  EXPECT_EQ(rowText(1).substr(0, 3), "   ");
  EXPECT_EQ(rowText(23).substr(0, 4), "last");
  EXPECT_EQ(rowText(24), blanks(40));
  EXPECT_EQ(screen.cursorRow, 24);
}

TEST_F(TextScreenTest, ABlankErasesTheCellInAnyColour) {
  setColour(13);
  moveCursor(12, 19);
  printText("\x01");
  moveCursor(12, 19);
  setColour(14);
  printText(" ");
  for (int y = 88; y < 96; ++y)
    for (int x = 144; x < 152; ++x) ASSERT_EQ(screen.picture.pixels[y * pixelWidth + x], 0);
}

TEST_F(TextScreenTest, PictographsAreGlyphsNotControlCodes) {
  setColour(13);
  moveCursor(12, 19);
  printText("\x01");
  moveCursor(12, 20);
  printText("\x04");
  const Cell head = screen.picture.cells[11][18];
  EXPECT_EQ(head.character, 1);
  EXPECT_EQ(head.colour, 13);
  EXPECT_EQ(screen.picture.cells[11][19].character, 4);
  // The head's glyph pixels are in colour 13 where the font sets them.
  const Font& font = testing::testFont();
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      const bool set = font.glyphs[1][y] & (0x80 >> x);
      ASSERT_EQ(screen.picture.pixels[(88 + y) * pixelWidth + 144 + x], set ? 13 : 0);
    }
}

TEST_F(TextScreenTest, CursorOffTheScreenDrawsNothing) {
  const std::uint64_t before = screen.picture.generation;
  for (auto [row, column] : {std::pair{0, 0}, {26, 5}, {5, 41}, {-1, 3}, {23, 0}}) {
    moveCursor(row, column);
    printText("ab");
    printNumber(12);
  }
  EXPECT_EQ(screen.picture.generation, before);
  setColour(16);  // ignored
  EXPECT_EQ(screen.currentColour, 15);
}

struct NumberCase {
  long value;
  const char* text;
};

TEST(NumberText, SignDigitsAndATrailingBlank) {
  const NumberCase cases[] = {
      {0, " 0 "},
      {7, " 7 "},
      {30, " 30 "},
      {-3, "-3 "},
      {9999999, " 9999999 "},
      {-9999999, "-9999999 "},
      {10000000, " 1E+07 "},
      {12345678, " 1.234568E+07 "},
      {99999995, " 1E+08 "},
      {2147483647, " 2.147484E+09 "},
      {-10000001, "-1E+07 "},
  };
  for (const NumberCase& c : cases) {
    const NumberText text = numberText(c.value);
    EXPECT_EQ(std::string(text.bytes, text.length), c.text) << c.value;
  }
}

TEST_F(TextScreenTest, FloodFillTurnsTheGameScreenIntoOneColourAndShowsIt) {
  for (int colour : {7, 9, 10, 12, 13, 14, 15}) {
    setColour(colour);
    moveCursor(colour, colour * 2);
    printText("Ж(*?");
  }
  floodFill(1);
  for (std::uint8_t pixel : screen.picture.pixels) ASSERT_EQ(pixel, 1);
  EXPECT_EQ(screen.picture.cells[7][14].character, 0);
  EXPECT_EQ(screen.picture.cells[7][14].background, 1);
  ASSERT_EQ(device.waits.size(), 1u);
  EXPECT_EQ(device.waits[0], WaitKind::flashFill);
  EXPECT_EQ(device.durations[0], 25);
  floodFill(1);  // already that colour: nothing happens, nothing is shown
  EXPECT_EQ(device.waits.size(), 1u);
  EXPECT_EQ(screen.cursorRow, 16);  // the cursor and colour stay
  EXPECT_EQ(screen.currentColour, 15);
}

TEST_F(TextScreenTest, FloodFillStopsAtPixelsOfItsOwnColour) {
  // A closed ring of colour 4 around cell (10, 10): the fill of 4 leaves its inside alone.
  setColour(4);
  for (int column = 9; column <= 11; ++column) {
    moveCursor(9, column);
    printText("\xDB");  // a full block
    moveCursor(11, column);
    printText("\xDB");
  }
  moveCursor(10, 9);
  printText("\xDB");
  moveCursor(10, 11);
  printText("\xDB");
  setColour(14);
  moveCursor(10, 10);
  printText("\xDB");
  floodFill(4);
  EXPECT_EQ(screen.picture.pixels[76 * pixelWidth + 76], 14);  // inside the ring
  EXPECT_EQ(screen.picture.pixels[0], 4);
  EXPECT_EQ(screen.picture.pixels[199 * pixelWidth + 319], 4);
  EXPECT_EQ(screen.picture.cells[9][9].character, 0xDB);
}

// A terminal: it shows the cells only.
struct CellsOnlyDevice : FakeDevice {
  bool showsPixels() const override { return false; }
};

TEST(TextScreenPixels, ACellsOnlyDeviceGetsNoGlyphDrawnUntilAFill) {
  CellsOnlyDevice device;
  startScreen(device);
  TextScreen& screen = textScreen();
  // A closed ring of colour 4 around cell (10, 10), a block of 14 inside it.
  setColour(4);
  for (int column = 9; column <= 11; ++column) {
    moveCursor(9, column);
    printText("\xDB");
    moveCursor(11, column);
    printText("\xDB");
  }
  for (int column : {9, 11}) {
    moveCursor(10, column);
    printText("\xDB");
  }
  setColour(14);
  moveCursor(10, 10);
  printText("\xDB");
  moveCursor(20, 1);
  printText(std::string(60, 'x'));
  pauseSeconds(1);
  waitFrame();
  for (std::uint8_t pixel : screen.picture.pixels) ASSERT_EQ(pixel, 0);
  EXPECT_EQ(screen.picture.cells[9][9].character, 0xDB);
  EXPECT_EQ(screen.picture.cells[9][9].colour, 14);
  // The fill sees the glyphs: it stops at the ring and paints the rest.
  floodFill(4);
  EXPECT_EQ(screen.picture.pixels[76 * pixelWidth + 76], 14);
  EXPECT_EQ(screen.picture.pixels[0], 4);
  EXPECT_EQ(screen.picture.pixels[199 * pixelWidth + 319], 4);
  EXPECT_EQ(device.waits.back(), WaitKind::flashFill);
}

// The screen as it was when every print drew its pixels at once: the
// cursor, the glyphs on black, the scroll of rows 1 to 24 and the clear.
struct EagerScreen {
  std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(pixelWidth * pixelHeight);
  int row = 1, column = 1, colour = 15;
  bool onScreen = true;

  void drawGlyph(std::uint8_t byte) {
    const std::uint8_t* glyph = testing::testFont().glyphs[byte];
    for (int y = 0; y < cellPixels; ++y)
      for (int x = 0; x < cellPixels; ++x)
        pixels[((row - 1) * cellPixels + y) * pixelWidth + (column - 1) * cellPixels + x] =
            (glyph[y] & (0x80 >> x)) != 0 ? static_cast<std::uint8_t>(colour) : 0;
  }
  void endLine() {
    column = 1;
    if (row < 24) {
      ++row;
      return;
    }
    row = 24;
    const int rowBytes = cellPixels * pixelWidth;
    std::memmove(&pixels[0], &pixels[rowBytes], 23 * rowBytes);
    std::memset(&pixels[23 * rowBytes], 0, rowBytes);
  }
  void putByte(std::uint8_t byte) {
    if (!onScreen) return;
    if (column > screenColumns) endLine();
    drawGlyph(byte);
    ++column;
  }
  void print(std::string_view bytes) {
    if (!onScreen) return;
    if (column - 1 + static_cast<int>(bytes.size()) > screenColumns && column > 1) endLine();
    for (char byte : bytes) putByte(static_cast<std::uint8_t>(byte));
    endLine();
  }
  void move(int toRow, int toColumn) {
    onScreen = toRow >= 1 && toRow <= screenRows && toColumn >= 1 && toColumn <= screenColumns;
    if (onScreen) {
      row = toRow;
      column = toColumn;
    }
  }
  void clear() {
    std::fill(pixels.begin(), pixels.end(), std::uint8_t{0});
    row = column = 1;
    onScreen = true;
  }
};

// Whatever the screen has left undrawn, its pixels once drawn are those of
// the eager screen. The laziness is kept: the drawing is done on a copy.
void expectPixelsOf(const EagerScreen& eager, int step) {
  TextScreen& screen = textScreen();
  ASSERT_EQ(screen.cursorRow, eager.row) << "step " << step;
  ASSERT_EQ(screen.cursorColumn, eager.column) << "step " << step;
  ASSERT_EQ(screen.cursorOnScreen, eager.onScreen) << "step " << step;
  if (screen.drawsPixels) {
    for (std::uint64_t columns : screen.unpaintedColumns) ASSERT_EQ(columns, 0u) << "step " << step;
  }
  const TextScreen kept = screen;
  drawPixels();
  const bool same =
      std::memcmp(screen.picture.pixels, eager.pixels.data(), eager.pixels.size()) == 0;
  screen = kept;
  ASSERT_TRUE(same) << "step " << step;
}

struct ShownCase {
  bool startsOnPixels;  // the first device shows pixels
  std::uint32_t seed;
};

TEST(TextScreenPixels, DrawnWhenNeededTheyAreThePixelsEveryPrintDrew) {
  const ShownCase cases[] = {{false, 1}, {false, 2}, {false, 3}, {true, 4}, {true, 5}};
  for (const ShownCase& c : cases) {
    SCOPED_TRACE("seed " + std::to_string(c.seed));
    FakeDevice pixelsShown;
    CellsOnlyDevice cellsOnly;
    startScreen(c.startsOnPixels ? static_cast<FakeDevice&>(pixelsShown) : cellsOnly);
    TextScreen& screen = textScreen();
    EagerScreen eager;
    std::mt19937 random(c.seed);
    auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    for (int step = 0; step < 600; ++step) {
      const int roll = below(100);
      if (roll < 20) {  // a cell anywhere, now and then off the screen
        const int row = below(27), column = below(42);
        moveCursor(row, column);
        eager.move(row, column);
      } else if (roll < 30) {
        const int colour = below(18) - 1;
        setColour(colour);
        if (colour >= 0 && colour <= 15) eager.colour = colour;
      } else if (roll < 55) {
        const auto byte = static_cast<std::uint8_t>(below(256));
        putByte(byte);
        eager.putByte(byte);
      } else if (roll < 80) {
        std::string text(static_cast<std::size_t>(below(50)), ' ');
        for (char& byte : text) byte = static_cast<char>(below(256));
        printText(text);
        eager.print(text);
      } else if (roll < 88) {  // rows 24 and 25 scroll the window
        if (below(2) == 0) {
          moveCursor(24 + below(2), 1 + below(40));
          eager.move(screen.cursorRow, screen.cursorColumn);
        }
        endLine();
        eager.endLine();
      } else if (roll < 90) {
        clearScreen();
        eager.clear();
      } else if (roll < 93) {
        // The fill works on the pixels the eager screen had; what it paints
        // is the picture from then on.
        floodFill(below(16));
        std::memcpy(eager.pixels.data(), screen.picture.pixels, eager.pixels.size());
      } else {
        // A wait on another device: one that shows pixels finds them all drawn.
        const Device& device = below(2) == 0 ? static_cast<const Device&>(pixelsShown) : cellsOnly;
        const Picture& picture = pictureToShow(device);
        if (device.showsPixels()) {
          ASSERT_EQ(std::memcmp(picture.pixels, eager.pixels.data(), eager.pixels.size()), 0)
              << "step " << step;
        }
      }
      expectPixelsOf(eager, step);
      if (HasFatalFailure()) return;
    }
  }
}

TEST_F(TextScreenTest, ClearScreenKeepsTheColour) {
  setColour(9);
  moveCursor(5, 5);
  printText("abc");
  clearScreen();
  EXPECT_EQ(rowText(5), blanks(40));
  EXPECT_EQ(screen.cursorRow, 1);
  EXPECT_EQ(screen.cursorColumn, 1);
  EXPECT_EQ(screen.currentColour, 9);
}

}  // namespace
}  // namespace snake40
