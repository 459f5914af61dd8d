// random.h -- the 24-bit linear congruential generator, reseeded from the clock
#pragma once

#include <cstdint>

namespace snake40 {

inline constexpr std::uint32_t randomStartState = 0x050000;

// The generator's state, 0 to 2^24 - 1; one for the whole run.
struct RandomSource {
  std::uint32_t randomState = randomStartState;
};
RandomSource& randomSource();

// Advances the generator and returns its new value over 2^24.
float nextRandom();

// Mixes a seed into bits 8 to 23 of the state; the low byte is kept.
void reseed(float seed);

// The largest whole number not above nextRandom() * n, so 0 to n - 1.
int randomBelow(int n);

}  // namespace snake40
