// font_file.cpp -- reads the gzip'd PSF1 console font with zlib
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/device.h"
#include "platform/font.h"

namespace snake40 {

Font loadConsoleFont(const char* path) {
  const std::string hint = " (the 8x8 code page 866 font of Debian's console-data package)";
  // Without blocking: opening a FIFO would wait for a writer for ever. Only a
  // regular file is read; a folder, a FIFO or a device is refused at once.
  const int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0)
    throw PlatformError(std::string("cannot open font ") + path + ": " + std::strerror(errno) +
                        hint);
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    close(fd);
    throw PlatformError(std::string("cannot read font ") + path + ": not a file" + hint);
  }
  gzFile file = gzdopen(fd, "rb");
  if (file == nullptr) {
    close(fd);
    throw PlatformError(std::string("cannot open font ") + path + hint);
  }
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
