// null_device.h -- a device that shows nothing, never waits and reads no keys
//
// The headless machine: tests, benchmarks, the fuzzers and the soak derive
// from it and override only what they need.
#pragma once

#include "platform/device.h"

namespace snake40 {

class NullDevice : public Device {
 public:
  bool wait(WaitKind, int, const Picture&, KeyQueue&) override { return false; }
  void collectKeys(KeyQueue&) override {}
  TimeOfDay timeOfDay() override { return TimeOfDay{}; }
  void beep() override {}
};

}  // namespace snake40
