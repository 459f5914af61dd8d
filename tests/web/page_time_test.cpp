// page_time_test.cpp -- the page's local time across a daylight-saving change
#include "devices/browser/page_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace snake40 {
namespace {

// 31 March 2024, 01:00:00 UTC: Central Europe goes from UTC+1 to UTC+2, and
// the local clock jumps from 02:00:00 to 03:00:00.
constexpr std::int64_t changeMs = 1711846800000;
constexpr std::int64_t hourMs = 3600000;

struct Zone {
  int lookups = 0;
  std::int64_t operator()(std::int64_t utcMs) {
    ++lookups;
    return utcMs < changeMs ? hourMs : 2 * hourMs;
  }
};

// Hundredths since midnight of a local time.
constexpr std::int64_t at(int h, int m, int s, int cs) {
  return ((h * 60 + m) * 60 + s) * 100 + cs;
}

struct Reading {
  std::int64_t utcMs;
  std::int64_t local;  // hundredths since local midnight
  int lookupsSoFar;    // the offset is asked for once a second at most
};

TEST(PageTime, TheOffsetIsLookedUpAtTheFirstReadingOfEverySecond) {
  const struct {
    const char* name;
    std::vector<Reading> readings;
  } cases[] = {
      {"a reading just before the change, then one just after it",
       {{changeMs - 500, at(1, 59, 59, 50), 1}, {changeMs + 300, at(3, 0, 0, 30), 2}}},
      {"readings within one second ask once",
       {{changeMs + 10, at(3, 0, 0, 1), 1},
        {changeMs + 500, at(3, 0, 0, 50), 1},
        {changeMs + 999, at(3, 0, 0, 99), 1},
        {changeMs + 1000, at(3, 0, 1, 0), 2}}},
      {"the last reading before the change keeps the old offset",
       {{changeMs - 1000, at(1, 59, 59, 0), 1},
        {changeMs - 1, at(1, 59, 59, 99), 1},
        {changeMs, at(3, 0, 0, 0), 2}}},
      {"a clock set back asks again",
       {{changeMs + 5000, at(3, 0, 5, 0), 1}, {changeMs - 5000, at(1, 59, 55, 0), 2}}},
      {"before 1970, a second is still from its start",
       {{-1500, at(0, 59, 58, 50), 1},
        {-1001, at(0, 59, 58, 99), 1},
        {-1000, at(0, 59, 59, 0), 2},
        {-1, at(0, 59, 59, 99), 2},
        {0, at(1, 0, 0, 0), 3}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ZoneOffset zone;
    Zone lookups;
    for (const Reading& reading : c.readings) {
      SCOPED_TRACE("at " + std::to_string(reading.utcMs));
      std::int64_t local =
          localHundredths(zone, reading.utcMs, [&](std::int64_t ms) { return lookups(ms); });
      EXPECT_EQ(local, reading.local);
      EXPECT_EQ(lookups.lookups, reading.lookupsSoFar);
    }
  }
}

}  // namespace
}  // namespace snake40
