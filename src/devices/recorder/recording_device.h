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
// Nothing is allocated once the game runs: lines are built in a fixed buffer
// and written with one system call at a time, always in whole lines, at
// least once a second and on every way out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/device.h"

namespace snake40 {

// The file a recording goes into.
class RecordFile {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Checks that the file can be written before the game starts, changing
  // nothing: a file there is opened as it stands, a new name is looked for
  // in its folder. A FIFO or a socket is refused, a device such as /dev/full
  // is not. False (with why) when it cannot be written.
  bool check(const char* path);
  // Once the game starts: empties the file checked, or creates it.
  bool begin();
  // Both at once.
  bool open(const char* path) { return check(path) && begin(); }
  const char* path() const { return path_; }
  // What went wrong, for a message: the system's words for errorNumber, or
  // what kind of file the path names.
  const char* why() const;

  // Lines are built in the buffer: begin, the pieces, end. A line that does
  // not fit is dropped whole.
  void beginLine();
  void add(std::string_view text);
  void addNumber(std::int64_t number);
  void addClock(std::int64_t hundredths);  // HH:MM:SS.CC
  void endLine();

  // Writes the whole lines built so far. On a failure (a full disk) the file
  // is cut back to its last whole line and closed, and nothing more is kept.
  void flush();
  // Flushes and closes the file.
  void close();

  bool failed() const { return failed_; }
  int errorNumber() const { return errorNumber_; }
  // Bytes written to the file so far.
  std::int64_t written() const { return written_; }

 private:
  void stop(int errorNumber);
  bool refuse(int errorNumber, const char* kind = nullptr);
  bool takeOpened(int fd);

  static constexpr std::size_t bufferRoom = 32768;
  static constexpr std::size_t lineRoom = 16384;  // the longest line: clocks with 1000 readings
  const char* path_ = "";
  int fd_ = -1;
  bool failed_ = false;
  int errorNumber_ = 0;
  const char* notAFile_ = nullptr;  // the kind of thing the path names, when not a file to write
  bool regular_ = false;            // a regular file, which begin() empties
  std::int64_t written_ = 0;
  char buffer_[bufferRoom] = {};
  std::size_t length_ = 0;     // bytes of whole lines in the buffer
  std::size_t lineStart_ = 0;  // where the line being built begins
  bool lineTooLong_ = false;
};

// How a press the game took is written in a script.
struct ScriptKeyWord {
  char text[12] = {};    // a key name or a character in UTF-8; empty: nothing is written
  bool typed = false;    // '#', which only a type line can give
  bool standIn = false;  // a key no script names, written as f10: both are taken and ignored
};
ScriptKeyWord scriptKeyWord(KeyPress press);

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
  void beginLine();
  void writeKey(KeyPress press, const char* command);
  void endFrame();
  void writeUncountedFrames();
  void flushNow();
  void finish();

  Device& inner_;
  RecordFile& file_;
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
