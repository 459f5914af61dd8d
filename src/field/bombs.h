// bombs.h -- bombs under the head, and the bullets that destroy them
#pragma once

#include "screen/keyboard.h"
#include "state/game_state.h"

namespace snake40 {

void fireBullet(GameState& state, const KeyText& keyText);  // step 2
bool headOnBomb(const GameState& state);                    // step 23
void eraseBullets(GameState& state);                        // step 24
void moveBullets(GameState& state);                         // step 25
void resolveBulletHits(GameState& state);                   // step 26
void drawBullets(GameState& state);                         // step 27

}  // namespace snake40
