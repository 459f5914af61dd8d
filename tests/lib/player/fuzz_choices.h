// fuzz_choices.h -- the player's rolls read from a fuzzer's input, so that its mutations steer them
#pragma once

#include <cstdint>

#include "platform/device.h"
#include "player/choices.h"

namespace snake40::player {

// Provider: anything with remaining_bytes() and ConsumeIntegralInRange, as
// libFuzzer's FuzzedDataProvider; kept a parameter so the player needs no
// fuzzer to build.
template <typename Provider>
class FuzzChoices : public Choices {
 public:
  explicit FuzzChoices(Provider& input) : input_(input) {}
  // The run ends where the input does: a roll with no bytes left is never made up.
  std::uint32_t below(std::uint32_t n) override {
    if (input_.remaining_bytes() == 0) throw RunEnded{0};
    return input_.template ConsumeIntegralInRange<std::uint32_t>(0, n - 1);
  }

 private:
  Provider& input_;
};

}  // namespace snake40::player
