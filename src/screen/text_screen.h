// text_screen.h -- the 40x25 colour text screen: cursor, colour, print, fill
//
// The screen is the display memory of the 320x200 16-colour mode and the
// record of which character and colour each cell shows. Every print replaces
// what was in its cells; nothing else keeps a model of the screen. A terminal
// shows only the cells, so for it a print draws no pixels: they are drawn
// from the cells when something needs them (a fill, a device that shows them,
// a picture written out).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/cp866.h"
#include "platform/device.h"
#include "platform/font.h"

namespace snake40 {

struct TextScreen {
  Picture picture;
  int cursorRow = 1;     // 1 to 25
  int cursorColumn = 1;  // 1 to 41; 41 stands beyond the last column
  // False after a cursor move outside the screen: prints then draw nothing.
  bool cursorOnScreen = true;
  int currentColour = 15;
  // Rises by one at every scroll of the text window, so the line editor can
  // follow a line that the window moves up.
  int scrolls = 0;
  // True while the device shows pixels: a print then draws its glyph at once.
  // Otherwise it marks its cell here (bit c - 1 of row r - 1 for the cell at
  // row r, column c), and drawPixels draws the marked cells.
  bool drawsPixels = true;
  std::uint64_t unpaintedColumns[screenRows] = {};
  const Font* font = nullptr;
};

TextScreen& textScreen();

// Starts the screen: every pixel black, the cursor at row 1 column 1, colour 15.
// The attached device says whether prints draw their pixels at once.
void initScreen(const Font& font);
// Draws the glyph of every cell printed since its pixels were last drawn, in
// its colour on black, so that the pixels show the cells exactly.
void drawPixels();
// The picture for a wait of the device: its pixels drawn when the device
// shows them. Prints draw their pixels at once from then on while it does.
const Picture& pictureToShow(const Device& device);
// Gives the display back to the device.
void closeScreen();
// Every pixel black, the cursor home; the colour stays.
void clearScreen();
// The foreground colour of later prints, 0 to 15; other values are ignored.
void setColour(int colour);
// Rows 1 to 25, columns 1 to 40; a cell outside them puts the cursor off the
// screen, and the prints that follow draw nothing until the next move.
void moveCursor(int row, int column);
// Prints the bytes at the cursor in the current colour, then ends the line.
void printText(std::string_view bytes);
inline void printText(const Cp866Text& text) {
  printText(std::string_view(text.bytes, static_cast<std::size_t>(text.length)));
}
// Prints the number text of a whole number: sign or blank, digits, blank.
void printNumber(long value);
// Fills the region around the top-left pixel with the colour, the colour
// also bounding the region; the filled screen is shown for a moment.
void floodFill(int colour);

// Used by the line editor: draws one byte at the cursor (wrapping from
// column 41 first) without ending the line, and ends the line.
void putByte(std::uint8_t byte);
void endLine();

// The number text of a value: at most 16 bytes.
struct NumberText {
  char bytes[16] = {};
  int length = 0;
};
NumberText numberText(long value);

}  // namespace snake40
