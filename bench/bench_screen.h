// bench_screen.h -- the one screen and device every benchmark draws on
#pragma once

#include "bench/bench_device.h"
#include "platform/font.h"
#include "platform/machine.h"
#include "screen/keyboard.h"
#include "screen/text_screen.h"

namespace snake40::bench {

// The font read once from console-data's file, the screen started on it and
// the bench device attached, as the program does before the start pause.
inline BenchDevice& benchScreen() {
  static const Font font = loadConsoleFont(defaultFontPath);
  static BenchDevice device;
  static const bool started = [] {
    attachDevice(device);
    keyQueue() = KeyQueue{};
    initScreen(font);
    return true;
  }();
  (void)started;
  return device;
}

}  // namespace snake40::bench
