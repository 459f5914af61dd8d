// icongen.cpp -- snake40-icongen: draws the game's icon from its own font and palette
//
//   snake40-icongen FONT SIZE OUT.png
//
// The icon is what a player sees in the first frames of a game: the snake's
// head (byte 1) in light magenta, facing a banana "(" in yellow, on black.
// It is laid out on a 32x32 board (each glyph drawn twice its size, side by
// side, centred) and scaled up by a whole factor, nearest pixel, so every
// size shows the font's own pixels. The PNG is written here,
// with zlib's deflate and crc32 and nothing else.
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/ega_palette.h"
#include "platform/font.h"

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

void appendBigEndian(std::vector<std::uint8_t>& bytes, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) bytes.push_back((value >> shift) & 0xFF);
}

// One PNG chunk: length, type, data, and the CRC of type and data.
void appendChunk(std::vector<std::uint8_t>& png, const char* type,
                 const std::vector<std::uint8_t>& data) {
  appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t typeAt = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  const uLong crc =
      crc32(crc32(0L, Z_NULL, 0), png.data() + typeAt, static_cast<uInt>(png.size() - typeAt));
  appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// An 8-bit RGB PNG of the board scaled to size x size, nearest pixel.
bool encodePng(const Board& board, int size, std::vector<std::uint8_t>& png) {
  const int scale = size / boardPixels;
  std::vector<std::uint8_t> raw;
  raw.reserve(static_cast<std::size_t>(size) * (1 + 3 * size));
  for (int y = 0; y < size; ++y) {
    raw.push_back(0);  // filter type None: the picture is flat colour and deflates well as it is
    for (int x = 0; x < size; ++x) {
      const snake40::Rgb colour = snake40::egaPalette[board[y / scale][x / scale]];
      raw.push_back(colour.red);
      raw.push_back(colour.green);
      raw.push_back(colour.blue);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<std::uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                Z_BEST_COMPRESSION) != Z_OK)
    return false;
  packed.resize(packedSize);

  std::vector<std::uint8_t> header;
  appendBigEndian(header, static_cast<std::uint32_t>(size));  // width
  appendBigEndian(header, static_cast<std::uint32_t>(size));  // height
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filters, no interlace

  static constexpr std::uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png.assign(signature, signature + 8);
  appendChunk(png, "IHDR", header);
  appendChunk(png, "IDAT", packed);
  appendChunk(png, "IEND", {});
  return true;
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

bool writeFile(const char* path, const std::vector<std::uint8_t>& bytes) {
  std::FILE* out = std::fopen(path, "wb");
  if (out == nullptr) return false;
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  if (std::fclose(out) != 0) written = false;
  return written;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: snake40-icongen FONT SIZE OUT.png\n", stderr);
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
    std::vector<std::uint8_t> png;
    if (!encodePng(drawBoard(font), size, png)) {
      std::fputs("snake40-icongen: zlib could not compress the picture\n", stderr);
      return 1;
    }
    if (!writeFile(argv[3], png)) {
      std::fprintf(stderr, "snake40-icongen: cannot write %s: %s\n", argv[3], std::strerror(errno));
      std::remove(argv[3]);
      return 1;
    }
  } catch (const snake40::PlatformError& error) {
    std::fprintf(stderr, "snake40-icongen: %s\n", error.what());
    return 1;
  }
  return 0;
}
