// window_pad.h -- a game controller as the PC keyboard would have given it
//
// Kept apart from the window and free of SDL calls (it knows only the names
// of SDL's standard layout), so that what any pad can do can be tried on it
// in a plain test. The d-pad and the left stick steer: entering a direction
// is one press of its arrow, and holding it presses nothing more, as a
// finger resting on an arrow key would not (the d-pad wins over the stick;
// of two d-pad buttons held, the later). The south button is the space bar,
// and held it repeats as the PC keyboard repeated a held key; Start is the
// PC's Pause key; the east button only answers the question.
#pragma once

#include <SDL_gamecontroller.h>

#include <cstdint>

namespace snake40 {

// The PC keyboard's repeat as it stood after power-up: the first repeat half
// a second after the key went down, then 10.9 a second.
inline constexpr int repeatDelayMs = 500;
inline constexpr int repeatEveryMs = 92;

// How far the stick must lean, of its 32767, before it points anywhere: half
// its travel, past the drift of a worn stick at rest.
inline constexpr int stickDeadZone = 16384;

enum class PadDirection : std::uint8_t { none, up, down, left, right };

enum class PadAction : std::uint8_t {
  steer,   // the arrow of the direction entered
  fire,    // the south button went down
  repeat,  // the south button, still held, repeats
  other,   // the east button went down
  pause,   // Start
};

struct PadDo {
  PadAction action = PadAction::fire;
  PadDirection direction = PadDirection::none;  // steer only
  friend bool operator==(const PadDo&, const PadDo&) = default;
};

// What one pad's events did, in order. One event does two things at most;
// the repeats of a look are capped below the room.
struct PadDoings {
  static constexpr int room = 8;
  PadDo doings[room] = {};
  int count = 0;
};

// One pad, as far as the game uses it.
struct PadState {
  bool dpad[4] = {};                           // up, down, left, right held
  PadDirection dpadLast = PadDirection::none;  // the one of those pressed last
  int stickX = 0;                              // SDL's axis values: right and down are positive
  int stickY = 0;
  PadDirection pointing = PadDirection::none;  // where the pad points now
  bool fireHeld = false;
  bool fireRepeats = false;  // the held press fires again (not an answer)
  std::int64_t nextRepeatMs = 0;
};

// A button of the standard layout went down or up at nowMs.
void padButton(PadState& pad, SDL_GameControllerButton button, bool down, std::int64_t nowMs,
               PadDoings& out);

// An axis of the standard layout moved to value (-32768 to 32767).
void padAxis(PadState& pad, SDL_GameControllerAxis axis, int value, PadDoings& out);

// The repeats of the held south button that are due by nowMs: a few at
// most, however long since the last look.
void padRepeats(PadState& pad, std::int64_t nowMs, PadDoings& out);

// The south button's press was an answer: holding it fires nothing after.
inline void padStopRepeat(PadState& pad) {
  pad.fireRepeats = false;
}

}  // namespace snake40
