// game_fuzz.cpp -- the whole program on keys, clocks and state changes read from the input
//
// The device reads the input wherever the program needs something from the
// machine: how the start pause ends, what goes into the queue before each
// frame, the time of day, the answer to the question. Between frames it also
// sets fields and puts records into the lists, within the ranges a replay
// script may use, and after every frame it checks what must hold.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>

#include "checks.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/null_device.h"
#include "platform/pc_keys.h"
#include "platform/random.h"
#include "player/seam_tracker.h"

namespace snake40::fuzz {
namespace {

// Enough for several games and their questions while each input stays fast.
constexpr int maxFramesPerInput = 3000;
constexpr int maxGameOversPerInput = 3;
constexpr int flashFillsPerGameOver = 45;

constexpr KeyPress knownKeys[] = {
    pcKey::up,    pcKey::down, pcKey::left,      pcKey::right,  // the arrows, drawn most often
    pcKey::up,    pcKey::down, pcKey::left,      pcKey::right,     pcKey::space,   pcKey::space,
    pcKey::enter, pcKey::esc,  pcKey::backspace, pcKey::tab,       pcKey::home,    pcKey::end,
    pcKey::ins,   pcKey::del,  pcKey::ctrlLeft,  pcKey::ctrlRight, pcKey::ctrlEnd, pcKey::f1,
    pcKey::f10,   {0xA4, 0},   {0xAD, 0},        {'d', 0},         {'"', 0},       {',', 0},
    {'1', 0},     {0, 0},
};

class FuzzDevice : public NullDevice {
 public:
  explicit FuzzDevice(FuzzedDataProvider& input) : input_(input) {}

  bool wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) override {
    if (kind != WaitKind::flashFill) flashDone();
    seam_.waited(kind);
    switch (kind) {
      case WaitKind::startPause: {
        const std::uint8_t how = input_.ConsumeIntegral<std::uint8_t>();
        if (how < 128) {
          advanceClock(durationMs / 10);  // the whole pause
          return false;
        }
        if (how & 1) pushKey(queue, knownKey());  // otherwise a modifier alone
        return true;
      }
      case WaitKind::framePause:
        advanceClock(paceHundredths_);
        return false;
      case WaitKind::flashFill:
        // The question may then be answered from keys typed ahead, with no
        // key wait: the next frame is then a new game's first.
        if (seam_.gameOver()) {
          checkAfterDeath(gameState());
          if (trace_) std::fprintf(stderr, "game over at frame %d\n", frames_);
        }
        return false;
      case WaitKind::keyWait:
        answerKey(queue);
        return true;
    }
    return false;
  }

  void collectKeys(KeyQueue& queue) override {
    GameState& state = gameState();
    flashDone();
    seam_.polled();
    if (seam_.phase() == player::Phase::beforeStart) {
      // Before the start pause: changes act on the state the new game resets in part.
      for (int n = input_.ConsumeIntegralInRange(0, 3); n > 0; --n) change(state, queue);
      return;
    }
    if (seam_.newGame()) checkNewGame(state);
    if (seam_.frameDone()) {
      checkAfterFrame(state);
      if (trace_)
        std::fprintf(
            stderr,
            "frame %d: head %d,%d length %d bananas %d crates %d prizes %d effects %d ammo %d\n",
            frames_, segment(state, 1).segmentX, segment(state, 1).segmentY, state.snakeLength,
            state.bananas.count, state.crates.count, state.prizes.count, state.effects.count,
            state.ammo);
    }
    if (++frames_ > maxFramesPerInput) throw RunEnded{0};
    if (framesLeft_ > 0) {
      --framesLeft_;
      return;
    }
    for (;;) {
      if (input_.remaining_bytes() == 0) throw RunEnded{0};
      if (change(state, queue)) return;
    }
  }

  TimeOfDay timeOfDay() override { return timeOfDayAt(clockHundredths_); }

  void close() override {
    flashDone();
    closed_ = true;
  }

  bool closed() const { return closed_; }

 private:
  // Three times through the colours 1 to 15 between the frame that ended the
  // game and what follows it: the question, or a new game's first frame.
  void flashDone() const {
    if (seam_.phase() == player::Phase::over)
      SNAKE40_REQUIRE(seam_.flashFills() == flashFillsPerGameOver);
  }

  KeyPress knownKey() {
    return knownKeys[input_.ConsumeIntegralInRange<std::size_t>(0, std::size(knownKeys) - 1)];
  }

  void advanceClock(std::int64_t hundredths) {
    clockHundredths_ = clockAfter(clockHundredths_, hundredths);
  }

  // One change read from the input; true when it lets frames run.
  bool change(GameState& state, KeyQueue& queue) {
    switch (input_.ConsumeIntegral<std::uint8_t>() % 16) {
      case 0:
      case 1:
      case 2:
      case 3:
        framesLeft_ = input_.ConsumeIntegralInRange(0, 31);
        return true;
      case 4:
      case 5:
      case 6:
        pushKey(queue, knownKey());
        break;
      case 7: {
        // Any pair of codes at all: the game must take it or pass over it.
        const auto character = input_.ConsumeIntegral<std::uint8_t>();
        pushKey(queue, KeyPress{character, input_.ConsumeIntegral<std::uint8_t>()});
        break;
      }
      case 8:
        setField(state);
        break;
      case 9: {
        Segment& s = segment(state, input_.ConsumeIntegralInRange(1, segmentRoom));
        s.segmentX = input_.ConsumeIntegralInRange(2, 39);
        s.segmentY = input_.ConsumeIntegralInRange(1, 22);
        break;
      }
      case 10:
      case 11:
        put(state);
        break;
      case 12:
        clockHundredths_ = input_.ConsumeIntegralInRange<std::int64_t>(0, hundredthsPerDay - 1);
        break;
      case 13:
        paceHundredths_ = input_.ConsumeIntegralInRange(0, 100000);
        break;
      case 14:
        randomSource().randomState = input_.ConsumeIntegralInRange<std::uint32_t>(0, 0xFFFFFF);
        break;
      case 15: {
        // A kept clock text of any length and bytes a script could type.
        KeptText& text = state.lastClockText;
        text.length = input_.ConsumeIntegralInRange(0, keptTextRoom);
        for (int i = 0; i < text.length; ++i)
          text.bytes[i] = static_cast<char>(input_.ConsumeIntegralInRange(32, 255));
        break;
      }
    }
    return false;
  }

  void setField(GameState& state) {
    switch (input_.ConsumeIntegralInRange(0, 9)) {
      case 0:
        state.direction = static_cast<Direction>(input_.ConsumeIntegralInRange(1, 4));
        break;
      case 1:
        state.snakeLength = input_.ConsumeIntegralInRange(1, segmentRoom);
        break;
      case 2:
        state.growPending = input_.ConsumeIntegralInRange(0, 1);
        break;
      case 3:
        state.extraGrowth = input_.ConsumeIntegralInRange(-1000000, 1000000);
        break;
      case 4:
        state.bananasVisible = input_.ConsumeIntegralInRange(0, 1);
        break;
      case 5:
        state.ammo = input_.ConsumeIntegralInRange(0, 9999999);
        break;
      case 6:
        state.clockTicked = input_.ConsumeIntegralInRange(0, 1);
        break;
      case 7:
        state.statusColumn = input_.ConsumeIntegralInRange(1, 40);
        break;
      case 8:
        state.messageAge = input_.ConsumeIntegralInRange(0, 29);
        break;
      case 9:
        state.roll = input_.ConsumeIntegralInRange(0, 199);
        break;
    }
  }

  // Appends one record where the game itself puts such things; a full list
  // takes nothing, as a script's put into it is refused.
  void put(GameState& state) {
    auto x = [&](int low, int high) { return input_.ConsumeIntegralInRange(low, high); };
    switch (input_.ConsumeIntegralInRange(0, 5)) {
      case 0:
        if (!isFull(state.bananas)) append(state.bananas, Banana{x(1, 39), x(2, 22)});
        break;
      case 1:
        if (!isFull(state.bombs)) append(state.bombs, Bomb{x(1, 39), x(2, 22)});
        break;
      case 2:
        if (!isFull(state.bullets)) append(state.bullets, Bullet{x(2, 38), x(1, 22), x(1, 4)});
        break;
      case 3:
        if (!isFull(state.crates)) append(state.crates, AmmoCrate{x(2, 40), x(2, 22), x(1, 9)});
        break;
      case 4:
        if (!isFull(state.prizes)) append(state.prizes, Prize{x(1, 39), x(2, 22), x(1, 8)});
        break;
      case 5:
        if (!isFull(state.effects)) append(state.effects, Effect{x(0, 8), x(-1000000, 1000000)});
        break;
    }
  }

  // The line editor waits for one key: mostly "д" and Enter for another game,
  // sometimes any keys, and at the end of the input an answer that ends the
  // program.
  void answerKey(KeyQueue& queue) {
    checkState(gameState());
    checkScreen(false);
    if (answer_.empty()) {
      const std::uint8_t how = input_.ConsumeIntegral<std::uint8_t>();
      if (input_.remaining_bytes() == 0 || seam_.gamesOver() >= maxGameOversPerInput || how < 16) {
        answer_ = {KeyPress{0xAD, 0}, pcKey::enter};  // н: the program ends
      } else if (how < 160) {
        answer_ = {KeyPress{0xA4, 0}, pcKey::enter};  // д: another game
      } else if (how < 224) {
        answer_ = {knownKey()};
      } else {
        const auto character = input_.ConsumeIntegral<std::uint8_t>();
        answer_ = {KeyPress{character, input_.ConsumeIntegral<std::uint8_t>()}};
      }
    }
    pushKey(queue, answer_.front());
    answer_.pop_front();
  }

  FuzzedDataProvider& input_;
  // SNAKE40_FUZZ_TRACE=1 tells what an input plays, frame by frame.
  const bool trace_ = std::getenv("SNAKE40_FUZZ_TRACE") != nullptr;
  // Where the game is: before the start, in play, in the flash, at the question.
  player::SeamTracker seam_;
  bool closed_ = false;
  int frames_ = 0;
  int framesLeft_ = 0;
  std::int64_t clockHundredths_ = 0;
  std::int64_t paceHundredths_ = 0;
  std::deque<KeyPress> answer_;
};

}  // namespace
}  // namespace snake40::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace snake40;
  FuzzedDataProvider input(data, size);
  fuzz::FuzzDevice device(input);
  try {
    SNAKE40_REQUIRE(runProgram(device, fuzz::checkFont()) == 0);
    SNAKE40_REQUIRE(device.closed());
  } catch (const RunEnded& ended) {
    SNAKE40_REQUIRE(ended.exitStatus == 0);  // only this device ends a run
  }
  return 0;
}
