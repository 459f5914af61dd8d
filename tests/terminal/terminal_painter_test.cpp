// terminal_painter_test.cpp -- the terminal's strings, the cursor's moves and the cells sent
//
// The painter sends only the cells that changed, one colour at a time, with
// the shortest cursor moves the terminal has: what it sends for a change of
// the picture is written out here byte for byte, for terminals of 24 bits,
// 256, 8 and no colours, one whose cursor wraps at once, and one larger than
// the picture.
#include "devices/terminal/terminal_painter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "devices/terminal/terminal_strings.h"
#include "fake_descriptions.h"

namespace snake40 {
namespace {

std::string textOf(const Filled& filled) {
  return filled.ready ? std::string(filled.bytes, filled.length) : "(not ready)";
}

TEST(FillIn, LeavesOutPaddingAndRefusesWhatIsNoString) {
  struct Case {
    const char* text;
    std::string expected;
  };
  const Case cases[] = {
      {"\033[H\033[J$<50>", "\033[H\033[J"},
      {"\033[1m$<2>", "\033[1m"},
      {"a$<2*/>b", "ab"},
      {"$<x>", "$<x>"},  // no padding: kept as it is
      {"", ""},
      {"0123456789012345678901", "0123456789012345678901"},
      {"01234567890123456789012", "(not ready)"},  // longer than any string of ours
      {nullptr, "(not ready)"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(textOf(fillIn(c.text)), c.expected) << (c.text ? c.text : "null");
}

TEST(TerminalStrings, KeepsWhatTheDescriptionSays) {
  TerminalStrings tmux(fakeTerminal("tmux-256color"));
  EXPECT_TRUE(tmux.canPlaceCursor());
  EXPECT_TRUE(tmux.autoMargins() && tmux.wrapWaits());
  EXPECT_EQ(tmux.colours(), 256);
  EXPECT_EQ(textOf(tmux.numbered(Numbered::foreground, 207)), "\033[38;5;207m");
  EXPECT_EQ(textOf(tmux.numbered(Numbered::foreground, 3)), "\033[33m");
  EXPECT_EQ(textOf(tmux.numbered(Numbered::left, 300)), "\033[300D");  // not kept, filled in
  EXPECT_EQ(textOf(tmux.fixed().secondScreenOn), "\033[?1049h");
  EXPECT_EQ(textOf(tmux.fixed().keypadOn), "\033[?1h\033=");
  EXPECT_EQ(textOf(tmux.cursorAddress(2, 20)), "\033[3;21H");
  EXPECT_EQ(textOf(tmux.cursorAddress(0, 0)), "\033[1;1H");  // outside the picture
  TerminalStrings vt100(fakeTerminal("vt100"));
  EXPECT_EQ(textOf(vt100.cursorAddress(3, 4)), "\033[4;5H");  // its padding left out
  EXPECT_FALSE(vt100.has(Numbered::foreground));
  EXPECT_FALSE(vt100.fixed().secondScreenOn.ready);
  TerminalStrings none(fakeTerminal("none"));
  EXPECT_TRUE(none.canPlaceCursor());
  EXPECT_EQ(none.colours(), -1);
}

TEST(PlanCursorMove, TakesTheShortestWayTheTerminalHas) {
  struct Case {
    const char* name;
    const char* terminal;
    int fromRow, fromColumn, toRow, toColumn;
    std::string expected;
  };
  const Case cases[] = {
      {"from nowhere known: the address", "tmux-256color", -1, -1, 3, 4, "\033[4;5H"},
      {"already there", "tmux-256color", 3, 4, 3, 4, ""},
      {"one back", "tmux-256color", 3, 5, 3, 4, "\b"},
      {"some back", "tmux-256color", 3, 10, 3, 4, "\033[6D"},
      {"some on", "tmux-256color", 3, 4, 3, 20, "\033[16C"},
      {"one up", "tmux-256color", 3, 4, 2, 4, "\033M"},
      {"one up and one back", "tmux-256color", 3, 4, 2, 3, "\033M\b"},
      {"some up", "tmux-256color", 5, 4, 2, 4, "\033[3A"},
      {"some down", "tmux-256color", 3, 4, 10, 4, "\033[7B"},
      {"down and far back: the address is shorter", "tmux-256color", 3, 4, 4, 0, "\033[5;1H"},
      {"far along: an absolute column", "tmux-256color", 3, 100, 3, 0, "\033[1G"},
      {"a terminal with nothing but the address", "none", 3, 5, 3, 4, "\033[4;5H"},
      {"a terminal with padding", "vt100", 3, 5, 2, 5, "\033[A"},
  };
  for (const Case& c : cases) {
    TerminalStrings strings(fakeTerminal(c.terminal));
    const CursorMove move = planCursorMove(strings, c.fromRow, c.fromColumn, c.toRow, c.toColumn);
    EXPECT_EQ(std::string(move.bytes, move.length), c.expected) << c.name;
  }
}

struct Collected final : TerminalOutput {
  std::string text;
  int sends = 0;

 protected:
  void send(const char* bytes, std::size_t length) override {
    text.append(bytes, length);
    ++sends;
  }
};

// A painter on a terminal of the fake description, its screen cleared.
struct Painted {
  TerminalStrings strings;
  TerminalColours colours;
  GlyphSet glyphs = utf8Glyphs();
  CellPainter painter{strings, colours, glyphs};
  Collected out;

  Painted(const char* terminal, int rows, int columns) : strings(fakeTerminal(terminal)) {
    colours = terminalColours(colourDepthOf(
        strings.colours(), strings.has(Numbered::foreground) && strings.has(Numbered::background),
        takesRgbColours(nullptr, fakeTerminal(terminal))));
    painter.place(rows, columns);
    painter.clear(out);
  }
  std::string paint(const Picture& picture) {
    out.text.clear();
    painter.paint(picture, out);
    out.flush();
    return out.text;
  }
};

constexpr Cell head{1, 13, 0};  // the snake's head: ☺ in light magenta

TEST(CellPainter, SendsABlankPictureWholeOnceAndThenNothing) {
  Painted painted("tmux-256color", 25, 40);
  EXPECT_EQ(painted.out.text, "");  // gathered, not sent yet
  painted.out.flush();
  EXPECT_EQ(painted.out.text, "\033[m\017\033[39;49m\033[H\033[J");
  // Every cell in black, row by row; the cursor is placed again after the
  // last column of each, where it waits to wrap.
  std::string expected = "\033[38;5;16m\033[48;5;16m";
  for (int row = 1; row <= 25; ++row)
    expected += "\033[" + std::to_string(row) + ";1H" + std::string(40, ' ');
  const Picture blank;
  EXPECT_EQ(painted.paint(blank), expected);
  EXPECT_EQ(painted.paint(blank), "");
}

// From a picture with the head at row 12, column 20 (painted and sent), the
// bytes that a change sends.
TEST(CellPainter, SendsWhatAChangeOfThePictureNeedsAndNoMore) {
  struct Case {
    const char* name;
    const char* terminal;
    int rows, columns;
    void (*change)(Picture&);
    std::string expected;
  };
  const Case cases[] = {
      {"nothing changed", "tmux-256color", 25, 40, [](Picture&) {}, ""},
      {"the head one cell on: one back, a blank, the head", "tmux-256color", 25, 40,
       [](Picture& p) {
         p.cells[11][19] = Cell{};
         p.cells[11][20] = head;
       },
       "\b \xE2\x98\xBA"},
      {"a banana appears: its colour, the address, both halves", "tmux-256color", 25, 40,
       [](Picture& p) {
         p.cells[4][4] = Cell{'(', 14, 0};
         p.cells[4][5] = Cell{')', 14, 0};
       },
       "\033[38;5;227m\033[5;5H()"},
      {"blanks printed in other colours look the same", "tmux-256color", 25, 40,
       [](Picture& p) {
         p.cells[2][2] = Cell{' ', 4, 0};
         p.cells[3][3] = Cell{0, 9, 0};
       },
       ""},
      {"a flood fill's background", "tmux-256color", 25, 40,
       [](Picture& p) {
         p.cells[0][0] = Cell{' ', 15, 4};
         p.cells[0][1] = Cell{' ', 3, 4};
       },
       "\033[38;5;16m\033[48;5;124m\033[1;1H  "},
      {"the cells of the current colour first; bold off all at once", "screen", 25, 40,
       [](Picture& p) {
         p.cells[11][19] = Cell{};
         p.cells[11][18] = head;
         p.cells[20][5] = Cell{'*', 4, 0};
       },
       "\033[2D\xE2\x98\xBA \033[m\017\033[39;49m\033[31m\033[40m\033[21;6H*"},
      {"24 bits: a banana in the EGA's yellow", "xterm-direct", 25, 40,
       [](Picture& p) {
         p.cells[4][4] = Cell{'(', 14, 0};
         p.cells[4][5] = Cell{')', 14, 0};
       },
       "\033[38;2;255;255;85m\033[5;5H()"},
      {"24 bits: a flood fill's colour and background in one sequence", "xterm-direct", 25, 40,
       [](Picture& p) {
         p.cells[0][0] = Cell{' ', 15, 4};
         p.cells[0][1] = Cell{' ', 3, 4};
       },
       "\033[38;2;0;0;0;48;2;170;0;0m\033[1;1H  "},
      {"24 bits: the cells of the current colour first, then only the colour that changes",
       "xterm-direct", 25, 40,
       [](Picture& p) {
         p.cells[11][19] = Cell{};
         p.cells[11][18] = head;
         p.cells[20][5] = Cell{'*', 6, 0};
       },
       "\033[2D\xE2\x98\xBA \033[38;2;170;85;0m\033[21;6H*"},
      {"no colours: a filled background in reverse", "vt100", 25, 40,
       [](Picture& p) {
         p.cells[0][0] = Cell{' ', 15, 4};
         p.cells[11][19] = Cell{'x', 7, 0};
       },
       "\033[12;20Hx\033[7m\033[1;1H "},
      {"a terminal that wraps at once: its last cell is left alone", "wraps-at-once", 25, 40,
       [](Picture& p) {
         p.cells[24][39] = Cell{'*', 4, 0};
         p.cells[24][38] = Cell{'*', 4, 0};
       },
       "\033[25;39H*"},
      {"a larger terminal: the picture in its middle", "tmux-256color", 30, 80,
       [](Picture& p) {
         p.cells[11][19] = Cell{};
         p.cells[12][19] = head;
       },
       "\b \033[1B\b\xE2\x98\xBA"},
      {"glyphs in UTF-8; the last column loses the cursor", "tmux-256color", 25, 40,
       [](Picture& p) {
         p.cells[0][0] = Cell{0x80, 15, 0};
         p.cells[24][39] = Cell{0xB0, 15, 0};
         p.cells[0][39] = Cell{'a', 15, 0};
         p.cells[1][0] = Cell{'b', 15, 0};
       },
       "\033[38;5;231m\033[1;1H\xD0\x90\033[38Ca\033[2;1Hb\033[25;40H\xE2\x96\x91"},
  };
  for (const Case& c : cases) {
    Painted painted(c.terminal, c.rows, c.columns);
    Picture picture;
    picture.cells[11][19] = head;
    painted.paint(picture);
    c.change(picture);
    EXPECT_EQ(painted.paint(picture), c.expected) << c.name;
  }
}

TEST(CellPainter, PlacingItAgainSendsEverythingAgain) {
  Painted painted("tmux-256color", 25, 40);
  Picture picture;
  picture.cells[11][19] = head;
  const std::string first = painted.paint(picture);  // the clearing, then the picture
  EXPECT_EQ(first.rfind("\033[m\017\033[39;49m\033[H\033[J", 0), 0u);
  EXPECT_EQ(painted.paint(picture), "");
  painted.painter.place(25, 40);
  painted.painter.clear(painted.out);
  EXPECT_EQ(painted.paint(picture), first);
}

// The text screen counts the changes of each row: the painter looks only at
// the rows whose counters moved, and at every row of a picture that does
// not count (its counters stay 0).
TEST(CellPainter, LooksOnlyAtTheRowsWhoseCountersMoved) {
  struct Case {
    const char* name;
    std::uint32_t counter;  // the head's row's, before and when painted first
    bool counted;           // the counter moves with the change
    bool changed;           // the cells change (else they are written as they were)
    std::string expected;
  };
  const std::string headGlyph = "\xE2\x98\xBA", headOn = "\b " + headGlyph;
  const Case cases[] = {
      {"changed and counted", 1, true, true, headOn},
      {"changed but not counted: not looked at", 1, false, true, ""},
      {"counted but written as it was", 1, true, false, ""},
      {"a picture that does not count", 0, false, true, headOn},
  };
  for (const Case& c : cases) {
    Painted painted("tmux-256color", 25, 40);
    Picture picture;
    picture.cells[11][19] = head;
    picture.rowChanges[11] = c.counter;
    painted.paint(picture);
    if (c.changed) {
      picture.cells[11][19] = Cell{};
      picture.cells[11][20] = head;
    }
    if (c.counted) ++picture.rowChanges[11];
    EXPECT_EQ(painted.paint(picture), c.expected) << c.name;
    // Placed again, it sends the whole picture whatever the counters say.
    painted.painter.place(25, 40);
    const std::string whole = painted.paint(picture);
    const std::string headLast = (c.changed ? "\033[12;21H" : "\033[12;20H") + headGlyph;
    EXPECT_EQ(whole.substr(whole.size() - std::min(whole.size(), headLast.size())), headLast)
        << c.name;
  }
}

TEST(TerminalOutput, GathersUntilFlushedAndSendsWhatDoesNotFitEarlier) {
  Collected out;
  out.put("abc", 3);
  EXPECT_EQ(out.sends, 0);
  out.flush();
  out.flush();  // nothing more: nothing sent
  EXPECT_EQ(out.sends, 1);
  const std::string block(5000, 'x');
  out.put(block.data(), block.size());
  out.put(block.data(), block.size());  // past the 8 KiB gathered: the first goes out
  EXPECT_EQ(out.sends, 2);
  out.flush();
  EXPECT_EQ(out.text, "abc" + block + block);
}

}  // namespace
}  // namespace snake40
