// clock.h -- the time of day the fuzz targets and the soak make up for the game
//
// The devices keep their clock as hundredths of a second since midnight and
// run it on past midnight into the next day, as the machine's clock does.
#pragma once

#include <cstdint>

#include "platform/device.h"

namespace snake40::fuzz {

constexpr std::int64_t hundredthsPerDay = 24LL * 60 * 60 * 100;

// The clock the given hundredths later.
inline std::int64_t clockAfter(std::int64_t clockHundredths, std::int64_t hundredths) {
  return (clockHundredths + hundredths) % hundredthsPerDay;
}

// The time of day a device tells the game at that clock.
inline TimeOfDay timeOfDayAt(std::int64_t clockHundredths) {
  const std::int64_t t = clockHundredths;
  return TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
                   static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
}

}  // namespace snake40::fuzz
