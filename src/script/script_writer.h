// script_writer.h -- the lines of a replay script as a recorder writes them
//
// One line at a time, built in the writer's own room and handed whole to a
// sink: nothing is allocated, so that a recorder can write while the game runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/device.h"

namespace snake40::replay {

// How a press the game took is written in a script.
struct ScriptKeyWord {
  char text[12] = {};    // a key name or a character in UTF-8; empty: nothing is written
  bool typed = false;    // '#', which only a type line can give
  bool standIn = false;  // a key no script names, written as f10: both are taken and ignored
};
ScriptKeyWord scriptKeyWord(KeyPress press);

// Where the writer's lines go: each a whole line, without its newline.
class LineSink {
 public:
  virtual void line(std::string_view text) = 0;

 protected:
  ~LineSink() = default;
};

class ScriptWriter {
 public:
  explicit ScriptWriter(LineSink& sink) : sink_(sink) {}
  ScriptWriter(const ScriptWriter&) = delete;
  ScriptWriter& operator=(const ScriptWriter&) = delete;

  void comment(std::string_view text);                   // # text
  void clock(std::int64_t clockHundredths);              // clock HH:MM:SS.CC
  void pace(std::int64_t hundredths);                    // pace N
  void start(std::string_view key = {});                 // start, or start KEY
  void press(KeyPress press);                            // press KEY, or type "#"
  void frames(std::int64_t count);                       // frames N, as many lines as N needs
  void clocks(const std::int32_t* readings, int count);  // clocks HH:MM:SS.CC ...

  // The longest line: clocks with 1000 readings takes 12 KB.
  static constexpr std::size_t lineRoom = 16384;

 private:
  void add(std::string_view text);
  void addNumber(std::int64_t number);
  // Hands the line to the sink; a line that did not fit is dropped whole.
  void endLine();

  LineSink& sink_;
  char line_[lineRoom] = {};
  std::size_t length_ = 0;
  bool tooLong_ = false;
};

}  // namespace snake40::replay
