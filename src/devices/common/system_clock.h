// system_clock.h -- the real clocks for the devices: time of day and deadlines
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace snake40 {

// The local time of day with hundredths. Reads the system's real-time clock
// (no system call where the C library reads it in user space) and adds the
// local offset from UTC, looked up again at most once a second.
TimeOfDay localTimeOfDay();

// Milliseconds of a clock that never jumps, for deadlines.
std::int64_t monotonicMs();

}  // namespace snake40
