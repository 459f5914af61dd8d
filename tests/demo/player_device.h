// player_device.h -- a made-up player on a made-up machine, for recordings to be checked against
//
// From a seed it plays like a restless person on a real machine: keys
// arrive at any wait and in the key poll, alone or in bursts that overflow
// the buffer, keys no script names and presses with no text among them,
// before the start pause and during the flash too; the clock runs a little
// slow or fast each frame, moves on within a frame, and now and then stands
// still for seconds (the Pause key). At the question it types and edits,
// empties the line with Esc, answers "д" for a few games and then "н".
//
// It notes what every wait showed (the picture and the game state), so that
// a replay of a recording can be held against the game it recorded.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "platform/device.h"
#include "platform/font.h"

namespace snake40::demo {

// What one wait showed: its kind, and a hash of the picture and the state.
struct Shown {
  WaitKind kind = WaitKind::framePause;
  std::uint64_t picture = 0;
  std::uint64_t state = 0;
  friend bool operator==(const Shown&, const Shown&) = default;
};

// The console font, read once for every run of the tests.
const Font& consoleFont();

// The hashes of the current picture and game state.
Shown shownNow(WaitKind kind);

// The waits of a run, without the question's key waits (a replay asks for
// each of the question's keys on its own, a player may type several at once).
using Trace = std::vector<Shown>;

class PlayerDevice : public Device {
 public:
  struct Habits {
    int games = 4;              // answered "д" this many times, then "н"
    bool steadyClock = false;   // exactly 100 ms a frame, no drift, no stalls
    bool keys = true;           // keys during play
    long endAtFramePause = -1;  // the run ends (a signal) at this frame pause, counted from 1
    long endAtKeyWait = -1;     // ... or at this key wait of the question
    std::int64_t startHundredths = 12 * 360000;
  };

  PlayerDevice(unsigned seed, Habits habits);

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override;
  void beep() override {}

  const Trace& trace() const { return trace_; }
  long framePauses() const { return framePauses_; }

 private:
  void maybeKeys(KeyQueue& queue, int percent);
  KeyPress playKey();
  void answer(KeyQueue& queue);

  std::mt19937 random_;
  Habits habits_;
  std::int64_t clockMs_ = 0;
  Trace trace_;
  long framePauses_ = 0;
  long keyWaits_ = 0;
  int gamesAnswered_ = 0;
  std::vector<KeyPress> answer_;  // what is left to type at this question
  bool asking_ = false;
};

}  // namespace snake40::demo
