// script.h -- the replay script: its lines, read and checked before anything runs
#pragma once

#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/device.h"
#include "state/game_state.h"

namespace snake40::replay {

enum class Command : std::uint8_t {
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

enum class Field : std::uint8_t {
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

enum class ListName : std::uint8_t { banana, bomb, bullet, crate, prize, effect };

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

// One line that does something, in 32 bytes: its keys, readings and text
// stand in the script's pools, so that a script's memory is bounded by its size.
struct ScriptLine {
  std::int32_t number = 0;  // 1-based line of the script
  Command command = Command::screen;
  Field field = Field::direction;
  ListName list = ListName::banana;
  std::int32_t value = 0;
  std::int32_t numbers[3] = {};
  // Its keys (start, press, type, answer), readings (clocks) or text bytes
  // (set lastClockText, png): count entries of that pool from first.
  std::uint32_t first = 0, count = 0;
};
static_assert(sizeof(ScriptLine) == 32);

// The most readings one clocks line gives.
inline constexpr std::size_t clocksRoom = 1000;

// The most bytes a script holds: days of play (a recording takes about 6 KB
// a minute), read into at most 200 MB, as a line of 6 bytes keeps 32.
inline constexpr std::size_t scriptByteLimit = std::size_t{32} << 20;
// The most bytes one line holds, its newline aside: a clocks line of 1000
// readings takes 12 KB.
inline constexpr std::size_t lineByteLimit = std::size_t{64} << 10;
// Lines are counted in an int: the byte limit keeps them far below its top.
static_assert(scriptByteLimit < 0x7fffffff);

// Pools grow in chunks, never copied as a whole, so that no read needs twice
// the memory it keeps.
struct Script {
  std::deque<ScriptLine> lines;
  std::deque<ScriptKey> keys;
  std::deque<std::int32_t> readings;  // hundredths since midnight
  std::deque<char> texts;             // code page 866 bytes

  // The text of a set lastClockText or png line.
  std::string textOf(const ScriptLine& line) const;
};

// A png line writes a picture into the folder given by --png-dir; without
// one it is malformed, and the game's --play, which writes no pictures,
// refuses it in words of its own.
enum class PngLines { refused, allowed, playback };

// Reads the whole script; a UTF-8 byte order mark before the first line is
// skipped. On the first malformed line, or the line that goes past
// lineByteLimit or scriptByteLimit, returns false with error set to
// "line N: what is wrong".
bool parseScript(std::string_view text, Script& script, std::string& error,
                 PngLines pngLines = PngLines::refused);

// Reads and parses the script file (standard input when path is null or
// "-"). On failure returns false with error set to the line to show:
// "PROGRAM: cannot read ..." when the file cannot be read, "line N: ..."
// when a line is malformed or goes past a limit. Reads no further than the
// first such line, so an endless input ends there too.
bool loadScript(const char* program, const char* path, Script& script, std::string& error,
                PngLines pngLines = PngLines::refused);

}  // namespace snake40::replay
