// wait_loop.cpp -- the one loop every device waits in, on a clock it is given
#include "devices/common/wait_loop.h"

#include <stdexcept>
#include <utility>

namespace snake40 {

[[gnu::hot]] void runWait(WaitClock& clock, KeyQueue& queue, WaitInput& input, WaitTimer& timer) {
  // The key poll waits for nothing, but it has to look at the input once.
  bool looked = input.takeLooks() || clock.what != WaitFor::keyPoll;
  for (;;) {
    input.take(clock, queue);
    const std::int64_t nowMs = timer.nowMs();
    if (looked && waitOver(clock, queue.count, nowMs)) return;
    int timeoutMs = sleepMs(clock, queue.count, nowMs);
    const int ownMs = input.ownDeadlineMs(nowMs);
    if (ownMs >= 0 && (timeoutMs < 0 || ownMs < timeoutMs)) timeoutMs = ownMs;
    input.sleep(timer.sleepingMs(timeoutMs));
    looked = true;
  }
}

int SteppedTimer::sleepingMs(int timeoutMs) {
  ++sleeps_;
  const auto next = plan_.begin();
  if (next != plan_.end() && (timeoutMs < 0 || next->first <= nowMs_ + timeoutMs)) {
    if (next->first > nowMs_) nowMs_ = next->first;
    const std::function<void()> act = std::move(next->second);
    plan_.erase(next);
    act();
    return 0;
  }
  if (timeoutMs < 0) throw std::logic_error("a wait sleeps with no end and nothing is planned");
  nowMs_ += timeoutMs;
  return 0;
}

}  // namespace snake40
