// soak.cpp -- a million frames of the real program on random keys and clocks
//
//   snake40-soak [FRAMES [SEED]]
//
// The made-up player steers the snake away from the edges and the bombs
// most of the time, so games run long, and now and then lets it die to go
// through the game over and the question, which it answers with random
// editing keys and then "д". It checks what must hold after frames, and at the end that the
// resident memory has not grown by more than 1 MB since the first thousand
// frames. Exit status 0 when all held, 1 otherwise.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "checks.h"
#include "game/game.h"
#include "player/player.h"

namespace snake40::fuzz {
namespace {

constexpr long defaultFrames = 1000000;
constexpr long baselineFrame = 1000;
constexpr long allowedGrowthKb = 1024;

long residentKb() {
  std::FILE* statm = std::fopen("/proc/self/statm", "r");
  if (statm == nullptr) return -1;
  long pages = 0, resident = 0;
  const int got = std::fscanf(statm, "%ld %ld", &pages, &resident);
  std::fclose(statm);
  if (got != 2) return -1;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The made-up player on the clear course, with a restless clock that now
// and then jumps anywhere in the day.
player::Habits soakHabits() {
  player::Habits habits = player::longRun(player::restless());
  habits.course = player::Course::clear;
  habits.flashKeysPercent = 0;  // nothing typed ahead answers the question
  habits.namedPercent = 5;
  habits.unnamedPercent = 5;
  habits.startWholePercent = 50;
  habits.startKeysPercent = 50;
  habits.twoAnswersOneIn = 0;
  habits.jumpOneIn = 5000;
  return habits;
}

class SoakDevice : public player::SeededPlayingDevice {
 public:
  SoakDevice(long frames, std::uint32_t seed)
      : SeededPlayingDevice(soakHabits(), seed), framesWanted_(frames) {}

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    const bool keyEnded = SeededPlayingDevice::wait(kind, durationMs, picture, queue);
    if (player().seam().gameOver()) checkAfterDeath(gameState());
    return keyEnded;
  }

  void collectKeys(KeyQueue& queue) override {
    SeededPlayingDevice::collectKeys(queue);
    const player::SeamTracker& seam = player().seam();
    if (seam.frameDone()) {
      // The full check every 16th frame keeps a million frames quick.
      if (seam.frames() % 16 == 0)
        checkAfterFrame(gameState());
      else
        checkState(gameState());
    }
    if (seam.frames() == baselineFrame && baselineKb_ < 0) baselineKb_ = residentKb();
    if (seam.frames() >= framesWanted_) throw RunEnded{0};
  }

  void beep() override { ++beeps_; }

  long frames() const { return player().seam().frames(); }
  long games() const { return player().seam().gamesOver(); }
  long beeps() const { return beeps_; }
  long baselineKb() const { return baselineKb_; }

 private:
  long framesWanted_;
  long beeps_ = 0;
  long baselineKb_ = -1;
};

}  // namespace
}  // namespace snake40::fuzz

int main(int argc, char** argv) {
  using namespace snake40;
  const long frames = argc > 1 ? std::atol(argv[1]) : fuzz::defaultFrames;
  const auto seed = static_cast<std::uint32_t>(argc > 2 ? std::atol(argv[2]) : 40);
  if (argc > 3 || frames < fuzz::baselineFrame) {
    std::fputs("usage: snake40-soak [FRAMES (at least 1000) [SEED]]\n", stderr);
    return 2;
  }
  fuzz::SoakDevice device(frames, seed);
  try {
    runProgram(device, fuzz::checkFont());
    std::fputs("snake40-soak: the program ended before the frames ran out\n", stderr);
    return 1;
  } catch (const RunEnded&) {
  }
  const long endKb = fuzz::residentKb();
  const long growthKb = endKb - device.baselineKb();
  std::printf("soak: %ld frames, %ld games, %ld beeps, seed %u\n", device.frames(), device.games(),
              device.beeps(), seed);
  std::printf("soak: resident memory %ld kB after %ld frames, %ld kB at the end: %+ld kB\n",
              device.baselineKb(), fuzz::baselineFrame, endKb, growthKb);
  if (device.baselineKb() < 0 || endKb < 0) {
    std::fputs("soak: cannot read /proc/self/statm\n", stderr);
    return 1;
  }
  if (growthKb > fuzz::allowedGrowthKb) {
    std::printf("soak: FAILED: memory grew by more than %ld kB\n", fuzz::allowedGrowthKb);
    return 1;
  }
  std::puts("soak: passed");
  return 0;
}
