// random_clock_test.cpp -- the generator and the clock, exact to the bit
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fake_device.h"
#include "platform/clock.h"
#include "platform/random.h"

namespace snake40 {
namespace {

// Pins the random generator to exact 24-bit states and the clock conversions to exact text and
// floats. The generator's state is global, so the tests set it before they step or reseed it. A
// step returns the new state divided by 2^24, here 0xB49EC3 / 16777216, about 0.7055.
TEST(RandomSource, FirstStepFromTheStartState) {
  randomSource() = RandomSource{};
  EXPECT_FLOAT_EQ(nextRandom(), 11837123.0f / 16777216.0f);
  EXPECT_EQ(randomSource().randomState, 0xB49EC3u);
}

// The seed replaces the upper 16 bits, 0x58E5 here, and the low byte stays from the last step. It
// is 00 the first time and C3 the second, so the same time gives 110 and then 93.
TEST(RandomSource, ReseedKeepsTheLowByteSoAnUnchangedClockStillMovesOn) {
  randomSource() = RandomSource{};
  reseed(43200.0f);  // 12:00:00.00
  EXPECT_EQ(randomSource().randomState, 0x58E500u);
  EXPECT_EQ(randomBelow(200), 110);
  EXPECT_EQ(randomSource().randomState, 0x8CEFC3u);
  reseed(43200.0f);
  EXPECT_EQ(randomSource().randomState, 0x58E5C3u);
  EXPECT_EQ(randomBelow(200), 93);
}

TEST(RandomSource, ReseedAtMidnightClearsTheSeededBits) {
  randomSource().randomState = 0xFFFFFF;
  reseed(0.0f);
  EXPECT_EQ(randomSource().randomState, 0x0000FFu);
}

// The next low byte depends on the present low byte alone, so 256 steps that show all 256 values
// must show each exactly once.
TEST(RandomSource, LowByteRunsThroughAll256ValuesWithoutRepeatingAStep) {
  // With a reseed of the same seed before every step only the low byte moves.
  randomSource() = RandomSource{};
  bool seen[256] = {};
  std::uint32_t previous = 0xFFFFFFFF;
  for (int i = 0; i < 256; ++i) {
    reseed(1234.5f);
    nextRandom();
    const std::uint32_t state = randomSource().randomState;
    EXPECT_NE(state, previous);
    seen[state & 0xFF] = true;
    previous = state;
  }
  for (bool value : seen) EXPECT_TRUE(value);
}

TEST(RandomSource, BelowNeverReachesN) {
  // The state whose next step is the largest value, 2^24 - 1: undo one step
  // with the multiplier's inverse modulo 2^24 (Newton's iteration).
  std::uint32_t inverse = 0xFD43FD;
  // An odd number is its own inverse modulo 8, so the start value has 3 correct bits; each round
  // doubles them to 6, 12 and 24, and five rounds are more than enough.
  for (int i = 0; i < 5; ++i) inverse = (inverse * (2 - 0xFD43FDu * inverse)) & 0xFFFFFF;
  const std::uint32_t before = ((0xFFFFFFu - 0xC39EC3u) * inverse) & 0xFFFFFF;
  for (int n : {4, 8, 9, 21, 39, 50, 100, 200, 1 << 24}) {
    randomSource().randomState = before;
    EXPECT_EQ(randomBelow(n), n - 1) << n;
    EXPECT_EQ(randomSource().randomState, 0xFFFFFFu);
  }
}

struct ClockCase {
  TimeOfDay time;
  const char* text;
};

// From 50 hundredths the second goes up and carries into minutes and hours, but hour 23 becomes
// 24, not 00.
TEST(Clock, TextRoundsToTheNearestSecondWithoutWrappingTheHour) {
  const ClockCase cases[] = {
      {{10, 15, 30, 49}, "10:15:30"}, {{10, 15, 30, 50}, "10:15:31"},
      {{10, 59, 59, 60}, "11:00:00"}, {{23, 59, 59, 50}, "24:00:00"},
      {{0, 0, 0, 0}, "00:00:00"},     {{9, 5, 7, 0}, "09:05:07"},
  };
  for (const ClockCase& c : cases)
    EXPECT_EQ(std::string(clockTextOf(c.time).text, 8), c.text) << c.text;
}

// Near the end of the day floats lie 1/128 second apart, so 86399.99 becomes 86399.9921875.
TEST(Clock, SecondsSinceMidnightKeepsHundredths) {
  EXPECT_EQ(secondsSinceMidnightOf({12, 0, 0, 0}), 43200.0f);
  EXPECT_EQ(secondsSinceMidnightOf({23, 59, 59, 99}), 86399.9921875f);
  EXPECT_EQ(secondsSinceMidnightOf({0, 0, 1, 25}), 1.25f);
  // Every reading gives the float nearest to the exact quotient.
  for (long t = 0; t < 8640000; t += 997) {
    TimeOfDay time{static_cast<int>(t / 360000), static_cast<int>(t / 6000 % 60),
                   static_cast<int>(t / 100 % 60), static_cast<int>(t % 100)};
    const float got = secondsSinceMidnightOf(time);
    const long double exact = static_cast<long double>(t) / 100;
    // The result is the nearest float if neither neighbour lies closer to the exact value. At zero
    // the lower neighbour is zero itself, and the comparison still holds.
    const float below = std::nextafter(got, 0.0f), above = std::nextafter(got, 1e9f);
    EXPECT_LE(std::fabs(static_cast<long double>(got) - exact),
              std::fabs(static_cast<long double>(below) - exact));
    EXPECT_LE(std::fabs(static_cast<long double>(got) - exact),
              std::fabs(static_cast<long double>(above) - exact));
  }
}

TEST(Clock, ReadsTheAttachedDevice) {
  testing::FakeDevice device;
  attachDevice(device);
  device.time = {12, 0, 3, 10};
  EXPECT_EQ(std::string(clockText().text, 8), "12:00:03");
  EXPECT_EQ(secondsSinceMidnight(), 43203.1f);
}

}  // namespace
}  // namespace snake40
