// screenshot_bench.cpp -- what the window's screenshot key costs, and whom
//
// The picture of a real game (docs/screenshots/playing.png, read back to its
// 320x200 colour indexes) in a 960x720 window, as the key takes it: the
// scaling into RGB bytes is the game's thread's share, paid inside the wait;
// the PNG's encoding and its file are the writer thread's, which no frame
// waits for.
#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "devices/common/picture_scaler.h"
#include "devices/window/window_screenshot.h"
#include "platform/device.h"
#include "platform/ega_palette.h"
#include "png/png_file.h"

#ifndef SNAKE40_PLAYING_PNG
#error "SNAKE40_PLAYING_PNG names the picture of a game"
#endif

namespace snake40::bench {
namespace {

constexpr int windowWidth = 960, windowHeight = 720;

// The colour indexes of the picture, from the centre of each picture pixel.
const std::vector<std::uint8_t>& playingIndexes() {
  static const std::vector<std::uint8_t> indexes = [] {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    std::vector<std::uint8_t> rgb;
    if (png_image_begin_read_from_file(&image, SNAKE40_PLAYING_PNG) != 0) {
      image.format = PNG_FORMAT_RGB;
      rgb.resize(PNG_IMAGE_SIZE(image));
      if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) rgb.clear();
    }
    if (rgb.empty() || image.width != windowWidth || image.height != windowHeight) std::abort();
    std::vector<std::uint8_t> out(pixelWidth * pixelHeight);
    for (int y = 0; y < pixelHeight; ++y) {
      for (int x = 0; x < pixelWidth; ++x) {
        const int wx = (2 * x + 1) * windowWidth / (2 * pixelWidth);
        const int wy = (2 * y + 1) * windowHeight / (2 * pixelHeight);
        const std::uint8_t* p = &rgb[(static_cast<std::size_t>(wy) * windowWidth + wx) * 3];
        for (int i = 0; i < 16; ++i)
          if (egaPalette[i].red == p[0] && egaPalette[i].green == p[1] &&
              egaPalette[i].blue == p[2])
            out[static_cast<std::size_t>(y) * pixelWidth + x] = static_cast<std::uint8_t>(i);
      }
    }
    return out;
  }();
  return indexes;
}

std::vector<std::uint8_t> scaled(const PictureScale& scale) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(scale.fit.width) * scale.fit.height * 3);
  scaleRegion(playingIndexes().data(), scale, wholeFit(scale),
              rgbSink(rgb.data(), scale.fit.width * 3));
  return rgb;
}

// The game thread's share: the picture as shown, into RGB bytes.
void BM_ScreenshotScale(benchmark::State& state) {
  PictureScale scale;
  setScale(scale, fitPicture(windowWidth, windowHeight));
  for (auto _ : state) benchmark::DoNotOptimize(scaled(scale));
}
BENCHMARK(BM_ScreenshotScale)->Unit(benchmark::kMillisecond);

// The writer thread's: the PNG encoded...
void BM_ScreenshotEncode(benchmark::State& state) {
  PictureScale scale;
  setScale(scale, fitPicture(windowWidth, windowHeight));
  const std::vector<std::uint8_t> rgb = scaled(scale);
  std::vector<std::uint8_t> png;
  std::string why;
  for (auto _ : state) {
    if (!encodePng(rgb.data(), windowWidth, windowHeight, png, why))
      state.SkipWithError(why.c_str());
  }
  state.counters["png_bytes"] = static_cast<double>(png.size());
}
BENCHMARK(BM_ScreenshotEncode)->Unit(benchmark::kMillisecond);

// ...and encoded and written into a new file of a folder under /tmp.
void BM_ScreenshotWrite(benchmark::State& state) {
  PictureScale scale;
  setScale(scale, fitPicture(windowWidth, windowHeight));
  const std::vector<std::uint8_t> rgb = scaled(scale);
  char folderTemplate[] = "/tmp/snake40-screenshot-bench-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  std::tm local{};
  for (auto _ : state) {
    std::string path, why;
    if (!writeScreenshot(folder, local, rgb, windowWidth, windowHeight, path, why))
      state.SkipWithError(why.c_str());
    state.PauseTiming();
    unlink(path.c_str());
    state.ResumeTiming();
  }
  rmdir(folder.c_str());
}
BENCHMARK(BM_ScreenshotWrite)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace snake40::bench
