// virtual_pad.h -- SDL's virtual game controller, plugged into the benchmark's own process
//
// SDL reads it as it reads any pad of its standard layout; its changes wait
// in a queue, as the kernel keeps a real pad's, and each button's next change
// is read at SDL's next look at the pads, so that a press and its release are
// never one look.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>

namespace snake40 {

class VirtualPad {
 public:
  // Plugs the pad in (the game controller subsystem must be up); false when SDL cannot.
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
    return joystick_ != nullptr;
  }
  // A press of the button at atMs (on the clock nowMs reads), let go lengthMs later.
  void press(std::int64_t atMs, SDL_GameControllerButton button, int lengthMs) {
    changes_.push_back({atMs, button, 1});
    changes_.push_back({atMs + lengthMs, button, 0});
  }
  std::int64_t (*nowMs)() = nullptr;

 private:
  struct Change {
    std::int64_t atMs = 0;
    int button = 0;
    Uint8 value = 0;
  };
  static void SDLCALL update(void* userdata) {
    auto& pad = *static_cast<VirtualPad*>(userdata);
    bool changed[SDL_CONTROLLER_BUTTON_MAX] = {};
    while (!pad.changes_.empty() && pad.nowMs != nullptr &&
           pad.changes_.front().atMs <= pad.nowMs()) {
      const Change change = pad.changes_.front();
      if (changed[change.button]) break;
      changed[change.button] = true;
      pad.changes_.pop_front();
      SDL_JoystickSetVirtualButton(pad.joystick_, change.button, change.value);
    }
  }
  SDL_Joystick* joystick_ = nullptr;
  std::deque<Change> changes_;
};

}  // namespace snake40
