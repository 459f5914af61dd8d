// picture_scaler_test.cpp -- the picture as the window shows it at 960x720
#include "devices/common/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstring>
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

// A pixel format of a sink: its bytes a pixel and its value of a colour.
struct SinkFormat {
  const char* name;
  int bytesPerPixel;
  std::uint32_t (*map)(const void*, Rgb);
};

std::uint32_t packedRgb(const void*, Rgb c) {
  return c.red | static_cast<std::uint32_t>(c.green) << 8 |
         static_cast<std::uint32_t>(c.blue) << 16;
}
std::uint32_t xrgb8888(const void*, Rgb c) {
  return static_cast<std::uint32_t>(c.red) << 16 | static_cast<std::uint32_t>(c.green) << 8 |
         c.blue;
}
std::uint32_t rgb565(const void*, Rgb c) {
  return static_cast<std::uint32_t>(c.red >> 3) << 11 |
         static_cast<std::uint32_t>(c.green >> 2) << 5 | static_cast<std::uint32_t>(c.blue >> 3);
}
std::uint32_t rgb332(const void*, Rgb c) {
  return static_cast<std::uint32_t>(c.red >> 5) << 5 |
         static_cast<std::uint32_t>(c.green >> 5) << 2 | static_cast<std::uint32_t>(c.blue >> 6);
}

constexpr SinkFormat sinkFormats[] = {{"RGB bytes", 3, packedRgb},
                                      {"XRGB8888", 4, xrgb8888},
                                      {"RGB565", 2, rgb565},
                                      {"RGB332", 1, rgb332}};

constexpr std::uint8_t untouched = 0xA5;

// An image of a sink's format with a few bytes more in each row than its
// pixels take, all of it `untouched` to begin with.
struct SinkImage {
  SinkImage(const SinkFormat& sinkFormat, int imageWidth, int imageHeight)
      : format(sinkFormat),
        width(imageWidth),
        height(imageHeight),
        pitch(imageWidth * sinkFormat.bytesPerPixel + 5),
        bytes(static_cast<std::size_t>(pitch * imageHeight), untouched) {
    setScale(scale, fitPicture(width, height));
  }
  PixelSink sink() {
    PixelSink sink;
    sink.corner = bytes.data() + scale.fit.y * pitch + scale.fit.x * format.bytesPerPixel;
    sink.pitch = pitch;
    sink.bytesPerPixel = format.bytesPerPixel;
    for (int i = 0; i < 16; ++i) sink.colours[i] = format.map(nullptr, egaPalette[i]);
    sink.mixed = format.map;
    return sink;
  }
  std::uint32_t at(int x, int y) const {
    std::uint32_t value = 0;
    const std::uint8_t* from = bytes.data() + y * pitch + x * format.bytesPerPixel;
    for (int i = 0; i < format.bytesPerPixel; ++i)
      value |= static_cast<std::uint32_t>(from[i]) << (8 * i);
    return value;
  }
  const SinkFormat& format;
  int width, height, pitch;
  std::vector<std::uint8_t> bytes;
  PictureScale scale;
};

std::vector<std::uint8_t> squares(int seed) {
  std::vector<std::uint8_t> picture(pixelWidth * pixelHeight);
  for (int y = 0; y < pixelHeight; ++y)
    for (int x = 0; x < pixelWidth; ++x)
      picture[static_cast<std::size_t>(y * pixelWidth + x)] =
          static_cast<std::uint8_t>((x / 8 * 7 + y / 8 * 3 + seed) % 16);
  return picture;
}

// Every pixel of the fit is the format's value of what the PNG's RGB image
// has there, and nothing outside the fit was written.
void expectShowsAsRgbDoes(const SinkImage& image, const std::vector<std::uint8_t>& picture) {
  const std::vector<std::uint8_t> rgb = scaled(picture, image.width, image.height);
  const WindowFit& fit = image.scale.fit;
  int wrong = 0, touched = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const bool inFit =
          x >= fit.x && x < fit.x + fit.width && y >= fit.y && y < fit.y + fit.height;
      const std::uint8_t* png = &rgb[static_cast<std::size_t>((y * image.width + x) * 3)];
      if (inFit && image.at(x, y) != image.format.map(nullptr, Rgb{png[0], png[1], png[2]}))
        ++wrong;
      if (!inFit) {
        for (int i = 0; i < image.format.bytesPerPixel; ++i)
          if (image.bytes[static_cast<std::size_t>(
                  y * image.pitch + x * image.format.bytesPerPixel + i)] != untouched)
            ++touched;
      }
    }
    for (int i = image.width * image.format.bytesPerPixel; i < image.pitch; ++i)
      if (image.bytes[static_cast<std::size_t>(y * image.pitch + i)] != untouched) ++touched;
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(touched, 0);
}

// In every pixel format and at sizes whole and not, the one loop draws what
// the RGB image shows, whole and when only the regions of changes are drawn.
TEST(PictureScaler, EveryFormatShowsTheRgbImageWholeAndRegionByRegion) {
  for (const SinkFormat& format : sinkFormats) {
    for (auto [width, height] : std::vector<std::pair<int, int>>{{960, 720},
                                                                 {1280, 720},
                                                                 {960, 1000},
                                                                 {1000, 750},
                                                                 {320, 240},
                                                                 {333, 251},
                                                                 {2000, 1500}}) {
      SCOPED_TRACE(testing::Message() << format.name << " " << width << "x" << height);
      SinkImage image(format, width, height);
      std::vector<std::uint8_t> picture = squares(3);
      scaleRegion(picture.data(), image.scale, wholeFit(image.scale), image.sink());
      expectShowsAsRgbDoes(image, picture);
      unsigned random = 777;
      const auto next = [&random](unsigned below) {
        random = random * 1103515245u + 12345u;
        return static_cast<int>((random >> 8) % below);
      };
      for (int change = 0; change < 80; ++change) {
        // A pixel, a cell, or a run of pixels across cells and rows.
        const int left = next(pixelWidth), top = next(pixelHeight);
        const int right = change % 3 == 0 ? left + 1 : std::min(pixelWidth, left + 1 + next(24));
        const int bottom = change % 3 == 0 ? top + 1 : std::min(pixelHeight, top + 1 + next(10));
        const auto colour = static_cast<std::uint8_t>(next(16));
        for (int y = top; y < bottom; ++y)
          for (int x = left; x < right; ++x)
            picture[static_cast<std::size_t>(y * pixelWidth + x)] =
                (x + y) % 2 == 0 ? colour : static_cast<std::uint8_t>(15 - colour);
        scaleRegion(picture.data(), image.scale,
                    regionShowing(image.scale, PixelRegion{left, right, top, bottom}),
                    image.sink());
      }
      expectShowsAsRgbDoes(image, picture);
    }
  }
}

// The window pixels of a change reach as far as its pixels' taps, and an
// empty change or an empty fit has none.
TEST(PictureScaler, RegionShowingAChange) {
  PictureScale scale;
  setScale(scale, fitPicture(960, 720));  // three window pixels a picture pixel
  EXPECT_EQ(regionShowing(scale, PixelRegion{0, 1, 0, 1}), (PixelRegion{0, 3, 0, 4}));
  EXPECT_EQ(regionShowing(scale, PixelRegion{10, 12, 5, 6}), (PixelRegion{30, 36, 17, 22}));
  EXPECT_EQ(regionShowing(scale, PixelRegion{319, 320, 199, 200}),
            (PixelRegion{957, 960, 716, 720}));
  EXPECT_EQ(regionShowing(scale, PixelRegion{4, 4, 0, 10}), PixelRegion{});
  setScale(scale, fitPicture(2, 2));
  EXPECT_EQ(regionShowing(scale, PixelRegion{0, 320, 0, 200}), PixelRegion{});
  EXPECT_EQ(wholeFit(scale), PixelRegion{});
}

}  // namespace
}  // namespace snake40
