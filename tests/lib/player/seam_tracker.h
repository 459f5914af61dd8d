// seam_tracker.h -- where the game is, told by the calls it makes of the seam
//
// The game's phase is never guessed elsewhere: the start pause comes once,
// a frame pause ends every frame, the flash follows the frame that ended a
// game, the key waits are the question's, and the key poll after any of the
// start, the flash or the question is a new game's first.
#pragma once

#include "platform/device.h"

namespace snake40::player {

enum class Phase {
  beforeStart,  // the program's first key poll, before the start pause
  starting,     // in the start pause
  playing,      // frames run
  over,         // the game-over flash
  asking,       // the question's key waits
};

class SeamTracker {
 public:
  // Told of every wait before it is answered.
  void waited(WaitKind kind) {
    newGame_ = frameDone_ = false;
    frameWaited_ = kind == WaitKind::framePause;
    gameOver_ = kind == WaitKind::flashFill && phase_ == Phase::playing;
    switch (kind) {
      case WaitKind::startPause:
        phase_ = Phase::starting;
        break;
      case WaitKind::framePause:
        phase_ = Phase::playing;
        ++frames_;
        ++framesOfGame_;
        break;
      case WaitKind::flashFill:
        if (gameOver_) {
          ++gamesOver_;
          flashFills_ = 0;
        }
        ++flashFills_;
        phase_ = Phase::over;
        break;
      case WaitKind::keyWait:
        phase_ = Phase::asking;
        ++keyWaits_;
        break;
    }
  }

  // Told of every key poll before it is answered.
  void polled() {
    gameOver_ = false;
    frameDone_ = frameWaited_;
    frameWaited_ = false;
    newGame_ = phase_ == Phase::starting || phase_ == Phase::over || phase_ == Phase::asking;
    if (newGame_) {
      phase_ = Phase::playing;
      framesOfGame_ = 0;
      ++games_;
    }
  }

  Phase phase() const { return phase_; }
  bool newGame() const { return newGame_; }      // this poll is a new game's first
  bool frameDone() const { return frameDone_; }  // this poll follows a frame's pause
  bool gameOver() const { return gameOver_; }    // this flash fill is the first of a game over
  long frames() const { return frames_; }        // frame pauses in all
  long framesOfGame() const { return framesOfGame_; }
  int games() const { return games_; }
  int gamesOver() const { return gamesOver_; }
  int flashFills() const { return flashFills_; }  // of the last game over
  long keyWaits() const { return keyWaits_; }

 private:
  Phase phase_ = Phase::beforeStart;
  bool newGame_ = false;
  bool frameDone_ = false;
  bool frameWaited_ = false;
  bool gameOver_ = false;
  long frames_ = 0;
  long framesOfGame_ = 0;
  int games_ = 0;
  int gamesOver_ = 0;
  int flashFills_ = 0;
  long keyWaits_ = 0;
};

}  // namespace snake40::player
