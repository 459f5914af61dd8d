// replay_gif.h -- a script's run as an animated GIF, timed as --play shows it
//
// The recording stands between the game and the scripted device: the script
// decides the clock and the keys as ever, and every picture the game waits on
// becomes a frame, shown for as long as --play shows it: each frame pause and
// flash fill its length, the start pause its length (or a moment when a key
// ended it), each key typed at the question a quarter of a second, and the
// last picture two seconds more when the script runs out mid-game. The flash
// is always in its gentle form: a GIF is posted where nobody chose a setting.
//
// Frames hold whole hundredths: each gets the difference of the rounded
// running totals, so that the delays add up to the real length within a
// hundredth, and a picture shown for less than two hundredths (which browsers
// would stretch to ten) gives its time to the next one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "devices/common/flash_form.h"
#include "devices/common/picture_scaler.h"
#include "platform/device.h"
#include "script/scripted_device.h"

namespace snake40 {
class GifEncoder;
}

namespace snake40::replay {

// The run's time as the GIF keeps it: exact in milliseconds, and where the
// picture shown now starts, in whole hundredths.
struct GifClock {
  std::int64_t nowMs = 0;
  std::int64_t startHundredths = 0;
  // Ends the picture shown until nowMs: its delay in hundredths, the rounded
  // running total less its start; or -1 when that is under two, and the next
  // picture starts where this one did. The last picture of a run is shown
  // whenever it has a hundredth (or no picture has been shown before it).
  std::int64_t endPicture(bool last, bool firstPicture);
};

class GifRecording final : public Device, public ScriptWatcher {
 public:
  // The most a GIF of one run may hold: an hour of play at ten frames a
  // second, and 64 MiB. A run that would pass either ends with exit status 2.
  static constexpr int frameCap = 36000;
  static constexpr std::size_t byteCap = std::size_t{64} << 20;
  static constexpr int width = 960, height = 720;

  // Records the run of script; passes its dump lines on to dumps. With loops,
  // the GIF plays again after its end.
  GifRecording(ScriptedDevice& script, ScriptWatcher& dumps, bool loops);
  ~GifRecording() override;
  GifRecording(const GifRecording&) = delete;
  GifRecording& operator=(const GifRecording&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override { script_.collectKeys(queue); }
  TimeOfDay timeOfDay() override { return script_.timeOfDay(); }
  void beep() override {}
  bool showsPixels() const override { return script_.showsPixels(); }
  void close() override { script_.close(); }

  void dump(const Script& script, const ScriptLine& line) override { dumps_.dump(script, line); }
  void ranOut() override;

  // After the run: ends the animation and writes it to path. False, with
  // why set, when it cannot.
  bool write(const std::string& path, std::string& why);

  // Set when the run was ended by a cap or the encoder ("snake40-replay: ...").
  const std::string& error() const { return error_; }

 private:
  void show(const Picture& picture, int durationMs);
  // The picture shown until now gets its frame, or gives its time to the next.
  void endShown(bool last);
  void emit(int delayHundredths);
  void writeHeld();
  void writeFrame(const std::uint8_t* pixels, int delayHundredths);
  [[noreturn]] void stop(const std::string& why);

  ScriptedDevice& script_;
  ScriptWatcher& dumps_;
  std::unique_ptr<GifEncoder> encoder_;
  PictureScale scale_;
  FlashPacing flash_;
  const Picture* lastPicture_ = nullptr;

  GifClock clock_;  // the run's time, as --play shows it
  bool showing_ = false;
  std::vector<std::uint8_t> shown_;  // the picture shown now (colour indexes)
  // The last frame decided, still growing while the same picture comes back.
  bool holding_ = false;
  std::vector<std::uint8_t> held_;
  std::int64_t heldHundredths_ = 0;
  // What the GIF shows after the frames written so far.
  int framesWritten_ = 0;
  std::vector<std::uint8_t> written_;          // colour indexes
  std::vector<std::uint8_t> canvas_, before_;  // RGB
  std::string error_;
};

}  // namespace snake40::replay
