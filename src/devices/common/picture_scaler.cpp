// picture_scaler.cpp -- the 320x200 picture enlarged to any fit, as the window shows it
#include "devices/common/picture_scaler.h"

#include <cstring>

#include "platform/device.h"

namespace snake40 {

void makeTaps(int pictureLength, int prescale, int length, std::vector<Tap>& taps,
              std::vector<int>& firstUse, std::vector<int>& endUse) {
  const long long enlarged = static_cast<long long>(pictureLength) * prescale;
  taps.assign(static_cast<std::size_t>(length), Tap{});
  firstUse.assign(static_cast<std::size_t>(pictureLength), length);
  endUse.assign(static_cast<std::size_t>(pictureLength), 0);
  for (int d = 0; d < length; ++d) {
    // Twice the sample's place among the enlarged pixels' centres, in units of 1/length.
    const long long place = (2LL * d + 1) * enlarged - length;
    Tap& tap = taps[static_cast<std::size_t>(d)];
    if (place > 0) {
      const long long whole = place / (2LL * length), part = place % (2LL * length);
      const long long next = whole + 1 < enlarged ? whole + 1 : enlarged - 1;
      tap.first = static_cast<int>((whole < enlarged ? whole : enlarged - 1) / prescale);
      tap.second = static_cast<int>(next / prescale);
      tap.share = tap.first == tap.second ? 0 : static_cast<int>(part * 256 / (2LL * length));
      if (tap.share == 0) tap.second = tap.first;
    }
    for (int p : {tap.first, tap.second}) {
      auto& first = firstUse[static_cast<std::size_t>(p)];
      auto& end = endUse[static_cast<std::size_t>(p)];
      if (d < first) first = d;
      if (d + 1 > end) end = d + 1;
    }
  }
}

Rgb mixPixels(int a, int b, int c, int d, const Tap& across, const Tap& down) {
  const int right256 = across.share, left256 = 256 - across.share;
  const int lower256 = down.share, upper256 = 256 - down.share;
  const auto mix = [&](std::uint8_t Rgb::*channel) {
    const int above = egaPalette[a].*channel * left256 + egaPalette[b].*channel * right256;
    const int below = egaPalette[c].*channel * left256 + egaPalette[d].*channel * right256;
    return static_cast<std::uint8_t>((above * upper256 + below * lower256 + 32768) >> 16);
  };
  return Rgb{mix(&Rgb::red), mix(&Rgb::green), mix(&Rgb::blue)};
}

void scalePicture(const std::uint8_t* indexes, int width, int height, std::uint8_t* rgb) {
  std::memset(rgb, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  const WindowFit fit = fitPicture(width, height);
  if (fit.width <= 0) return;
  std::vector<Tap> columns, rows;
  std::vector<int> firstUse, endUse;
  makeTaps(pixelWidth, fit.prescale, fit.width, columns, firstUse, endUse);
  makeTaps(pixelHeight, fit.prescale, fit.height, rows, firstUse, endUse);
  for (int y = 0; y < fit.height; ++y) {
    const Tap& down = rows[static_cast<std::size_t>(y)];
    const std::uint8_t* upper = indexes + down.first * pixelWidth;
    const std::uint8_t* lower = indexes + down.second * pixelWidth;
    std::uint8_t* out =
        rgb + (static_cast<std::size_t>(fit.y + y) * static_cast<std::size_t>(width) +
               static_cast<std::size_t>(fit.x)) *
                  3;
    for (int x = 0; x < fit.width; ++x, out += 3) {
      const Tap& across = columns[static_cast<std::size_t>(x)];
      const Rgb colour =
          mixPixels(upper[across.first] & 15, upper[across.second] & 15, lower[across.first] & 15,
                    lower[across.second] & 15, across, down);
      out[0] = colour.red;
      out[1] = colour.green;
      out[2] = colour.blue;
    }
  }
}

}  // namespace snake40
