// bananas.h -- eating, erasing, wandering and drawing the bananas
#pragma once

#include "state/game_state.h"

namespace snake40 {

void eatBananas(GameState& state);     // step 19
void eraseBananas(GameState& state);   // step 20
void wanderBananas(GameState& state);  // step 21
void drawBananas(GameState& state);    // step 22

}  // namespace snake40
