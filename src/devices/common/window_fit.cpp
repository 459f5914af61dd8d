// window_fit.cpp -- where the 320x200 picture goes in a window of any size
#include "devices/common/window_fit.h"

#include "platform/device.h"

namespace snake40 {

WindowFit fitPicture(int windowWidth, int windowHeight) {
  if (windowWidth < 4 || windowHeight < 3) return WindowFit{};
  // Whole steps of 4x3 keep the shape exact; at most 3 pixels of each side go unused.
  const int steps = windowWidth / 4 < windowHeight / 3 ? windowWidth / 4 : windowHeight / 3;
  WindowFit fit;
  fit.width = 4 * steps;
  fit.height = 3 * steps;
  fit.x = (windowWidth - fit.width) / 2;
  fit.y = (windowHeight - fit.height) / 2;
  const int acrossFactor = fit.width / pixelWidth, downFactor = fit.height / pixelHeight;
  fit.prescale = acrossFactor < downFactor ? acrossFactor : downFactor;
  if (fit.prescale < 1) fit.prescale = 1;  // below 320x200: only shrunk smoothly
  return fit;
}

}  // namespace snake40
