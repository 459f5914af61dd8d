// game.h -- program start, new game, the frame loop and game over
#pragma once

#include "platform/device.h"
#include "platform/font.h"
#include "state/game_state.h"

namespace snake40 {

// The one game state of the run, in fixed storage.
GameState& gameState();

// Runs games on the device until the player declines to go on; returns the
// exit status, 0. A device ends a run early by throwing RunEnded.
int runProgram(Device& device, const Font& font);

void newGame(GameState& state);
// Steps 1 to 28 of one frame; true when the snake died in it.
bool runFrame(GameState& state);
// The flash, the cleared screen and the question; true on the answer "д".
bool askToContinue();

}  // namespace snake40
