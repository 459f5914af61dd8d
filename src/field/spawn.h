// spawn.h -- the spawn roll and the four spawns
#pragma once

#include "state/game_state.h"

namespace snake40 {

void rollSpawn(GameState& state);    // step 8
void spawnBanana(GameState& state);  // step 9
void spawnBomb(GameState& state);    // step 11
void spawnCrate(GameState& state);   // step 12
void spawnPrize(GameState& state);   // step 13

}  // namespace snake40
