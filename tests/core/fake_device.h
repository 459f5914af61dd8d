// fake_device.h -- a device for unit tests: keys handed over on demand, a set clock
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/font.h"
#include "platform/machine.h"
#include "platform/null_device.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace snake40::testing {

struct FakeDevice : NullDevice {
  // Keys that go down during the next start pause (a modifier-only press is {0, 0}).
  std::deque<KeyPress> startPauseKeys;
  // Keys typed while the line editor waits, one per key wait.
  std::deque<KeyPress> typed;
  // Keys that arrive between waits, moved into the queue by collectKeys.
  std::deque<KeyPress> arrived;
  TimeOfDay time;
  int beeps = 0;
  std::vector<WaitKind> waits;
  std::vector<int> durations;

  bool wait(WaitKind kind, int durationMs, const Picture&, KeyQueue& queue) override {
    waits.push_back(kind);
    durations.push_back(durationMs);
    if (kind == WaitKind::startPause) {
      if (startPauseKeys.empty()) return false;
      const KeyPress key = startPauseKeys.front();
      startPauseKeys.pop_front();
      if (key.character != 0 || key.scanCode != 0) pushKey(queue, key);
      return true;
    }
    if (kind == WaitKind::keyWait) {
      if (typed.empty()) throw RunEnded{99};  // the test typed too little
      pushKey(queue, typed.front());
      typed.pop_front();
      return true;
    }
    return false;
  }
  void collectKeys(KeyQueue& queue) override {
    while (!arrived.empty()) {
      pushKey(queue, arrived.front());
      arrived.pop_front();
    }
  }
  TimeOfDay timeOfDay() override { return time; }
  void beep() override { ++beeps; }
};

inline const Font& testFont() {
  static const Font font = loadConsoleFont(defaultFontPath);
  return font;
}

// A fresh screen and keyboard on the fake device.
inline void startScreen(FakeDevice& device) {
  attachDevice(device);
  keyQueue() = KeyQueue{};
  initScreen(testFont());
}

// The characters of one row as code page 866 bytes, blanks for empty cells.
inline std::string rowText(int row) {
  std::string text;
  for (const Cell& cell : textScreen().picture.cells[row - 1])
    text.push_back(cell.character == 0 ? ' ' : static_cast<char>(cell.character));
  return text;
}

// Typed text as presses: each byte with no scan code.
// n blanks, for the empty stretches of a row.
inline std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

inline void typeText(FakeDevice& device, const std::string& bytes) {
  for (char byte : bytes) device.typed.push_back(KeyPress{static_cast<std::uint8_t>(byte), 0});
}

}  // namespace snake40::testing
