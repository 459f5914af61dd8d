// system_clock.cpp -- local time of day with a cached UTC offset
#include "devices/common/system_clock.h"

#include <ctime>

namespace snake40 {

namespace {
// The offset is looked up again when a new wall-clock second begins after
// the last lookup was a second or more ago, so daylight-saving changes are
// followed within a second.
std::time_t offsetCheckedAt = -1;
long offsetSeconds = 0;

long localOffset(std::time_t now) {
  if (offsetCheckedAt < 0 || now - offsetCheckedAt >= 1 || now < offsetCheckedAt) {
    std::tm local{};
    localtime_r(&now, &local);
    offsetSeconds = local.tm_gmtoff;
    offsetCheckedAt = now;
  }
  return offsetSeconds;
}
}  // namespace

[[gnu::hot]] TimeOfDay localTimeOfDay() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const long long local = static_cast<long long>(now.tv_sec) + localOffset(now.tv_sec);
  long long secondsOfDay = local % 86400;
  if (secondsOfDay < 0) secondsOfDay += 86400;
  TimeOfDay time;
  time.hours = static_cast<int>(secondsOfDay / 3600);
  time.minutes = static_cast<int>(secondsOfDay / 60 % 60);
  time.seconds = static_cast<int>(secondsOfDay % 60);
  time.hundredths = static_cast<int>(now.tv_nsec / 10000000);  // finer readings are cut
  return time;
}

[[gnu::hot]] std::int64_t monotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace snake40
