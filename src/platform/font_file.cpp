// font_file.cpp -- reads the gzip'd PSF1 console font with zlib
#include <zlib.h>

#include <string>

#include "platform/device.h"
#include "platform/font.h"

namespace snake40 {

Font loadConsoleFont(const char* path) {
  const std::string hint = " (the 8x8 code page 866 font of Debian's console-data package)";
  gzFile file = gzopen(path, "rb");
  if (file == nullptr) throw PlatformError(std::string("cannot open font ") + path + hint);
  // At most a PSF1 file of 512 glyphs is read (a longer file, with a Unicode
  // table after them, is read that far); only the first 256 glyphs are used.
  static std::uint8_t bytes[4 + 512 * 8];
  int size = gzread(file, bytes, sizeof bytes);
  gzclose(file);
  Font font;
  if (size < 0 || !parsePsf1(bytes, size, font))
    throw PlatformError(std::string("not an 8x8 PSF1 font: ") + path + hint);
  return font;
}

}  // namespace snake40
