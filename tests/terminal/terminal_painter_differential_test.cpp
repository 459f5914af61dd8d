// terminal_painter_differential_test.cpp -- the painter sends what the painter that kept every
// string filled in sent, byte for byte
//
// Both paint the same run of pictures (a few cells changed, rows written
// again as they were, fills, clears, the device's own moves and placings)
// on many terminals: those of the terminfo database, the fake ones of the
// tests, and odd ones whose strings fit no simple shape (numbers as
// characters, in hexadecimal, zero-padded, twice, conditions, padding, too
// long). Their strings and cursor moves are compared one by one too.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>

#include "devices/terminal/terminal_library.h"
#include "devices/terminal/terminal_painter.h"
#include "devices/terminal/terminal_strings.h"
#include "fake_descriptions.h"
#include "terminal_painter_kept.h"

namespace snake40 {
namespace {

// ---- Odd terminals --------------------------------------------------------------

struct OddTerminal {
  const char* name;
  // The value's first character tells the kind: an empty value is a flag, "#8" the number 8,
  // anything else a string. Slots left unfilled have a null name, which the search has to skip.
  FakeCapability capabilities[12];
};

// Each entry strains one part of filling in a string. In "column-first", row 2 and column 5 give
// ESC [ 6;3H. In "conditions", foreground 9 takes the else branch and gives ESC [ 91m. In
// "address-only-large", column 3 comes out as -4, so negative numbers are covered too.
const OddTerminal oddTerminals[] = {
    {"characters",  // the address as characters, as the oldest terminals take it
     {{"am", ""}, {"cup", "\033=%p1%' '%+%c%p2%' '%+%c"}, {"cub1", "\b"}, {"cuu1", "\013"}}},
    {"column-first",
     {{"colors", "#8"},
      {"cup", "\033[%i%p2%d;%p1%dH"},
      {"hpa", "\033[%p1%{1}%+%dG"},
      {"setaf", "\033[3%p1%dm"},
      {"setab", "\033[4%p1%dm"},
      {"op", "\033[39;49m"},
      {"sgr0", "\033[m"},
      {"bold", "\033[1m"}}},
    {"zero-padded",
     {{"am", ""},
      {"xenl", ""},
      {"cup", "\033[%i%p1%02d;%p2%03dH"},
      {"cub", "\033[%p1%02dD"},
      {"cuf", "\033[%p1%3dC"},
      {"cud", "\033[%p1%2dB"}}},
    {"hexadecimal",
     {{"colors", "#256"},
      {"cup", "\033[%i%p1%d;%p2%dH"},
      {"hpa", "\033[%p1%xG"},
      {"vpa", "\033[%p1%Xd"},
      {"setaf", "\033[38;5;%p1%dm"},
      {"setab", "\033[48;5;%p1%xm"},
      {"op", "\033[39;49m"}}},
    {"conditions",
     {{"cup", "\033[%i%p1%d;%p2%?%p2%{100}%<%t%d%e%{99}%d%;H"},
      {"cuu", "\033[%p1%dA"},
      {"cub", "\033[%?%p1%{3}%>%t%p1%d%e1%;D"},
      {"colors", "#16"},
      {"setaf", "\033[%?%p1%{8}%<%t3%p1%d%e9%p1%{8}%-%d%;m"},
      {"setab", "\033[%?%p1%{8}%<%t4%p1%d%e10%p1%{8}%-%d%;m"},
      {"sgr0", "\033[0m"}}},
    {"twice",
     {{"am", ""},
      {"cup", "\033[%i%p1%d;%p2%dH"},
      {"cub", "\033[%p1%d;%p1%dD"},
      {"vpa", "\033[%p1%{2}%*%dd"},
      {"cuu", "\033[%p1%{5}%-%dA"},
      {"cuf", "%p1%d%p1%d"}}},
    {"long",
     {{"cup", "\033[%i%p1%d;%p2%dH\033[00000000m"},
      {"cuf", "\033[01234567890123456%p1%dC"},
      {"hpa", "\033[0123456789012345678%p1%dG"},
      {"cub1", "\b"}}},
    {"padding",
     {{"xenl", ""},
      {"cup", "$<2>\033[%i%p1%d;%p2%dH$<3/>"},
      {"cud", "\033[%p1%d$<5>B"},
      {"vpa", "\033[%i%p1%d$<1*>d"},
      {"cuu1", "\033M$<2>"}}},
    {"address-only-large", {{"am", ""}, {"cup", "\033[%p1%{1000}%+%d;%p2%{7}%-%dH"}}},
};

// The lookups below capture nothing and find their terminal through this pointer. Only the latest
// terminal can therefore be read, and a description must be used up before the next one is made.
const OddTerminal* oddCurrent = nullptr;

// Needs oddCurrent to be set. A capability the terminal does not list gives null, which each
// lookup turns into its own answer for "absent".
const FakeCapability* oddFind(const char* name) {
  for (const FakeCapability& capability : oddCurrent->capabilities)
    if (capability.name != nullptr && std::strcmp(capability.name, name) == 0) return &capability;
  return nullptr;
}

TerminalDescription oddTerminal(const OddTerminal& terminal) {
  oddCurrent = &terminal;
  return TerminalDescription{
      [](const char* name) -> const char* {
        const FakeCapability* found = oddFind(name);
        // Flags and numbers asked for as strings count as absent, so "#8" can never be sent as if
        // it were a sequence.
        return found != nullptr && found->value[0] != '#' && found->value[0] != 0 ? found->value
                                                                                  : nullptr;
      },
      [](const char* name) {
        const FakeCapability* found = oddFind(name);
        return found != nullptr && found->value[0] == 0;
      },
      [](const char* name) {
        const FakeCapability* found = oddFind(name);
        // Skips the '#' before converting, so "#256" gives 256. A missing number is -1, which the
        // colour depth takes as no colours.
        return found != nullptr && found->value[0] == '#' ? std::atoi(found->value + 1) : -1;
      }};
}

// ---- Both painters on one terminal ------------------------------------------------

struct Collected final : TerminalOutput {
  std::string text;

 protected:
  // Appends, because the bytes between two looks may arrive in several pieces.
  void send(const char* bytes, std::size_t length) override { text.append(bytes, length); }
};

// Everything two painters need for one terminal. Both get the same colours and glyphs, so a
// difference in bytes can come only from the strings or the painting. Members are destroyed in
// reverse order, so the painters go before the strings they were built from.
struct Pair {
  std::unique_ptr<TerminalStrings> strings;
  std::unique_ptr<kept::KeptStrings> keptStrings;
  TerminalColours colours;
  GlyphSet glyphs = utf8Glyphs();
  std::unique_ptr<CellPainter> painter;
  std::unique_ptr<kept::KeptPainter> keptPainter;
  Collected out, keptOut;

  explicit Pair(const TerminalDescription& description)
      : strings(std::make_unique<TerminalStrings>(description)),
        keptStrings(std::make_unique<kept::KeptStrings>(description)) {
    // Colours count only if both the foreground and the background string are there; a terminal
    // with just one of them is painted without colours.
    colours =
        terminalColours(colourDepthOf(strings->colours(), strings->has(Numbered::foreground) &&
                                                              strings->has(Numbered::background)));
    // The painters are made here and not in the initialiser list because they take the colours
    // worked out just above.
    painter = std::make_unique<CellPainter>(*strings, colours, glyphs);
    keptPainter = std::make_unique<kept::KeptPainter>(*keptStrings, colours, glyphs);
  }
  // What each sent since the last look.
  bool same(std::string& sent, std::string& keptSent) {
    // Bytes still held in an output would otherwise be missed now and turn up in a later
    // comparison.
    out.flush();
    keptOut.flush();
    sent.swap(out.text);
    keptSent.swap(keptOut.text);
    // After the swap the outputs hold the caller's strings from the previous look, so they must be
    // emptied or old bytes would be compared again.
    out.text.clear();
    keptOut.text.clear();
    return sent == keptSent;
  }
};

// Makes bytes readable in a failure message: ESC [ m becomes \x1B[m. The backslash is escaped as
// well, so two different byte strings never look alike and comparing the shown forms is as strict
// as comparing the bytes.
std::string shown(const std::string& bytes) {
  std::string text;
  for (const char c : bytes) {
    // Where char is signed, a byte such as 0xC4 would be negative and print as FFFFFFC4.
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 32 && byte < 127 && byte != '\\') {
      text += c;
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
      text += escaped;
    }
  }
  return text;
}

// The strings one by one, and the moves between many pairs of places,
// terminals larger than any kept number included.
void compareStrings(Pair& pair, const std::string& name) {
  for (int kind = 0; kind < numberedKinds; ++kind) {
    // Starts below zero and ends past 255, so numbers that are no valid colour or distance must
    // also be answered alike, the ready flag included.
    for (int number = -2; number <= 300; ++number) {
      const Filled filled = pair.strings->numbered(static_cast<Numbered>(kind), number);
      const Filled keptFilled = pair.keptStrings->numbered(static_cast<Numbered>(kind), number);
      ASSERT_EQ(filled.ready, keptFilled.ready) << name << " kind " << kind << " " << number;
      ASSERT_EQ(std::string(filled.bytes, filled.length),
                std::string(keptFilled.bytes, keptFilled.length))
          << name << " kind " << kind << " " << number;
    }
  }
  // A fixed seed gives the same moves on every run, so a failure can be repeated.
  std::mt19937 random(7);
  // Gives -1 to largest: with 60, the remainder is 0 to 61 before the 1 is taken off.
  auto place = [&random](int largest) {
    return static_cast<int>(random() % static_cast<unsigned>(largest + 2)) - 1;
  };
  for (int i = 0; i < 2000; ++i) {
    const int largest = i % 4 == 0 ? 400 : 60;
    const int fromRow = place(largest), fromColumn = place(largest);
    // Odd rounds stay within two rows of the start, to bring up short relative moves as well as
    // long jumps. Rounds with the large range are always even, so their rows are free.
    const int toRow = i % 2 == 0 ? place(largest) : fromRow + static_cast<int>(random() % 5) - 2;
    const int toColumn = place(largest);
    // Only the target must be a real place. A start of -1 is kept and given to both planners.
    if (toRow < 0 || toColumn < 0) continue;
    const CursorMove move = planCursorMove(*pair.strings, fromRow, fromColumn, toRow, toColumn);
    const CursorMove keptMove =
        kept::planKeptMove(*pair.keptStrings, fromRow, fromColumn, toRow, toColumn);
    ASSERT_EQ(shown(std::string(move.bytes, move.length)),
              shown(std::string(keptMove.bytes, keptMove.length)))
        << name << " from " << fromRow << "," << fromColumn << " to " << toRow << "," << toColumn;
    // The full address is compared even where the planner chose something shorter, as a difference
    // in it would not show in the move.
    const Filled address = pair.strings->cursorAddress(toRow, toColumn);
    const Filled keptAddress = pair.keptStrings->cursorAddress(toRow, toColumn);
    ASSERT_EQ(shown(std::string(address.bytes, address.length)),
              shown(std::string(keptAddress.bytes, keptAddress.length)))
        << name << " at " << toRow << "," << toColumn;
  }
}

struct Size {
  int rows, columns;
};
// Places on these take one to three digits, and the largest sizes go past 255.
const Size sizes[] = {{25, 40}, {30, 80}, {24, 80}, {25, 39}, {60, 300}, {400, 300}};

// A run of pictures painted by both. Counting: the picture counts each
// row's changes as the text screen does; otherwise its counters stay 0.
void comparePaints(Pair& pair, const std::string& name, unsigned seed, bool counting) {
  // This one generator makes every choice, and each choice is applied to both painters, so name
  // and seed are enough to repeat a run.
  std::mt19937 random(seed);
  // Gives 0 to n - 1; n must not be 0.
  auto below = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const std::uint8_t characters[] = {0,    ' ',  'A',  'z',  '(',  ')',
                                     0x01, 0x05, 0x0F, 0xB0, 0xCD, 0xDB};
  // One colour in ten is drawn from the whole byte, so values past the 16 EGA colours are compared
  // too. Five backgrounds in six are plain 0, which leaves runs of cells that share a background.
  auto someCell = [&]() {
    const std::uint8_t colour = below(10) == 0 ? static_cast<std::uint8_t>(below(256))
                                               : static_cast<std::uint8_t>(below(16));
    const std::uint8_t background = below(6) == 0 ? static_cast<std::uint8_t>(below(16)) : 0;
    return Cell{characters[below(sizeof characters)], colour, background};
  };
  // One picture lasts the whole run, and each frame changes it from where the last one left it.
  auto picture = std::make_unique<Picture>();
  auto touched = [&](int row) {
    if (counting) ++picture->rowChanges[row];
  };
  Size size = sizes[below(sizeof sizes / sizeof sizes[0])];
  pair.painter->place(size.rows, size.columns);
  pair.keptPainter->place(size.rows, size.columns);
  // The painters are used again for each seed and remember the last run, while the picture is new
  // and its counters are back at 0. The bytes sent here are compared together with the first
  // frame's.
  pair.painter->clear(pair.out);
  pair.keptPainter->clear(pair.keptOut);
  std::string sent, keptSent;
  for (int frame = 0; frame < 250; ++frame) {
    switch (below(10)) {
      // The row's count rises though no cell differs. Without counting, this frame is simply the
      // same picture again.
      case 0:  // a row written again as it was
        touched(below(screenRows));
        break;
      case 1: {  // a fill of the whole screen, glyphs kept
        const auto background = static_cast<std::uint8_t>(below(16));
        for (int row = 0; row < screenRows; ++row) {
          for (Cell& cell : picture->cells[row]) cell.background = background;
          touched(row);
        }
        break;
      }
      case 2:  // cleared
        for (int row = 0; row < screenRows; ++row) {
          for (Cell& cell : picture->cells[row]) cell = Cell{};
          touched(row);
        }
        break;
      case 3: {  // many cells
        // Up to 299 writes, drawn once at the start; a cell may be hit more than once, and its row
        // is counted each time.
        for (int n = below(300); n > 0; --n) {
          const int row = below(screenRows);
          picture->cells[row][below(screenColumns)] = someCell();
          touched(row);
        }
        break;
      }
      default: {  // a move of the game: a few cells
        // From none to six cells, in six frames out of ten.
        for (int n = below(7); n > 0; --n) {
          const int row = below(screenRows);
          picture->cells[row][below(screenColumns)] = someCell();
          touched(row);
        }
      }
    }
    pair.painter->paint(*picture, pair.out);
    pair.keptPainter->paint(*picture, pair.keptOut);
    // Compared after every frame, so a failure names the first picture that went wrong and shows
    // both byte strings.
    ASSERT_TRUE(pair.same(sent, keptSent))
        << name << " seed " << seed << " frame " << frame << " on " << size.rows << "x"
        << size.columns << "\n now:  " << shown(sent) << "\n kept: " << shown(keptSent);
    // What the device does between pictures.
    switch (below(30)) {
      // A new size is always followed by a clear. Case 4 clears without a new size.
      case 0:
        size = sizes[below(sizeof sizes / sizeof sizes[0])];
        pair.painter->place(size.rows, size.columns);
        pair.keptPainter->place(size.rows, size.columns);
        pair.painter->clear(pair.out);
        pair.keptPainter->clear(pair.keptOut);
        break;
      case 1: {
        // Kept inside the current size, not the picture's, so the cursor may be put outside the
        // painted cells.
        const int row = below(size.rows), column = below(size.columns);
        pair.painter->moveTo(row, column, pair.out);
        pair.keptPainter->moveTo(row, column, pair.keptOut);
        break;
      }
      case 2:
        // Takes no output, so a difference in what the painters then believe can show only in
        // later frames.
        pair.painter->loseCursor();
        pair.keptPainter->loseCursor();
        break;
      case 3:
        pair.painter->resetPen(pair.out);
        pair.keptPainter->resetPen(pair.keptOut);
        break;
      case 4:
        pair.painter->clear(pair.out);
        pair.keptPainter->clear(pair.keptOut);
        break;
      // 25 times in 30 nothing happens between two pictures.
      default:
        break;
    }
    // A second look keeps the bytes of these calls apart from those of the next frame.
    ASSERT_TRUE(pair.same(sent, keptSent)) << name << " seed " << seed << " frame " << frame;
  }
}

// A failed ASSERT leaves only the function it stands in, so after a failure in the strings the
// paintings are still compared.
void compareAll(const TerminalDescription& description, const std::string& name) {
  Pair pair(description);
  ASSERT_EQ(pair.strings->canPlaceCursor(), pair.keptStrings->canPlaceCursor()) << name;
  if (!pair.strings->canPlaceCursor()) return;  // the device refuses such a terminal
  compareStrings(pair, name);
  // Seeds 1, 2 and 4 count row changes; seed 3 leaves the counters at 0.
  for (unsigned seed = 1; seed <= 4; ++seed) comparePaints(pair, name, seed, seed % 3 != 0);
}

TEST(PainterAsItWas, SameBytesOnTheFakeTerminals) {
  for (const fake::Named& terminal : fake::terminals)
    compareAll(fakeTerminal(terminal.name), terminal.name);
}

TEST(PainterAsItWas, SameBytesOnOddTerminals) {
  // The description is made for this one call and is finished with before the next oddTerminal
  // call moves oddCurrent on.
  for (const OddTerminal& terminal : oddTerminals) compareAll(oddTerminal(terminal), terminal.name);
}

TEST(PainterAsItWas, SameBytesOnTheTerminfoDatabasesTerminals) {
  const char* names[] = {"xterm-256color",
                         "xterm",
                         "xterm-color",
                         "xterm-mono",
                         "xterm-r6",
                         "screen",
                         "screen-256color",
                         "tmux-256color",
                         "tmux",
                         "linux",
                         "vt100",
                         "vt52",
                         "vt220",
                         "ansi",
                         "sun",
                         "cons25",
                         "rxvt",
                         "rxvt-unicode-256color",
                         "Eterm",
                         "mach-color",
                         "cygwin",
                         "pcansi",
                         "wsvt25",
                         "hurd",
                         "dumb"};
  // Gives the load a descriptor to work with, so the test does not depend on a terminal being
  // attached.
  const int nullFd = open("/dev/null", O_WRONLY);
  ASSERT_GE(nullFd, 0);
  bool xtermRead = false;
  for (const char* name : names) {
    if (!loadTerminalDescription(name, nullFd)) continue;  // not in this machine's database
    xtermRead = xtermRead || std::strcmp(name, "xterm-256color") == 0;
    // Takes no name: it reads the terminal loaded just above, so the comparison has to end before
    // the unload.
    compareAll(libraryDescription(), name);
    unloadTerminalDescription();
  }
  close(nullFd);
  // Missing names are skipped, so with no database at all the loop would compare nothing and still
  // pass. Requiring this one entry prevents that.
  EXPECT_TRUE(xtermRead);
}

}  // namespace
}  // namespace snake40
