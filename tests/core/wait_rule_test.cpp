// wait_rule_test.cpp -- when each wait ends, what a key going down does, and Pause
#include "devices/common/wait_rule.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "devices/common/wait_loop.h"

namespace snake40 {
namespace {

// One wait played through: keys going down at given times, then the question
// whether the wait is over at a given time.
struct Event {
  // Counted from the start of the wait, which the tests put at 0. Within a row the events stand in
  // rising order, and in the first table none comes after the time asked about.
  std::int64_t atMs;
  KeyDown key;
};
struct WaitCase {
  const char* name;
  WaitFor what;
  int durationMs;
  std::vector<Event> keys;
  // Added to the presses the row itself queues; the sum is the queue length the rule is given. It
  // tells a key pressed during the wait from one that was there before.
  int queuedBefore;  // presses already waiting when the wait began
  std::int64_t askAtMs;
  int expectQueued;  // presses the rule put into the buffer
  bool expectOver;
  // Compared only in rows where the wait is over. In the others the value has no effect, as in the
  // key wait rows that hold true although the wait goes on.
  bool expectEndedByKey;
  // 0 once the wait is over, -1 when only a key can move things on, else the milliseconds left: a
  // 4000 ms start pause asked at 1000 gives 3000.
  int expectSleepMs;
};

constexpr KeyDown press = KeyDown::press, modifier = KeyDown::modifierAlone, pause = KeyDown::pause;

// Pause acts differently on the timed waits. A 100 ms frame pause stopped at 40 has 60 left, so a
// press at 2040 moves its end to 2100, and at 2080 there are 20 ms to go. A start pause keeps its
// end at 4000: stopped at 500 and released at 1000 it has 3000 left, and released at 5000 it is
// over at once. The press that releases a pause is used up by that and not queued.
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

// Each row gets a fresh clock, has its keys fed in and is then asked about one moment. No real
// time passes, since every moment is an argument.
TEST(WaitRule, EachWaitEndsAsTheMachineDid) {
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.name);
    WaitClock wait = startWait(c.what, c.durationMs, 0);
    int queued = 0;
    // The return value says whether the press belongs in the buffer. Modifiers and Pause give
    // false, so the row with a press, a modifier and a press expects two.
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

// The key poll has no line here; the tables start it directly from WaitFor.
TEST(WaitRule, EveryKindOfTheGameHasItsRule) {
  EXPECT_EQ(waitFor(WaitKind::startPause), WaitFor::startPause);
  EXPECT_EQ(waitFor(WaitKind::framePause), WaitFor::framePause);
  EXPECT_EQ(waitFor(WaitKind::flashFill), WaitFor::flashFill);
  EXPECT_EQ(waitFor(WaitKind::keyWait), WaitFor::keyWait);
}

// A device's input for the loop: keys that arrive at planned moments of the
// stepped clock, handed to the rule at the next take.
class PlannedInput final : public WaitInput {
 public:
  // Keeps a reference to the timer, so the timer has to outlive the input.
  PlannedInput(SteppedTimer& timer, bool takeLooks, int ownDeadlineAtMs)
      : timer_(timer), takeLooks_(takeLooks), ownDeadlineAtMs_(ownDeadlineAtMs) {}
  // Only stores the key. A planned action of the timer may call this in the middle of a sleep, and
  // the wait learns of the key at the next take.
  void arrive(KeyDown key) { arrived_.push_back(key); }
  // Every stored key gets the clock's time at this take, not the time it arrived. What is queued
  // is the same 'x' for any key, as the tests only count the queue. Clearing the list keeps a key
  // from being handed over twice.
  void take(WaitClock& clock, KeyQueue& queue) override {
    for (KeyDown key : arrived_)
      if (keyWentDown(clock, key, timer_.nowMs())) pushKey(queue, KeyPress{'x', 0x2D});
    arrived_.clear();
  }
  // Notes the timeout and returns without moving the clock, which is the stepped timer's part. The
  // 101st sleep throws, so a loop that never finishes fails the test instead of hanging it.
  void sleep(int timeoutMs) override {
    slept.push_back(timeoutMs);
    if (slept.size() > 100) throw std::logic_error("the wait never ends");
  }
  // Gone once its moment has come.
  int ownDeadlineMs(std::int64_t nowMs) override {
    // With a deadline at 25 this gives 25 at time 0 and -1 from 25 on. A device without one holds
    // -1, which is never above the clock, so it needs no case of its own.
    return ownDeadlineAtMs_ > nowMs ? static_cast<int>(ownDeadlineAtMs_ - nowMs) : -1;
  }
  bool takeLooks() const override { return takeLooks_; }
  std::vector<int> slept;  // what the device was told to sleep, each time

 private:
  SteppedTimer& timer_;
  std::vector<KeyDown> arrived_;
  bool takeLooks_;
  std::int64_t ownDeadlineAtMs_;
};

struct LoopCase {
  const char* name;
  WaitFor what;
  int durationMs;
  std::vector<Event> keys;  // arriving at these moments of the wait
  bool takeLooks;
  int ownDeadlineAtMs;  // -1: the device has none
  std::int64_t expectEndMs;
  int expectQueued;
  bool expectEndedByKey;
  // One entry for each sleep, so the length is what tells the rows apart. The values are 0
  // throughout because the stepped timer has already passed the time itself and leaves the device
  // 0 to sleep.
  std::vector<int> expectSlept;
};

// In the Pause row the stop at 20 leaves 80 ms, and the press at 320 moves the end to 400; the
// sleeps end at 20, 170, 320 and 400, hence four entries. The device's own deadline at 25 splits a
// plain frame pause into two sleeps, ending at 25 and 100.
const LoopCase loopCases[] = {
    {"a frame pause sleeps once, to its end",
     WaitFor::framePause,
     100,
     {},
     true,
     -1,
     100,
     0,
     false,
     {0}},
    {"keys during it are queued and it runs on",
     WaitFor::framePause,
     100,
     {{30, press}, {60, modifier}},
     true,
     -1,
     100,
     1,
     false,
     {0, 0, 0}},
    {"Pause holds it, and it goes on with what it had left",
     WaitFor::framePause,
     100,
     {{20, pause}, {170, modifier}, {320, press}},
     true,
     -1,
     400,
     0,
     false,
     {0, 0, 0, 0}},
    {"a key ends the start pause where it goes down",
     WaitFor::startPause,
     4000,
     {{500, press}},
     true,
     -1,
     500,
     1,
     true,
     {0}},
    {"the start pause keeps its real time through Pause",
     WaitFor::startPause,
     200,
     {{20, pause}, {300, press}},
     true,
     -1,
     300,
     0,
     false,
     {0, 0}},
    {"the key wait waits past a modifier for the press",
     WaitFor::keyWait,
     0,
     {{50, modifier}, {100, press}},
     true,
     -1,
     100,
     1,
     true,
     {0, 0}},
    {"the key poll takes what came without sleeping",
     WaitFor::keyPoll,
     0,
     {{0, press}},
     true,
     -1,
     0,
     1,
     false,
     {}},
    {"a device whose sleep looks is let look once",
     WaitFor::keyPoll,
     0,
     {},
     false,
     -1,
     0,
     0,
     false,
     {0}},
    {"the key poll holds while paused",
     WaitFor::keyPoll,
     0,
     {{0, pause}, {900, press}},
     true,
     -1,
     900,
     0,
     false,
     {0}},
    {"a deadline of the device's own comes first",
     WaitFor::framePause,
     100,
     {},
     true,
     25,
     100,
     0,
     false,
     {0, 0}},
};

TEST(WaitLoop, EachWaitEndsWhereTheRuleSaysOnTheClockGiven) {
  for (const LoopCase& c : loopCases) {
    SCOPED_TRACE(c.name);
    SteppedTimer timer;
    PlannedInput input(timer, c.takeLooks, c.ownDeadlineAtMs);
    for (const Event& key : c.keys) {
      // Planned actions run as the clock moves, and a key poll that does not sleep would never
      // reach one planned for 0.
      if (key.atMs == 0)
        input.arrive(key.key);  // there before the wait began
      else
        timer.at(key.atMs, [&input, key] { input.arrive(key.key); });
    }
    WaitClock clock = startWait(c.what, c.durationMs, timer.nowMs());
    KeyQueue queue;
    runWait(clock, queue, input, timer);
    EXPECT_EQ(timer.nowMs(), c.expectEndMs);
    EXPECT_EQ(queue.count, c.expectQueued);
    // Checked in every row, unlike in the rule's own test, because here each wait has been run to
    // its end.
    EXPECT_EQ(endedByKey(clock), c.expectEndedByKey);
    EXPECT_EQ(input.slept, c.expectSlept);
  }
}

// The stepped clock moves to the end of a sleep, or to the moment the test
// acts at when that comes first; a sleep with no end and nothing planned is
// the test's own fault, not a hang.
TEST(WaitLoop, TheSteppedClockMovesOnlyWhenTheLoopSleeps) {
  SteppedTimer timer;
  int acted = 0;
  timer.at(50, [&acted] { ++acted; });
  // 30 comes before the planned 50, so the sleep runs its full length and nothing acts.
  EXPECT_EQ(timer.sleepingMs(30), 0);
  EXPECT_EQ(timer.nowMs(), 30);
  // A sleep without an end goes on to the planned moment, 20 ms further, and runs the action
  // there.
  EXPECT_EQ(timer.sleepingMs(-1), 0);
  EXPECT_EQ(timer.nowMs(), 50);
  EXPECT_EQ(acted, 1);
  timer.advance(5);
  EXPECT_EQ(timer.nowMs(), 55);
  EXPECT_THROW(timer.sleepingMs(-1), std::logic_error);
  // The two sleeps that returned and the one that threw; advance does not count as a sleep.
  EXPECT_EQ(timer.sleeps(), 3);
}

}  // namespace
}  // namespace snake40
