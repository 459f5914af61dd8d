// playback_test.cpp -- a script shown at the game's pace, whatever the live keyboard does
#include "app/playback.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "demo/player_device.h"
#include "game/game.h"
#include "platform/font.h"
#include "platform/pc_keys.h"
#include "platform/random.h"
#include "screen/text_screen.h"
#include "script/script.h"
#include "script/scripted_device.h"

namespace snake40::demo {
namespace {

// The device the playback is shown on: notes each wait asked of it and
// presses the live keys given for it; a wait with a key ends at once,
// every other runs its length at once.
class ShownDevice : public Device {
 public:
  struct Asked {
    WaitKind kind;
    int durationMs;
    friend bool operator==(const Asked&, const Asked&) = default;
  };
  bool wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) override {
    asked.push_back(Asked{kind, durationMs});
    const auto live = liveKeys.find(static_cast<int>(asked.size()));
    if (live == liveKeys.end()) return false;
    for (KeyPress press : live->second) pushKey(queue, press);
    return kind == WaitKind::startPause;
  }
  void collectKeys(KeyQueue&) override { ++polls; }
  TimeOfDay timeOfDay() override { return TimeOfDay{23, 0, 0, 0}; }  // never the game's
  void beep() override { ++beeps; }
  void close() override { closed = true; }

  std::vector<Asked> asked;
  std::map<int, std::vector<KeyPress>> liveKeys;  // by the number of the wait, from 1
  int polls = 0;
  int beeps = 0;
  bool closed = false;
};

struct Played {
  int status = -1;
  bool programEnded = false;
  std::string error;
  Segment head;
  std::uint32_t randomState = 0;
};

Played play(const char* text, ShownDevice& shown) {
  replay::Script script;
  std::string error;
  EXPECT_TRUE(replay::parseScript(text, script, error)) << error;
  Played played;
  {
    replay::ScriptedDevice scripted(script);
    PlaybackDevice playback(scripted, shown);
    try {
      played.status = runProgram(playback, consoleFont());
      played.programEnded = true;
    } catch (const RunEnded& ended) {
      played.status = ended.exitStatus;
    }
    played.error = scripted.error();
  }
  played.head = segment(gameState(), 1);
  played.randomState = randomSource().randomState;
  return played;
}

using Asked = ShownDevice::Asked;
constexpr WaitKind startPause = WaitKind::startPause, framePause = WaitKind::framePause,
                   flashFill = WaitKind::flashFill;

TEST(Playback, EachWaitIsShownAsLongAsTheGameWaited) {
  ShownDevice shown;
  const Played played = play("clock 12:00:00.00\nstart\nframes 3\npress up\nframes 2\n", shown);
  EXPECT_FALSE(played.programEnded);
  EXPECT_EQ(played.status, 0);
  // The whole start pause, five frame pauses, and where the script runs
  // out its last picture for a moment.
  const std::vector<Asked> expected = {{startPause, 4010},
                                       {framePause, 100},
                                       {framePause, 100},
                                       {framePause, 100},
                                       {framePause, 100},
                                       {framePause, 100},
                                       {startPause, PlaybackDevice::lastPictureMs}};
  EXPECT_EQ(shown.asked, expected);
  EXPECT_EQ(played.head.segmentX, 22);
  EXPECT_EQ(played.head.segmentY, 10);
  EXPECT_EQ(shown.polls, 7);  // the live keyboard is looked at in every poll, and before the start
}

TEST(Playback, TheFlashAndTheQuestionAtTheirPace) {
  ShownDevice shown;
  const Played played = play("start shift\nframes 30\nanswer \"\xd0\xbd\"\n", shown);
  EXPECT_TRUE(played.programEnded);
  EXPECT_EQ(played.status, 0);
  EXPECT_TRUE(shown.closed);
  std::vector<Asked> expected = {{startPause, PlaybackDevice::startEndedByKeyMs}};
  for (int frame = 1; frame <= 21; ++frame) expected.push_back({framePause, 100});
  for (int fill = 1; fill <= 45; ++fill) expected.push_back({flashFill, 25});
  // н and Enter, each shown before the editor takes it.
  expected.push_back({startPause, PlaybackDevice::typedKeyMs});
  expected.push_back({startPause, PlaybackDevice::typedKeyMs});
  EXPECT_EQ(shown.asked, expected);
}

TEST(Playback, TheLiveKeyboardDoesNotSteer) {
  const char* script = "clock 12:00:00.00\npace 10\nstart\nframes 4\npress down\nframes 6\n";
  ShownDevice still;
  const Played alone = play(script, still);
  ShownDevice busy;
  // Keys in the start pause (which then waits out the rest of it in a second
  // wait) and in every frame pause.
  for (int wait = 1; wait <= 12; ++wait)
    if (wait != 2) busy.liveKeys[wait] = {pcKey::up, pcKey::left, pcKey::space, {'x', 0x2D}};
  const Played pressed = play(script, busy);
  EXPECT_EQ(pressed.status, 0);
  EXPECT_EQ(pressed.head.segmentX, alone.head.segmentX);
  EXPECT_EQ(pressed.head.segmentY, alone.head.segmentY);
  EXPECT_EQ(pressed.randomState, alone.randomState);
  // A key going down in the start pause does not cut it short: the rest of
  // it is waited out.
  ASSERT_GE(busy.asked.size(), 2u);
  EXPECT_EQ(busy.asked[0], (Asked{startPause, 4010}));
  EXPECT_EQ(busy.asked[1].kind, startPause);
  EXPECT_GT(busy.asked[1].durationMs, 3000);
  busy.asked.erase(busy.asked.begin() + 1);
  EXPECT_EQ(busy.asked, still.asked);
}

TEST(Playback, EscEndsItAtOnce) {
  for (const int wait : {1, 4, 30}) {
    SCOPED_TRACE("Esc in wait " + std::to_string(wait));
    ShownDevice shown;
    shown.liveKeys[wait] = {pcKey::esc};
    const Played played = play("start\nframes 40\nanswer \"\xd0\xb4\"\nframes 40\n", shown);
    EXPECT_FALSE(played.programEnded);
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(shown.asked.size(), static_cast<std::size_t>(wait));
  }
}

TEST(Playback, ALineTheGameCannotObeyEndsItWithoutAPause) {
  ShownDevice shown;
  const Played played = play("start\nframes 2\nanswer \"x\"\n", shown);
  EXPECT_EQ(played.status, 2);
  EXPECT_EQ(played.error.rfind("line 3: ", 0), 0u) << played.error;
  EXPECT_EQ(shown.asked.size(), 3u);  // the start pause and two frames, no last look
}

}  // namespace
}  // namespace snake40::demo
