// window_sound.h -- the PC speaker's beep, through SDL's sound
//
// The sound system is looked for when the window opens; a device is opened
// only for each beep and given back a little after it, so that an idle game
// keeps no sound stream open. No sound system, or no device, or a file-size
// limit too small for the sound system, means no beep, and nothing said
// about it.
#pragma once

#include <cstdint>

#include "devices/window/sdl_library.h"
#include "platform/device.h"

namespace snake40 {

class WindowSound {
 public:
  // Call after SDL's video has started.
  explicit WindowSound(const Sdl& sdl);
  ~WindowSound();
  WindowSound(const WindowSound&) = delete;
  WindowSound& operator=(const WindowSound&) = delete;

  void beep(std::int64_t nowMs);
  // Gives the device back once the beep is over.
  void closeWhenDone(std::int64_t nowMs);
  // How long until the device is to be given back: -1 when none is open.
  int msUntilClose(std::int64_t nowMs) const;

 private:
  SDL_AudioDeviceID openDevice();

  static constexpr int rate = 22050;
  static constexpr int samples = rate * beepMs / 1000;

  const Sdl& sdl_;
  bool started_ = false;
  SDL_AudioDeviceID device_ = 0;
  std::int64_t closesAtMs_ = 0;
  std::int16_t wave_[samples] = {};
};

}  // namespace snake40
