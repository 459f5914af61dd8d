// random.cpp -- the generator, exact to the bit
#include "platform/random.h"

#include <cstring>

namespace snake40 {

namespace {
RandomSource theRandomSource;

// What every frame runs is marked hot, to lie with the rest of the frame (game.cpp).
[[gnu::hot]] std::uint32_t step() {
  auto& state = theRandomSource.randomState;
  state = (state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
  return state;
}
}  // namespace

RandomSource& randomSource() {
  return theRandomSource;
}

[[gnu::hot]] float nextRandom() {
  return static_cast<float>(step()) / 16777216.0f;
}

void reseed(float seed) {
  const double widened = seed;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &widened, sizeof bits);
  const auto low = static_cast<std::uint32_t>((bits >> 32) & 0xFFFF);
  const auto high = static_cast<std::uint32_t>(bits >> 48);
  auto& state = theRandomSource.randomState;
  state = ((low ^ high) << 8) | (state & 0xFF);
}

[[gnu::hot]] int randomBelow(int n) {
  // r * n formed exactly: the state times n, shifted down by 24 bits.
  const std::uint64_t k = step();
  return static_cast<int>((k * static_cast<std::uint64_t>(n)) >> 24);
}

}  // namespace snake40
