// terminal_colours.h -- the EGA colours as a terminal's own colours
//
// The player's palette is never changed: the picture takes the terminal's
// nearest colours instead. A terminal of 256 colours gets the xterm cube and
// grey ramp (which no theme changes), one of 16 the ANSI colours, one of 8
// the dark half with bold for the bright half, one without colours reverse
// video where a flood fill paints the background.
#pragma once

#include <cstdint>

namespace snake40 {

enum class ColourDepth : std::uint8_t { none, eight, sixteen, xterm256 };

// How many colours the terminal has, and whether it can set them: the depth
// the picture is drawn at.
ColourDepth colourDepthOf(int colours, bool canSetColours);

// What the terminal is told to draw with: its colour numbers (-1 for its own
// default), bold, reverse.
struct Pen {
  short foreground = -1;
  short background = -1;
  bool bold = false;
  bool reverse = false;
  friend constexpr bool operator==(const Pen&, const Pen&) = default;
};

struct TerminalColours {
  ColourDepth depth = ColourDepth::none;
  short ofEga[16] = {};  // the terminal's colour for each EGA colour
};

TerminalColours terminalColours(ColourDepth depth);

// The pen for a cell of EGA colour and background (0 to 15 each).
Pen penOf(const TerminalColours& colours, int colour, int background);

// The colour 16 to 255 of the xterm palette nearest to 0xRRGGBB.
short nearestXtermColour(std::uint32_t rgb);

}  // namespace snake40
