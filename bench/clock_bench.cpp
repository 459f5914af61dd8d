// clock_bench.cpp -- what one reading of the time of day costs
//
// A full frame reads the clock more than a hundred times (every banana's
// wander reseeds from it), so a reading must cost next to nothing.
#include <benchmark/benchmark.h>

#include <ctime>

#include "bench/bench_screen.h"
#include "devices/common/system_clock.h"
#include "platform/clock.h"

namespace snake40::bench {
namespace {

// The system call, or the C library's user-space reading, on its own.
void realTimeClock(benchmark::State& bench) {
  for (auto _ : bench) {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    benchmark::DoNotOptimize(now);
  }
}

// The time of day with hundredths, the UTC offset cached.
void localTimeOfDayRead(benchmark::State& bench) {
  for (auto _ : bench) benchmark::DoNotOptimize(localTimeOfDay());
}

// The clock text as the effects' countdown reads it, through the device.
void clockTextRead(benchmark::State& bench) {
  benchScreen();
  for (auto _ : bench) benchmark::DoNotOptimize(clockText());
}

// Seconds since midnight as the random source's reseed reads them.
void secondsSinceMidnightRead(benchmark::State& bench) {
  benchScreen();
  for (auto _ : bench) benchmark::DoNotOptimize(secondsSinceMidnight());
}

BENCHMARK(realTimeClock);
BENCHMARK(localTimeOfDayRead);
BENCHMARK(clockTextRead);
BENCHMARK(secondsSinceMidnightRead);

}  // namespace
}  // namespace snake40::bench
