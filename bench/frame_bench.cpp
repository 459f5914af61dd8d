// frame_bench.cpp -- what one frame costs the game, from an empty field to every list full
//
// Each timed iteration is one call of runFrame on a state copied from a
// prepared one just before the clock starts, so every timed frame begins
// from the same field: the fullest frame stays the fullest, and no frame
// ends the game. The copy (4.5 kB) and the random source's reset are outside
// the timing; only runFrame is inside it, timed by hand with the steady clock.
// Every benchmark starts the random source where the program starts it: a
// reseed keeps the state's low byte, so a source left over by the benchmark
// before (reseeded from the real clock) would lay other bombs on the head.
//
// terminalFrameAfterSleep times what a frame of play costs in a terminal, less
// the kernel's share: after a real 100 ms sleep, the frame's steps and the
// painter's pass that turns its changes into the bytes of one write, through
// the real painter on xterm-256color's description from the terminfo database.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "bench/bench_screen.h"
#include "devices/recorder/recording_device.h"
#include "devices/terminal/terminal_colours.h"
#include "devices/terminal/terminal_library.h"
#include "devices/terminal/terminal_painter.h"
#include "devices/terminal/terminal_strings.h"
#include "game/game.h"
#include "platform/clock.h"
#include "platform/random.h"
#include "player/player.h"

namespace snake40::bench {
namespace {

static_assert(std::is_trivially_copyable_v<GameState>, "the prepared state is copied bytewise");

// How many of each thing a prepared field holds.
struct FieldSize {
  int segments, bananas, bombs, bullets, crates, prizes, effects;
};

constexpr FieldSize emptyField{1, 0, 0, 0, 0, 0, 0};
constexpr FieldSize midGame{30, 10, 5, 2, 2, 1, 1};
constexpr FieldSize everyListFull{segmentRoom, 100, 100, 20, 30, 30, 20};

// Cell number n of a band of rows, counted row by row over columns 3 to 38,
// well inside the edges.
constexpr int bandColumns = 36;
int bandColumn(int n) {
  return 3 + n % bandColumns;
}
int bandRow(int firstRow, int n) {
  return firstRow + n / bandColumns;
}

// The field: the head at column 20 row 12 heading right, so it moves to
// column 21 and meets nothing there; the body in rows 2 to 7; bananas in
// rows 14 to 16, bombs in rows 17 to 19; bullets in row 21 flying right,
// where no bomb lies, so the hit scan compares every bullet with every bomb
// and removes none; crates in row 9 and prizes in row 10. Every effect is an
// invisible-banana one with long to run, so the status row draws each of
// them, while the bananas are shown (one of the effects ran out). The kept
// clock text matches no reading, so the effects count a second down in
// every frame; the message row is wiped in the fullest frame.
GameState preparedState(const FieldSize& size, bool wipeMessageRow) {
  GameState state;
  state.direction = Direction::right;
  state.snakeLength = size.segments;
  segment(state, 1) = Segment{20, 12};
  for (int i = 2; i <= size.segments; ++i) {
    const int n = i - 2;
    // The body runs back and forth along its rows like a real long snake.
    const int row = bandRow(2, n);
    const int column = (row % 2 == 0) ? bandColumn(n) : 41 - bandColumn(n);
    segment(state, i) = Segment{column, row};
  }
  state.bananasVisible = 1;
  for (int k = 0; k < size.bananas; ++k)
    append(state.bananas, Banana{bandColumn(k), bandRow(14, k)});
  for (int k = 0; k < size.bombs; ++k) append(state.bombs, Bomb{bandColumn(k), bandRow(17, k)});
  for (int k = 0; k < size.bullets; ++k) append(state.bullets, Bullet{5 + k, 21, 4});
  for (int k = 0; k < size.crates; ++k) append(state.crates, AmmoCrate{3 + k, 9, 1 + k % 9});
  for (int k = 0; k < size.prizes; ++k) append(state.prizes, Prize{3 + k, 10, 1 + k % 8});
  for (int k = 0; k < size.effects; ++k)
    append(state.effects, Effect{size.effects > 1 ? 1 : 3, 500});
  state.ammo = 25;
  std::memcpy(state.lastClockText.bytes, "--:--:--", 8);
  state.lastClockText.length = 8;
  state.statusColumn = 14;
  state.messageAge = wipeMessageRow ? 29 : 0;
  return state;
}

// Whether a frame run from the prepared state kept its field: nothing eaten,
// hit or collected. A spawn may add one thing to a list with room, and a
// crate may vanish (one time in a hundred each).
std::string changedField(const GameState& after, const FieldSize& size) {
  if (after.snakeLength != size.segments) return "the snake's length changed";
  if (after.bananas.count < size.bananas) return "a banana was eaten";
  if (after.bombs.count < size.bombs || after.bullets.count != size.bullets)
    return "a bullet hit a bomb or left the field";
  if (after.prizes.count < size.prizes || after.effects.count != size.effects)
    return "a prize was collected or an effect ran out";
  if (after.crates.count < size.crates - 5) return "the crates were picked up";
  return "";
}

// Room to write over between frames, larger than the last-level cache, so
// that a frame finds the state, the picture and the code as cold as after
// its 100 ms pause in a busy machine.
constexpr std::size_t evictionBytes = 64u << 20;

void evictCaches() {
  static std::vector<std::uint8_t> room(evictionBytes);
  static std::uint8_t stamp = 0;
  ++stamp;
  for (std::size_t i = 0; i < room.size(); i += 64) room[i] = stamp;
  benchmark::ClobberMemory();
}

// The frames written down as they run, by the recording device over the
// bench device: into a file, as snake40 --record does; or on the steady
// clock below without being recorded, to compare with.
struct Recorded {
  enum class Clock { real, steady } clock;
  bool recorded = true;
};

// The made-up player on a steady machine: 100 ms a frame pause, the clock
// still between, nothing pressed, and the start pause ended by Shift alone
// at noon: the frames the recording writes nothing for. Each reading still
// reads the real clock too, for its cost.
player::Habits steadyMachine() {
  player::Habits habits = player::noKeys(player::steadyClock(player::restless()));
  habits.startWholePercent = 0;
  habits.startKeysPercent = habits.startBurstPercent = 0;
  habits.startLateMsMax = 0;
  return habits;
}

class SteadyClockDevice : public player::SeededPlayingDevice {
 public:
  explicit SteadyClockDevice(BenchDevice& real)
      : SeededPlayingDevice(steadyMachine(), 1), real_(real) {}
  TimeOfDay timeOfDay() override {
    benchmark::DoNotOptimize(real_.timeOfDay());
    return SeededPlayingDevice::timeOfDay();
  }

 private:
  BenchDevice& real_;
};

void timeFrames(benchmark::State& bench, const FieldSize& size, bool wipeMessageRow,
                bool coldCaches = false, int pauseMs = 0, const Recorded* recorded = nullptr) {
  BenchDevice& device = benchScreen();
  SteadyClockDevice steady(device);
  const std::string path = "/tmp/snake40-bench-" + std::to_string(getpid()) + ".script";
  RecordFile file;
  std::unique_ptr<RecordingDevice> recorder;
  if (recorded != nullptr && !recorded->recorded) {
    attachDevice(steady);
  } else if (recorded != nullptr) {
    if (!file.open(path.c_str())) {
      bench.SkipWithError("cannot write the recording");
      return;
    }
    Device& inner = recorded->clock == Recorded::Clock::steady ? static_cast<Device&>(steady)
                                                               : static_cast<Device&>(device);
    recorder = std::make_unique<RecordingDevice>(inner, file, "snake40 bench");
    // The program's start, then frames: as a game runs them.
    attachDevice(*recorder);
    recorder->collectKeys(keyQueue());
    recorder->wait(WaitKind::startPause, 4010, textScreen().picture, keyQueue());
  }
  const GameState prepared = preparedState(size, wipeMessageRow);
  randomSource() = RandomSource{};
  const RandomSource startSource = randomSource();
  GameState& state = gameState();
  bool died = false;
  const std::int64_t readsBefore = device.clockReads;
  std::uint64_t changes = 0;
  for (auto _ : bench) {
    if (coldCaches) evictCaches();
    if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    std::memcpy(&state, &prepared, sizeof state);
    randomSource() = startSource;
    const std::uint64_t generation = textScreen().picture.generation;
    const auto start = std::chrono::steady_clock::now();
    const bool dead = runFrame(state);
    const auto stop = std::chrono::steady_clock::now();
    changes += textScreen().picture.generation - generation;
    died = died || dead;
    bench.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  if (recorder != nullptr) {
    recorder.reset();
    file.close();
    bench.counters["bytes_written"] =
        static_cast<double>(file.written()) / static_cast<double>(bench.iterations());
    std::remove(path.c_str());
  }
  attachDevice(device);
  const auto frames = static_cast<double>(bench.iterations());
  bench.counters["clock_reads"] =
      frames > 0 ? static_cast<double>(device.clockReads - readsBefore) / frames : 0;
  // Each glyph drawn raises the picture's generation once.
  bench.counters["glyphs"] = frames > 0 ? static_cast<double>(changes) / frames : 0;
  if (died) {
    bench.SkipWithError("the snake died in a timed frame");
    return;
  }
  // One more frame, untimed, on the same field and random stream, to show
  // that the timed ones were full.
  std::memcpy(&state, &prepared, sizeof state);
  randomSource() = startSource;
  runFrame(state);
  const std::string changed = changedField(state, size);
  if (!changed.empty()) bench.SkipWithError(changed.c_str());
}

void emptyFieldFrame(benchmark::State& bench) {
  timeFrames(bench, emptyField, false);
}
void midGameFrame(benchmark::State& bench) {
  timeFrames(bench, midGame, false);
}
void fullestFrame(benchmark::State& bench) {
  timeFrames(bench, everyListFull, true);
}
// The same frame with the caches emptied before it (the copy of the state
// itself then brings the state back into them).
void fullestFrameColdCaches(benchmark::State& bench) {
  timeFrames(bench, everyListFull, true, true);
}

// The mid-game frame as play runs it: after its 100 ms asleep, when the
// processor has been elsewhere and the frame's code and data come back from
// memory.
void midGameFrameAfterPause(benchmark::State& bench) {
  timeFrames(bench, midGame, false, false, 100);
}

// The same frames recorded. On a steady machine the recording writes nothing
// for most frames; on the bench's real clock, which hardly moves between
// frames that take microseconds, it writes a clocks line for every frame.
const Recorded steadyRecording{Recorded::Clock::steady};
const Recorded driftingRecording{Recorded::Clock::real};
const Recorded steadyUnrecorded{Recorded::Clock::steady, false};
void midGameFrameSteadyClock(benchmark::State& bench) {
  timeFrames(bench, midGame, false, false, 0, &steadyUnrecorded);
}
void fullestFrameSteadyClock(benchmark::State& bench) {
  timeFrames(bench, everyListFull, true, false, 0, &steadyUnrecorded);
}
void midGameFrameRecorded(benchmark::State& bench) {
  timeFrames(bench, midGame, false, false, 0, &steadyRecording);
}
void midGameFrameRecordedEveryFrameALine(benchmark::State& bench) {
  timeFrames(bench, midGame, false, false, 0, &driftingRecording);
}
void fullestFrameRecorded(benchmark::State& bench) {
  timeFrames(bench, everyListFull, true, false, 0, &steadyRecording);
}
void fullestFrameRecordedEveryFrameALine(benchmark::State& bench) {
  timeFrames(bench, everyListFull, true, false, 0, &driftingRecording);
}

// The bytes for the terminal, counted and let go.
class DiscardingOutput : public TerminalOutput {
 public:
  std::uint64_t sent = 0;

 protected:
  void send(const char*, std::size_t length) override { sent += length; }
};

// The painter of the terminal device and what it paints with, on a terminal
// of tmux's 80x30 as play_cost plays in.
struct TerminalPainting {
  TerminalStrings strings;
  TerminalColours colours;
  GlyphSet glyphs;
  std::unique_ptr<CellPainter> painter;
  DiscardingOutput out;
};

std::unique_ptr<TerminalPainting> xtermPainting() {
  const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
  const bool loaded = loadTerminalDescription("xterm-256color", nowhere);
  if (nowhere >= 0) close(nowhere);
  if (!loaded) return nullptr;
  auto painting = std::make_unique<TerminalPainting>();
  painting->strings.read(libraryDescription());
  painting->colours = terminalColours(colourDepthOf(
      painting->strings.colours(),
      painting->strings.has(Numbered::foreground) && painting->strings.has(Numbered::background)));
  painting->glyphs = utf8Glyphs();
  painting->painter =
      std::make_unique<CellPainter>(painting->strings, painting->colours, painting->glyphs);
  painting->painter->place(30, 80);
  return painting;
}

// A whole mid-game frame as the terminal plays it, after a real 100 ms sleep:
// the steps, with the glyphs they draw, and the painter's bytes for the one
// write. The frames run from two prepared states in turn, the second one
// frame after the first, so that the painter finds the changes of a frame of
// play: the snake a cell on, the bananas turned, the status row.
void terminalFrameAfterSleep(benchmark::State& bench) {
  benchScreen();
  const std::unique_ptr<TerminalPainting> painting = xtermPainting();
  if (painting == nullptr) {
    bench.SkipWithError("the terminfo database has no xterm-256color");
    return;
  }
  CellPainter& painter = *painting->painter;
  DiscardingOutput& out = painting->out;
  GameState prepared[2] = {preparedState(midGame, false), {}};
  randomSource() = RandomSource{};
  const RandomSource startSource = randomSource();
  GameState& state = gameState();
  std::memcpy(&state, &prepared[0], sizeof state);
  bool died = runFrame(state);
  std::memcpy(&prepared[1], &state, sizeof state);
  // The terminal cleared and the picture sent whole, as at the game's start.
  painter.clear(out);
  painter.paint(textScreen().picture, out);
  out.flush();
  const std::uint64_t sentBefore = out.sent;
  std::int64_t frame = 0;
  for (auto _ : bench) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::memcpy(&state, &prepared[frame++ % 2], sizeof state);
    randomSource() = startSource;
    const auto start = std::chrono::steady_clock::now();
    const bool dead = runFrame(state);
    painter.paint(textScreen().picture, out);
    out.flush();
    const auto stop = std::chrono::steady_clock::now();
    died = died || dead;
    bench.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  unloadTerminalDescription();
  const auto frames = static_cast<double>(bench.iterations());
  bench.counters["bytes"] = frames > 0 ? static_cast<double>(out.sent - sentBefore) / frames : 0;
  if (died) bench.SkipWithError("the snake died in a timed frame");
}

// The floor of the hand timing: two steady-clock reads around nothing. Every
// frame figure above includes it once.
void timingFloor(benchmark::State& bench) {
  for (auto _ : bench) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::ClobberMemory();
    const auto stop = std::chrono::steady_clock::now();
    bench.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
}

BENCHMARK(emptyFieldFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(midGameFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(fullestFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(fullestFrameColdCaches)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(400);
BENCHMARK(midGameFrameAfterPause)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);
BENCHMARK(terminalFrameAfterSleep)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(50);
// A steady clock runs through the day's readings, some of which lay a bomb
// on the head: the recorded frames are this many, from a start that lays none.
constexpr int recordedFrames = 100000;
BENCHMARK(midGameFrameSteadyClock)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(recordedFrames);
BENCHMARK(midGameFrameRecorded)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(recordedFrames);
BENCHMARK(midGameFrameRecordedEveryFrameALine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(fullestFrameSteadyClock)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(recordedFrames);
BENCHMARK(fullestFrameRecorded)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(recordedFrames);
BENCHMARK(fullestFrameRecordedEveryFrameALine)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(timingFloor)->UseManualTime()->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace snake40::bench
