// window_sound.cpp -- the PC speaker's beep, through SDL's sound
#include "devices/window/window_sound.h"

#include <sys/resource.h>

#include "devices/window/desktop.h"

namespace snake40 {

namespace {
constexpr std::int16_t beepLevel = 6000;
// The device is given back this long after a beep has started.
constexpr int holdMs = beepMs + 150;
// The sound server's library keeps its samples in a shared-memory file this large.
constexpr rlim_t soundLibraryFileBytes = 64 * 1024 * 1024;

// Under a smaller file-size limit (ulimit -f) that file cannot be made, and
// the library says so on standard error: the game plays without sound.
bool roomForSoundLibrary() {
  rlimit limit{};
  return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
         limit.rlim_cur >= soundLibraryFileBytes;
}
}  // namespace

WindowSound::WindowSound(const Sdl& sdl) : sdl_(sdl) {
  silenceSoundLibrary();
  started_ = roomForSoundLibrary() && sdl_.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // A device is tried once now as well: where there is none, the sound
  // library's failed search would otherwise come at the first beep, and
  // done then it can leave the window's text input dropped.
  if (started_) {
    if (const SDL_AudioDeviceID probe = openDevice(); probe != 0) {
      sdl_.SDL_CloseAudioDevice(probe);
    } else {
      sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
      started_ = false;
    }
  }
  // A square wave near the PC speaker's usual tone.
  for (int i = 0; i < samples; ++i)
    wave_[i] = (i * 2 * beepHz / rate) % 2 == 0 ? beepLevel : -beepLevel;
}

WindowSound::~WindowSound() {
  if (device_ != 0) sdl_.SDL_CloseAudioDevice(device_);
  if (started_) sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

SDL_AudioDeviceID WindowSound::openDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  SDL_AudioSpec obtained{};
  // SDL converts to whatever the device takes.
  return sdl_.SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

void WindowSound::beep(std::int64_t nowMs) {
  if (!started_) return;  // no sound
  if (device_ == 0) {
    device_ = openDevice();
    if (device_ == 0) {
      // No device to play on: no sound, and no second try. The sound
      // library's failed search can leave the window's text input dropped
      // (typed letters then stop arriving), so it is started again.
      sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
      started_ = false;
      sdl_.SDL_StopTextInput();
      sdl_.SDL_StartTextInput();
      return;
    }
  }
  // A beep cuts the one before it short rather than queueing behind it.
  sdl_.SDL_ClearQueuedAudio(device_);
  sdl_.SDL_QueueAudio(device_, wave_, sizeof wave_);
  sdl_.SDL_PauseAudioDevice(device_, 0);
  closesAtMs_ = nowMs + holdMs;
}

void WindowSound::closeWhenDone(std::int64_t nowMs) {
  if (device_ == 0 || nowMs < closesAtMs_) return;
  sdl_.SDL_CloseAudioDevice(device_);
  device_ = 0;
}

int WindowSound::msUntilClose(std::int64_t nowMs) const {
  if (device_ == 0) return -1;
  return closesAtMs_ > nowMs ? static_cast<int>(closesAtMs_ - nowMs) : 0;
}

}  // namespace snake40
