// picture_scaler.h -- the 320x200 picture enlarged to any fit, as the window shows it
//
// One loop draws the picture, or any region of it, into pixels of the
// caller's format: the window into its surface, a screenshot into RGB bytes.
// Both give the same pixels.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "devices/common/window_fit.h"
#include "platform/ega_palette.h"

namespace snake40 {

// Where one window pixel takes its colour from, along one axis: between two
// picture pixels, with the share of the second in 256ths.
struct Tap {
  int first = 0;
  int second = 0;
  int share = 0;
};

// The picture's pixels along one axis, enlarged `prescale` times with hard
// edges and then smoothly to `length` window pixels, sampled at the centre of
// each window pixel as a graphics card's linear filter does. So a window
// pixel is one picture pixel's colour, or a mix of two neighbours on the
// boundary between them. `firstUse` and `endUse` give, for every picture
// pixel, the window pixels whose colour depends on it.
void makeTaps(int pictureLength, int prescale, int length, std::vector<Tap>& taps,
              std::vector<int>& firstUse, std::vector<int>& endUse);

// The colour of a window pixel from the four picture pixels around its
// sample (a b on the upper row, c d on the lower), mixed by the taps' shares.
Rgb mixPixels(int a, int b, int c, int d, const Tap& across, const Tap& down);

// The taps of one fit, made once for each size the picture is shown at.
struct PictureScale {
  WindowFit fit;
  std::vector<Tap> columns, rows;
  std::vector<int> columnFirstUse, columnEndUse, rowFirstUse, rowEndUse;
};

// The taps for the fit; none for the empty fit.
void setScale(PictureScale& scale, const WindowFit& fit);

// Pixels from left to right and top to bottom, the right and bottom ends not in it.
struct PixelRegion {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  friend bool operator==(const PixelRegion&, const PixelRegion&) = default;
};

// The window pixels, counted from the fit's corner, whose colours depend on
// the picture pixels of `changed`; empty for an empty `changed`.
PixelRegion regionShowing(const PictureScale& scale, const PixelRegion& changed);

// The fit's whole rectangle, counted from its corner.
PixelRegion wholeFit(const PictureScale& scale);

// Where scaled pixels go, in their owner's format: each pixel `bytesPerPixel`
// bytes (1 to 4) of a value in the machine's byte order, 3 bytes lowest first.
struct PixelSink {
  std::uint8_t* corner = nullptr;  // the fit's top left pixel
  std::ptrdiff_t pitch = 0;        // bytes from one row to the next
  int bytesPerPixel = 3;
  std::uint32_t colours[16] = {};  // the value of each palette colour
  // The value of a mix of colours; the boundaries of pixels alone need it.
  std::uint32_t (*mixed)(const void* format, Rgb colour) = nullptr;
  const void* format = nullptr;
};

// RGB bytes, red first, `pitch` bytes a row.
PixelSink rgbSink(std::uint8_t* corner, std::ptrdiff_t pitch);

// Draws the window pixels of `region` (inside the fit, counted from its
// corner) from the picture's colour indexes into the sink.
void scaleRegion(const std::uint8_t* indexes, const PictureScale& scale, const PixelRegion& region,
                 const PixelSink& sink);

// The whole picture (colour indexes, 320x200) scaled into the fit's
// rectangle of a width x height image of RGB bytes, the rest black.
void scalePicture(const std::uint8_t* indexes, int width, int height, std::uint8_t* rgb);

}  // namespace snake40
