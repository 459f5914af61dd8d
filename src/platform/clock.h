// clock.h -- the time of day as the game reads it
#pragma once

#include <cstdint>
#include <string_view>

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

// A made-up clock (the replay's, the test page's, the fuzzers'), kept as
// hundredths of a second since midnight and run on past midnight into the
// next day, as the machine's clock does.
inline constexpr std::int64_t hundredthsPerDay = 24LL * 60 * 60 * 100;

// The clock the given hundredths later.
constexpr std::int64_t clockAfter(std::int64_t clockHundredths, std::int64_t hundredths) {
  return (clockHundredths + hundredths) % hundredthsPerDay;
}

// The time of day such a clock tells.
constexpr TimeOfDay timeOfDayAt(std::int64_t clockHundredths) {
  const std::int64_t t = clockHundredths;
  return TimeOfDay{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
                   static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
}

// A clock reading in hundredths since midnight.
constexpr std::int32_t hundredthsOf(const TimeOfDay& time) {
  return ((time.hours * 60 + time.minutes) * 60 + time.seconds) * 100 + time.hundredths;
}

// A clock reading as a replay script writes it: HH:MM:SS.CC, hours 00 to 23.
struct ReadingText {
  char text[11] = {};
  std::string_view view() const { return {text, sizeof text}; }
};
ReadingText readingTextOf(std::int64_t clockHundredths);
// The reading HH:MM:SS.CC names; false for any other text.
bool parseReadingText(std::string_view text, std::int32_t& hundredths);

}  // namespace snake40
