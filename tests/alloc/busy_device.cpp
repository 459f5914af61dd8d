// busy_device.cpp -- steering, laying things in the snake's way, answering the question
#include "alloc/busy_device.h"

#include <string_view>

#include "devices/common/system_clock.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/pc_keys.h"
#include "snake/snake.h"

namespace snake40::alloc {

namespace {

constexpr KeyPress up = pcKey::up, down = pcKey::down, left = pcKey::left, right = pcKey::right;
constexpr KeyPress space = pcKey::space, enter = pcKey::enter, backspace = pcKey::backspace,
                   home = pcKey::home, end = pcKey::end;
constexpr KeyPress yes{0xA4, 38}, no{0xAD, 21}, comma{',', 51}, letterX{'x', 45};

// The answers, in turn: plain; typed over and edited; refused once because
// the line holds two answers, then given again.
constexpr KeyPress plainYes[] = {yes, enter};
constexpr KeyPress editedYes[] = {letterX, backspace, left, up, home, end, yes, enter};
constexpr KeyPress twoAnswersThenYes[] = {yes, comma, yes, enter, yes, enter};
constexpr KeyPress finalNo[] = {no, enter};

// Round the square: five cells each way from column 19 row 12, heading right.
constexpr KeyPress turns[4] = {right, up, left, down};
constexpr long sideFrames = 5;
// A game is ended after this many frames, unless a bomb ends it first.
constexpr long gameFrames = 1400;

constexpr std::int64_t dayMs = 24LL * 60 * 60 * 1000;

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
    : framesToRun_(framesToRun), onFirstFrameDone_(onFirstFrameDone), onClose_(onClose) {}

TimeOfDay BusyDevice::timeOfDay() {
  // The real clock is read too, so its cached offset is part of the run.
  const TimeOfDay real = localTimeOfDay();
  if (real.hours >= 0 && real.hours < 24) ++figures_.realClockReads;
  return timeOfDayAt(clockMs_ / 10);
}

bool BusyDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  switch (kind) {
    case WaitKind::startPause:
      // A key ends the pause at once and is the first key of play.
      clockMs_ = (clockMs_ + 700) % dayMs;
      pushKey(queue, right);
      stage_ = Stage::playing;
      return true;
    case WaitKind::framePause:
      clockMs_ = (clockMs_ + durationMs) % dayMs;
      ++frameOfGame_;
      ++figures_.frames;
      return false;
    case WaitKind::flashFill:
      clockMs_ = (clockMs_ + durationMs) % dayMs;
      if (stage_ == Stage::playing) {
        stage_ = Stage::asking;
        ++figures_.gamesOver;
        startAnswer();
      }
      return false;
    case WaitKind::keyWait:
      clockMs_ = (clockMs_ + 150) % dayMs;
      for (int row = 0; row < screenRows && !figures_.sawRedo; ++row) {
        char text[screenColumns];
        for (int column = 0; column < screenColumns; ++column)
          text[column] = static_cast<char>(picture.cells[row][column].character);
        figures_.sawRedo =
            std::string_view(text, sizeof text).find("Redo from start") != std::string_view::npos;
      }
      if (answerAt_ >= answerLength_) {
        // The question asked for more than the answer holds: end the run.
        figures_.answerRanOut = true;
        throw RunEnded{3};
      }
      pushKey(queue, answer_[answerAt_++]);
      return true;
  }
  return false;
}

void BusyDevice::startAnswer() {
  if (figures_.frames >= framesToRun_) {
    answer_ = finalNo;
    answerLength_ = sizeof finalNo / sizeof finalNo[0];
  } else if (figures_.gamesOver % 3 == 1) {
    answer_ = plainYes;
    answerLength_ = sizeof plainYes / sizeof plainYes[0];
  } else if (figures_.gamesOver % 3 == 2) {
    answer_ = editedYes;
    answerLength_ = sizeof editedYes / sizeof editedYes[0];
  } else {
    answer_ = twoAnswersThenYes;
    answerLength_ = sizeof twoAnswersThenYes / sizeof twoAnswersThenYes[0];
  }
  answerAt_ = 0;
}

void BusyDevice::collectKeys(KeyQueue& queue) {
  if (stage_ == Stage::beforeStart) return;  // the call just before the start pause
  if (stage_ == Stage::asking) {
    // The answer was "д": this is the first key poll of the new game.
    stage_ = Stage::playing;
    frameOfGame_ = 0;
    ending_ = false;
    const GameState& state = gameState();
    lastBombs_ = state.bombs.count;
    lastAmmo_ = state.ammo;
    lastPrizes_ = state.prizes.count;
  }
  // The first frame is over when the second one polls the keys.
  if (figures_.frames == 1 && !firstFrameDone_) {
    firstFrameDone_ = true;
    if (onFirstFrameDone_ != nullptr) onFirstFrameDone_();
  }
  watch();
  lay();
  steer(queue);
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
  const long f = frameOfGame_;
  int column = 0, row = 0;
  ahead(state, 2, column, row);
  if (!ending_ && inside(column, row) && !hasBomb(state, column, row)) {
    if (f % 7 == 1 && !isFull(state.bananas)) append(state.bananas, Banana{column, row});
    if (f % 20 == 3 && !isFull(state.crates))
      append(state.crates, AmmoCrate{column, row, static_cast<std::int32_t>(1 + laid_++ % 9)});
  }
  ahead(state, 1, column, row);
  if (!ending_ && f % 20 == 11 && inside(column, row) && !hasBomb(state, column, row) &&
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

void BusyDevice::steer(KeyQueue& queue) {
  const long f = frameOfGame_;
  if (ending_) return;
  if (f >= gameFrames || figures_.frames >= framesToRun_) {
    // Up from anywhere in the square reaches row 0 within 13 frames.
    pushKey(queue, up);
    ending_ = true;
  } else if (f > 0 && f % sideFrames == 0) {
    pushKey(queue, turns[f / sideFrames % 4]);
  } else if (f % sideFrames == 2) {
    pushKey(queue, space);
  }
}

void BusyDevice::close() {
  figures_.closed = true;
  if (onClose_ != nullptr) onClose_();
}

}  // namespace snake40::alloc
