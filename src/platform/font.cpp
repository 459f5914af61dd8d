// font.cpp -- the PSF1 font format
#include "platform/font.h"

#include <cstring>

namespace snake40 {

bool parsePsf1(const std::uint8_t* bytes, long size, Font& font) {
  // Magic 36 04, the mode byte, the height; then 256 (or 512) glyphs of that height.
  if (size < 4 || bytes[0] != 0x36 || bytes[1] != 0x04 || bytes[3] != 8) return false;
  if (size < 4 + 256 * 8) return false;
  std::memcpy(font.glyphs, bytes + 4, sizeof font.glyphs);
  return true;
}

}  // namespace snake40
