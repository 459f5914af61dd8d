// window_pad.cpp -- a game controller as the PC keyboard would have given it
#include "devices/window/window_pad.h"

namespace snake40 {

namespace {

// The most repeats one look gives: a look comes every frame, and a longer
// gap (the machine paused) does not pile presses up.
constexpr int repeatsPerLook = 3;

// A doing that finds the list full is dropped without notice, while the callers' changes to the
// pad's state stand.
void add(PadDoings& out, PadDo doing) {
  if (out.count < PadDoings::room) out.doings[out.count++] = doing;
}

// The number indexes both pad.dpad and dpadDirections, so the three must keep the same order: up,
// down, left, right. -1 means a button outside the d-pad.
int dpadIndex(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
      return 0;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
      return 1;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
      return 2;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
      return 3;
    default:
      return -1;
  }
}

constexpr PadDirection dpadDirections[4] = {PadDirection::up, PadDirection::down,
                                            PadDirection::left, PadDirection::right};

int magnitude(int value) {
  return value < 0 ? -value : value;
}

// Where the d-pad points, else the stick past its dead zone (its longer lean).
PadDirection pointingOf(const PadState& pad) {
  if (pad.dpadLast != PadDirection::none) return pad.dpadLast;
  const int across = magnitude(pad.stickX), along = magnitude(pad.stickY);
  // Each axis is measured against the dead zone by itself; one past it is enough.
  if (across < stickDeadZone && along < stickDeadZone) return PadDirection::none;
  // An even lean goes sideways. Once past the dead zone, X -20000 with Y 15000 points left.
  if (across >= along) return pad.stickX > 0 ? PadDirection::right : PadDirection::left;
  return pad.stickY > 0 ? PadDirection::down : PadDirection::up;
}

// Steers only when the direction changes. A return to none is recorded without a doing, so that
// pushing the same way again steers again.
void point(PadState& pad, PadDoings& out) {
  const PadDirection now = pointingOf(pad);
  if (now != pad.pointing && now != PadDirection::none) add(out, {PadAction::steer, now});
  pad.pointing = now;
}

}  // namespace

void padButton(PadState& pad, SDL_GameControllerButton button, bool down, std::int64_t nowMs,
               PadDoings& out) {
  if (const int index = dpadIndex(button); index >= 0) {
    // A repeated report of the same state changes nothing.
    if (pad.dpad[index] == down) return;
    pad.dpad[index] = down;
    if (down) {
      pad.dpadLast = dpadDirections[index];
    } else if (pad.dpadLast == dpadDirections[index]) {
      pad.dpadLast = PadDirection::none;  // another still held points again
      // The last one held in index order wins, not the latest pressed: with up and left still
      // down, left is taken.
      for (int i = 0; i < 4; ++i)
        if (pad.dpad[i]) pad.dpadLast = dpadDirections[i];
    }
    point(pad, out);
    return;
  }
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A:
      // A second down without a release neither fires again nor restarts the delay.
      if (down && !pad.fireHeld) {
        pad.fireRepeats = true;
        pad.nextRepeatMs = nowMs + repeatDelayMs;
        add(out, {PadAction::fire, PadDirection::none});
      }
      pad.fireHeld = down;
      break;
    case SDL_CONTROLLER_BUTTON_B:
      if (down) add(out, {PadAction::other, PadDirection::none});
      break;
    case SDL_CONTROLLER_BUTTON_START:
      if (down) add(out, {PadAction::pause, PadDirection::none});
      break;
    default:
      break;
  }
}

void padAxis(PadState& pad, SDL_GameControllerAxis axis, int value, PadDoings& out) {
  if (axis == SDL_CONTROLLER_AXIS_LEFTX)
    pad.stickX = value;
  else if (axis == SDL_CONTROLLER_AXIS_LEFTY)
    pad.stickY = value;
  else
    return;
  point(pad, out);
}

// Gives the repeats that have fallen due since the last look, stepping the due time itself and not
// the clock, so that late looks do not slow the rate.
void padRepeats(PadState& pad, std::int64_t nowMs, PadDoings& out) {
  if (!pad.fireHeld || !pad.fireRepeats) return;
  for (int given = 0; pad.nextRepeatMs <= nowMs; ++given) {
    // Still behind after the full allowance: the rest is forgotten and the schedule restarts from
    // now. Of five repeats due, three are given.
    if (given == repeatsPerLook) {
      pad.nextRepeatMs = nowMs + repeatEveryMs;
      break;
    }
    add(out, {PadAction::repeat, PadDirection::none});
    pad.nextRepeatMs += repeatEveryMs;
  }
}

}  // namespace snake40
