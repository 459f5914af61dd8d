// crates.cpp -- crates vanish one time in a hundred, or give their rounds to the head
#include "field/crates.h"

#include <cstdint>

#include "platform/random.h"
#include "screen/text_screen.h"

namespace snake40 {

void vanishCrates(GameState& state) {
  const int n = state.crates.count;
  for (int k = 1; k <= n; ++k) {
    // Drawn for every index up to n, also for one that removals have put
    // above the count; no reseed: the sequence goes on from the spawn roll.
    const int r = randomBelow(100);
    if (k > state.crates.count || r != 1) continue;
    // Only the digit's cell is blanked, not the blanks beside it.
    moveCursor(at(state.crates, k).crateY, at(state.crates, k).crateX);
    printText(" ");
    removeAt(state.crates, k);
  }
}

void pickUpCrates(GameState& state) {
  const Segment& head = segment(state, 1);
  const int n = state.crates.count;
  for (int k = 1; k <= n; ++k) {
    if (k > state.crates.count) continue;
    const AmmoCrate& crate = at(state.crates, k);
    if (crate.crateX == head.segmentX && crate.crateY == head.segmentY) {
      // The ammunition has no bound of its own; it stops short of overflowing.
      const std::int64_t ammo = std::int64_t{state.ammo} + crate.crateRounds;
      state.ammo = ammo > INT32_MAX ? INT32_MAX : static_cast<std::int32_t>(ammo);
      removeAt(state.crates, k);
    }
  }
}

}  // namespace snake40
