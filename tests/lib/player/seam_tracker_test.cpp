// seam_tracker_test.cpp -- where the game is, told by its calls of the seam alone
#include "player/seam_tracker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snake40::player {
namespace {

// One call and what the tracker tells after it: the phase, and whether
// this is a new game's first poll (n), a poll after a frame (f), the first
// fill of a game over (o).
struct Step {
  char call;  // p poll; s, F, x, k: the start pause, a frame pause, a flash fill, a key wait
  Phase phase;
  const char* told;
};

std::string toldBy(const SeamTracker& seam) {
  std::string told;
  if (seam.newGame()) told += 'n';
  if (seam.frameDone()) told += 'f';
  if (seam.gameOver()) told += 'o';
  return told;
}

void tell(SeamTracker& seam, char call) {
  if (call == 'p') return seam.polled();
  const WaitKind kind = call == 's'   ? WaitKind::startPause
                        : call == 'F' ? WaitKind::framePause
                        : call == 'x' ? WaitKind::flashFill
                                      : WaitKind::keyWait;
  seam.waited(kind);
}

TEST(SeamTracker, TellsThePhaseFromTheCalls) {
  using enum Phase;
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"a game, its question and the next game",
       {{'p', beforeStart, ""},
        {'s', starting, ""},
        {'p', playing, "n"},
        {'F', playing, ""},
        {'p', playing, "f"},
        {'F', playing, ""},
        {'x', over, "o"},
        {'x', over, ""},
        {'k', asking, ""},
        {'k', asking, ""},
        {'p', playing, "n"},
        {'F', playing, ""},
        {'p', playing, "f"}}},
      {"the question answered from keys typed ahead, with no key wait",
       {{'p', beforeStart, ""},
        {'s', starting, ""},
        {'p', playing, "n"},
        {'F', playing, ""},
        {'x', over, "o"},
        {'p', playing, "n"}}},
      {"a poll after the flash and the question follows no frame",
       {{'s', starting, ""},
        {'p', playing, "n"},
        {'F', playing, ""},
        {'x', over, "o"},
        {'k', asking, ""},
        {'p', playing, "n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SeamTracker seam;
    int at = 0;
    for (const Step& step : c.steps) {
      ++at;
      tell(seam, step.call);
      EXPECT_EQ(seam.phase(), step.phase) << "call " << at;
      EXPECT_EQ(toldBy(seam), step.told) << "call " << at;
    }
  }
}

TEST(SeamTracker, CountsFramesGamesAndTheFlash) {
  SeamTracker seam;
  for (char call : std::string("psp")) tell(seam, call);
  for (int frame = 0; frame < 3; ++frame) {
    tell(seam, 'F');
    tell(seam, 'p');
  }
  tell(seam, 'F');
  for (int fill = 0; fill < 45; ++fill) tell(seam, 'x');
  EXPECT_EQ(seam.frames(), 4);
  EXPECT_EQ(seam.framesOfGame(), 4);
  EXPECT_EQ(seam.gamesOver(), 1);
  EXPECT_EQ(seam.flashFills(), 45);
  tell(seam, 'k');
  tell(seam, 'p');
  EXPECT_EQ(seam.games(), 2);
  EXPECT_EQ(seam.framesOfGame(), 0);
  EXPECT_EQ(seam.keyWaits(), 1);
}

}  // namespace
}  // namespace snake40::player
