// soak.cpp -- a million frames of the real program on random keys and clocks
//
//   snake40-soak [FRAMES [SEED]]
//
// The device steers the snake away from the edges and the bombs most of the
// time, so games run long, and now and then lets it die to go through the
// game over and the question, which it answers with random editing keys and
// then "д". It checks what must hold after frames, and at the end that the
// resident memory has not grown by more than 1 MB since the first thousand
// frames. Exit status 0 when all held, 1 otherwise.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "checks.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/null_device.h"
#include "platform/pc_keys.h"
#include "snake/snake.h"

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

class SoakDevice : public NullDevice {
 public:
  SoakDevice(long frames, std::uint32_t seed) : framesWanted_(frames), random_(seed) {}

  bool wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) override {
    switch (kind) {
      case WaitKind::startPause:
        if (chance(2)) {
          tick(durationMs / 10);  // the whole pause
          return false;
        }
        pushKey(queue, pcKey::right);
        return true;
      case WaitKind::framePause:
        // Mostly a steady clock; sometimes it stands still, sometimes it jumps.
        if (chance(5000))
          clockHundredths_ = below(hundredthsPerDay);
        else
          tick(below(20));
        frameWaited_ = true;
        return false;
      case WaitKind::flashFill:
        if (frameWaited_) {
          checkAfterDeath(gameState());
          frameWaited_ = false;
          ++games_;
        }
        return false;
      case WaitKind::keyWait:
        answer(queue);
        return true;
    }
    return false;
  }

  void collectKeys(KeyQueue& queue) override {
    if (!started_) {
      started_ = true;
      return;
    }
    if (frameWaited_) {
      // The full check every 16th frame keeps a million frames quick.
      if (frames_ % 16 == 0)
        checkAfterFrame(gameState());
      else
        checkState(gameState());
      frameWaited_ = false;
    }
    ++frames_;
    if (frames_ == baselineFrame) baselineKb_ = residentKb();
    if (frames_ > framesWanted_) throw RunEnded{0};
    if (queue.count > 0) return;  // the frame takes what waits first
    steer(queue);
  }

  TimeOfDay timeOfDay() override { return timeOfDayAt(clockHundredths_); }

  void beep() override { ++beeps_; }

  long frames() const { return frames_ > framesWanted_ ? framesWanted_ : frames_; }
  long games() const { return games_; }
  long beeps() const { return beeps_; }
  long baselineKb() const { return baselineKb_; }

 private:
  bool chance(long oneIn) { return below(oneIn) == 0; }
  long below(long n) { return std::uniform_int_distribution<long>(0, n - 1)(random_); }
  void tick(long hundredths) { clockHundredths_ = clockAfter(clockHundredths_, hundredths); }

  // A cell the head may move onto: not an edge, not a bomb.
  static bool safe(const GameState& state, int column, int row) {
    if (column <= 1 || column >= 40 || row <= 0 || row >= 23) return false;
    for (int k = 1; k <= state.bombs.count; ++k)
      if (at(state.bombs, k).bombX == column && at(state.bombs, k).bombY == row) return false;
    return true;
  }

  void steer(KeyQueue& queue) {
    const GameState& state = gameState();
    if (dying_) return;  // straight on into whatever lies ahead
    if (chance(4000)) {
      dying_ = true;
      return;
    }
    const Segment& head = segment(state, 1);
    const Direction directions[] = {Direction::up, Direction::down, Direction::left,
                                    Direction::right};
    const KeyPress arrows[] = {pcKey::up, pcKey::down, pcKey::left, pcKey::right};
    int columnChange = 0, rowChange = 0;
    directionStep(state.direction, columnChange, rowChange);
    const bool aheadSafe = safe(state, head.segmentX + columnChange, head.segmentY + rowChange);
    if (aheadSafe && chance(12)) {
      // A key that steers nothing: fire, a letter, a function key.
      const KeyPress others[] = {pcKey::space, {'a', 0},   {0xA4, 0}, pcKey::enter,
                                 pcKey::f1,    pcKey::ins, pcKey::esc};
      pushKey(queue, others[below(std::size(others))]);
      return;
    }
    if (aheadSafe && !chance(6)) return;
    int choices[4] = {};
    int count = 0;
    for (int d = 0; d < 4; ++d) {
      directionStep(directions[d], columnChange, rowChange);
      if (safe(state, head.segmentX + columnChange, head.segmentY + rowChange))
        choices[count++] = d;
    }
    if (count == 0) return;
    pushKey(queue, arrows[choices[below(count)]]);
  }

  // A few editing keys, an Up that the editor refuses with a beep, then the
  // line is emptied and "д" and Enter start the next game.
  void answer(KeyQueue& queue) {
    dying_ = false;
    if (answerNext_ == answerLength_) {
      const KeyPress editing[] = {{'x', 0},   pcKey::left,      pcKey::right,    pcKey::home,
                                  pcKey::end, pcKey::backspace, pcKey::del,      pcKey::ins,
                                  pcKey::tab, pcKey::up,        pcKey::ctrlLeft, pcKey::ctrlEnd};
      answerNext_ = answerLength_ = 0;
      for (long n = below(6); n > 0; --n)
        answer_[answerLength_++] = editing[below(std::size(editing))];
      answer_[answerLength_++] = pcKey::esc;  // Esc empties the line
      answer_[answerLength_++] = KeyPress{0xA4, 0};
      answer_[answerLength_++] = pcKey::enter;
    }
    pushKey(queue, answer_[answerNext_++]);
  }

  long framesWanted_;
  std::mt19937 random_;
  bool started_ = false;
  bool frameWaited_ = false;
  bool dying_ = false;
  long frames_ = 0;
  long games_ = 0;
  long beeps_ = 0;
  long baselineKb_ = -1;
  std::int64_t clockHundredths_ = 12 * 360000;
  // The keys of the answer being typed: the device allocates nothing either.
  KeyPress answer_[8] = {};
  int answerLength_ = 0;
  int answerNext_ = 0;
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
