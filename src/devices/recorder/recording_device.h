// recording_device.h -- a game written down as it is played, as a replay script
//
// A tee: it passes every call of the seam on to the device the game plays
// on and writes down what that device gave, the presses it put in the queue
// and the clock readings it returned, where the scripted device gives them
// back. The Pause key never reaches the queue; the time it held the game
// shows in the next readings.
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
  bool showsPixels() const override { return inner_.showsPixels(); }
  void close() override;

  // The pace the script's clock keeps: the frame pause, in hundredths.
  static constexpr int paceHundredths = 10;

 private:
  // Holds the presses the device put in the queue since the call began.
  void noteGiven(const KeyQueue& queue, int countBefore);
  void writeGiven();
  void writeStart();
  void writeKey(KeyPress press);
  void endFrame();
  void writeUncountedFrames();
  void flushNow();
  void finish();

  Device& inner_;
  RecordFile& file_;
  replay::ScriptWriter writer_{file_};
  // Presses the device gave that no line says yet. Between two of the
  // scripted device's readings of lines the queue takes at most its room
  // twice over, in a frame's poll and pause.
  static constexpr int givenRoom = 4 * keyQueueRoom;
  KeyPress given_[givenRoom] = {};
  int givenCount_ = 0;
  // The start pause: held until the first reading tells the clock to begin
  // the script with.
  bool started_ = false;                     // the start pause has run
  bool startWritten_ = false;                // its lines, and the clock's, are in the file
  KeyPress beforeStart_[keyQueueRoom] = {};  // given before the pause
  int beforeStartCount_ = 0;
  KeyPress inStart_[keyQueueRoom] = {};  // given in it, the one that ended it first
  int inStartCount_ = 0;
  bool startEndedByKey_ = false;
  bool clockKnown_ = false;
  // Where the script's clock stands, in hundredths: until the first reading,
  // how far it has gone from the clock line still to be written.
  std::int64_t scriptClock_ = 0;
  std::int64_t firstClock_ = 0;
  bool frameOpen_ = false;  // a frame's poll ran; its lines are written when it ends
  KeyPress frameKeys_[givenRoom] = {};
  int frameKeyCount_ = 0;
  static constexpr int readingRoom = 1000;  // a frame reads the clock at most 122 times
  std::int32_t readings_[readingRoom] = {};
  int readingCount_ = 0;
  std::int64_t framesUncounted_ = 0;  // frames run that no frames line counts yet
  std::int64_t flushedAtMs_ = 0;
  bool finished_ = false;
};

}  // namespace snake40
