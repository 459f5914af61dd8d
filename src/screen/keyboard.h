// keyboard.h -- the type-ahead queue, the key poll, the pauses and line input
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/device.h"
#include "platform/machine.h"
#include "platform/pc_keys.h"

namespace snake40 {

// What the key poll returns: empty, one byte for a key with a character
// code, or byte 0 and the scan code for an extended key.
struct KeyText {
  std::uint8_t bytes[2] = {};
  int length = 0;
  friend bool operator==(const KeyText&, const KeyText&) = default;
};

inline constexpr KeyText extendedKey(std::uint8_t scanCode) {
  return KeyText{{0, scanCode}, 2};
}
inline constexpr KeyText spaceBar{{' ', 0}, 1};

// The answer read by the line editor, at most 255 bytes of code page 866.
inline constexpr int lineRoom = 255;
struct LineText {
  char bytes[lineRoom] = {};
  int length = 0;
  std::string_view view() const { return {bytes, static_cast<std::size_t>(length)}; }
};

// Takes the oldest waiting key without waiting; the empty text when none.
KeyText pollKey();

// Waits the given seconds (in ticks of the 18.2 Hz system clock), or less when
// a key goes down first; that key stays queued. A key already waiting when
// the pause begins does not end it.
void pauseSeconds(int seconds);

// The fixed pause of every frame: the picture is shown and keys keep
// arriving for 100 ms.
inline constexpr int framePauseMs = 100;
void waitFrame();

// Shows the prompt and "? ", lets the player edit a line and returns the answer
// taken from it; a line that holds more than one answer is refused with
// "Redo from start" and asked again.
LineText readLine(std::string_view prompt);

// The answer rules on their own: returns false when the line holds anything
// after the answer (a comma, or text after a closing quotation mark).
bool takeAnswer(std::string_view line, LineText& answer);

}  // namespace snake40
