// wait_rule.h -- when each of the game's waits ends, and the PC's Pause key
//
// Every device runs its waits by this one rule, in the one loop of
// wait_loop.h; only how it sleeps and how it learns of keys is its own. A
// wait starts a WaitClock, the device tells it of every key that goes down
// and queues the press when it says so, and the loop sleeps for at most
// sleepMs before asking again.
//
// The Pause key belongs to the machine, not to the keyboard the game reads:
// it never reaches the buffer and never ends the start pause. While paused
// nothing of the game runs; the next key going down, other than Shift, Ctrl
// or Alt alone, ends the pause and is swallowed. A frame pause goes on with
// what it had left (it was a busy count, which stood still); the start pause
// keeps to its real time, as the PC's clock ran on.
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace snake40 {

// What a key going down is to the machine.
enum class KeyDown : std::uint8_t {
  press,          // a key that puts a press into the buffer
  modifierAlone,  // Shift, Ctrl, Alt or a lock key alone: nothing for the buffer
  pause,          // the Pause key
};

// The key poll of each frame waits for nothing unless the Pause key comes.
enum class WaitFor : std::uint8_t { startPause, framePause, flashFill, keyWait, keyPoll };

constexpr WaitFor waitFor(WaitKind kind) {
  switch (kind) {
    case WaitKind::startPause:
      return WaitFor::startPause;
    case WaitKind::framePause:
      return WaitFor::framePause;
    case WaitKind::flashFill:
      return WaitFor::flashFill;
    case WaitKind::keyWait:
      break;
  }
  return WaitFor::keyWait;
}

struct WaitClock {
  WaitFor what = WaitFor::keyPoll;
  std::int64_t deadlineMs = 0;  // unused by the key wait and the key poll
  bool paused = false;
  std::int64_t pausedAtMs = 0;
  bool keyWentDown = false;  // a key went down during the start pause
};

WaitClock startWait(WaitFor what, int durationMs, std::int64_t nowMs);

// A key went down: true when its press goes into the buffer now.
bool keyWentDown(WaitClock& wait, KeyDown key, std::int64_t nowMs);

// Whether the wait is over, with this many presses in the buffer.
bool waitOver(const WaitClock& wait, int queued, std::int64_t nowMs);

// How long the device may sleep before it asks again: -1 for as long as it
// takes a key (or a signal, or the window closing) to arrive.
int sleepMs(const WaitClock& wait, int queued, std::int64_t nowMs);

// What a wait returns: whether it ended because a key went down.
inline bool endedByKey(const WaitClock& wait) {
  return wait.what == WaitFor::startPause ? wait.keyWentDown : wait.what == WaitFor::keyWait;
}

}  // namespace snake40
