// wait_loop.h -- the one loop every device waits in, on a clock it is given
//
// The wait rule decides when a wait is over and how long the device may
// sleep; the device only says how to take what has arrived and how to sleep
// until a deadline or until input comes. The clock is given: the devices
// run on the system's monotonic clock, tests on a clock that moves only
// when the loop sleeps, so that they see what the rule says, not how fast
// the machine is.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <utility>

#include "devices/common/system_clock.h"
#include "devices/common/wait_rule.h"
#include "platform/device.h"

namespace snake40 {

// The milliseconds the waits are kept in.
class WaitTimer {
 public:
  virtual ~WaitTimer() = default;
  virtual std::int64_t nowMs() = 0;
  // Called just before the device sleeps for up to timeoutMs (-1: until
  // input comes); says how long it really sleeps. A test's clock moves on
  // here and lets the device only look.
  virtual int sleepingMs(int timeoutMs) { return timeoutMs; }
};

// The system's clock that never jumps: the native devices' (the page keeps
// the browser's).
class SystemWaitTimer final : public WaitTimer {
 public:
  std::int64_t nowMs() override { return monotonicMs(); }
};

// What a device does in each round of a wait.
class WaitInput {
 public:
  virtual ~WaitInput() = default;
  // Hands every key that has arrived to the rule (keyWentDown), queues the
  // presses it lets through, and answers what else came (a signal, the
  // window's own events). May end the run.
  virtual void take(WaitClock& clock, KeyQueue& queue) = 0;
  // Sleeps until input comes or timeoutMs have passed (-1: no limit). What
  // it learns is taken by the next take().
  virtual void sleep(int timeoutMs) = 0;
  // A deadline of the device's own, in ms from nowMs, or -1: a half-read key
  // sequence, a sound to close.
  virtual int ownDeadlineMs(std::int64_t /*nowMs*/) { return -1; }
  // False where only sleep() learns of input: the key poll then looks once.
  virtual bool takeLooks() const { return true; }
};

// Runs one wait (or key poll) to its end by the rule.
void runWait(WaitClock& clock, KeyQueue& queue, WaitInput& input, WaitTimer& timer);

// A clock for tests: it stands still but when the loop sleeps, and then
// moves on to the next moment the test acts at (and acts) or to the end of
// the sleep, whichever comes first. A wait that would sleep with no end and
// nothing left to happen throws std::logic_error instead of hanging.
class SteppedTimer final : public WaitTimer {
 public:
  std::int64_t nowMs() override { return nowMs_; }
  int sleepingMs(int timeoutMs) override;
  // What happens when the clock reaches atMs (later ones after earlier ones).
  void at(std::int64_t atMs, std::function<void()> act) { plan_.emplace(atMs, std::move(act)); }
  // The clock moved by hand, between waits.
  void advance(std::int64_t ms) { nowMs_ += ms; }
  // How many times the loop has slept on it.
  int sleeps() const { return sleeps_; }

 private:
  std::int64_t nowMs_ = 0;
  std::multimap<std::int64_t, std::function<void()>> plan_;
  int sleeps_ = 0;
};

}  // namespace snake40
