// prizes.h -- collecting prizes, their effects and the countdown of the effects
#pragma once

#include "state/game_state.h"

namespace snake40 {

void collectPrizes(GameState& state);     // step 16
void countDownEffects(GameState& state);  // step 17

// The clear-all of the kind-4 prize: every object blanked and every list emptied.
void clearField(GameState& state);

}  // namespace snake40
