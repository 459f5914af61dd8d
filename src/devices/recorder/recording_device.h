// recording_device.h -- a game written down as it is played, as a replay script
//
// The game's only inputs are the presses it takes from the keyboard buffer
// and the clock readings it makes, and all of them pass through the device.
// The recording device stands between the game and the device it plays on,
// passes every call on, and writes a script that gives the replay the same
// presses and readings at the same points: the start pause as it ended, each
// press before the frame whose poll took it, the question's keys one by one
// as the line editor took them, and a clocks line only where the real
// readings differ from what the script's own clock (a pace of 10 hundredths
// a frame) would give. The Pause key never reaches the buffer and is not
// written; the time it held the game shows in the next readings.
//
// Nothing is allocated once the game runs: the script writer builds each
// line in its own room, and the file takes whole lines, written at least once
// a second and on every way out.
#pragma once

#include <cstdint>

#include "devices/recorder/record_file.h"
#include "platform/device.h"
#include "script/script_writer.h"

namespace snake40 {

class RecordingDevice final : public Device {
 public:
  // heading: what made the recording ("snake40 1.0.0"), for its first line.
  RecordingDevice(Device& inner, RecordFile& file, const char* heading);
  // Writes what the script still lacks (the frames up to the last whole one)
  // and flushes, however the run ended.
  ~RecordingDevice() override;
  RecordingDevice(const RecordingDevice&) = delete;
  RecordingDevice& operator=(const RecordingDevice&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override;
  void beep() override { inner_.beep(); }
  void close() override;

  // The pace the script's clock keeps: the frame pause, in hundredths.
  static constexpr int paceHundredths = 10;

 private:
  enum class Stage { beforeStart, playing, over, asking };

  void noteTaken(const KeyQueue& queue);
  void took(KeyPress press);
  void give(KeyPress press);
  void writeStart(const KeyQueue& before, const KeyQueue& after, bool endedByKey);
  void writeKey(KeyPress press);
  void endFrame();
  void writeUncountedFrames();
  void flushNow();
  void finish();

  Device& inner_;
  RecordFile& file_;
  replay::ScriptWriter writer_{file_};
  Stage stage_ = Stage::beforeStart;
  const KeyQueue* queue_ = nullptr;  // the game's queue, from its last call
  KeyQueue seen_;                    // the queue as the device last handed it back to the game
  KeyQueue given_;                // presses the script queued ahead that the game has not taken yet
  std::int64_t scriptClock_ = 0;  // where the script's clock stands, in hundredths
  bool clockWritten_ = false;
  bool frameOpen_ = false;  // a frame's poll ran; its lines are written when it ends
  KeyPress frameKeys_[keyQueueRoom] = {};
  int frameKeyCount_ = 0;
  static constexpr int readingRoom = 1000;  // a frame reads the clock at most 122 times
  std::int32_t readings_[readingRoom] = {};
  int readingCount_ = 0;
  std::int64_t framesUncounted_ = 0;  // frames run that no frames line counts yet
  std::int64_t flushedAtMs_ = 0;
  bool finished_ = false;
};

}  // namespace snake40
