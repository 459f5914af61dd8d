// font_path.h -- which font file the programs read
#pragma once

#include <cstdlib>

#include "platform/font.h"

namespace snake40 {

// SNAKE40_FONT names another 8x8 PSF1 font file, gzip'd or not (the tests
// point it at a missing one); otherwise the console-data font is read.
inline const char* fontPath() {
  const char* path = std::getenv("SNAKE40_FONT");
  return path != nullptr && path[0] != '\0' ? path : defaultFontPath;
}

}  // namespace snake40
