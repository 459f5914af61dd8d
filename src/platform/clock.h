// clock.h -- the time of day as the game reads it
#pragma once

#include "platform/device.h"

namespace snake40 {

// The eight-character text HH:MM:SS of the time of day taken to the nearest
// second (hundredths of 50 or more round up; 23:59:59.50 gives 24:00:00).
struct ClockText {
  char text[8] = {};
};
ClockText clockText();
ClockText clockTextOf(const TimeOfDay& time);

// Seconds since midnight with hundredths, the single-precision value nearest to
// the reading; used only to reseed the random source.
float secondsSinceMidnight();
float secondsSinceMidnightOf(const TimeOfDay& time);

}  // namespace snake40
