// busy_device.cpp -- the player round a square, and things laid in the snake's way
#include "alloc/busy_device.h"

#include <string_view>

#include "devices/common/system_clock.h"
#include "game/game.h"
#include "snake/snake.h"

namespace snake40::alloc {

namespace {

// The player's habits for the run: round the square, five cells each way
// from column 19 row 12, firing; a game ended after 1400 frames unless a
// bomb ends it first; the question answered one key at a time, edited,
// sometimes with two answers on its line; a clock that keeps time.
player::Habits busyHabits(long framesToRun) {
  player::Habits habits = player::longRun(player::steadyClock(player::restless()));
  habits.course = player::Course::square;
  habits.sideFrames = 5;
  habits.fireFrame = 2;
  habits.gameFrames = 1400;
  habits.lastFrame = framesToRun;
  habits.frameKeysPercent = habits.flashKeysPercent = 0;
  // A key ends every start pause, 700 ms into it.
  habits.startWholePercent = 0;
  habits.startKeysPercent = 100;
  habits.startKeyMs = 700;
  habits.twoAnswersOneIn = 3;
  habits.answerLateMsMax = 0;
  return habits;
}

// The seed of a run whose answers hold an Up (a beep) and two answers on a line.
constexpr std::uint32_t busySeed = 1;

void ahead(const GameState& state, int cells, int& column, int& row) {
  int columnChange = 0, rowChange = 0;
  directionStep(state.direction, columnChange, rowChange);
  column = segment(state, 1).segmentX + cells * columnChange;
  row = segment(state, 1).segmentY + cells * rowChange;
}

bool inside(int column, int row) {
  return column >= 2 && column <= 39 && row >= 2 && row <= 22;
}

bool hasBomb(const GameState& state, int column, int row) {
  for (int k = 1; k <= state.bombs.count; ++k)
    if (at(state.bombs, k).bombX == column && at(state.bombs, k).bombY == row) return true;
  return false;
}

int most(int seen, int now) {
  return now > seen ? now : seen;
}

}  // namespace

BusyDevice::BusyDevice(long framesToRun, void (*onFirstFrameDone)(), void (*onClose)())
    : SeededPlayingDevice(busyHabits(framesToRun), busySeed),
      onFirstFrameDone_(onFirstFrameDone),
      onClose_(onClose) {}

TimeOfDay BusyDevice::timeOfDay() {
  // The real clock is read too, so its cached offset is part of the run.
  const TimeOfDay real = localTimeOfDay();
  if (real.hours >= 0 && real.hours < 24) ++figures_.realClockReads;
  return SeededPlayingDevice::timeOfDay();
}

bool BusyDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  if (kind == WaitKind::keyWait) {
    for (int row = 0; row < screenRows && !figures_.sawRedo; ++row) {
      char text[screenColumns];
      for (int column = 0; column < screenColumns; ++column)
        text[column] = static_cast<char>(picture.cells[row][column].character);
      figures_.sawRedo =
          std::string_view(text, sizeof text).find("Redo from start") != std::string_view::npos;
    }
  }
  return SeededPlayingDevice::wait(kind, durationMs, picture, queue);
}

const BusyFigures& BusyDevice::figures() {
  const player::Player& played = player();
  figures_.frames = played.seam().frames();
  figures_.gamesOver = played.seam().gamesOver();
  figures_.answerRanOut = played.answersRanOut() > 0;
  return figures_;
}

void BusyDevice::collectKeys(KeyQueue& queue) {
  SeededPlayingDevice::collectKeys(queue);
  const player::SeamTracker& seam = player().seam();
  if (seam.phase() == player::Phase::beforeStart) return;  // the call just before the start pause
  if (seam.newGame()) {
    const GameState& state = gameState();
    lastBombs_ = state.bombs.count;
    lastAmmo_ = state.ammo;
    lastPrizes_ = state.prizes.count;
  }
  // The first frame is over when the second one polls the keys.
  if (seam.frames() == 1 && !firstFrameDone_) {
    firstFrameDone_ = true;
    if (onFirstFrameDone_ != nullptr) onFirstFrameDone_();
  }
  watch();
  lay();
}

void BusyDevice::watch() {
  const GameState& state = gameState();
  figures_.longestSnake = most(figures_.longestSnake, state.snakeLength);
  figures_.mostBananas = most(figures_.mostBananas, state.bananas.count);
  figures_.mostBombs = most(figures_.mostBombs, state.bombs.count);
  figures_.mostBullets = most(figures_.mostBullets, state.bullets.count);
  figures_.mostCrates = most(figures_.mostCrates, state.crates.count);
  figures_.mostPrizes = most(figures_.mostPrizes, state.prizes.count);
  figures_.mostEffects = most(figures_.mostEffects, state.effects.count);
  if (state.bombs.count < lastBombs_) figures_.bombsGone += lastBombs_ - state.bombs.count;
  if (state.ammo > lastAmmo_) figures_.roundsPickedUp += state.ammo - lastAmmo_;
  if (state.prizes.count < lastPrizes_) figures_.prizesGone += lastPrizes_ - state.prizes.count;
}

void BusyDevice::lay() {
  GameState& state = gameState();
  const long f = player().seam().framesOfGame();
  const bool ending = player().ending();
  int column = 0, row = 0;
  ahead(state, 2, column, row);
  if (!ending && inside(column, row) && !hasBomb(state, column, row)) {
    if (f % 7 == 1 && !isFull(state.bananas)) append(state.bananas, Banana{column, row});
    if (f % 20 == 3 && !isFull(state.crates))
      append(state.crates, AmmoCrate{column, row, static_cast<std::int32_t>(1 + laid_++ % 9)});
  }
  ahead(state, 1, column, row);
  if (!ending && f % 20 == 11 && inside(column, row) && !hasBomb(state, column, row) &&
      !isFull(state.prizes)) {
    // Every kind in turn, the one that clears the field only now and then,
    // so the effects can reach their room in between. The cell ahead is
    // the next one the head takes: no turn is due in this frame.
    constexpr int kinds[7] = {1, 2, 3, 5, 6, 7, 8};
    const long n = prizesLaid_++;
    append(state.prizes, Prize{column, row, n % 30 == 29 ? 4 : kinds[n % 7]});
  }
  // A bomb at the end of each lane the bullets fly along from the square.
  if (f % 30 == 0) {
    constexpr int lanes[4][2] = {{33, 12}, {8, 7}, {19, 18}, {24, 3}};
    for (const auto& lane : lanes)
      if (!isFull(state.bombs) && !hasBomb(state, lane[0], lane[1]))
        append(state.bombs, Bomb{lane[0], lane[1]});
  }
  // Once a game, every list to its room, away from the square.
  if (f == 300)
    for (int k = 0; !isFull(state.bananas); ++k)
      append(state.bananas, Banana{3 + k % 36, 15 + k / 36 % 7});
  if (f == 500)
    for (int k = 0; !isFull(state.bombs); ++k)
      append(state.bombs, Bomb{3 + k % 36, 16 + k / 36 % 6});
  if (f == 700)
    for (int k = 0; !isFull(state.bullets); ++k) append(state.bullets, Bullet{3 + k, 14, 4});
  if (f == 900) {
    for (int k = 0; !isFull(state.crates); ++k)
      append(state.crates, AmmoCrate{3 + k % 36, 4, 1 + k % 9});
    for (int k = 0; !isFull(state.prizes); ++k)
      append(state.prizes, Prize{3 + k % 36, 13, 1 + k % 8});
  }
  lastBombs_ = state.bombs.count;
  lastAmmo_ = state.ammo;
  lastPrizes_ = state.prizes.count;
}

void BusyDevice::close() {
  figures_.closed = true;
  if (onClose_ != nullptr) onClose_();
}

}  // namespace snake40::alloc
