// spawn.cpp -- one roll a frame decides whether a banana, bomb, crate or prize appears
//
// Each spawn draws the column, then the row, then the third field, with no
// reseed between. A spawn into a full list still makes all its draws, so the
// random sequence goes on as it would, and then adds and draws nothing.
#include "field/spawn.h"

#include "platform/clock.h"
#include "platform/ega_palette.h"
#include "platform/random.h"
#include "screen/text_screen.h"

namespace snake40 {

void rollSpawn(GameState& state) {
  reseed(secondsSinceMidnight());
  state.roll = randomBelow(200);
}

void spawnBanana(GameState& state) {
  if (state.roll > 4) return;
  const Banana banana{randomBelow(39) + 1, randomBelow(21) + 2};
  if (isFull(state.bananas)) return;
  append(state.bananas, banana);
  setColour(ega::yellow);
  // Roll 0 adds a banana that is first drawn with the others at step 22.
  if (state.roll == 0) return;
  moveCursor(banana.bananaY, banana.bananaX);
  printText(state.roll == 1 || state.roll == 3 ? ")" : "(");
}

void spawnBomb(GameState& state) {
  if (state.roll != 5 && state.roll != 6) return;
  const Bomb bomb{randomBelow(39) + 1, randomBelow(21) + 2};
  if (isFull(state.bombs)) return;
  append(state.bombs, bomb);
  // The only time a bomb is drawn.
  setColour(ega::lightRed);
  moveCursor(bomb.bombY, bomb.bombX);
  printText("*");
}

void spawnCrate(GameState& state) {
  if (state.roll != 7) return;
  const int column = randomBelow(39) + 2;
  const int row = randomBelow(21) + 2;
  const AmmoCrate crate{column, row, randomBelow(9) + 1};
  if (isFull(state.crates)) return;
  append(state.crates, crate);
  // The only time a crate is drawn: blank, digit, blank from the column to its
  // left, so the digit stands on the crate's own cell. In column 40 there is
  // no cell for the trailing blank: the blank and the digit go in 39 and 40.
  setColour(ega::lightBlue);
  moveCursor(crate.crateY, crate.crateX - 1);
  if (crate.crateX == 40) {
    const char text[2] = {' ', static_cast<char>('0' + crate.crateRounds)};
    printText(std::string_view(text, 2));
  } else {
    printNumber(crate.crateRounds);
  }
}

void spawnPrize(GameState& state) {
  if (state.roll != 8) return;
  const int column = randomBelow(39) + 1;
  const int row = randomBelow(21) + 2;
  const Prize prize{column, row, randomBelow(8) + 1};
  if (isFull(state.prizes)) return;
  append(state.prizes, prize);
  // The only time a prize is drawn.
  setColour(ega::white);
  moveCursor(prize.prizeY, prize.prizeX);
  printText("?");
}

}  // namespace snake40
