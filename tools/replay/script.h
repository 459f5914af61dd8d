// script.h -- the replay script: its lines, read and checked before anything runs
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "state/game_state.h"

namespace snake40::replay {

enum class Command {
  clock,   // value: hundredths since midnight
  clocks,  // readings: the game's next clock readings, in hundredths since midnight
  pace,    // value: hundredths per frame pause
  seed,    // value: the generator's state
  start,   // presses: the key that ends the start pause, if any
  press,   // presses
  type,    // presses
  frames,  // value: how many
  answer,  // presses: the text and Enter
  screen,
  colours,
  state,
  png,  // text: the picture's NAME, without ".png"
  set,  // field, numbers, text
  put,  // list, numbers
};

// One key of a script: a press for the queue, or a modifier pressed alone,
// which ends the start pause and queues nothing.
struct ScriptKey {
  KeyPress press;
  bool modifierOnly = false;
};

enum class Field {
  direction,
  snakeLength,
  growPending,
  extraGrowth,
  bananasVisible,
  ammo,
  clockTicked,
  statusColumn,
  messageAge,
  roll,
  lastClockText,
  segment,
};

enum class ListName { banana, bomb, bullet, crate, prize, effect };

// A whole-number field of the game state that a set line may change, with
// the values it takes.
struct NumberField {
  const char* name;
  Field field;
  std::int32_t GameState::*member;
  std::int64_t low, high;
};

// The whole-number field behind a Field; null for direction, lastClockText
// and segment, which are not a single number.
const NumberField* numberFieldOf(Field field);

struct ScriptLine {
  int number = 0;  // 1-based line of the script
  Command command = Command::screen;
  std::vector<ScriptKey> keys;
  std::int64_t value = 0;
  Field field = Field::direction;
  ListName list = ListName::banana;
  std::int32_t numbers[3] = {};
  std::string text;                    // code page 866 bytes of set lastClockText; png's NAME
  std::vector<std::int64_t> readings;  // of clocks
};

// The most readings one clocks line gives.
inline constexpr std::size_t clocksRoom = 1000;

struct Script {
  std::vector<ScriptLine> lines;
};

// A png line writes a picture into the folder given by --png-dir; without
// one it is malformed, and the game's --play, which writes no pictures,
// refuses it in words of its own.
enum class PngLines { refused, allowed, playback };

// Reads the whole script; a UTF-8 byte order mark before the first line is
// skipped. On the first malformed line returns false with error set to
// "line N: what is wrong".
bool parseScript(std::string_view text, Script& script, std::string& error,
                 PngLines pngLines = PngLines::refused);

// Reads and parses the script file (standard input when path is null or
// "-"). On failure returns false with error set to the line to show:
// "PROGRAM: cannot read ..." when the file cannot be read, "line N: ..."
// when a line is malformed.
bool loadScript(const char* program, const char* path, Script& script, std::string& error,
                PngLines pngLines = PngLines::refused);

}  // namespace snake40::replay
