// player.h -- the one made-up player: acts on its habits at every call of the seam
//
// It keeps its own clock, steers, fires and presses what its habits say,
// and types at the question. A device that plays derives from
// PlayingDevice and adds only what its test watches or lays in the field.
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "platform/null_device.h"
#include "player/choices.h"
#include "player/habits.h"
#include "player/seam_tracker.h"

namespace snake40::player {

// One call of the seam: a key poll, or a wait of its kind and length.
struct SeamCall {
  bool poll = false;
  WaitKind kind = WaitKind::framePause;
  int durationMs = 0;
};

class Player {
 public:
  Player(const Habits& habits, Choices& choices);

  // The player's answer to a key poll or a wait: the keys it puts into the
  // queue and, for a wait, whether a key ended it. The tracker is told first.
  bool act(const SeamCall& call, KeyQueue& queue);
  // The time of day on the player's clock.
  TimeOfDay reading();

  // One key of play, as the habits pick it.
  KeyPress playKey();
  // A few keys of play, or a burst, percent of the times asked.
  void someKeys(KeyQueue& queue, int percent);

  const SeamTracker& seam() const { return seam_; }
  const Habits& habits() const { return habits_; }
  // Heading for the edge (or, on the clear course, straight on to the end).
  bool ending() const { return ending_; }
  int answersGiven() const { return answersGiven_; }
  // Key waits that found the answer typed and the question still asking.
  int answersRanOut() const { return answersRanOut_; }

 private:
  bool startPause(int durationMs, KeyQueue& queue);
  void framePause(int durationMs);
  void steer(KeyQueue& queue);
  void steerSquare(KeyQueue& queue);
  void steerClear(KeyQueue& queue);
  void compose();
  void type(KeyQueue& queue);
  KeyPress pick(int share);
  bool lastGame() const;
  std::int64_t upTo(int limitMs);  // 0 to limitMs - 1, and 0 for a limit of 0

  Habits habits_;
  Choices& choices_;
  SeamTracker seam_;
  std::int64_t clockMs_ = 0;
  bool ending_ = false;  // heading for the edge, or straight on into what lies ahead
  // The answer being typed: fixed room, so that the player allocates nothing.
  static constexpr int answerRoom = 16;
  KeyPress answer_[answerRoom] = {};
  int answerLength_ = 0;
  int answerNext_ = 0;
  bool answering_ = false;
  int answersGiven_ = 0;
  int answersRanOut_ = 0;
};

// A headless device on which the player plays.
class PlayingDevice : public NullDevice {
 public:
  PlayingDevice(const Habits& habits, Choices& choices) : player_(habits, choices) {}

  bool wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) override {
    return player_.act(SeamCall{false, kind, durationMs}, queue);
  }
  void collectKeys(KeyQueue& queue) override { player_.act(SeamCall{true}, queue); }
  TimeOfDay timeOfDay() override { return player_.reading(); }

  Player& player() { return player_; }
  const Player& player() const { return player_; }

 private:
  Player player_;
};

// Seeded choices, held ahead of the player that rolls them.
struct SeededRolls {
  explicit SeededRolls(std::uint32_t seed) : rolls(seed) {}
  SeededChoices rolls;
};

// The player from a seed: the same seed, the same game.
class SeededPlayingDevice : private SeededRolls, public PlayingDevice {
 public:
  SeededPlayingDevice(const Habits& habits, std::uint32_t seed)
      : SeededRolls(seed), PlayingDevice(habits, rolls) {}
};

}  // namespace snake40::player
