// terminal_colours.cpp -- the EGA colours as a terminal's own colours
#include "devices/terminal/terminal_colours.h"

#include <climits>

#include "platform/ega_palette.h"

namespace snake40 {

namespace {

// The EGA colours in the order of the ANSI colours of a 16-colour terminal.
constexpr short ansiOfEga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

std::uint32_t rgbOf(const Rgb& colour) {
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// The colours 16 to 255 of the xterm palette: a 6x6x6 cube and a ramp of 24 greys.
std::uint32_t xtermRgb(int index) {
  if (index >= 232) {
    const std::uint32_t grey = 8 + 10 * static_cast<std::uint32_t>(index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
  const int cube = index - 16;
  return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
}

}  // namespace

short nearestXtermColour(std::uint32_t rgb) {
  int best = 16;
  long bestDistance = LONG_MAX;
  for (int index = 16; index < 256; ++index) {
    const std::uint32_t other = xtermRgb(index);
    long distance = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
      const long difference =
          static_cast<long>(rgb >> shift & 0xFF) - static_cast<long>(other >> shift & 0xFF);
      distance += difference * difference;
    }
    if (distance < bestDistance) bestDistance = distance, best = index;
  }
  return static_cast<short>(best);
}

ColourDepth colourDepthOf(int colours, bool canSetColours) {
  if (!canSetColours || colours < 8) return ColourDepth::none;
  return colours >= 256  ? ColourDepth::xterm256
         : colours >= 16 ? ColourDepth::sixteen
                         : ColourDepth::eight;
}

TerminalColours terminalColours(ColourDepth depth) {
  TerminalColours colours;
  colours.depth = depth;
  for (int egaColour = 0; egaColour < 16; ++egaColour) {
    switch (depth) {
      case ColourDepth::xterm256:
        colours.ofEga[egaColour] = nearestXtermColour(rgbOf(egaPalette[egaColour]));
        break;
      case ColourDepth::sixteen:
        colours.ofEga[egaColour] = ansiOfEga[egaColour];
        break;
      case ColourDepth::eight:  // the bright half is the dark half drawn bold
        colours.ofEga[egaColour] = static_cast<short>(ansiOfEga[egaColour] & 7);
        break;
      case ColourDepth::none:
        colours.ofEga[egaColour] = -1;
        break;
    }
  }
  return colours;
}

Pen penOf(const TerminalColours& colours, int colour, int background) {
  Pen pen;
  if (colours.depth == ColourDepth::none) {
    pen.reverse = background != ega::black;  // a filled screen still shows
    return pen;
  }
  pen.foreground = colours.ofEga[colour & 15];
  pen.background = colours.ofEga[background & 15];
  pen.bold = colours.depth == ColourDepth::eight && colour >= 8;
  return pen;
}

}  // namespace snake40
