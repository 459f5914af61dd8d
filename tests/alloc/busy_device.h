// busy_device.h -- the made-up player's long, crowded run of games
//
// The player steers the snake round a small square in the middle of the
// field and fires as it goes; between frames this device lays crates,
// bananas and prizes in the snake's way, bombs in the bullets' lanes, and
// fills every list to its room once a game. Each game is ended by steering
// into the top edge; the question is answered "д" (typed over and edited,
// or refused once as "Redo from start"), and "н" once the run has had its
// frames.
#pragma once

#include <cstdint>

#include "player/player.h"

namespace snake40::alloc {
// What the run went through, so the test can tell it was busy.
struct BusyFigures {
  long frames = 0;
  int gamesOver = 0;
  int longestSnake = 0;
  int mostBananas = 0;
  int mostBombs = 0;
  int mostBullets = 0;
  int mostCrates = 0;
  int mostPrizes = 0;
  int mostEffects = 0;
  long bombsGone = 0;
  long roundsPickedUp = 0;
  long prizesGone = 0;
  bool sawRedo = false;
  int beeps = 0;
  long realClockReads = 0;
  bool closed = false;
  bool answerRanOut = false;
};

class BusyDevice : public player::SeededPlayingDevice {
 public:
  // framesToRun: the frames played before the run's last game is ended and
  // the question answered "н". onFirstFrameDone: called once, when the
  // first frame of the run is over.
  BusyDevice(long framesToRun, void (*onFirstFrameDone)(), void (*onClose)());

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override;
  void beep() override { ++figures_.beeps; }
  void close() override;

  const BusyFigures& figures();

 private:
  void watch();
  void lay();

  void (*onFirstFrameDone_)();
  void (*onClose_)();
  long laid_ = 0;  // crates laid so far, to vary their rounds
  long prizesLaid_ = 0;
  bool firstFrameDone_ = false;
  int lastBombs_ = 0;
  int lastAmmo_ = 0;
  int lastPrizes_ = 0;
  BusyFigures figures_;
};

}  // namespace snake40::alloc
