// ega_palette.h -- the sixteen colours of the EGA's default palette
#pragma once

#include <cstdint>

namespace snake40 {

// The sixteen colours by name, as the game draws in them.
namespace ega {
inline constexpr int black = 0, blue = 1, green = 2, cyan = 3, red = 4, magenta = 5, brown = 6,
                     lightGrey = 7, darkGrey = 8, lightBlue = 9, lightGreen = 10, lightCyan = 11,
                     lightRed = 12, lightMagenta = 13, yellow = 14, white = 15;
}  // namespace ega

struct Rgb {
  std::uint8_t red, green, blue;
};

// Colour 0 black to 15 white: every device shows the picture's colour
// indexes in these, and the icon is drawn in them.
inline constexpr Rgb egaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

}  // namespace snake40
