// terminal_colours.h -- the EGA colours as a terminal's own colours
//
// The player's palette is never changed. A terminal that takes 24-bit
// colours is sent the EGA's own sixteen as red, green and blue; the others
// get their nearest colours: a terminal of 256 colours the xterm cube and
// grey ramp (which no theme changes), one of 16 the ANSI colours, one of 8
// the dark half with bold for the bright half, one without colours reverse
// video where a flood fill paints the background.
#pragma once

#include <cstddef>
#include <cstdint>

#include "devices/terminal/terminal_description.h"

namespace snake40 {

// direct: the EGA's colours themselves, in 24 bits.
enum class ColourDepth : std::uint8_t { none, eight, sixteen, xterm256, direct };

// Whether the terminal says it takes 24-bit colours: COLORTERM (given here,
// null when unset) is truecolor or 24bit, or its description has the RGB
// capability, or tmux's Tc.
bool takesRgbColours(const char* colorterm, const TerminalDescription& description);

// How many colours the terminal has, whether it can set them, and whether
// it takes 24-bit ones: the depth the picture is drawn at. A terminal that
// can set no colours gets none, whatever it says of 24 bits.
ColourDepth colourDepthOf(int colours, bool canSetColours, bool takesRgb = false);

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
  short ofEga[16] = {};  // the terminal's colour for each EGA colour; direct: the EGA colour
  // direct: each EGA colour's red, green and blue as the terminal reads them, "170;85;0".
  char rgb[16][12] = {};
  std::uint8_t rgbLength[16] = {};
};

TerminalColours terminalColours(ColourDepth depth);

// The pen for a cell of EGA colour and background (0 to 15 each).
Pen penOf(const TerminalColours& colours, int colour, int background);

// The one control sequence that sets a direct pen's foreground, background
// or both (-1: leave it), "\033[38;2;R;G;B;48;2;R;G;Bm": how many bytes it
// wrote to `to`, which has room for rgbPenRoom; none when both are left.
inline constexpr std::size_t rgbPenRoom = 40;
std::size_t writeRgbPen(const TerminalColours& colours, int foreground, int background, char* to);

// The colour 16 to 255 of the xterm palette nearest to 0xRRGGBB.
short nearestXtermColour(std::uint32_t rgb);

}  // namespace snake40
