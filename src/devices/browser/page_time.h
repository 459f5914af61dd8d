// page_time.h -- the browser's local time of day, with its UTC offset kept for a second
//
// The game reads the clock many times a frame, and asking the browser for
// the time zone's offset makes a Date each time. The offset is looked up
// again at the first reading of every new second, as the native clock does,
// so a daylight-saving change is followed at the second it happens and no
// reading shows a time the change skipped.
#pragma once

#include <cstdint>
#include <limits>

namespace snake40 {

struct ZoneOffset {
  std::int64_t second = std::numeric_limits<std::int64_t>::min();  // of the last look-up, UTC
  std::int64_t offsetMs = 0;                                       // local time minus UTC
};

// Hundredths of a second since local midnight at utcMs (milliseconds since
// 1970, UTC); offsetAt(utcMs) gives the local offset in milliseconds.
template <typename OffsetAt>
std::int64_t localHundredths(ZoneOffset& zone, std::int64_t utcMs, OffsetAt offsetAt) {
  constexpr std::int64_t dayMs = 86400000;
  const std::int64_t second = utcMs >= 0 ? utcMs / 1000 : -((999 - utcMs) / 1000);
  if (second != zone.second) {
    zone.second = second;
    zone.offsetMs = offsetAt(utcMs);
  }
  return ((utcMs + zone.offsetMs) % dayMs + dayMs) % dayMs / 10;
}

}  // namespace snake40
