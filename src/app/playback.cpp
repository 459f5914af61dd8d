// playback.cpp -- the scripted game's waits, shown for as long as the game took
#include "app/playback.h"

#include "devices/common/system_clock.h"
#include "platform/pc_keys.h"

namespace snake40 {

void PlaybackDevice::endOnEsc() {
  KeyPress press;
  while (popKey(live_, press))
    if (press == pcKey::esc) throw RunEnded{0};
}

void PlaybackDevice::show(const Picture& picture, WaitKind kind, int durationMs) {
  if (kind == WaitKind::framePause || kind == WaitKind::flashFill) {
    // The game's own waits, the Pause key's hold included.
    shown_.wait(kind, durationMs, picture, live_);
    endOnEsc();
    return;
  }
  // The others wait out their time, ending early only for Esc.
  const std::int64_t deadlineMs = monotonicMs() + durationMs;
  for (;;) {
    const std::int64_t leftMs = deadlineMs - monotonicMs();
    if (leftMs <= 0) return;
    const bool keyWentDown =
        shown_.wait(WaitKind::startPause, static_cast<int>(leftMs), picture, live_);
    endOnEsc();
    if (!keyWentDown) return;
  }
}

void PlaybackDevice::ranOut() {
  // A script that stops mid-game (a recording cut short) leaves its last
  // picture up for a moment; one that cannot be obeyed ends at once.
  if (lastPicture_ != nullptr) show(*lastPicture_, WaitKind::startPause, lastPictureMs);
}

bool PlaybackDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  lastPicture_ = &picture;
  const bool endedByKey = script_.wait(kind, durationMs, picture, queue);
  switch (kind) {
    case WaitKind::startPause:
      show(picture, kind, endedByKey ? startEndedByKeyMs : durationMs);
      break;
    case WaitKind::framePause:
    case WaitKind::flashFill:
      show(picture, kind, durationMs);
      break;
    case WaitKind::keyWait:
      // The picture before the key, which the editor then takes.
      show(picture, kind, typedKeyMs);
      break;
  }
  return endedByKey;
}

void PlaybackDevice::collectKeys(KeyQueue& queue) {
  shown_.collectKeys(live_);
  endOnEsc();
  script_.collectKeys(queue);
}

}  // namespace snake40
