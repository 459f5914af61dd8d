// png_file.h -- pictures written as PNG files, with libpng, and the writing of a picture file
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace snake40 {

// An 8-bit RGB PNG of a width x height image, rows from the top, three bytes
// a pixel. The bytes depend on the pixels alone (no time, no text), so the
// same picture always gives the same file. Returns false, with why set, when
// libpng cannot encode it.
bool encodePng(const std::uint8_t* rgb, int width, int height, std::vector<std::uint8_t>& png,
               std::string& why);

// Writes bytes to path; false with why ("cannot write PATH: reason") when it
// cannot, leaving no part of a file. Every picture file is written by it.
bool writeFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes,
                    std::string& why);

// Encodes the image and writes it to path. Returns false, with why set to
// "cannot write PATH: reason", when it cannot; no part of a file is left.
bool writePng(const std::string& path, const std::uint8_t* rgb, int width, int height,
              std::string& why);

}  // namespace snake40
