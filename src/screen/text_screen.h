// text_screen.h -- the 40x25 colour text screen: cursor, colour, print, fill
//
// The screen is the display memory of the 320x200 16-colour mode and the
// record of which character and colour each cell shows. Every print replaces
// what was in its cells; nothing else keeps a model of the screen.
#pragma once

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
  const Font* font = nullptr;
};

TextScreen& textScreen();

// Starts the screen: every pixel black, the cursor at row 1 column 1, colour 15.
void initScreen(const Font& font);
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
  printText(std::string_view(text.bytes, text.length));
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
