// window_pads.h -- the game controllers plugged in, through SDL's standard layouts
//
// SDL's game controller subsystem, started for as long as this lives, with
// every pad it knows opened as it comes and closed as it goes. SDL is told
// not to read the pads by itself: with a pad plugged in it would then wake
// every millisecond in its waits to do so. The window reads them at its own
// looks instead (update), where the pads' events since the last look come in
// their order, so that a press let go before the look is not lost.
#pragma once

#include <cstdint>

#include "devices/window/sdl_library.h"
#include "devices/window/window_pad.h"

namespace snake40 {

class GamePads {
 public:
  explicit GamePads(const Sdl& sdl);
  ~GamePads();
  GamePads(const GamePads&) = delete;
  GamePads& operator=(const GamePads&) = delete;

  // Reads what the pads did since the last look, and any pad plugged in or
  // pulled out: SDL's events for it go into its queue.
  void update();
  // Takes an event of SDL's queue that belongs to the pads (true), with what
  // it did into out; a pad that comes is opened, one that goes closed.
  bool take(const SDL_Event& event, std::int64_t nowMs, PadDoings& out);
  // The repeats of every held south button due by nowMs.
  void repeats(std::int64_t nowMs, PadDoings& out);
  // The south button's press was an answer, on every pad.
  void stopRepeats();
  // How many pads are open.
  int open() const;

 private:
  struct Pad {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID id = -1;
    PadState state;
  };
  Pad* find(SDL_JoystickID id);

  const Sdl& sdl_;
  bool started_ = false;
  static constexpr int room = 4;  // a pad beyond these is not opened
  Pad pads_[room];
};

}  // namespace snake40
