// window_hold.cpp -- what the window takes from the system, as the game takes it
#include "devices/window/window_hold.h"

#include <cstdlib>

#include "platform/device.h"
#include "platform/environment.h"

namespace snake40 {

namespace {

constexpr int openingSizes[][2] = {{960, 720}, {640, 480}, {320, 240}};
constexpr int minimumWidth = 320, minimumHeight = 240;
// Room left for the window's frame and the desktop's panels.
constexpr int frameAllowance = 64;

}  // namespace

std::string windowTitle(bool cyrillic, bool paused) {
  std::string title = "snake40";
  if (cyrillic) title += " \xe2\x80\x94 \xd0\xa0\xd0\xa3\xd0\xa1";                // — РУС
  if (paused) title += " \xe2\x80\x94 \xd0\xbf\xd0\xb0\xd1\x83\xd0\xb7\xd0\xb0";  // — пауза
  return title;
}

StartedVideo::StartedVideo(const Sdl& sdl, SignalWatch& signals) : sdl_(sdl), signals_(signals) {
  sdl_.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's pixels go to the display as they are: a 3D pipeline would
  // cost more for the few cells a frame changes, and on a machine without a
  // graphics card it is drawn by the processor.
  sdl_.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  keepToTheNamedScreen(sdl_);
  // SDL_VIDEODRIVER set by hand is obeyed as SDL always does.
  const bool driverChosen = environmentSet("SDL_VIDEODRIVER");
  if (!driverChosen) sdl_.SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriversToTry().c_str());
  if (sdl_.SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = sdlError(sdl_);
    if (driverChosen) throw PlatformError("no graphical display (" + why + ")");
    if (environmentSet("DISPLAY"))
      throw PlatformError("no graphical display at DISPLAY=" + oneLine(std::getenv("DISPLAY")) +
                          " (" + why + ")");
    if (environmentSet("WAYLAND_DISPLAY")) throw PlatformError("no Wayland display (" + why + ")");
    throw PlatformError("no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  lostDisplayLeft_.emplace();
}

StartedVideo::~StartedVideo() {
  signals_.stop();  // its thread pushes SDL events: it ends before SDL does
  if (xDisplayLost()) return;
  try {
    sdl_.SDL_Quit();
  } catch (const PlatformError&) {
    // the server went away just now, as SDL gave it back
  }
}

OpenWindow::OpenWindow(const Sdl& sdl) : sdl_(sdl) {
  int width = openingSizes[0][0], height = openingSizes[0][1];
  SDL_Rect desk{};
  if (sdl_.SDL_GetDisplayUsableBounds(0, &desk) == 0) {
    for (const auto& size : openingSizes) {
      width = size[0];
      height = size[1];
      if (size[0] + frameAllowance <= desk.w && size[1] + frameAllowance <= desk.h) break;
    }
  }
  window_ = sdl_.SDL_CreateWindow(windowTitle(false, false).c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) throw PlatformError("cannot open the window (" + sdlError(sdl_) + ")");
  sdl_.SDL_SetWindowMinimumSize(window_, minimumWidth, minimumHeight);
}

OpenWindow::~OpenWindow() {
  if (xDisplayLost()) return;
  try {
    sdl_.SDL_DestroyWindow(window_);
  } catch (const PlatformError&) {
    // the server went away just now, as the window was given back
  }
}

WindowHold::WindowHold(const Sdl& sdl)
    : signals(sdl), video(sdl, signals), sound(sdl), window(sdl), pads(sdl) {
  // The pointer plays no part: its events would only wake the waits.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION})
    sdl.SDL_EventState(type, SDL_IGNORE);
  sdl.SDL_StartTextInput();
}

}  // namespace snake40
