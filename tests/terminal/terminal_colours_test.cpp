// terminal_colours_test.cpp -- the EGA colours in the terminal's own colours, at each depth
#include "devices/terminal/terminal_colours.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_descriptions.h"
#include "platform/ega_palette.h"

namespace snake40 {
namespace {

// Setting colours comes first: without it, or with a negative count, the depth is none even where
// 24-bit colours are taken. Next, 24-bit colours win over the count, so 8 colours with takesRgb is
// still direct. Otherwise the count decides, and 88 falls back to sixteen because only 256 gives
// the xterm depth.
TEST(TerminalColours, DepthFollowsWhatTheTerminalHas) {
  struct Case {
    int colours;
    bool canSet;
    ColourDepth expected;
    // False by default, so the rows that leave it out test the count alone.
    bool takesRgb = false;
  };
  const Case cases[] = {
      {256, true, ColourDepth::xterm256},
      {88, true, ColourDepth::sixteen},
      {16, true, ColourDepth::sixteen},
      {8, true, ColourDepth::eight},
      {8, false, ColourDepth::none},
      {256, false, ColourDepth::none},
      {2, true, ColourDepth::none},
      {-1, true, ColourDepth::none},
      // Where the terminal takes 24-bit colours, as long as it can set colours at all.
      {256, true, ColourDepth::direct, true},
      {16777216, true, ColourDepth::direct, true},
      {8, true, ColourDepth::direct, true},
      {256, false, ColourDepth::none, true},
      {-1, true, ColourDepth::none, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(colourDepthOf(c.colours, c.canSet, c.takesRgb), c.expected)
        << c.colours << " " << c.canSet << " " << c.takesRgb;
}

// COLORTERM counts only as exactly "truecolor" or "24bit", in lower case. Any other value, empty
// and unset included, leaves the answer to the terminal's description.
TEST(TerminalColours, TwentyFourBitsWhereTheTerminalSaysSo) {
  struct Case {
    const char* colorterm;  // null: unset
    const char* terminal;
    bool expected;
  };
  const Case cases[] = {
      {"truecolor", "tmux-256color", true},
      {"24bit", "tmux-256color", true},
      {"24bit", "screen", true},
      {nullptr, "tmux-256color", false},
      {"", "tmux-256color", false},
      {"256color", "tmux-256color", false},
      {"yes", "rxvt-unicode", false},
      {"TrueColor", "tmux-256color", false},
      {"truecolour", "tmux-256color", false},
      {nullptr, "xterm-direct", true},  // RGB, a flag
      {nullptr, "tc-flag", true},       // tmux's Tc
      {nullptr, "rgb-number", true},
      {nullptr, "rgb-string", true},
      {nullptr, "screen", false},
      {"1", "screen", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(takesRgbColours(c.colorterm, fakeTerminal(c.terminal)), c.expected)
        << (c.colorterm ? c.colorterm : "unset") << " " << c.terminal;
}

// Each EGA colour at each depth: the xterm palette's nearest colour past 15
// (no theme changes those), the ANSI colour of the same name, its dark half.
TEST(TerminalColours, EachEgaColourAtEachDepth) {
  // In the xterm cube an index is 16 + 36r + 6g + b, with steps at 0, 95, 135, 175, 215 and 255.
  // Light blue (85, 85, 255) takes steps 1, 1 and 5, so 16 + 36 + 6 + 5 = 63. The two greys go to
  // the grey ramp, where 248 is 168, nearer to 170 than the cube's 175.
  const short xterm[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
  // EGA has blue in bit 0 and red in bit 2, ANSI the other way round, so 1 becomes 4 and 6 becomes
  // 3. Green and the brightness bit stay where they are.
  const short ansi[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  const TerminalColours deep = terminalColours(ColourDepth::xterm256);
  const TerminalColours sixteen = terminalColours(ColourDepth::sixteen);
  const TerminalColours eight = terminalColours(ColourDepth::eight);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(deep.ofEga[colour], xterm[colour]) << colour;
    EXPECT_EQ(sixteen.ofEga[colour], ansi[colour]) << colour;
    // The mask drops the brightness bit: EGA 12 is ANSI 9, which becomes 1.
    EXPECT_EQ(eight.ofEga[colour], ansi[colour] & 7) << colour;
  }
}

// In 24 bits, each EGA colour is itself: its number, and its red, green and
// blue as they are sent.
TEST(TerminalColours, EachEgaColourInTwentyFourBits) {
  // Brown, number 6, is the irregular one: its green is 85, not the 170 that the other dark
  // colours use.
  const char* rgb[16] = {"0;0;0",     "0;0;170",    "0;170;0",    "0;170;170",
                         "170;0;0",   "170;0;170",  "170;85;0",   "170;170;170",
                         "85;85;85",  "85;85;255",  "85;255;85",  "85;255;255",
                         "255;85;85", "255;85;255", "255;255;85", "255;255;255"};
  const TerminalColours direct = terminalColours(ColourDepth::direct);
  for (int colour = 0; colour < 16; ++colour) {
    EXPECT_EQ(direct.ofEga[colour], colour);
    // The text is taken by its length, so no terminating zero is relied on.
    EXPECT_EQ(std::string(direct.rgb[colour], direct.rgbLength[colour]), rgb[colour]) << colour;
  }
}

// A half given as -1 is left out, and with both left out nothing is written at all; an empty ESC [
// m would reset the pen instead.
TEST(TerminalColours, OneSequenceSetsADirectPen) {
  struct Case {
    int foreground, background;
    std::string expected;
  };
  const Case cases[] = {
      {ega::lightMagenta, ega::black, "\033[38;2;255;85;255;48;2;0;0;0m"},
      {ega::white, ega::white, "\033[38;2;255;255;255;48;2;255;255;255m"},  // the longest
      {ega::brown, -1, "\033[38;2;170;85;0m"},
      {-1, ega::red, "\033[48;2;170;0;0m"},
      {-1, -1, ""},
  };
  const TerminalColours direct = terminalColours(ColourDepth::direct);
  for (const Case& c : cases) {
    // White on white needs 36 bytes: 2 for ESC [, 16 for each colour, a semicolon between them and
    // the final m. The room must not be less than that.
    char bytes[rgbPenRoom];
    const std::size_t length = writeRgbPen(direct, c.foreground, c.background, bytes);
    EXPECT_EQ(std::string(bytes, length), c.expected) << c.foreground << " " << c.background;
  }
}

// Black and white land on the cube's ends, 16 and 231, not on 0 and 15, which themes change. Mid
// grey 0x808080 is exactly ramp entry 244, as 8 + 10 * 12 = 128.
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

// The last two values of a pen are bold and reverse. With eight colours bold carries the lost
// brightness: light magenta, ANSI 13, becomes 5 and bold. Without colours a blue background turns
// into reverse, while a black one leaves the pen plain.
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
      {"the head in 24 bits: the EGA colours themselves",
       ColourDepth::direct,
       ega::lightMagenta,
       ega::black,
       {13, 0, false, false}},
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
