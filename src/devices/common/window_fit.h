// window_fit.h -- where the 320x200 picture goes in a window of any size
#pragma once

namespace snake40 {

// The picture is shown at the 4:3 shape of the monitors the game was made
// for, each of its pixels 6/5 as tall as wide. It is first enlarged by a whole
// factor with hard pixel edges, then smoothly to the destination rectangle, so
// that no row or column of pixels comes out wider than its neighbours.
struct WindowFit {
  int prescale = 0;  // the whole factor of the hard-edged enlargement; 0 when nothing fits
  int x = 0;         // the destination rectangle, in the window's pixels
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowFit&, const WindowFit&) = default;
};

// The largest exactly 4:3 rectangle that fits the window, centred (the rest
// is black), and the largest factor by which 320x200 stays inside it.
// A window smaller than 4x3 pixels gets the empty fit.
WindowFit fitPicture(int windowWidth, int windowHeight);

}  // namespace snake40
