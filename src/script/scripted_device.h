// scripted_device.h -- the game's clock and keys, given by a replay script
//
// The device knows which wait the program is in, and reads script lines
// exactly where the program needs something the script decides: the start
// pause, the key poll of each frame, a key while the question waits.
//
// It is the one device allowed to read and set the game state (the `set`
// and `put` lines); every other device knows only the platform's seam.
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>

#include "platform/device.h"
#include "script/script.h"

namespace snake40::replay {

// Whoever watches a scripted run: the replay tool shows its screen,
// colours, state and pictures; the game's --play holds the last picture up
// when the script runs out. A run watched by nobody passes dump lines by.
class ScriptWatcher {
 public:
  virtual ~ScriptWatcher() = default;
  // A screen, colours, state or png line, obeyed where it stands; ends the
  // run with RunEnded when what it shows cannot be written.
  virtual void dump(const Script& script, const ScriptLine& line) = 0;
  // The script has no more lines where the game needs one: the run ends
  // with RunEnded{0} as soon as this returns.
  virtual void ranOut() {}
};

class ScriptedDevice : public Device {
 public:
  // Prints the run's own lines ("over N", "new game", "end") on out, when
  // given; tells watcher of the dump lines and the script's end, when given.
  explicit ScriptedDevice(const Script& script, std::FILE* out = nullptr,
                          ScriptWatcher* watcher = nullptr)
      : script_(script), out_(out), watcher_(watcher) {}
  void setWatcher(ScriptWatcher* watcher) { watcher_ = watcher; }

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override;
  void beep() override {}
  // A script shows nothing; the replay's pictures draw the pixels they write.
  bool showsPixels() const override { return false; }

  // After the program has ended: prints "end" and obeys what is left of the
  // script (only screen, colours, state and png may follow).
  void finish();

  // Set when the run stopped at a line that cannot be obeyed where it stands
  // ("line N: ..."), or at output that could not be written ("cannot write
  // standard output: ...", when outputFailed()).
  const std::string& error() const { return error_; }
  bool outputFailed() const { return outputFailed_; }

 private:
  // Reads lines until one of them gives the program what it waits for.
  enum class Need { start, frames, keys };
  void readLines(Need need, KeyQueue& queue);
  void obey(const ScriptLine& line);
  [[noreturn]] void refuse(const ScriptLine& line, const std::string& why);
  // One of the run's own lines, when it has somewhere to go.
  void print(const char* text);

  const Script& script_;
  std::FILE* out_;
  ScriptWatcher* watcher_;
  std::size_t next_ = 0;
  bool started_ = false;  // the start pause has run
  bool inGame_ = false;   // frames run; the flash of a game over ends them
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
  bool outputFailed_ = false;
};

}  // namespace snake40::replay
