// picture_scaler_test.cpp -- the picture as the window shows it at 960x720
#include "devices/common/picture_scaler.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/device.h"

namespace snake40 {
namespace {

std::vector<std::uint8_t> scaled(const std::vector<std::uint8_t>& indexes, int width, int height) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
  scalePicture(indexes.data(), width, height, rgb.data());
  return rgb;
}

bool isColour(const std::uint8_t* at, const Rgb& colour) {
  return at[0] == colour.red && at[1] == colour.green && at[2] == colour.blue;
}

TEST(PictureScaler, At960x720ColumnsAreThreePixelsAndRowsAreMixedOnlyAtEdges) {
  // Columns alternate light blue and yellow; the lowest picture row is white.
  std::vector<std::uint8_t> picture(pixelWidth * pixelHeight);
  for (int y = 0; y < pixelHeight; ++y)
    for (int x = 0; x < pixelWidth; ++x)
      picture[static_cast<std::size_t>(y * pixelWidth + x)] =
          y == pixelHeight - 1 ? 15 : (x % 2 == 0 ? 9 : 14);
  const std::vector<std::uint8_t> rgb = scaled(picture, 960, 720);
  for (int x = 0; x < 960; ++x) {
    SCOPED_TRACE(x);
    EXPECT_TRUE(
        isColour(&rgb[static_cast<std::size_t>(x * 3)], egaPalette[(x / 3) % 2 == 0 ? 9 : 14]));
  }
  // The bottom row of the image is the white picture row, unmixed.
  EXPECT_TRUE(isColour(&rgb[static_cast<std::size_t>((719 * 960 + 5) * 3)], egaPalette[15]));
}

TEST(PictureScaler, AWideImageIsBlackBesideThePicture) {
  std::vector<std::uint8_t> picture(pixelWidth * pixelHeight, 12);
  const std::vector<std::uint8_t> rgb = scaled(picture, 1280, 720);  // 960x720 in the middle
  EXPECT_TRUE(isColour(&rgb[0], egaPalette[0]));
  EXPECT_TRUE(isColour(&rgb[static_cast<std::size_t>(159 * 3)], egaPalette[0]));
  EXPECT_TRUE(isColour(&rgb[static_cast<std::size_t>(160 * 3)], egaPalette[12]));
  EXPECT_TRUE(isColour(&rgb[static_cast<std::size_t>((360 * 1280 + 1119) * 3)], egaPalette[12]));
  EXPECT_TRUE(isColour(&rgb[static_cast<std::size_t>((360 * 1280 + 1120) * 3)], egaPalette[0]));
}

}  // namespace
}  // namespace snake40
