// terminal_colours_test.cpp -- the EGA colours in the terminal's own colours, at each depth
#include "devices/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include "platform/ega_palette.h"

namespace snake40 {
namespace {

TEST(TerminalColours, DepthFollowsWhatTheTerminalHas) {
  struct Case {
    int colours;
    bool canSet;
    ColourDepth expected;
  };
  const Case cases[] = {
      {256, true, ColourDepth::xterm256}, {88, true, ColourDepth::sixteen},
      {16, true, ColourDepth::sixteen},   {8, true, ColourDepth::eight},
      {8, false, ColourDepth::none},      {256, false, ColourDepth::none},
      {2, true, ColourDepth::none},       {-1, true, ColourDepth::none},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colourDepthOf(c.colours, c.canSet), c.expected) << c.colours << " " << c.canSet;
}

// Each EGA colour at each depth: the xterm palette's nearest colour past 15
// (no theme changes those), the ANSI colour of the same name, its dark half.
TEST(TerminalColours, EachEgaColourAtEachDepth) {
  const short xterm[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  const short ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const TerminalColours deep = terminalColours(ColourDepth::xterm256);
  const TerminalColours sixteen = terminalColours(ColourDepth::sixteen);
  const TerminalColours eight = terminalColours(ColourDepth::eight);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(deep.ofEga[colour], xterm[colour]) << colour;
    EXPECT_EQ(sixteen.ofEga[colour], ansi[colour]) << colour;
    EXPECT_EQ(eight.ofEga[colour], ansi[colour] & 7) << colour;
  }
}

TEST(TerminalColours, NearestXtermColour) {
  struct Case {
    std::uint32_t rgb;
    short expected;
  };
  const Case cases[] = {
      {0x000000, 16},  {0xFFFFFF, 231}, {0xFF0000, 196}, {0x00FF00, 46},
      {0x808080, 244}, {0x5F87AF, 67},  {0xEEEEEE, 255}, {0x080808, 232},
  };
  for (const Case& c : cases) EXPECT_EQ(nearestXtermColour(c.rgb), c.expected) << std::hex << c.rgb;
}

TEST(TerminalColours, PenOfACell) {
  struct Case {
    const char* name;
    ColourDepth depth;
    int colour, background;
    Pen expected;
  };
  const Case cases[] = {
      {"the head in 256 colours",
       ColourDepth::xterm256,
       ega::lightMagenta,
       ega::black,
       {207, 16, false, false}},
      {"a flood fill in 256 colours",
       ColourDepth::xterm256,
       ega::white,
       ega::red,
       {231, 124, false, false}},
      {"the head in 16 colours",
       ColourDepth::sixteen,
       ega::lightMagenta,
       ega::black,
       {13, 0, false, false}},
      {"the head in 8 colours: bold",
       ColourDepth::eight,
       ega::lightMagenta,
       ega::black,
       {5, 0, true, false}},
      {"a dark colour in 8 colours",
       ColourDepth::eight,
       ega::red,
       ega::black,
       {1, 0, false, false}},
      {"no colours", ColourDepth::none, ega::lightMagenta, ega::black, {-1, -1, false, false}},
      {"a flood fill without colours: reverse",
       ColourDepth::none,
       ega::white,
       ega::blue,
       {-1, -1, false, true}},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(penOf(terminalColours(c.depth), c.colour, c.background) == c.expected) << c.name;
}

}  // namespace
}  // namespace snake40
