// checks.h -- what must hold after every frame, shared by the fuzz targets and the soak
//
// A broken rule prints what broke and aborts, so libFuzzer keeps the input
// and the soak stops with a core dump's worth of context.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "field/bombs.h"
#include "game/game.h"
#include "platform/font.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"
#include "state/game_state.h"

namespace snake40::fuzz {

[[noreturn]] inline void broken(const char* rule, const char* file, int line) {
  std::fprintf(stderr, "%s:%d: rule broken: %s\n", file, line, rule);
  std::abort();
}

#define SNAKE40_REQUIRE(rule) \
  ((rule) ? static_cast<void>(0) : ::snake40::fuzz::broken(#rule, __FILE__, __LINE__))

// A font in which every glyph but 0 has lit and unlit pixels in every row and
// differs from its neighbours, so a cell whose pixels disagree with its
// character or colour is always seen.
inline const Font& checkFont() {
  static const Font font = [] {
    Font made;
    for (int c = 1; c < 256; ++c)
      for (int y = 0; y < cellPixels; ++y)
        made.glyphs[c][y] = static_cast<std::uint8_t>(0x80 | ((c * 37 + y * 101) & 0x7E));
    return made;
  }();
  return font;
}

// The bytes the game prints while a game runs: the head, the body, the bullet,
// the field's objects, the numbers and the Cyrillic of the status and the
// prize messages.
inline bool isPlayGlyph(std::uint8_t c) {
  if (c == 0 || c == 1 || c == 4 || c == 249) return true;
  if ((c >= 128 && c <= 175) || (c >= 224 && c <= 241)) return true;
  if (c >= '0' && c <= '9') return true;
  for (char known : {' ', '.', ':', '(', ')', '-', '+', 'E', '*', '?'})
    if (c == static_cast<std::uint8_t>(known)) return true;
  return false;
}

// The cursor and caret stand on the screen and every cell's pixels show its
// character in its colour on black (a cell nothing was printed into is black).
inline void checkScreen(bool playing) {
  drawPixels();
  const TextScreen& screen = textScreen();
  const Picture& picture = screen.picture;
  SNAKE40_REQUIRE(screen.cursorRow >= 1 && screen.cursorRow <= screenRows);
  SNAKE40_REQUIRE(screen.cursorColumn >= 1 && screen.cursorColumn <= screenColumns + 1);
  SNAKE40_REQUIRE(screen.currentColour >= 0 && screen.currentColour <= 15);
  SNAKE40_REQUIRE(picture.caretRow >= 1 && picture.caretRow <= screenRows);
  SNAKE40_REQUIRE(picture.caretColumn >= 1 && picture.caretColumn <= screenColumns);
  const Font& font = *screen.font;
  for (int row = 0; row < screenRows; ++row) {
    for (int column = 0; column < screenColumns; ++column) {
      const Cell& cell = picture.cells[row][column];
      if (playing)
        SNAKE40_REQUIRE(isPlayGlyph(cell.character));
      else
        SNAKE40_REQUIRE(cell.character == 0 || cell.character >= 32);
      SNAKE40_REQUIRE(cell.background == 0);
      if (cell.character == 0)
        SNAKE40_REQUIRE(cell.colour == 0);
      else
        SNAKE40_REQUIRE(cell.colour >= 1 && cell.colour <= 15);
      const std::uint8_t* glyph = font.glyphs[cell.character];
      for (int y = 0; y < cellPixels; ++y) {
        const std::uint8_t* pixels =
            &picture.pixels[(row * cellPixels + y) * pixelWidth + column * cellPixels];
        for (int x = 0; x < cellPixels; ++x) {
          const bool lit = cell.character != 0 && (glyph[y] & (0x80 >> x)) != 0;
          SNAKE40_REQUIRE(pixels[x] == (lit ? cell.colour : 0));
        }
      }
    }
  }
}

template <typename List>
bool countFits(const List& list) {
  return list.count >= 0 && list.count <= List::room;
}

// What holds at any moment the game waits: the numbers within their ranges and
// no list beyond its room.
inline void checkState(const GameState& state) {
  SNAKE40_REQUIRE(state.snakeLength >= 1 && state.snakeLength <= segmentRoom);
  SNAKE40_REQUIRE(state.growPending == 0 || state.growPending == 1);
  SNAKE40_REQUIRE(state.direction != Direction::none);
  SNAKE40_REQUIRE(countFits(state.bananas) && countFits(state.bombs) && countFits(state.bullets));
  SNAKE40_REQUIRE(countFits(state.crates) && countFits(state.prizes) && countFits(state.effects));
  SNAKE40_REQUIRE(state.bananasVisible == 0 || state.bananasVisible == 1);
  SNAKE40_REQUIRE(state.ammo >= 0);
  SNAKE40_REQUIRE(state.lastClockText.length >= 0 && state.lastClockText.length <= keptTextRoom);
  SNAKE40_REQUIRE(state.roll >= 0 && state.roll <= 199);
  SNAKE40_REQUIRE(state.messageAge >= 0 && state.messageAge <= 29);
  const KeyQueue& queue = keyQueue();
  SNAKE40_REQUIRE(queue.count >= 0 && queue.count <= keyQueueRoom);
  SNAKE40_REQUIRE(queue.first >= 0 && queue.first < keyQueueRoom);
  for (int k = 1; k <= state.bananas.count; ++k) {
    const Banana& b = at(state.bananas, k);
    SNAKE40_REQUIRE(b.bananaX >= 1 && b.bananaX <= 39 && b.bananaY >= 2 && b.bananaY <= 22);
  }
  for (int k = 1; k <= state.bombs.count; ++k) {
    const Bomb& b = at(state.bombs, k);
    SNAKE40_REQUIRE(b.bombX >= 1 && b.bombX <= 39 && b.bombY >= 2 && b.bombY <= 22);
  }
  for (int k = 1; k <= state.crates.count; ++k) {
    const AmmoCrate& c = at(state.crates, k);
    SNAKE40_REQUIRE(c.crateX >= 2 && c.crateX <= 40 && c.crateY >= 2 && c.crateY <= 22);
    SNAKE40_REQUIRE(c.crateRounds >= 1 && c.crateRounds <= 9);
  }
  for (int k = 1; k <= state.prizes.count; ++k) {
    const Prize& p = at(state.prizes, k);
    SNAKE40_REQUIRE(p.prizeX >= 1 && p.prizeX <= 39 && p.prizeY >= 2 && p.prizeY <= 22);
    SNAKE40_REQUIRE(p.prizeKind >= 1 && p.prizeKind <= 8);
  }
  // A bullet fired rightwards from column 39 flies on past the edge, drawn
  // nowhere; only its heading is fixed.
  for (int k = 1; k <= state.bullets.count; ++k) {
    const int heading = at(state.bullets, k).bulletHeading;
    SNAKE40_REQUIRE(heading >= 1 && heading <= 4);
  }
  for (int k = 1; k <= state.effects.count; ++k) {
    const int kind = at(state.effects, k).effectKind;
    SNAKE40_REQUIRE(kind >= 0 && kind <= 8);
  }
}

// After a frame that ran all its steps: every segment the frame drew lies on
// the field (one never given a cell holds 0,0 and was not drawn), the head is
// neither on an edge nor on a bomb, and the status row's label is there.
inline void checkAfterFrame(const GameState& state) {
  checkState(state);
  checkScreen(true);
  for (int i = 1; i <= state.snakeLength; ++i) {
    const Segment& s = segment(state, i);
    if (s.segmentX == 0 && s.segmentY == 0) continue;
    SNAKE40_REQUIRE(s.segmentX >= 2 && s.segmentX <= 39 && s.segmentY >= 1 && s.segmentY <= 22);
  }
  const Segment& head = segment(state, 1);
  SNAKE40_REQUIRE(head.segmentX >= 2 && head.segmentX <= 39);
  SNAKE40_REQUIRE(head.segmentY >= 1 && head.segmentY <= 22);
  SNAKE40_REQUIRE(!headOnBomb(state));
  // The label is drawn every frame; only the blanks of an effect running out
  // may have been printed over it since.
  static constexpr Cp866Text label{"Патроны:"};
  for (int i = 0; i < label.length; ++i) {
    const Cell& cell = textScreen().picture.cells[22][i];
    const bool labelled =
        cell.character == static_cast<std::uint8_t>(label.bytes[i]) && cell.colour == 7;
    SNAKE40_REQUIRE(labelled || cell.character == ' ');
  }
}

// After the frame that ended a game: the head went onto an edge or a bomb.
inline void checkAfterDeath(const GameState& state) {
  checkState(state);
  const Segment& head = segment(state, 1);
  const bool onEdge =
      head.segmentX == 1 || head.segmentX == 40 || head.segmentY == 0 || head.segmentY == 23;
  SNAKE40_REQUIRE(onEdge || headOnBomb(state));
}

// Just after a new game began: what the new game resets, and a cleared screen.
inline void checkNewGame(const GameState& state) {
  SNAKE40_REQUIRE(state.snakeLength == 1 && state.growPending == 0);
  SNAKE40_REQUIRE(segment(state, 1).segmentX == 19 && segment(state, 1).segmentY == 12);
  SNAKE40_REQUIRE(state.direction == Direction::right);
  SNAKE40_REQUIRE(state.bananas.count == 0 && state.bombs.count == 0 && state.bullets.count == 0);
  SNAKE40_REQUIRE(state.crates.count == 0 && state.prizes.count == 0 && state.effects.count == 0);
  SNAKE40_REQUIRE(state.ammo == 0 && state.bananasVisible == 1 && state.messageAge == 0);
  const TextScreen& screen = textScreen();
  SNAKE40_REQUIRE(screen.cursorRow == 1 && screen.cursorColumn == 1);
  for (const auto& row : screen.picture.cells)
    for (const Cell& cell : row) SNAKE40_REQUIRE(cell.character == 0);
}

}  // namespace snake40::fuzz
