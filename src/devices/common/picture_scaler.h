// picture_scaler.h -- the 320x200 picture enlarged to any fit, as the window shows it
//
// The window draws with these taps straight into its surface; a screenshot
// draws the whole picture with them into RGB bytes. Both give the same pixels.
#pragma once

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

// The whole picture (colour indexes, 320x200) scaled into the fit's
// rectangle of a width x height image of RGB bytes, the rest black.
void scalePicture(const std::uint8_t* indexes, int width, int height, std::uint8_t* rgb);

}  // namespace snake40
