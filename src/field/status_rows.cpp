// status_rows.cpp -- the status row drawn every frame, the message row wiped every 30
#include "field/status_rows.h"

#include "platform/ega_palette.h"
#include "screen/text_screen.h"

namespace snake40 {

namespace {
constexpr Cp866Text cartridges{"Патроны:"};
constexpr Cp866Text invisibleBananasLabel{"НБ:"};
constexpr int messageLifeFrames = 30;
}  // namespace

void drawStatusRow(GameState& state) {
  setColour(ega::lightGrey);
  moveCursor(statusRow, 1);
  printText(cartridges);
  setColour(ega::yellow);
  moveCursor(statusRow, 10);
  printNumber(state.ammo);
  state.statusColumn = 14;
  // Every invisible-banana entry is drawn at the same place, so the row shows
  // the seconds of the last one in the list.
  const int n = state.effects.count;
  for (int i = 1; i <= n; ++i) {
    if (at(state.effects, i).effectKind != prizeKind::invisibleBananas) continue;
    setColour(ega::lightGrey);
    moveCursor(statusRow, state.statusColumn);
    printText(invisibleBananasLabel);
    setColour(ega::yellow);
    moveCursor(statusRow, state.statusColumn + 3);
    printText("   ");
    moveCursor(statusRow, state.statusColumn + 3);
    printNumber(at(state.effects, i).effectSeconds);
  }
}

void ageMessageRow(GameState& state) {
  if (++state.messageAge != messageLifeFrames) return;
  state.messageAge = 0;
  moveCursor(messageRow, 1);
  printText("                                        ");
}

}  // namespace snake40
