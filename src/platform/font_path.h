// font_path.h -- which font file the programs read
#pragma once

#include "platform/environment.h"
#include "platform/font.h"

namespace snake40 {

// SNAKE40_FONT names another 8x8 PSF1 font file, gzip'd or not (the tests
// point it at a missing one); otherwise the console-data font is read.
inline const char* fontPath() {
  const char* path = environmentValue("SNAKE40_FONT");
  return path != nullptr ? path : defaultFontPath;
}

}  // namespace snake40
