// player_device.h -- the made-up player on a made-up machine, for recordings to be checked against
//
// The player of tests/lib/player plays from a seed (restless unless its
// habits say otherwise); this device notes what every wait showed (the
// picture and the game state), so that a replay of a recording can be held
// against the game it recorded, and can end the run as a signal would.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/font.h"
#include "player/player.h"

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

// Where a signal ends the run: at this frame pause or this key wait of the
// question, counted from 1 (-1: nowhere).
struct Cut {
  long framePause = -1;
  long keyWait = -1;
};

class PlayerDevice : public player::SeededPlayingDevice {
 public:
  PlayerDevice(unsigned seed, const player::Habits& habits, Cut cut = {});

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;

  const Trace& trace() const { return trace_; }
  long framePauses() const { return player().seam().frames(); }

 private:
  Cut cut_;
  Trace trace_;
};

}  // namespace snake40::demo
