// recording_test.cpp -- a recorded game, replayed, is the game that was played
//
// The made-up player plays the real program through the recording device;
// the script it writes is then replayed on the scripted device. Every wait
// of the replay must show the picture and hold the game state of the same
// wait of the game played, to the end, and the program must end alike.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "demo/player_device.h"
#include "devices/recorder/recording_device.h"
#include "game/game.h"
#include "platform/font.h"
#include "platform/pc_keys.h"
#include "screen/text_screen.h"
#include "script/script.h"
#include "script/scripted_device.h"

namespace snake40::demo {
namespace {

// Passes every call to the scripted device, noting what each wait showed.
class TracingDevice : public Device {
 public:
  explicit TracingDevice(Device& inner) : inner_(inner) {}
  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    if (kind != WaitKind::keyWait) trace.push_back(shownNow(kind));
    return inner_.wait(kind, durationMs, picture, queue);
  }
  void collectKeys(KeyQueue& queue) override { inner_.collectKeys(queue); }
  TimeOfDay timeOfDay() override { return inner_.timeOfDay(); }
  void beep() override {}
  Trace trace;

 private:
  Device& inner_;
};

// How a run ended: the program's status, or the RunEnded that stopped it.
struct Ending {
  int status = 0;
  bool programEnded = false;
  Shown last;  // the picture and state as the run stopped
};

std::string temporaryPath(const char* name) {
  return testing::TempDir() + "snake40-" + name + "-" + std::to_string(getpid()) + ".script";
}

std::string readFile(const std::string& path) {
  std::string text;
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return text;
  char buffer[4096];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

Ending record(PlayerDevice& player, const std::string& path, RecordFile& file) {
  Ending ending;
  EXPECT_TRUE(file.open(path.c_str())) << path;
  try {
    RecordingDevice recorder(player, file, "snake40 test");
    ending.status = runProgram(recorder, consoleFont());
    ending.programEnded = true;
  } catch (const RunEnded& ended) {
    ending.status = ended.exitStatus;
  }
  file.close();
  ending.last = shownNow(WaitKind::framePause);
  return ending;
}

// Replays the script; the trace of its waits and how it ended.
Ending replay(const std::string& text, Trace& trace, std::string* events = nullptr) {
  replay::Script script;
  std::string error;
  EXPECT_TRUE(replay::parseScript(text, script, error)) << error;
  char* printed = nullptr;
  std::size_t printedSize = 0;
  std::FILE* out = open_memstream(&printed, &printedSize);
  Ending ending;
  {
    replay::ScriptedDevice scripted(script, out);
    TracingDevice tracing(scripted);
    try {
      ending.status = runProgram(tracing, consoleFont());
      ending.programEnded = true;
      scripted.finish();
    } catch (const RunEnded& ended) {
      ending.status = ended.exitStatus;
      EXPECT_EQ(scripted.error(), "");
    }
    trace = tracing.trace;
  }
  std::fclose(out);
  if (events != nullptr) *events = std::string(printed, printedSize);
  std::free(printed);
  ending.last = shownNow(WaitKind::framePause);
  return ending;
}

// Where a trace stands at wait i: "frame pause N" and so on.
std::string placeOf(const Trace& trace, long at) {
  static const char* names[] = {"start pause", "frame pause", "flash fill", "key wait"};
  long counts[4] = {};
  for (long i = 0; i <= at && i < static_cast<long>(trace.size()); ++i)
    ++counts[static_cast<int>(trace[static_cast<std::size_t>(i)].kind)];
  if (at >= static_cast<long>(trace.size())) return "its end";
  const int kind = static_cast<int>(trace[static_cast<std::size_t>(at)].kind);
  return std::string(names[kind]) + " " + std::to_string(counts[kind]);
}

// The first wait at which two traces part, or -1.
long firstDifference(const Trace& played, const Trace& replayed) {
  const std::size_t common = played.size() < replayed.size() ? played.size() : replayed.size();
  for (std::size_t i = 0; i < common; ++i)
    if (!(played[i] == replayed[i])) return static_cast<long>(i);
  return played.size() == replayed.size() ? -1 : static_cast<long>(common);
}

TEST(Recording, RestlessGamesReplayWaitForWait) {
  long frames = 0;
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("player seed " + std::to_string(seed));
    player::Habits habits = player::restless();
    habits.games = 3;
    // Some runs cross midnight.
    if (seed % 5 == 0) habits.startHundredths = 8640000 - 3000;
    PlayerDevice player(seed, habits);
    const std::string path = temporaryPath("restless");
    RecordFile file;
    const Ending played = record(player, path, file);
    ASSERT_TRUE(played.programEnded) << "the player's run ended with " << played.status;
    EXPECT_FALSE(file.failed());
    const std::string script = readFile(path);
    std::remove(path.c_str());

    Trace trace;
    std::string events;
    const Ending replayed = replay(script, trace, &events);
    EXPECT_TRUE(replayed.programEnded) << "the replay was abandoned\n" << script;
    const long parted = firstDifference(player.trace(), trace);
    EXPECT_EQ(parted, -1) << "played " << placeOf(player.trace(), parted) << ", replayed "
                          << placeOf(trace, parted);
    EXPECT_EQ(played.last, replayed.last);
    EXPECT_EQ(events.substr(events.size() - 4), "end\n");
    frames += player.framePauses();
  }
  std::printf("%ld frames recorded and replayed\n", frames);
}

// The recorder only passes the calls on: the player's games go as they go
// unrecorded, reading for reading and key for key.
TEST(Recording, TheGamePlaysAsItDoesUnrecorded) {
  for (unsigned seed = 1; seed <= 10; ++seed) {
    SCOPED_TRACE("player seed " + std::to_string(seed));
    player::Habits habits = player::restless();
    habits.games = 2;
    PlayerDevice recorded(seed, habits);
    const std::string path = temporaryPath("transparent");
    RecordFile file;
    const Ending played = record(recorded, path, file);
    std::remove(path.c_str());
    PlayerDevice alone(seed, habits);
    EXPECT_EQ(runProgram(alone, consoleFont()), played.status);
    EXPECT_EQ(shownNow(WaitKind::framePause), played.last);
    EXPECT_EQ(firstDifference(recorded.trace(), alone.trace()), -1);
  }
}

// A run ended by a signal, in a frame pause or at the question: the script
// plays to the last whole frame, and the replay stops on the picture the
// player saw last.
TEST(Recording, ARunCutShortReplaysToItsLastWholeFrame) {
  for (const Cut cut :
       {Cut{1, -1}, Cut{2, -1}, Cut{57, -1}, Cut{230, -1}, Cut{-1, 1}, Cut{-1, 4}, Cut{-1, 9}}) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
      SCOPED_TRACE("seed " + std::to_string(seed) + ", cut at frame pause " +
                   std::to_string(cut.framePause) + " or key wait " + std::to_string(cut.keyWait));
      player::Habits habits = player::restless();
      habits.games = 20;
      PlayerDevice player(seed, habits, cut);
      const std::string path = temporaryPath("cut");
      RecordFile file;
      const Ending played = record(player, path, file);
      ASSERT_FALSE(played.programEnded);
      EXPECT_EQ(played.status, cut.framePause > 0 ? 130 : 129);
      const std::string script = readFile(path);
      std::remove(path.c_str());
      ASSERT_EQ(script.back(), '\n') << "the script does not end in a whole line";

      Trace trace;
      const Ending replayed = replay(script, trace);
      EXPECT_FALSE(replayed.programEnded);
      EXPECT_EQ(replayed.status, 0);
      // The replay runs every wait the player saw; the player's last one, in
      // a frame pause, showed the picture the replay stops on (the replay
      // stops before that frame's key poll, which the state would show).
      Trace played_ = player.trace();
      if (cut.framePause > 0) {
        ASSERT_FALSE(played_.empty());
        EXPECT_EQ(played_.back().picture, replayed.last.picture);
        played_.pop_back();
      } else {
        EXPECT_EQ(played.last, replayed.last);
      }
      EXPECT_EQ(firstDifference(played_, trace), -1)
          << played_.size() << " waits played, " << trace.size() << " replayed";
    }
  }
}

// A steady machine and a player who presses little: a small script, line
// for line as the replay format writes it.
TEST(Recording, ASteadyGameIsAFewLines) {
  player::Habits habits = player::noKeys(player::steadyClock(player::restless()));
  habits.games = 0;
  PlayerDevice player(7, habits);
  const std::string path = temporaryPath("steady");
  RecordFile file;
  const Ending played = record(player, path, file);
  ASSERT_TRUE(played.programEnded);
  const std::string script = readFile(path);
  std::remove(path.c_str());
  // The first line names the day it was made.
  const std::size_t firstLineEnd = script.find('\n') + 1;
  ASSERT_EQ(script.compare(0, 30, "# A game of snake40 test, reco"), 0) << script;
  // Alone, the snake runs into the right edge in frame 21. The clock of the
  // first frame is 4.01 s and 100 ms on: what the script's clock gives. The
  // question reads no clock; the answer is typed after Esc.
  EXPECT_EQ(script.substr(firstLineEnd),
            "# snake40 --play FILE shows it again; snake40-replay FILE replays it headless.\n"
            "clock 12:00:00.00\n"
            "pace 10\n"
            "start\n"
            "frames 21\n"
            "press esc\n"
            "press \xd0\xbd\n"  // н
            "press enter\n");
  Trace trace;
  const Ending replayed = replay(script, trace);
  EXPECT_TRUE(replayed.programEnded);
  EXPECT_EQ(firstDifference(player.trace(), trace), -1);
}

TEST(Recording, ADiskThatFillsUpStopsTheRecordingNotTheGame) {
  player::Habits habits = player::restless();
  habits.games = 2;
  PlayerDevice onFullDisk(3, habits);
  RecordFile full;
  const Ending played = record(onFullDisk, "/dev/full", full);
  EXPECT_TRUE(played.programEnded);
  EXPECT_TRUE(full.failed());
  EXPECT_EQ(full.errorNumber(), ENOSPC);
  // The game went as it goes with a recording that has room.
  PlayerDevice withRoom(3, habits);
  const std::string path = temporaryPath("room");
  RecordFile file;
  record(withRoom, path, file);
  std::remove(path.c_str());
  EXPECT_FALSE(file.failed());
  EXPECT_EQ(firstDifference(onFullDisk.trace(), withRoom.trace()), -1);
}

// Frames of real length: what was played reaches the file within a second,
// while the game still runs.
class SlowPlayer : public PlayerDevice {
 public:
  SlowPlayer(const std::string& path, const player::Habits& habits)
      : PlayerDevice(1, habits), path_(path) {}
  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    if (kind == WaitKind::framePause) {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      if (framePauses() == 9) {
        onDisk = readFile(path_);
        throw RunEnded{130};
      }
    }
    return PlayerDevice::wait(kind, durationMs, picture, queue);
  }
  std::string onDisk;

 private:
  std::string path_;
};

TEST(Recording, WhatWasPlayedIsOnDiskWithinASecond) {
  const player::Habits habits = player::noKeys(player::steadyClock(player::restless()));
  const std::string path = temporaryPath("slow");
  SlowPlayer player(path, habits);
  RecordFile file;
  record(player, path, file);
  std::remove(path.c_str());
  // Nine frames of 150 ms: the frames of the first second are on the disk.
  EXPECT_NE(player.onDisk.find("\nstart\nframes "), std::string::npos) << player.onDisk;
}

TEST(Recording, KeysAsAScriptNamesThem) {
  struct Case {
    KeyPress press;
    const char* word;
    bool typed, standIn;
  };
  const Case cases[] = {
      {pcKey::up, "up", false, false},
      {pcKey::space, "space", false, false},
      {{' ', 0}, "space", false, false},
      {pcKey::enter, "enter", false, false},
      {{13, 0}, "enter", false, false},  // Enter is its character code to the game
      {pcKey::esc, "esc", false, false},
      {pcKey::backspace, "backspace", false, false},
      {pcKey::tab, "tab", false, false},
      {pcKey::ctrlEnd, "ctrl-end", false, false},
      {pcKey::function(10), "f10", false, false},
      {{'d', 0x20}, "d", false, false},
      {{0xA4, 0x26}, "\xd0\xb4", false, false},  // д
      {{'"', 0x28}, "\"", false, false},
      {{'#', 0x04}, "#", true, false},
      {{255, 0}, "\xc2\xa0", false, false},  // the no-break space
      {pcKey::pageUp, "f10", false, true},
      {pcKey::f11, "f10", false, true},
      {{0, 0x5A}, "f10", false, true},  // a scan code the table lacks
      {{1, 0x1E}, "f10", false, true},  // Ctrl+A: a control character
      {{0, 0}, "", false, false},       // no text: the poll passes over it
  };
  for (const Case& c : cases) {
    const replay::ScriptKeyWord word = replay::scriptKeyWord(c.press);
    EXPECT_STREQ(word.text, c.word) << int(c.press.character) << "," << int(c.press.scanCode);
    EXPECT_EQ(word.typed, c.typed) << c.word;
    EXPECT_EQ(word.standIn, c.standIn) << c.word;
  }
}

}  // namespace
}  // namespace snake40::demo
