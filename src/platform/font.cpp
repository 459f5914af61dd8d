// font.cpp -- reads the PSF1 console font with zlib
#include "platform/font.h"

#include <zlib.h>

#include <cstring>
#include <string>

#include "platform/device.h"

namespace snake40 {

bool parsePsf1(const std::uint8_t* bytes, long size, Font& font) {
  // Magic 36 04, the mode byte, the height; then 256 (or 512) glyphs of that height.
  if (size < 4 || bytes[0] != 0x36 || bytes[1] != 0x04 || bytes[3] != 8) return false;
  if (size < 4 + 256 * 8) return false;
  std::memcpy(font.glyphs, bytes + 4, sizeof font.glyphs);
  return true;
}

Font loadConsoleFont(const char* path) {
  const std::string hint = " (the 8x8 code page 866 font of Debian's console-data package)";
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) throw PlatformError(std::string("cannot open font ") + path + hint);
  // A PSF1 file of 512 glyphs is the largest we accept.
  static std::uint8_t bytes[4 + 512 * 8 + 1];
  int size = gzread(file, bytes, sizeof bytes);
  gzclose(file);
  Font font;
  if (size < 0 || !parsePsf1(bytes, size, font))
    throw PlatformError(std::string("not an 8x8 PSF1 font: ") + path + hint);
  return font;
}

}  // namespace snake40
