// bananas.cpp -- the snake's food: eaten under the head, wandering, flickering
#include "field/bananas.h"

#include "field/print_on_each.h"
#include "platform/clock.h"
#include "platform/ega_palette.h"
#include "platform/random.h"
#include "screen/text_screen.h"

namespace snake40 {

void eatBananas(GameState& state) {
  const Segment& head = segment(state, 1);
  const int n = state.bananas.count;
  for (int k = 1; k <= n; ++k) {
    if (k > state.bananas.count) continue;
    const Banana& banana = at(state.bananas, k);
    if (banana.bananaX == head.segmentX && banana.bananaY == head.segmentY) {
      // The banana that moves into place k is not looked at until next frame.
      removeAt(state.bananas, k);
      growSnake(state);  // at 200 segments the banana is eaten and nothing grows
    }
  }
}

void eraseBananas(GameState& state) {
  printOnEach(state.bananas, &Banana::bananaX, &Banana::bananaY, " ");
}

void wanderBananas(GameState& state) {
  for (int k = 1; k <= state.bananas.count; ++k) {
    Banana& banana = at(state.bananas, k);
    reseed(secondsSinceMidnight());
    switch (randomBelow(50)) {
      case 1:
        if (banana.bananaY > 2) --banana.bananaY;
        break;
      case 2:
        if (banana.bananaY < 22) ++banana.bananaY;
        break;
      case 3:
        if (banana.bananaX > 1) --banana.bananaX;
        break;
      case 4:
        if (banana.bananaX < 39) ++banana.bananaX;
        break;
      default:
        break;
    }
  }
}

void drawBananas(GameState& state) {
  if (state.bananasVisible != 1) return;
  setColour(ega::yellow);
  for (int k = 1; k <= state.bananas.count; ++k) {
    const Banana& banana = at(state.bananas, k);
    const int shape = randomBelow(4) + 1;
    moveCursor(banana.bananaY, banana.bananaX);
    printText(shape == 4 ? ")" : "(");
  }
}

}  // namespace snake40
