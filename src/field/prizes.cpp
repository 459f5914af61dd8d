// prizes.cpp -- the eight prizes, their messages on row 1, and the effect countdown
#include "field/prizes.h"

#include <cstring>

#include "field/print_on_each.h"
#include "field/status_rows.h"
#include "platform/clock.h"
#include "platform/ega_palette.h"
#include "screen/text_screen.h"

namespace snake40 {

namespace {

struct PrizeMessage {
  int colour;
  Cp866Text text;
  int seconds;  // 0: the prize sets no seconds on its effect entry
};

// Indexed by kind. Only kinds 1, 4, 5 and 6 change the game; 2, 3, 7 and 8
// announce what they would do and leave it at that.
constexpr PrizeMessage prizeMessages[9] = {
    {0, Cp866Text{""}, 0},
    {ega::lightRed, Cp866Text{"Невидимые бананы на 0.5 мин. (НБ)"}, 30},
    {ega::lightRed, Cp866Text{"      Невидимые бомбы на 0.5 мин."}, 30},
    {ega::lightGreen, Cp866Text{"    Неограниченные патроны на 1 мин."}, 60},
    {ega::lightGrey, Cp866Text{"          Исчезновение всего"}, 0},
    {ega::lightGrey, Cp866Text{"           Удлиннение на 5"}, 0},
    {ega::lightRed, Cp866Text{"  Супер Гым: 50 сегментов (на 2 мин.)"}, 0},
    {ega::lightRed, Cp866Text{"     Удвоение скорости на 2 мин."}, 120},
    {ega::lightGreen, Cp866Text{" Уменьшение скорости в 2 раза на 2 мин."}, 120},
};
static_assert(prizeMessages[1].text.length == 33 && prizeMessages[2].text.length == 33 &&
              prizeMessages[3].text.length == 36 && prizeMessages[4].text.length == 28 &&
              prizeMessages[5].text.length == 26 && prizeMessages[6].text.length == 37 &&
              prizeMessages[7].text.length == 32 && prizeMessages[8].text.length == 39);

bool sameText(const KeptText& kept, const ClockText& clock) {
  return kept.length == 8 && std::memcmp(kept.bytes, clock.text, 8) == 0;
}

}  // namespace

void clearField(GameState& state) {
  printOnEach(state.bananas, &Banana::bananaX, &Banana::bananaY, " ");
  clear(state.bananas);
  printOnEach(state.bombs, &Bomb::bombX, &Bomb::bombY, " ");
  clear(state.bombs);
  printOnEach(state.bullets, &Bullet::bulletX, &Bullet::bulletY, " ");
  clear(state.bullets);
  printOnEach(state.crates, &AmmoCrate::crateX, &AmmoCrate::crateY, " ");  // the digit's cell
  clear(state.crates);
  printOnEach(state.prizes, &Prize::prizeX, &Prize::prizeY, " ");
  clear(state.prizes);
  clear(state.effects);
}

void collectPrizes(GameState& state) {
  const Segment& head = segment(state, 1);
  const int n = state.prizes.count;
  for (int k = 1; k <= n; ++k) {
    if (k > state.prizes.count) continue;
    const Prize& prize = at(state.prizes, k);
    if (prize.prizeX != head.segmentX || prize.prizeY != head.segmentY) continue;
    const int kind = prize.prizeKind;
    if (kind < 1 || kind > 8) continue;
    // With 20 effects running the prize is collected as usual but adds no entry.
    const bool entryAdded = !isFull(state.effects);
    // The entry takes the prize's kind; its seconds are what its place held
    // before until the prize sets them (kinds 4, 5 and 6 never do).
    if (entryAdded) state.effects.entries[state.effects.count++].effectKind = kind;
    Effect& entry = at(state.effects, state.effects.count);
    state.messageAge = 0;
    moveCursor(messageRow, 1);
    const PrizeMessage& message = prizeMessages[kind];
    // Super length at 50 segments or more prints nothing and grows nothing.
    const bool silent = kind == prizeKind::superLength && state.snakeLength >= 50;
    if (!silent) {
      setColour(message.colour);
      printText(message.text);
    }
    if (message.seconds != 0 && entryAdded) entry.effectSeconds = message.seconds;
    if (kind == prizeKind::invisibleBananas) {
      printOnEach(state.bananas, &Banana::bananaX, &Banana::bananaY, " ");
      // Without an entry nothing would ever bring the bananas back.
      if (entryAdded) state.bananasVisible = 0;
    } else if (kind == prizeKind::clearAll) {
      // The collected prize goes with the rest, and the walk ends here.
      clearField(state);
      return;
    } else if (kind == prizeKind::lengthenBy5) {
      state.extraGrowth = 5;
    } else if (kind == prizeKind::superLength && !silent) {
      state.extraGrowth = 50 - state.snakeLength;
    }
    removeAt(state.prizes, k);
  }
}

void countDownEffects(GameState& state) {
  const int n = state.effects.count;
  for (int i = 1; i <= n; ++i) {
    // An entry that an expiry earlier in this pass put above the count is
    // still visited.
    Effect& entry = at(state.effects, i);
    if (!sameText(state.lastClockText, clockText())) {
      if (entry.effectSeconds > INT32_MIN) --entry.effectSeconds;
      state.clockTicked = 1;
    }
    if (entry.effectSeconds != 0 || entry.effectKind != prizeKind::invisibleBananas) continue;
    // The invisible bananas run out: they are printed in the current colour,
    // blanked again at step 20 and drawn in yellow at step 22.
    printOnEach(state.bananas, &Banana::bananaX, &Banana::bananaY, "(");
    state.bananasVisible = 1;
    // Nothing is shifted: the entry stays with kind 0 and the last entry of
    // the list drops out, whatever it holds.
    entry.effectKind = 0;
    --state.effects.count;
    state.statusColumn -= 5;
    // A third expiry in one pass would start left of the row: only the part
    // of the six blanks that lies in columns 1 to 40 is printed.
    int column = state.statusColumn;
    int blanks = 6;
    if (column < 1) {
      blanks -= 1 - column;
      column = 1;
    }
    if (column + blanks - 1 > screenColumns) blanks = screenColumns + 1 - column;
    if (blanks > 0) {
      moveCursor(statusRow, column);
      printText(std::string_view("      ", static_cast<std::size_t>(blanks)));
    }
  }
  if (state.clockTicked == 1) {
    const ClockText now = clockText();
    std::memcpy(state.lastClockText.bytes, now.text, 8);
    state.lastClockText.length = 8;
  }
  state.clockTicked = 0;
}

}  // namespace snake40
