// clock.cpp -- clock text and seconds since midnight from one clock reading
#include "platform/clock.h"

#include "platform/machine.h"

namespace snake40 {

ClockText clockTextOf(const TimeOfDay& time) {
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

ClockText clockText() {
  return clockTextOf(attachedDevice().timeOfDay());
}

float secondsSinceMidnightOf(const TimeOfDay& time) {
  const long hundredths =
      ((time.hours * 60L + time.minutes) * 60L + time.seconds) * 100L + time.hundredths;
  // The double quotient is close enough that narrowing it gives the float
  // nearest to the exact value: no hundredths value lies near a float midpoint
  // without being one exactly.
  return static_cast<float>(static_cast<double>(hundredths) / 100.0);
}

float secondsSinceMidnight() {
  return secondsSinceMidnightOf(attachedDevice().timeOfDay());
}

}  // namespace snake40
