// choices.h -- where the made-up player's rolls come from: a seed, or a fuzzer's bytes
#pragma once

#include <cstdint>
#include <random>

namespace snake40::player {

class Choices {
 public:
  virtual ~Choices() = default;
  // A number from 0 to n - 1; n is at least 1.
  virtual std::uint32_t below(std::uint32_t n) = 0;
  // True one time in n; never for n of 0.
  bool oneIn(std::uint32_t n) { return n > 0 && below(n) == 0; }
  // True for percent of a hundred.
  bool percent(int share) { return share > 0 && static_cast<int>(below(100)) < share; }
};

// Tests, the soak and the benchmarks: the same seed, the same game.
class SeededChoices : public Choices {
 public:
  explicit SeededChoices(std::uint32_t seed) : random_(seed) {}
  std::uint32_t below(std::uint32_t n) override {
    return static_cast<std::uint32_t>(random_() % n);
  }

 private:
  std::mt19937 random_;
};

}  // namespace snake40::player
