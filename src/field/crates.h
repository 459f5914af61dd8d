// crates.h -- ammunition crates: the vanishing roll and the pickup
#pragma once

#include "state/game_state.h"

namespace snake40 {

void vanishCrates(GameState& state);  // step 14
void pickUpCrates(GameState& state);  // step 18

}  // namespace snake40
