// playback.h -- a replay script shown on a real device, at the game's own pace
//
// The scripted device decides everything the game takes: the clock and the
// keys. The device it is shown on only shows the pictures and waits as the
// game did: the frame pauses and the flash at their length, the start pause
// at its length (or a moment when a key ended it), the question typed at a
// steady few keys a second. Its own keyboard never reaches the game: Esc
// ends the playback, and the Pause key holds it as it holds a game.
#pragma once

#include "platform/device.h"
#include "script/scripted_device.h"

namespace snake40 {

class PlaybackDevice final : public Device, replay::ScriptWatcher {
 public:
  PlaybackDevice(replay::ScriptedDevice& script, Device& shown) : script_(script), shown_(shown) {
    script_.setWatcher(this);
  }
  ~PlaybackDevice() override { script_.setWatcher(nullptr); }
  PlaybackDevice(const PlaybackDevice&) = delete;
  PlaybackDevice& operator=(const PlaybackDevice&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override { return script_.timeOfDay(); }
  void beep() override { shown_.beep(); }
  bool showsPixels() const override { return shown_.showsPixels(); }
  void close() override { shown_.close(); }

  // How long the playback shows what the script does not time.
  static constexpr int startEndedByKeyMs = 1000;  // a start pause a key ended
  static constexpr int typedKeyMs = 250;          // each key typed at the question
  static constexpr int lastPictureMs = 2000;      // the picture where the script runs out

 private:
  void show(const Picture& picture, WaitKind kind, int durationMs);
  void endOnEsc();
  // A played script shows no dumps.
  void dump(const replay::Script&, const replay::ScriptLine&) override {}
  void ranOut() override;

  replay::ScriptedDevice& script_;
  Device& shown_;
  const Picture* lastPicture_ = nullptr;  // the game's picture, as the last wait showed it
  KeyQueue live_;                         // the live keyboard's presses: never the game's
};

}  // namespace snake40
