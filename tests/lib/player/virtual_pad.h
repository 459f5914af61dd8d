// virtual_pad.h -- SDL's virtual game controller, plugged into the process that reads it
//
// A hand on a pad of SDL's standard layout, for the window's tests (on their
// stepped clock) and the window's benchmarks (on the system's). SDL reads it
// as it reads any pad; its changes wait in a queue, as the kernel keeps a
// real pad's, and each button's or axis's next change is read at SDL's next
// look at the pads, so that a press and its release are never one look.
// Header only: its users link SDL themselves.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <utility>

namespace snake40::player {

class VirtualPad {
 public:
  // nowMs: the clock the changes' times are on.
  explicit VirtualPad(std::function<std::int64_t()> nowMs) : nowMs_(std::move(nowMs)) {}
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;

  // Plugs the pad in (the game controller subsystem must be up); false, with
  // SDL_GetError saying why, when SDL cannot or does not take it for a game
  // controller.
  bool plugIn() {
    SDL_VirtualJoystickDesc description{};
    description.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    description.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    description.naxes = SDL_CONTROLLER_AXIS_MAX;
    description.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    description.name = "snake40 virtual pad";
    description.userdata = this;
    description.Update = update;
    const int index = SDL_JoystickAttachVirtualEx(&description);
    if (index < 0) return false;
    joystick_ = SDL_JoystickOpen(index);
    return joystick_ != nullptr && SDL_IsGameController(index);
  }
  // Pulls the pad out, as its cable would be; nothing when it is not in.
  void pullOut() {
    if (joystick_ == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int index = 0; index < SDL_NumJoysticks(); ++index)
      if (SDL_JoystickGetDeviceInstanceID(index) == id) SDL_JoystickDetachVirtual(index);
  }

  // The changes, at times on the pad's clock: a press of the button let go
  // lengthMs later, the button held or let go, the axis leant to value.
  void press(std::int64_t atMs, SDL_GameControllerButton button, int lengthMs) {
    changes_.push_back({atMs, false, button, 1});
    changes_.push_back({atMs + lengthMs, false, button, 0});
  }
  void hold(std::int64_t atMs, SDL_GameControllerButton button, bool held) {
    changes_.push_back({atMs, false, button, held ? 1 : 0});
  }
  void lean(std::int64_t atMs, SDL_GameControllerAxis axis, int value) {
    changes_.push_back({atMs, true, axis, value});
  }

 private:
  struct Change {
    std::int64_t atMs = 0;
    bool isAxis = false;
    int which = 0;  // SDL_GameControllerButton or SDL_GameControllerAxis
    int value = 0;
  };

  static void SDLCALL update(void* userdata) {
    auto& pad = *static_cast<VirtualPad*>(userdata);
    bool buttonChanged[SDL_CONTROLLER_BUTTON_MAX] = {};
    bool axisChanged[SDL_CONTROLLER_AXIS_MAX] = {};
    while (!pad.changes_.empty() && pad.changes_.front().atMs <= pad.nowMs_()) {
      const Change change = pad.changes_.front();
      bool& changed = change.isAxis ? axisChanged[change.which] : buttonChanged[change.which];
      if (changed) break;
      changed = true;
      pad.changes_.pop_front();
      if (change.isAxis)
        SDL_JoystickSetVirtualAxis(pad.joystick_, change.which, static_cast<Sint16>(change.value));
      else
        SDL_JoystickSetVirtualButton(pad.joystick_, change.which, static_cast<Uint8>(change.value));
    }
  }

  std::function<std::int64_t()> nowMs_;
  SDL_Joystick* joystick_ = nullptr;
  std::deque<Change> changes_;
};

}  // namespace snake40::player
