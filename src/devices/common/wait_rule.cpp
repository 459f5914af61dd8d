// wait_rule.cpp -- when each of the game's waits ends, and the PC's Pause key
#include "devices/common/wait_rule.h"

namespace snake40 {

namespace {
bool timed(WaitFor what) {
  return what == WaitFor::startPause || what == WaitFor::framePause || what == WaitFor::flashFill;
}
}  // namespace

WaitClock startWait(WaitFor what, int durationMs, std::int64_t nowMs) {
  WaitClock wait;
  wait.what = what;
  wait.deadlineMs = nowMs + (durationMs > 0 ? durationMs : 0);
  return wait;
}

bool keyWentDown(WaitClock& wait, KeyDown key, std::int64_t nowMs) {
  if (wait.paused) {
    if (key != KeyDown::press) return false;  // a modifier alone, or Pause again
    wait.paused = false;
    // The frame's pause and the flash stood still while the machine did.
    if (wait.what == WaitFor::framePause || wait.what == WaitFor::flashFill)
      wait.deadlineMs += nowMs - wait.pausedAtMs;
    return false;  // the key that ends the pause is swallowed
  }
  if (key == KeyDown::pause) {
    wait.paused = true;
    wait.pausedAtMs = nowMs;
    return false;
  }
  if (wait.what == WaitFor::startPause) wait.keyWentDown = true;
  return key == KeyDown::press;
}

bool waitOver(const WaitClock& wait, int queued, std::int64_t nowMs) {
  if (wait.paused) return false;
  switch (wait.what) {
    case WaitFor::startPause:
      return wait.keyWentDown || nowMs >= wait.deadlineMs;
    case WaitFor::framePause:
    case WaitFor::flashFill:
      return nowMs >= wait.deadlineMs;
    case WaitFor::keyWait:
      return queued > 0;
    case WaitFor::keyPoll:
      return true;
  }
  return true;
}

int sleepMs(const WaitClock& wait, int queued, std::int64_t nowMs) {
  if (waitOver(wait, queued, nowMs)) return 0;
  if (wait.paused || !timed(wait.what)) return -1;
  const std::int64_t left = wait.deadlineMs - nowMs;
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace snake40
