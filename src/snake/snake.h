// snake.h -- steering and the snake's body
#pragma once

#include "screen/keyboard.h"
#include "state/game_state.h"

namespace snake40 {

void steer(GameState& state, const KeyText& keyText);  // step 1
void advanceBody(GameState& state);                    // step 4
void stepHead(GameState& state);                       // step 5
bool headOnEdge(const GameState& state);               // step 6
void drawSnake(const GameState& state);                // step 7
void payExtraGrowth(GameState& state);                 // step 15

// The column and row change of one move in a direction.
void directionStep(Direction direction, int& columnChange, int& rowChange);

}  // namespace snake40
