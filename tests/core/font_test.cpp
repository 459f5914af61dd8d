// font_test.cpp -- reading the console font, and a clear failure without it
#include "platform/font.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/device.h"

namespace snake40 {
namespace {

TEST(Font, ReadsConsoleDataFont) {
  const Font font = loadConsoleFont(defaultFontPath);
  // The smiling face has pixels; the blank has none.
  int headPixels = 0, blankPixels = 0;
  for (int y = 0; y < 8; ++y) {
    headPixels += __builtin_popcount(font.glyphs[1][y]);
    blankPixels += __builtin_popcount(font.glyphs[32][y]);
  }
  EXPECT_GT(headPixels, 10);
  EXPECT_EQ(blankPixels, 0);
}

TEST(Font, AMissingFileNamesThePackage) {
  try {
    loadConsoleFont("/nonexistent/alt-8x8.psf.gz");
    FAIL() << "no error";
  } catch (const PlatformError& error) {
    EXPECT_NE(std::string(error.what()).find("console-data"), std::string::npos);
  }
}

TEST(Font, BytesThatAreNotAnEightByEightFontAreRefused) {
  Font font;
  const std::uint8_t psf2[] = {0x72, 0xB5, 0x4A, 0x86};
  EXPECT_FALSE(parsePsf1(psf2, sizeof psf2, font));
  std::uint8_t tall[4 + 256 * 16] = {0x36, 0x04, 0x00, 16};
  EXPECT_FALSE(parsePsf1(tall, sizeof tall, font));
  std::uint8_t cut[100] = {0x36, 0x04, 0x00, 8};
  EXPECT_FALSE(parsePsf1(cut, sizeof cut, font));
}

}  // namespace
}  // namespace snake40
