// game_fuzz.cpp -- the whole program played by the made-up player on rolls read from the input
//
// The player takes every roll from the input: how the start pause ends, the
// keys of every kind at each poll and wait, bursts past the queue's room, the
// clock's lateness, stalls and jumps, what is typed at the question. Between
// frames the device also sets fields and puts records into the lists, within
// the ranges a replay script may use, and after every frame it checks what
// must hold. The run ends where the input does.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.h"
#include "game/game.h"
#include "platform/random.h"
#include "player/fuzz_choices.h"
#include "player/player.h"

namespace snake40::fuzz {
namespace {

// Enough for several games and their questions while each input stays fast.
constexpr int maxFramesPerInput = 3000;
constexpr int flashFillsPerGameOver = 45;

// Keys of every kind, a start pause ended any way, a clock that is late,
// stalls and jumps, and typing at the question before three games are over.
player::Habits fuzzHabits() {
  player::Habits habits;
  habits.pollKeysPercent = 20;
  habits.frameKeysPercent = 20;
  habits.flashKeysPercent = 10;
  habits.burstOneIn = 8;
  habits.arrowPercent = 40;
  habits.firePercent = 10;
  habits.letterPercent = 10;
  habits.namedPercent = 15;
  habits.unnamedPercent = 10;
  habits.anyCodesPercent = 10;
  habits.startWholePercent = 50;
  habits.startKeysPercent = 25;
  habits.startBurstPercent = 10;
  habits.games = 2;
  habits.quitOneIn = 16;
  habits.junkMax = 8;
  habits.emptiesLine = false;  // what was typed before the answer stays on its line
  habits.startHundredths = 0;
  habits.lateMsMax = 256;
  habits.stallOneIn = 32;
  habits.jumpOneIn = 32;
  habits.slipOneIn =
      0;  // a roll at every reading would tie the seeds to when the game reads the clock
  return habits;
}

// The rolls, held ahead of the player that makes them.
struct FuzzRolls {
  explicit FuzzRolls(FuzzedDataProvider& input) : rolls(input) {}
  player::FuzzChoices<FuzzedDataProvider> rolls;
};

class FuzzDevice : private FuzzRolls, public player::PlayingDevice {
 public:
  explicit FuzzDevice(FuzzedDataProvider& input)
      : FuzzRolls(input), PlayingDevice(fuzzHabits(), rolls), input_(input) {}

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    if (kind != WaitKind::flashFill) flashDone();
    if (kind == WaitKind::keyWait) {
      checkState(gameState());
      checkScreen(false);
    }
    const bool keyEnded = PlayingDevice::wait(kind, durationMs, picture, queue);
    // The question may then be answered from keys typed ahead, with no key
    // wait: the next frame is then a new game's first.
    if (kind == WaitKind::flashFill && seam().gameOver()) {
      checkAfterDeath(gameState());
      if (trace_) std::fprintf(stderr, "game over at frame %ld\n", seam().frames());
    }
    return keyEnded;
  }

  void collectKeys(KeyQueue& queue) override {
    GameState& state = gameState();
    flashDone();
    PlayingDevice::collectKeys(queue);
    if (seam().phase() == player::Phase::beforeStart) {
      // Before the start pause: changes act on the state the new game resets in part.
      for (int n = input_.ConsumeIntegralInRange(0, 3); n > 0; --n) change(state);
      return;
    }
    if (seam().newGame()) checkNewGame(state);
    if (seam().frameDone()) {
      checkAfterFrame(state);
      if (trace_)
        std::fprintf(
            stderr,
            "frame %ld: head %d,%d length %d bananas %d crates %d prizes %d effects %d ammo %d\n",
            seam().frames(), segment(state, 1).segmentX, segment(state, 1).segmentY,
            state.snakeLength, state.bananas.count, state.crates.count, state.prizes.count,
            state.effects.count, state.ammo);
    }
    if (seam().frames() > maxFramesPerInput) throw RunEnded{0};
    if (framesLeft_ > 0) {
      --framesLeft_;
      return;
    }
    for (;;) {
      if (input_.remaining_bytes() == 0) throw RunEnded{0};
      if (change(state)) return;
    }
  }

  void close() override {
    flashDone();
    closed_ = true;
  }

  bool closed() const { return closed_; }

 private:
  const player::SeamTracker& seam() const { return player().seam(); }

  // Three times through the colours 1 to 15 between the frame that ended the
  // game and what follows it: the question, or a new game's first frame.
  void flashDone() const {
    if (seam().phase() == player::Phase::over)
      SNAKE40_REQUIRE(seam().flashFills() == flashFillsPerGameOver);
  }

  // One change of the state read from the input; true when it lets frames run.
  bool change(GameState& state) {
    switch (input_.ConsumeIntegral<std::uint8_t>() % 8) {
      case 0:
      case 1:
        framesLeft_ = input_.ConsumeIntegralInRange(0, 31);
        return true;
      case 2:
        setField(state);
        break;
      case 3: {
        Segment& s = segment(state, input_.ConsumeIntegralInRange(1, segmentRoom));
        s.segmentX = input_.ConsumeIntegralInRange(2, 39);
        s.segmentY = input_.ConsumeIntegralInRange(1, 22);
        break;
      }
      case 4:
      case 5:
        put(state);
        break;
      case 6:
        randomSource().randomState = input_.ConsumeIntegralInRange<std::uint32_t>(0, 0xFFFFFF);
        break;
      case 7: {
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

  FuzzedDataProvider& input_;
  // SNAKE40_FUZZ_TRACE=1 tells what an input plays, frame by frame.
  const bool trace_ = std::getenv("SNAKE40_FUZZ_TRACE") != nullptr;
  bool closed_ = false;
  int framesLeft_ = 0;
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
