// status_rows.h -- row 23, the ammunition and the invisible-banana seconds; row 1, the messages
#pragma once

#include "state/game_state.h"

namespace snake40 {

inline constexpr int messageRow = 1;  // the prizes' announcements, wiped every 30 frames
inline constexpr int statusRow = 23;  // the rounds held and the invisible bananas' seconds

void drawStatusRow(GameState& state);  // step 10
void ageMessageRow(GameState& state);  // step 28

}  // namespace snake40
