// bench_device.h -- a device whose waits end at once, on the real clock
//
// The benchmarks time what the game itself does in a frame: drawing into the
// picture, walking the lists, reading the clock. Showing the picture and
// waiting are the devices' business, so here a wait returns at once and no
// key ever arrives; the clock is the real one the devices use. Like the
// terminal the game is mostly played on, it shows only the cells, so the
// frame draws no pixels.
#pragma once

#include <cstdint>

#include "devices/common/system_clock.h"
#include "platform/null_device.h"

namespace snake40::bench {

class BenchDevice : public NullDevice {
 public:
  TimeOfDay timeOfDay() override {
    ++clockReads;
    return localTimeOfDay();
  }
  bool showsPixels() const override { return false; }

  // How often the game read the clock, so a benchmark can say how many reads
  // one frame makes.
  std::int64_t clockReads = 0;
};

}  // namespace snake40::bench
