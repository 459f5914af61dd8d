// player_device.cpp -- keys at any moment, a clock that drifts and stalls, a question typed and
// edited
#include "demo/player_device.h"

#include <cstring>

#include "game/game.h"
#include "platform/clock.h"
#include "platform/pc_keys.h"
#include "platform/random.h"
#include "screen/text_screen.h"

namespace snake40::demo {

namespace {

std::uint64_t hashBytes(const void* data, std::size_t size, std::uint64_t hash) {
  const auto* bytes = static_cast<const std::uint8_t*>(data);
  for (std::size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 0x100000001B3ULL;
  return hash;
}

constexpr std::uint64_t hashStart = 0xCBF29CE484222325ULL;
constexpr std::int64_t dayMs = 24LL * 60 * 60 * 1000;

constexpr KeyPress yes{0xA4, 0x26}, no{0xAD, 0x31}, comma{',', 0x33};

// What a restless hand may press at the question before it settles on an
// answer: letters, the editing keys, keys the editor ignores or beeps at.
constexpr KeyPress questionJunk[] = {
    {'x', 0x2D},      {'#', 0x04},     {'"', 0x28},       {0xE0, 0x13},  // р
    pcKey::backspace, pcKey::left,     pcKey::right,      pcKey::home,  pcKey::end, pcKey::ins,
    pcKey::del,       pcKey::ctrlLeft, pcKey::ctrlRight,  pcKey::tab,   pcKey::up,  pcKey::pageUp,
    pcKey::space,     KeyPress{0, 0},  KeyPress{1, 0x1E}, pcKey::f11,
};

}  // namespace

const Font& consoleFont() {
  static const Font loaded = loadConsoleFont(defaultFontPath);
  return loaded;
}

Shown shownNow(WaitKind kind) {
  Shown shown;
  shown.kind = kind;
  const Picture& picture = textScreen().picture;
  shown.picture = hashBytes(picture.cells, sizeof picture.cells, hashStart);
  const GameState& state = gameState();
  shown.state = hashBytes(&state, sizeof state, hashStart);
  const std::uint32_t random = randomSource().randomState;
  shown.state = hashBytes(&random, sizeof random, shown.state);
  return shown;
}

PlayerDevice::PlayerDevice(unsigned seed, Habits habits)
    : random_(seed), habits_(habits), clockMs_(habits.startHundredths * 10) {}

TimeOfDay PlayerDevice::timeOfDay() {
  // Now and then a reading comes a few milliseconds after the one before.
  if (!habits_.steadyClock && random_() % 20 == 0) clockMs_ += 1 + random_() % 9;
  return timeOfDayAt(clockMs_ % dayMs / 10);
}

KeyPress PlayerDevice::playKey() {
  const auto pick = static_cast<unsigned>(random_() % 100);
  constexpr KeyPress arrows[4] = {pcKey::up, pcKey::down, pcKey::left, pcKey::right};
  if (pick < 60) return arrows[random_() % 4];
  if (pick < 75) return pcKey::space;
  if (pick < 85) {
    constexpr KeyPress letters[] = {
        {'a', 0x1E}, {0xA4, 0x26}, {'#', 0x04}, {'"', 0x28}, {'1', 0x02}};
    return letters[random_() % 5];
  }
  if (pick < 95) {
    // Keys no script names, a control character, a press with no text.
    constexpr KeyPress unnamed[] = {pcKey::pageUp, pcKey::ctrlHome, pcKey::f11, {1, 0x1E}, {0, 0}};
    return unnamed[random_() % 5];
  }
  return pcKey::function(1 + static_cast<int>(random_() % 10));
}

void PlayerDevice::maybeKeys(KeyQueue& queue, int percent) {
  if (!habits_.keys || static_cast<int>(random_() % 100) >= percent) return;
  // A burst now and then, more than the buffer holds.
  const int count = random_() % 25 == 0 ? 20 : 1 + static_cast<int>(random_() % 2);
  for (int i = 0; i < count; ++i) pushKey(queue, playKey());
}

void PlayerDevice::collectKeys(KeyQueue& queue) {
  asking_ = false;
  maybeKeys(queue, 8);
}

void PlayerDevice::answer(KeyQueue& queue) {
  if (!asking_) {
    asking_ = true;
    answer_.clear();
    const int junk = habits_.keys ? static_cast<int>(random_() % 6) : 0;
    for (int i = 0; i < junk; ++i)
      answer_.push_back(questionJunk[random_() % (sizeof questionJunk / sizeof questionJunk[0])]);
    answer_.push_back(pcKey::esc);  // the line emptied
    const bool goOn = gamesAnswered_ < habits_.games;
    if (goOn && habits_.keys && random_() % 4 == 0) {
      // Two answers on one line: "Redo from start", and the question again.
      for (KeyPress press : {yes, comma, yes, pcKey::enter}) answer_.push_back(press);
    }
    answer_.push_back(goOn ? yes : no);
    answer_.push_back(pcKey::enter);
  }
  // One to three keys at once, as fast typing gives them.
  const int count = 1 + static_cast<int>(random_() % 3);
  for (int i = 0; i < count && !answer_.empty(); ++i) {
    pushKey(queue, answer_.front());
    answer_.erase(answer_.begin());
  }
  if (answer_.empty()) ++gamesAnswered_;
}

bool PlayerDevice::wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) {
  switch (kind) {
    case WaitKind::startPause: {
      trace_.push_back(shownNow(kind));
      const auto how = static_cast<unsigned>(habits_.keys ? random_() % 100 : 0);
      if (how < 40) {
        clockMs_ += durationMs;  // no key: the whole pause
        return false;
      }
      clockMs_ += random_() % 3000;
      if (how < 70) {
        const int count = 1 + static_cast<int>(random_() % 3);
        for (int i = 0; i < count; ++i) pushKey(queue, playKey());
      } else if (how < 85) {
        for (int i = 0; i < 18; ++i) pushKey(queue, playKey());  // the buffer overflows
      }  // else Shift alone: the pause ends and nothing is queued
      return true;
    }
    case WaitKind::framePause:
      trace_.push_back(shownNow(kind));
      if (++framePauses_ == habits_.endAtFramePause) throw RunEnded{130};
      clockMs_ += durationMs;
      if (!habits_.steadyClock) {
        clockMs_ += random_() % 3;                                      // a little late
        if (random_() % 150 == 0) clockMs_ += 1000 + random_() % 4000;  // held by Pause
      }
      maybeKeys(queue, 30);
      return false;
    case WaitKind::flashFill:
      trace_.push_back(shownNow(kind));
      clockMs_ += durationMs;
      maybeKeys(queue, 3);
      return false;
    case WaitKind::keyWait:
      if (++keyWaits_ == habits_.endAtKeyWait) throw RunEnded{129};
      clockMs_ += 150 + random_() % 800;
      answer(queue);
      return true;
  }
  return false;
}

}  // namespace snake40::demo
