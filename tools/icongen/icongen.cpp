// icongen.cpp -- snake40-icongen: draws the game's icon from its own font and palette
//
//   snake40-icongen FONT SIZE OUT.png [maskable]
//
// The icon is what a player sees in the first frames of a game: the snake's
// head (byte 1) in light magenta, facing a banana "(" in yellow, on black.
// It is laid out on a 32x32 board (each glyph drawn twice its size, side by
// side, centred) and scaled up by a whole factor, nearest pixel, so every
// size shows the font's own pixels. A maskable icon (one a launcher may cut
// to a circle or a rounded square) keeps the board within the middle two
// thirds, so that what it shows stands inside the circle every mask keeps
// (four fifths of the side across). The PNG is written by libpng.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/ega_palette.h"
#include "platform/font.h"
#include "png/png_file.h"

namespace {

// The icon uses black, light magenta and yellow.
constexpr int black = 0;
constexpr int lightMagenta = 13;  // the snake
constexpr int yellow = 14;        // the bananas

constexpr std::uint8_t headByte = 1;
constexpr std::uint8_t bananaByte = '(';

constexpr int boardPixels = 32;
constexpr int glyphScale = 2;  // each 8x8 glyph fills 16x16 of the board
constexpr int smallestSize = 32;
constexpr int largestSize = 1024;

using Board = std::array<std::array<std::uint8_t, boardPixels>, boardPixels>;

// Draws a glyph's lit pixels in a colour, its top-left corner at (left, top).
void drawGlyph(Board& board, const snake40::Font& font, std::uint8_t byte, std::uint8_t colour,
               int left, int top) {
  for (int row = 0; row < snake40::cellPixels * glyphScale; ++row) {
    const std::uint8_t bits = font.glyphs[byte][row / glyphScale];
    for (int column = 0; column < snake40::cellPixels * glyphScale; ++column) {
      if (bits & (0x80 >> (column / glyphScale))) board[top + row][left + column] = colour;
    }
  }
}

// Head and banana side by side, the pair's lit pixels centred on the board,
// so that no glyph touches the icon's edge whatever blank rows the font leaves.
Board drawBoard(const snake40::Font& font) {
  Board pair{};  // colour 0: black
  const int glyphPixels = snake40::cellPixels * glyphScale;
  drawGlyph(pair, font, headByte, lightMagenta, 0, 0);
  drawGlyph(pair, font, bananaByte, yellow, glyphPixels, 0);
  int left = boardPixels, right = -1, top = boardPixels, bottom = -1;
  for (int y = 0; y < boardPixels; ++y) {
    for (int x = 0; x < boardPixels; ++x) {
      if (pair[y][x] == black) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  }
  Board board{};
  if (right < 0) return board;  // a font with two blank glyphs: a black icon
  const int shiftX = (boardPixels - (right - left + 1)) / 2 - left;
  const int shiftY = (boardPixels - (bottom - top + 1)) / 2 - top;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) board[y + shiftY][x + shiftX] = pair[y][x];
  }
  return board;
}

// The board scaled to size x size, nearest pixel, as RGB bytes; a maskable
// icon draws it by a smaller whole factor, centred on black.
std::vector<std::uint8_t> scaleBoard(const Board& board, int size, bool maskable) {
  const int scale = maskable ? size * 2 / 3 / boardPixels : size / boardPixels;
  const int margin = (size - scale * boardPixels) / 2;
  std::vector<std::uint8_t> rgb;
  const auto side = static_cast<std::size_t>(size);
  rgb.reserve(side * side * 3);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int boardX = x - margin;
      const int boardY = y - margin;
      const bool onBoard = boardX >= 0 && boardY >= 0 && boardX < scale * boardPixels &&
                           boardY < scale * boardPixels;
      const snake40::Rgb colour =
          snake40::egaPalette[onBoard ? board[boardY / scale][boardX / scale] : black];
      rgb.push_back(colour.red);
      rgb.push_back(colour.green);
      rgb.push_back(colour.blue);
    }
  }
  return rgb;
}

bool parseSize(const char* text, int& size) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < smallestSize || value > largestSize ||
      value % boardPixels != 0)
    return false;
  size = static_cast<int>(value);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const bool maskable = argc == 5 && std::string(argv[4]) == "maskable";
  if (argc != 4 && !maskable) {
    std::fputs("usage: snake40-icongen FONT SIZE OUT.png [maskable]\n", stderr);
    return 2;
  }
  int size = 0;
  if (!parseSize(argv[2], size)) {
    std::fprintf(stderr, "snake40-icongen: size must be a multiple of %d from %d to %d, not %s\n",
                 boardPixels, smallestSize, largestSize, argv[2]);
    return 2;
  }
  try {
    const snake40::Font font = snake40::loadConsoleFont(argv[1]);
    const std::vector<std::uint8_t> rgb = scaleBoard(drawBoard(font), size, maskable);
    std::string why;
    if (!snake40::writePng(argv[3], rgb.data(), size, size, why)) {
      std::fprintf(stderr, "snake40-icongen: %s\n", why.c_str());
      return 1;
    }
  } catch (const snake40::PlatformError& error) {
    std::fprintf(stderr, "snake40-icongen: %s\n", error.what());
    return 1;
  }
  return 0;
}
