// terminal_colours.cpp -- the EGA colours as a terminal's own colours
#include "devices/terminal/terminal_colours.h"

#include <climits>
#include <cstring>
#include <initializer_list>

#include "platform/ega_palette.h"

namespace snake40 {

namespace {

// The EGA colours in the order of the ANSI colours of a 16-colour terminal.
constexpr short ansiOfEga[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

// Packs the channels as 0xRRGGBB, the layout xtermRgb also returns, so nearestXtermColour can
// compare the two channel by channel.
std::uint32_t rgbOf(const Rgb& colour) {
  return std::uint32_t{colour.red} << 16 | std::uint32_t{colour.green} << 8 | colour.blue;
}

// The colours 16 to 255 of the xterm palette: a 6x6x6 cube and a ramp of 24 greys.
std::uint32_t xtermRgb(int index) {
  // The ramp runs from 8 at index 232 to 238 at 255. An index below 16 must not come here: it
  // would make the cube number below negative.
  if (index >= 232) {
    const std::uint32_t grey = 8 + 10 * static_cast<std::uint32_t>(index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  constexpr std::uint32_t levels[6] = {0, 95, 135, 175, 215, 255};
  // Red changes slowest and blue fastest: index 130 gives cube 114, so levels 3, 1 and 0, which is
  // 175, 95, 0.
  const int cube = index - 16;
  return levels[cube / 36] << 16 | levels[cube / 6 % 6] << 8 | levels[cube % 6];
}

// "170;85;0": how many characters.
std::uint8_t writeRgb(const Rgb& colour, char* to) {
  // Writes no closing zero, so the returned length must be kept. The longest text, "255;255;255",
  // takes 11 characters.
  char* at = to;
  for (const int level : {colour.red, colour.green, colour.blue}) {
    if (at != to) *at++ = ';';
    if (level >= 100) *at++ = static_cast<char>('0' + level / 100);
    // Tests the whole level, not its tens digit, so that 105 keeps its inner zero.
    if (level >= 10) *at++ = static_cast<char>('0' + level / 10 % 10);
    *at++ = static_cast<char>('0' + level % 10);
  }
  return static_cast<std::uint8_t>(at - to);
}

}  // namespace

bool takesRgbColours(const char* colorterm, const TerminalDescription& description) {
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return true;
  // RGB is a flag in most descriptions, but may be a number or a string.
  const bool flagged =
      description.flag != nullptr && (description.flag("RGB") || description.flag("Tc"));
  // A missing number is reported as -1, so only a positive one counts.
  const bool numbered = description.number != nullptr && description.number("RGB") > 0;
  const bool written = description.text != nullptr && description.text("RGB") != nullptr;
  return flagged || numbered || written;
}

// Tries all 240 colours for the smallest sum of squared channel differences. 0xAAAAAA gets grey
// 248 (168 a channel, distance 12) rather than the cube's 175s (distance 75). On a tie the lower
// index stays.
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

// The 24-bit answer counts only once the terminal can set colours and has at least 8. Counts
// between the steps round down: 88 colours give sixteen.
ColourDepth colourDepthOf(int colours, bool canSetColours, bool takesRgb) {
  if (!canSetColours || colours < 8) return ColourDepth::none;
  return takesRgb         ? ColourDepth::direct
         : colours >= 256 ? ColourDepth::xterm256
         : colours >= 16  ? ColourDepth::sixteen
                          : ColourDepth::eight;
}

TerminalColours terminalColours(ColourDepth depth) {
  TerminalColours colours;
  colours.depth = depth;
  for (int egaColour = 0; egaColour < 16; ++egaColour) {
    switch (depth) {
      case ColourDepth::direct:
        // Not a terminal colour number here but an index into rgb, which writeRgbPen looks up.
        colours.ofEga[egaColour] = static_cast<short>(egaColour);
        colours.rgbLength[egaColour] = writeRgb(egaPalette[egaColour], colours.rgb[egaColour]);
        break;
      case ColourDepth::xterm256:
        colours.ofEga[egaColour] = nearestXtermColour(rgbOf(egaPalette[egaColour]));
        break;
      case ColourDepth::sixteen:
        colours.ofEga[egaColour] = ansiOfEga[egaColour];
        break;
      case ColourDepth::eight:  // the bright half is the dark half drawn bold
        // EGA 12 maps to ANSI 9, and 9 & 7 is 1, the same as EGA 4; penOf tells the two apart by
        // bold.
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
  // Bold follows the foreground alone, so at this depth a bright background is drawn as its dark
  // half.
  pen.bold = colours.depth == ColourDepth::eight && colour >= 8;
  return pen;
}

[[gnu::hot]] std::size_t writeRgbPen(const TerminalColours& colours, int foreground, int background,
                                     char* to) {
  // With nothing to set, the sequence would be a bare "\033[m", which resets every attribute.
  if (foreground < 0 && background < 0) return 0;
  char* at = to;
  auto put = [&at](const char* text, std::size_t length) {
    std::memcpy(at, text, length);
    at += length;
  };
  put("\033[", 2);
  if (foreground >= 0) {
    put("38;2;", 5);
    put(colours.rgb[foreground & 15], colours.rgbLength[foreground & 15]);
  }
  if (background >= 0) {
    // The semicolon is needed only after a foreground. With both colours at their longest the
    // sequence takes 2 + 5 + 11 + 6 + 11 + 1 = 36 bytes, within rgbPenRoom.
    put(foreground >= 0 ? ";48;2;" : "48;2;", foreground >= 0 ? 6 : 5);
    put(colours.rgb[background & 15], colours.rgbLength[background & 15]);
  }
  put("m", 1);
  return static_cast<std::size_t>(at - to);
}

}  // namespace snake40
