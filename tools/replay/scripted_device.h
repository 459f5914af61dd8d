// scripted_device.h -- a clock, keyboard and screen driven by a replay script
//
// The device knows which wait the program is in, and reads script lines
// exactly where the program needs something the script decides: the start
// pause, the key poll of each frame, a key while the question waits.
//
// It is the one device allowed to read and set the game state (the `state`,
// `set` and `put` lines); every other device knows only the platform's seam.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <utility>

#include "platform/device.h"
#include "replay/script.h"

namespace snake40::replay {

class ScriptedDevice : public Device {
 public:
  // Prints on out; the pictures of png lines go into the folder pngDir.
  ScriptedDevice(const Script& script, std::FILE* out, std::string pngDir = {})
      : script_(script), out_(out), pngDir_(std::move(pngDir)) {}

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override;
  void beep() override {}

  // After the program has ended: prints "end" and obeys what is left of the
  // script (only screen, colours, state and png may follow).
  void finish();

  // Set when the run stopped at a line that cannot be obeyed where it stands
  // ("line N: ..."), or at output that could not be written
  // ("snake40-replay: cannot write ...").
  const std::string& error() const { return error_; }

 private:
  enum class Stage { beforeStart, playing, flashing, asking };

  // Reads lines until one of them gives the program what it waits for.
  enum class Need { start, frames, keys };
  void readLines(Need need, KeyQueue& queue);
  void obey(const ScriptLine& line);
  [[noreturn]] void refuse(const ScriptLine& line, const std::string& why);

  void printScreen() const;
  void printColours() const;
  void printState() const;
  void writePicture(const std::string& name);
  // Ends the run when what was printed could not be written.
  void checkPrinted();

  const Script& script_;
  std::FILE* out_;
  std::string pngDir_;
  std::size_t next_ = 0;
  Stage stage_ = Stage::beforeStart;
  std::int64_t clockHundredths_ = 0;
  // The readings of the last clocks line, and how many the game has taken.
  std::uint32_t readingsFirst_ = 0, readingsCount_ = 0, readingsTaken_ = 0;
  std::int64_t paceHundredths_ = 0;
  std::int64_t framesLeft_ = 0;
  std::int64_t frameOfGame_ = 0;
  bool startKeyWentDown_ = false;
  // Presses of a line read while the question waits: one arrives each time
  // the line editor asks for a key.
  std::deque<KeyPress> pending_;
  std::string error_;
};

}  // namespace snake40::replay
