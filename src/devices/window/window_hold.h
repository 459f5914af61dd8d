// window_hold.h -- what the window takes from the system, as the game takes it
//
// SDL's video and sound, the signal watch, the window itself and the game
// controllers, each with its owner, taken in one order with the hints and
// sizes the game uses and given back in the reverse order. The window
// device holds one; so does the bare SDL loop the window's cost is measured
// against, so that the two open the same things in the same way.
#pragma once

#include <optional>
#include <string>

#include "devices/window/desktop.h"
#include "devices/window/sdl_library.h"
#include "devices/window/window_pads.h"
#include "devices/window/window_signals.h"
#include "devices/window/window_sound.h"

namespace snake40 {

// The title says what the machine is doing outside the game's picture: the
// built-in Cyrillic layout on, the Pause key holding everything.
std::string windowTitle(bool cyrillic, bool paused);

// SDL's video, started for as long as this lives. A lost X server takes the
// video with it: SDL is then left as the broken connection left it, since
// the program is on its way out.
class StartedVideo {
 public:
  StartedVideo(const Sdl& sdl, SignalWatch& signals);
  ~StartedVideo();
  StartedVideo(const StartedVideo&) = delete;
  StartedVideo& operator=(const StartedVideo&) = delete;

 private:
  const Sdl& sdl_;
  SignalWatch& signals_;
  // Xlib's handlers: both stay until SDL has quit.
  LateWakeUpsPassed lateWakeUpsPassed_;
  std::optional<LostDisplayLeft> lostDisplayLeft_;  // once SDL has started
};

// The window itself, open for as long as this lives; a lost X server took it
// with it. It opens at three times 320x240 where the desktop has room for it,
// else at the largest smaller multiple.
class OpenWindow {
 public:
  explicit OpenWindow(const Sdl& sdl);
  ~OpenWindow();
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;
  SDL_Window* get() const { return window_; }

 private:
  const Sdl& sdl_;
  SDL_Window* window_ = nullptr;
};

// Everything in the order it is taken; given back in the reverse order when
// the hold goes, at the device's close() or on any way out. Once it stands,
// the window takes keys and typed text, and no pointer events.
struct WindowHold {
  explicit WindowHold(const Sdl& sdl);
  // Before SDL starts a thread of its own: they all keep the signals blocked.
  SignalWatch signals;
  StartedVideo video;
  // The sound system is looked for before the window takes keys and text,
  // so that the first beep does not stop to do it.
  WindowSound sound;
  OpenWindow window;
  // The game controllers, read at the window's looks.
  GamePads pads;
};

}  // namespace snake40
