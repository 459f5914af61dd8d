// embedded_font.h -- the font's bytes, built into the page from console-data's file
#pragma once

#include <cstdint>

namespace snake40 {

// The ungzipped PSF1 file, as parsePsf1 reads it; the source is written at
// build time by tools/fontembed/fontembed.py.
extern const std::uint8_t embeddedFontBytes[];
extern const long embeddedFontSize;

}  // namespace snake40
