// window_floor.cpp -- what a window costs at 10 frames a second, with nothing else done
//
// snake40-window-floor runs until its window is closed or it gets SIGTERM or
// SIGINT (status 0). It opens what the game's window opens, through the
// game's own code for it (window_hold): SDL loaded the same way, the same
// subsystems and hints (the game controllers' too), the same signal watch,
// and a window of the size snake40 opens in the same environment (DISPLAY,
// SDL_VIDEODRIVER and the rest). Then every 100 ms it fills one cell's worth
// of the window's pixels with the next colour, sends that one rectangle to
// the display, reads the pads once, and waits in SDL_WaitEventTimeout until
// the frame's deadline, taking whatever events come: the least a frame of
// the game in a window does. With --pad, SDL's virtual pad is plugged in
// first, so that the floor has a pad open as the game would. The game's
// CPU per frame in a window is measured against it.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>

#include "devices/common/system_clock.h"
#include "devices/common/window_fit.h"
#include "devices/window/window_hold.h"
#include "platform/device.h"
#include "player/virtual_pad.h"

namespace {

using snake40::monotonicMs;

constexpr int frameMs = 100;

// False when the run is to end: the window closed.
bool takeEvent(const SDL_Event& event) {
  if (event.type == SDL_QUIT) return false;
  return !(event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE);
}

int run(bool withPad) {
  const snake40::Sdl& sdl = snake40::loadSdl();
  snake40::WindowHold hold(sdl);
  snake40::player::VirtualPad pad(monotonicMs);
  if (withPad && !pad.plugIn()) throw snake40::PlatformError("cannot plug in SDL's virtual pad");
  SDL_Surface* surface = nullptr;
  SDL_Rect cell{};
  std::uint32_t colours[2] = {};
  int frame = 0;
  for (std::int64_t deadlineMs = monotonicMs();; deadlineMs += frameMs) {
    if (surface == nullptr) {
      surface = sdl.SDL_GetWindowSurface(hold.window.get());
      if (surface == nullptr) throw snake40::PlatformError("cannot draw in the window");
      const snake40::WindowFit fit = snake40::fitPicture(surface->w, surface->h);
      cell = SDL_Rect{fit.x, fit.y, fit.width / snake40::screenColumns,
                      fit.height / snake40::screenRows};
      colours[0] = sdl.SDL_MapRGB(surface->format, 0, 0, 0);
      colours[1] = sdl.SDL_MapRGB(surface->format, 0xFF, 0x55, 0xFF);
    }
    const bool locked = SDL_MUSTLOCK(surface);
    if (!locked || sdl.SDL_LockSurface(surface) == 0) {
      sdl.SDL_FillRect(surface, &cell, colours[frame++ % 2]);
      if (locked) sdl.SDL_UnlockSurface(surface);
      sdl.SDL_UpdateWindowSurfaceRects(hold.window.get(), &cell, 1);
    }
    hold.pads.update();
    for (std::int64_t left = deadlineMs + frameMs - monotonicMs(); left > 0;
         left = deadlineMs + frameMs - monotonicMs()) {
      SDL_Event event;
      if (sdl.SDL_WaitEventTimeout(&event, static_cast<int>(left)) != 0) {
        do {
          if (!takeEvent(event)) return 0;
          snake40::PadDoings doings;
          hold.pads.take(event, monotonicMs(), doings);
          if (event.type == SDL_WINDOWEVENT &&
              (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
               event.window.event == SDL_WINDOWEVENT_RESIZED))
            surface = nullptr;
        } while (sdl.SDL_PollEvent(&event) != 0);
      }
      if (hold.signals.take() != 0) return 0;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool withPad = argc == 2 && std::strcmp(argv[1], "--pad") == 0;
  if (argc > 1 && !withPad) {
    std::fprintf(stderr, "usage: snake40-window-floor [--pad]\n");
    return 2;
  }
  try {
    return run(withPad);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "snake40-window-floor: %s\n", error.what());
    return 1;
  }
}
