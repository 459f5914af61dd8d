// wait_rule_test.cpp -- when each wait ends, what a key going down does, and Pause
#include "devices/common/wait_rule.h"

#include <gtest/gtest.h>

#include <vector>

namespace snake40 {
namespace {

// One wait played through: keys going down at given times, then the question
// whether the wait is over at a given time.
struct Event {
  std::int64_t atMs;
  KeyDown key;
};
struct WaitCase {
  const char* name;
  WaitFor what;
  int durationMs;
  std::vector<Event> keys;
  int queuedBefore;  // presses already waiting when the wait began
  std::int64_t askAtMs;
  int expectQueued;  // presses the rule put into the buffer
  bool expectOver;
  bool expectEndedByKey;
  int expectSleepMs;
};

constexpr KeyDown press = KeyDown::press, modifier = KeyDown::modifierAlone, pause = KeyDown::pause;

const WaitCase cases[] = {
    {"start pause runs its length", WaitFor::startPause, 4000, {}, 0, 4000, 0, true, false, 0},
    {"start pause before its end", WaitFor::startPause, 4000, {}, 0, 1000, 0, false, false, 3000},
    {"a key ends the start pause and is queued",
     WaitFor::startPause,
     4000,
     {{500, press}},
     0,
     500,
     1,
     true,
     true,
     0},
    {"a modifier alone ends it and queues nothing",
     WaitFor::startPause,
     4000,
     {{500, modifier}},
     0,
     500,
     0,
     true,
     true,
     0},
    {"a key already waiting does not end it",
     WaitFor::startPause,
     4000,
     {},
     1,
     100,
     0,
     false,
     false,
     3900},
    {"Pause does not end the start pause",
     WaitFor::startPause,
     4000,
     {{500, pause}},
     0,
     600,
     0,
     false,
     false,
     -1},
    {"the start pause keeps its real time through Pause",
     WaitFor::startPause,
     4000,
     {{500, pause}, {5000, press}},
     0,
     5000,
     0,
     true,
     false,
     0},
    {"the key ending Pause does not end the start pause",
     WaitFor::startPause,
     4000,
     {{500, pause}, {1000, press}},
     0,
     1000,
     0,
     false,
     false,
     3000},
    {"frame pause: keys queue, the time ends it",
     WaitFor::framePause,
     100,
     {{10, press}, {20, modifier}, {30, press}},
     0,
     50,
     2,
     false,
     false,
     50},
    {"frame pause over at its deadline",
     WaitFor::framePause,
     100,
     {{10, press}},
     0,
     100,
     1,
     true,
     false,
     0},
    {"a paused frame pause goes on with what it had left",
     WaitFor::framePause,
     100,
     {{40, pause}, {2040, press}},
     0,
     2080,
     0,
     false,
     false,
     20},
    {"and ends when that is used up",
     WaitFor::framePause,
     100,
     {{40, pause}, {2040, press}},
     0,
     2100,
     0,
     true,
     false,
     0},
    {"modifiers and Pause again keep it paused",
     WaitFor::framePause,
     100,
     {{40, pause}, {50, modifier}, {60, pause}},
     0,
     5000,
     0,
     false,
     false,
     -1},
    {"keys after the pause ended are queued",
     WaitFor::framePause,
     100,
     {{40, pause}, {50, press}, {60, press}},
     0,
     70,
     1,
     false,
     false,
     40},
    {"the flash's fill stands still too",
     WaitFor::flashFill,
     10,
     {{5, pause}, {1005, press}},
     0,
     1008,
     0,
     false,
     false,
     2},
    {"the key wait ends when a press is queued",
     WaitFor::keyWait,
     0,
     {{10, press}},
     0,
     10,
     1,
     true,
     true,
     0},
    {"a modifier does not end the key wait",
     WaitFor::keyWait,
     0,
     {{10, modifier}},
     0,
     10,
     0,
     false,
     true,
     -1},
    {"the key ending Pause is no answer",
     WaitFor::keyWait,
     0,
     {{10, pause}, {20, press}},
     0,
     20,
     0,
     false,
     true,
     -1},
    {"the key poll waits for nothing", WaitFor::keyPoll, 0, {{0, press}}, 0, 0, 1, true, false, 0},
    {"the key poll holds while paused",
     WaitFor::keyPoll,
     0,
     {{0, pause}},
     0,
     1000,
     0,
     false,
     false,
     -1},
    {"and goes on once the pause ends",
     WaitFor::keyPoll,
     0,
     {{0, pause}, {900, press}},
     0,
     900,
     0,
     true,
     false,
     0},
};

TEST(WaitRule, EachWaitEndsAsTheMachineDid) {
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    WaitClock wait = startWait(c.what, c.durationMs, 0);
    int queued = 0;
    for (const Event& event : c.keys)
      if (keyWentDown(wait, event.key, event.atMs)) ++queued;
    EXPECT_EQ(queued, c.expectQueued);
    EXPECT_EQ(waitOver(wait, c.queuedBefore + queued, c.askAtMs), c.expectOver);
    EXPECT_EQ(sleepMs(wait, c.queuedBefore + queued, c.askAtMs), c.expectSleepMs);
    if (c.expectOver) {
      EXPECT_EQ(endedByKey(wait), c.expectEndedByKey);
    }
  }
}

TEST(WaitRule, EveryKindOfTheGameHasItsRule) {
  EXPECT_EQ(waitFor(WaitKind::startPause), WaitFor::startPause);
  EXPECT_EQ(waitFor(WaitKind::framePause), WaitFor::framePause);
  EXPECT_EQ(waitFor(WaitKind::flashFill), WaitFor::flashFill);
  EXPECT_EQ(waitFor(WaitKind::keyWait), WaitFor::keyWait);
}

}  // namespace
}  // namespace snake40
