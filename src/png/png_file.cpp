// png_file.cpp -- pictures written as PNG files, with libpng's simplified API, and picture files
// written whole
#include "png/png_file.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace snake40 {

bool encodePng(const std::uint8_t* rgb, int width, int height, std::vector<std::uint8_t>& png,
               std::string& why) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGB;
  // The first call only works out the size, the second writes.
  png_alloc_size_t size = 0;
  // The row stride of 0 means rows packed without padding, width * 3 bytes each; a 2 x 2 image is
  // read as 12 bytes.
  if (png_image_write_to_memory(&image, nullptr, &size, 0, rgb, 0, nullptr) != 0) {
    png.resize(size);
    if (png_image_write_to_memory(&image, png.data(), &size, 0, rgb, 0, nullptr) != 0) {
      // The second call sets size to the bytes it wrote, so the vector ends where the PNG does.
      png.resize(size);
      return true;
    }
  }
  why = std::string("libpng: ") + image.message;
  png_image_free(&image);
  // A failure of either call lands here, and the caller gets an empty vector, not a half-filled
  // one.
  png.clear();
  return false;
}

bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& why) {
  std::FILE* out = std::fopen(path.c_str(), "wb");
  if (out == nullptr) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
  // Saved now, because fclose may change errno.
  int error = written ? 0 : errno;
  // Closing flushes what stdio still buffers, so a full disk may show only here; an earlier write
  // error keeps its own reason.
  if (std::fclose(out) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    why = "cannot write " + path + ": " + std::strerror(error);
    std::remove(path.c_str());
  }
  return written;
}

bool writePng(const std::string& path, const std::uint8_t* rgb, int width, int height,
              std::string& why) {
  std::vector<std::uint8_t> png;
  std::string encodeWhy;
  // Encoding finishes in memory before path is opened, so a failure here leaves an existing file
  // untouched.
  if (!encodePng(rgb, width, height, png, encodeWhy)) {
    why = "cannot write " + path + ": " + encodeWhy;
    return false;
  }
  return writeFileBytes(path, png, why);
}

}  // namespace snake40
