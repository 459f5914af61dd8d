// page_clock.h -- the page's clock, and what the test page records of a run
//
// The browser device asks its clock for the time and tells it of every wait
// and every key it gives the game. The page as players get it links the
// browser's local time (page_clock.cpp), which records nothing; the test page
// links a clock that its address fixes and that moves as the replay's does,
// and writes the run down as a replay script that a test can replay
// (test_clock.cpp).
#pragma once

#include <memory>

#include "platform/device.h"

namespace snake40 {

class PageClock {
 public:
  virtual ~PageClock() = default;

  // Called by the game's clock, up to a hundred times a frame: must be cheap.
  virtual TimeOfDay timeOfDay() = 0;

  // Called when a wait or the frame's key poll begins.
  virtual void waitBegins(WaitKind /*kind*/) {}
  virtual void pollBegins() {}
  // Called for every press the device puts into the queue, and for a key
  // that ended the start pause without putting one there.
  virtual void pressQueued(KeyPress /*press*/) {}
  virtual void startPauseEndedWithoutPress() {}
  // Called when a wait is over: a made-up clock moves on as the replay's does.
  virtual void waitEnded(WaitKind /*kind*/, int /*durationMs*/, bool /*endedByKey*/) {}
};

// The page's name for a wait: the canvas's data-wait, and the test page's record.
constexpr const char* waitName(WaitKind kind) {
  switch (kind) {
    case WaitKind::startPause:
      return "startPause";
    case WaitKind::framePause:
      return "framePause";
    case WaitKind::flashFill:
      return "flashFill";
    case WaitKind::keyWait:
      break;
  }
  return "keyWait";
}

// The clock linked into the page.
std::unique_ptr<PageClock> openPageClock();

}  // namespace snake40
