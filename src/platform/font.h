// font.h -- the 8x8 code page 866 character generator
#pragma once

#include <cstdint>

namespace snake40 {

// One byte per pixel row, the leftmost pixel in the high bit.
struct Font {
  std::uint8_t glyphs[256][8] = {};
};

// Where Debian's console-data package puts the font.
inline constexpr const char* defaultFontPath = SNAKE40_FONT_PATH;

// Reads an 8x8 PSF1 font, gzip'd or not. Throws PlatformError with a one-line
// message (naming the console-data package) when the file is missing or is
// not such a font.
Font loadConsoleFont(const char* path);

// Reads a PSF1 font from bytes already in memory (the browser build embeds it).
// Returns false when the bytes are not an 8x8 PSF1 font.
bool parsePsf1(const std::uint8_t* bytes, long size, Font& font);

}  // namespace snake40
