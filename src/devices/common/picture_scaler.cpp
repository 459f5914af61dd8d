// picture_scaler.cpp -- the 320x200 picture enlarged to any fit, as the window shows it
#include "devices/common/picture_scaler.h"

#include <cstring>

#include "platform/device.h"

namespace snake40 {

void makeTaps(int pictureLength, int prescale, int length, std::vector<Tap>& taps,
              std::vector<int>& firstUse, std::vector<int>& endUse) {
  // Widened before multiplying, since the products below could outgrow an int.
  const long long enlarged = static_cast<long long>(pictureLength) * prescale;
  taps.assign(static_cast<std::size_t>(length), Tap{});
  // A first use of length with an end of 0 is an empty range. The loop below narrows it by minimum
  // and maximum, and a picture pixel that is never sampled keeps it.
  firstUse.assign(static_cast<std::size_t>(pictureLength), length);
  endUse.assign(static_cast<std::size_t>(pictureLength), 0);
  for (int d = 0; d < length; ++d) {
    // Twice the sample's place among the enlarged pixels' centres, in units of 1/length.
    const long long place = (2LL * d + 1) * enlarged - length;
    Tap& tap = taps[static_cast<std::size_t>(d)];
    if (place > 0) {
      // For 320 pixels, prescale 2 and length 800, d = 2 gives place 2400: whole 1, part 800.
      // Enlarged pixels 1 and 2 belong to picture pixels 0 and 1, so the share is 800 * 256 / 1600
      // = 128, an even mix. At place 0 or below, the tap keeps its zeros and shows picture pixel
      // 0.
      const long long whole = place / (2LL * length), part = place % (2LL * length);
      // Past the last enlarged pixel's centre there is no neighbour, so the last one stands in for
      // it and the index stays inside the picture.
      const long long next = whole + 1 < enlarged ? whole + 1 : enlarged - 1;
      tap.first = static_cast<int>((whole < enlarged ? whole : enlarged - 1) / prescale);
      tap.second = static_cast<int>(next / prescale);
      tap.share = tap.first == tap.second ? 0 : static_cast<int>(part * 256 / (2LL * length));
      // A share cut down to 0 takes nothing from the second pixel. Folding it into the first keeps
      // it out of the use ranges, and lets scaleRows rely on both indexes being equal whenever the
      // share is 0.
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

// Each pair of shares adds up to 256, so the four weights add up to 65536 and the shift by 16
// undoes them; adding 32768 rounds to nearest. An even mix of 0 and 255 across gives 32640, then
// 8355840 after the rows, and comes out as 128. The indexes are not masked here, so callers pass 0
// to 15.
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

void setScale(PictureScale& scale, const WindowFit& fit) {
  if (fit.width <= 0) {
    scale = PictureScale{};
    return;
  }
  scale.fit = fit;
  makeTaps(pixelWidth, fit.prescale, fit.width, scale.columns, scale.columnFirstUse,
           scale.columnEndUse);
  makeTaps(pixelHeight, fit.prescale, fit.height, scale.rows, scale.rowFirstUse, scale.rowEndUse);
}

namespace {

// The window pixels along one axis that depend on the picture pixels from..end;
// a picture pixel that no window pixel samples has none.
void usesOf(const std::vector<int>& firstUse, const std::vector<int>& endUse, int from, int end,
            int& first, int& last) {
  // Needs from < end. An unsampled picture pixel holds length and 0, which can neither lower the
  // minimum nor raise the maximum.
  first = firstUse[static_cast<std::size_t>(from)];
  last = 0;
  for (int p = from; p < end; ++p) {
    const auto at = static_cast<std::size_t>(p);
    if (firstUse[at] < first) first = firstUse[at];
    if (endUse[at] > last) last = endUse[at];
  }
}

template <int Bytes>
void putPixel(std::uint8_t* at, std::uint32_t value) {
  if constexpr (Bytes == 4) {
    std::memcpy(at, &value, 4);
  } else if constexpr (Bytes == 2) {
    // Narrowed by value first: copying two bytes straight out of the 32-bit value would take the
    // wrong half on a big-endian machine.
    const auto narrow = static_cast<std::uint16_t>(value);
    std::memcpy(at, &narrow, 2);
  } else if constexpr (Bytes == 3) {
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16)};
    std::memcpy(at, bytes, 3);
  } else {
    *at = static_cast<std::uint8_t>(value);
  }
}

template <int Bytes>
void scaleRows(const std::uint8_t* indexes, const PictureScale& scale, const PixelRegion& region,
               const PixelSink& sink) {
  const Tap* const columns = scale.columns.data();
  const Tap* const rows = scale.rows.data();
  std::uint32_t colours[16];
  std::memcpy(colours, sink.colours, sizeof colours);
  const auto width = static_cast<std::size_t>(region.right - region.left) * Bytes;
  std::uint32_t pairMix[256] = {};  // by upper colour times 16 plus lower colour
  for (int y = region.top; y < region.bottom; ++y) {
    const Tap& down = rows[y];
    std::uint8_t* out = sink.corner + y * sink.pitch + region.left * Bytes;
    // A row that shows one picture row unmixed, as the row above it did, is that row again.
    if (y > region.top && down.share == 0) {
      // Only a row already drawn in this call may be copied, hence the test against region.top.
      // Equal first rows with no share on either side mean equal pixels, and the copy covers just
      // the region's width.
      const Tap& above = rows[y - 1];
      if (above.share == 0 && above.first == down.first) {
        std::memcpy(out, out - sink.pitch, width);
        continue;
      }
    }
    const std::uint8_t* upper = indexes + down.first * pixelWidth;
    const std::uint8_t* lower = indexes + down.second * pixelWidth;
    // A window pixel on a whole picture column mixes only the colours above
    // and below, by this row's share: each of those pairs is mixed once a row.
    std::uint64_t pairsMixed[4] = {};
    for (int x = region.left; x < region.right; ++x, out += Bytes) {
      const Tap& across = columns[x];
      const int a = upper[across.first] & 15, b = upper[across.second] & 15;
      const int c = lower[across.first] & 15, d = lower[across.second] & 15;
      // Four equal indexes need no mixing, since the weights would give the same colour back.
      // Where both shares are 0 the taps point at one picture pixel, so unmixed pixels always end
      // here.
      if (a == b && a == c && a == d) {
        putPixel<Bytes>(out, colours[a]);
      } else if (across.share == 0) {
        // The 256 possible pairs have one bit each in four 64-bit words: a = 4 and c = 9 make pair
        // 73, which is bit 9 of word 1. The bits are cleared for every row but pairMix is not, so
        // an entry counts only once its bit is set.
        const int pair = a << 4 | c;
        std::uint64_t& known = pairsMixed[pair >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (pair & 63);
        if ((known & bit) == 0) {
          pairMix[pair] = sink.mixed(sink.format, mixPixels(a, a, c, c, across, down));
          known |= bit;
        }
        putPixel<Bytes>(out, pairMix[pair]);
      } else {
        putPixel<Bytes>(out, sink.mixed(sink.format, mixPixels(a, b, c, d, across, down)));
      }
    }
  }
}

// Red goes in the lowest byte because putPixel writes three bytes lowest first, which gives red,
// green, blue in memory.
std::uint32_t packRgb(const void*, Rgb colour) {
  return static_cast<std::uint32_t>(colour.red) | static_cast<std::uint32_t>(colour.green) << 8 |
         static_cast<std::uint32_t>(colour.blue) << 16;
}

}  // namespace

PixelRegion regionShowing(const PictureScale& scale, const PixelRegion& changed) {
  if (scale.fit.width <= 0 || changed.left >= changed.right || changed.top >= changed.bottom)
    return PixelRegion{};
  PixelRegion region;
  usesOf(scale.columnFirstUse, scale.columnEndUse, changed.left, changed.right, region.left,
         region.right);
  usesOf(scale.rowFirstUse, scale.rowEndUse, changed.top, changed.bottom, region.top,
         region.bottom);
  // If no window pixel samples the changed ones, usesOf leaves the start at length and the end at
  // 0; that becomes the plain empty region here.
  if (region.left >= region.right || region.top >= region.bottom) return PixelRegion{};
  return region;
}

PixelRegion wholeFit(const PictureScale& scale) {
  return PixelRegion{0, scale.fit.width, 0, scale.fit.height};
}

PixelSink rgbSink(std::uint8_t* corner, std::ptrdiff_t pitch) {
  PixelSink sink;
  sink.corner = corner;
  sink.pitch = pitch;
  sink.bytesPerPixel = 3;
  // The palette goes through the same packing as the mixes, so flat and mixed pixels share one
  // format.
  for (int i = 0; i < 16; ++i) sink.colours[i] = packRgb(nullptr, egaPalette[i]);
  sink.mixed = packRgb;
  return sink;
}

void scaleRegion(const std::uint8_t* indexes, const PictureScale& scale, const PixelRegion& region,
                 const PixelSink& sink) {
  if (region.left >= region.right || region.top >= region.bottom) return;
  // The pixel size is chosen once per region, so the inner loops are compiled for a fixed size.
  // Any size other than 2, 3 or 4 is drawn as one byte.
  switch (sink.bytesPerPixel) {
    case 4:
      scaleRows<4>(indexes, scale, region, sink);
      break;
    case 3:
      scaleRows<3>(indexes, scale, region, sink);
      break;
    case 2:
      scaleRows<2>(indexes, scale, region, sink);
      break;
    default:
      scaleRows<1>(indexes, scale, region, sink);
      break;
  }
}

void scalePicture(const std::uint8_t* indexes, int width, int height, std::uint8_t* rgb) {
  // The buffer must hold width * height * 3 bytes. Clearing it first is what makes the margins
  // black, as the scaler writes only inside the fit.
  std::memset(rgb, 0, static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  PictureScale scale;
  setScale(scale, fitPicture(width, height));
  const WindowFit& fit = scale.fit;
  const std::size_t corner = (static_cast<std::size_t>(fit.y) * static_cast<std::size_t>(width) +
                              static_cast<std::size_t>(fit.x)) *
                             3;
  // The pitch is that of the whole image, not of the fit, so each scaled row starts directly below
  // the last and the side margins are stepped over.
  scaleRegion(indexes, scale, wholeFit(scale), rgbSink(rgb + corner, std::ptrdiff_t{width} * 3));
}

}  // namespace snake40
