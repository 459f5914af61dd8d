// clock.cpp -- clock text and seconds since midnight from one clock reading
#include "platform/clock.h"

#include "platform/machine.h"

namespace snake40 {

// What every frame runs is marked hot, to lie with the rest of the frame (game.cpp).
[[gnu::hot]] ClockText clockTextOf(const TimeOfDay& time) {
  int hours = time.hours, minutes = time.minutes, seconds = time.seconds;
  if (time.hundredths >= 50) {
    if (++seconds == 60) {
      seconds = 0;
      if (++minutes == 60) {
        minutes = 0;
        ++hours;  // not wrapped: the last half second of the day reads 24:00:00
      }
    }
  }
  ClockText result;
  const int fields[3] = {hours, minutes, seconds};
  for (int i = 0; i < 3; ++i) {
    result.text[i * 3] = static_cast<char>('0' + fields[i] / 10 % 10);
    result.text[i * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
    if (i < 2) result.text[i * 3 + 2] = ':';
  }
  return result;
}

[[gnu::hot]] ClockText clockText() {
  return clockTextOf(attachedDevice().timeOfDay());
}

[[gnu::hot]] float secondsSinceMidnightOf(const TimeOfDay& time) {
  const long hundredths =
      ((time.hours * 60L + time.minutes) * 60L + time.seconds) * 100L + time.hundredths;
  // The double quotient is close enough that narrowing it gives the float
  // nearest to the exact value: no hundredths value lies near a float midpoint
  // without being one exactly.
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

[[gnu::hot]] float secondsSinceMidnight() {
  return secondsSinceMidnightOf(attachedDevice().timeOfDay());
}

ReadingText readingTextOf(std::int64_t clockHundredths) {
  const TimeOfDay time = timeOfDayAt(clockHundredths);
  const int fields[4] = {time.hours, time.minutes, time.seconds, time.hundredths};
  ReadingText result;
  for (int i = 0; i < 4; ++i) {
    result.text[i * 3] = static_cast<char>('0' + fields[i] / 10);
    result.text[i * 3 + 1] = static_cast<char>('0' + fields[i] % 10);
    if (i < 3) result.text[i * 3 + 2] = i < 2 ? ':' : '.';
  }
  return result;
}

bool parseReadingText(std::string_view text, std::int32_t& hundredths) {
  if (text.size() != 11 || text[2] != ':' || text[5] != ':' || text[8] != '.') return false;
  int fields[4] = {};
  for (int i = 0; i < 4; ++i) {
    const char high = text[i * 3], low = text[i * 3 + 1];
    if (high < '0' || high > '9' || low < '0' || low > '9') return false;
    fields[i] = (high - '0') * 10 + (low - '0');
  }
  if (fields[0] > 23 || fields[1] > 59 || fields[2] > 59) return false;
  hundredths = ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
  return true;
}

}  // namespace snake40
