// painter_bench.cpp -- what the terminal's painter costs a frame of play
//
// A mid-game picture on xterm-256color (from the terminfo database): a walled
// field, a snake of 30 cells, bananas, bombs and the status row. Each timed
// paint follows one move: the head a cell on, the tail a cell off, the clock
// a second on, so a few cells of four rows change, in three colours. The
// painter writes into an output that drops what it gathers; warm, with the
// caches emptied before each paint, and after 100 ms asleep as in play.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "devices/terminal/terminal_library.h"
#include "devices/terminal/terminal_painter.h"
#include "devices/terminal/terminal_strings.h"

namespace snake40::bench {
namespace {

class DroppedOutput final : public TerminalOutput {
 public:
  std::uint64_t bytes = 0;

 protected:
  void send(const char*, std::size_t length) override { bytes += length; }
};

constexpr std::uint8_t wallColour = 3, snakeColour = 10, headColour = 13, bananaColour = 14,
                       bombColour = 4, statusColour = 15;
constexpr int snakeRow = 12, snakeCells = 30;

void put(Picture& picture, int row, int column, std::uint8_t character, std::uint8_t colour) {
  picture.cells[row][column] = Cell{character, colour, 0};
  ++picture.rowChanges[row];
  ++picture.generation;
}

void putText(Picture& picture, int row, int column, const char* text, std::uint8_t colour) {
  for (; *text != 0; ++text) put(picture, row, column++, static_cast<std::uint8_t>(*text), colour);
}

// The field of a game under way, its snake's tail at column `tail` of its row.
void midGamePicture(Picture& picture, int tail) {
  for (int column = 0; column < screenColumns; ++column) {
    put(picture, 1, column, 0xCD, wallColour);
    put(picture, 23, column, 0xCD, wallColour);
  }
  for (int row = 2; row < 23; ++row) {
    put(picture, row, 0, 0xBA, wallColour);
    put(picture, row, screenColumns - 1, 0xBA, wallColour);
  }
  putText(picture, 0, 1, "SCORE 01230  LEVEL 3  AMMO 25  12:00:00", statusColour);
  for (int k = 0; k < 10; ++k) put(picture, 5 + k % 3, 4 + 3 * k, 0x05, bananaColour);
  for (int k = 0; k < 5; ++k) put(picture, 17 + k % 2, 6 + 5 * k, 0x0F, bombColour);
  for (int k = 0; k < snakeCells - 1; ++k) put(picture, snakeRow, tail + k, 0xDB, snakeColour);
  put(picture, snakeRow, tail + snakeCells - 1, 0x01, headColour);
}

// One move: the head on, the tail off (back to the start at the wall), the clock's seconds on.
void move(Picture& picture, int& tail, int& second) {
  const int head = tail + snakeCells - 1;
  if (head + 1 >= screenColumns - 1) {
    for (int column = 1; column < screenColumns - 1; ++column) put(picture, snakeRow, column, 0, 0);
    tail = 1;
    for (int k = 0; k < snakeCells - 1; ++k) put(picture, snakeRow, tail + k, 0xDB, snakeColour);
    put(picture, snakeRow, tail + snakeCells - 1, 0x01, headColour);
  } else {
    put(picture, snakeRow, tail, 0, 0);
    put(picture, snakeRow, head, 0xDB, snakeColour);
    put(picture, snakeRow, head + 1, 0x01, headColour);
    ++tail;
  }
  second = (second + 1) % 60;
  put(picture, 0, 37, static_cast<std::uint8_t>('0' + second / 10), statusColour);
  put(picture, 0, 38, static_cast<std::uint8_t>('0' + second % 10), statusColour);
}

void evictCaches() {
  static std::vector<std::uint8_t> room(64u << 20);
  static std::uint8_t stamp = 0;
  ++stamp;
  for (std::size_t i = 0; i < room.size(); i += 64) room[i] = stamp;
  benchmark::ClobberMemory();
}

enum class Caches { warm, evicted, afterPause };

void timePaints(benchmark::State& bench, Caches caches) {
  const int nullFd = open("/dev/null", O_WRONLY);
  if (!loadTerminalDescription("xterm-256color", nullFd)) {
    bench.SkipWithError("no xterm-256color in the terminfo database");
    return;
  }
  // The strings point into the description: it stays loaded while they are used, as in the game.
  auto* strings = new TerminalStrings(libraryDescription());
  const TerminalColours colours =
      terminalColours(colourDepthOf(strings->colours(), strings->has(Numbered::foreground) &&
                                                            strings->has(Numbered::background)));
  const GlyphSet glyphs = utf8Glyphs();
  auto* painter = new CellPainter(*strings, colours, glyphs);
  auto* picture = new Picture;
  DroppedOutput out;
  int tail = 1, second = 0;
  painter->place(25, 80);
  painter->clear(out);
  midGamePicture(*picture, tail);
  painter->paint(*picture, out);
  out.flush();
  out.bytes = 0;
  for (auto _ : bench) {
    move(*picture, tail, second);
    if (caches == Caches::evicted) evictCaches();
    if (caches == Caches::afterPause) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto start = std::chrono::steady_clock::now();
    painter->paint(*picture, out);
    out.flush();
    const auto stop = std::chrono::steady_clock::now();
    bench.SetIterationTime(std::chrono::duration<double>(stop - start).count());
  }
  bench.counters["bytes"] =
      static_cast<double>(out.bytes) / static_cast<double>(bench.iterations());
  delete picture;
  delete painter;
  delete strings;
  unloadTerminalDescription();
  close(nullFd);
}

void painterMidGame(benchmark::State& bench) {
  timePaints(bench, Caches::warm);
}
void painterMidGameColdCaches(benchmark::State& bench) {
  timePaints(bench, Caches::evicted);
}
void painterMidGameAfterPause(benchmark::State& bench) {
  timePaints(bench, Caches::afterPause);
}

BENCHMARK(painterMidGame)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(painterMidGameColdCaches)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(400);
BENCHMARK(painterMidGameAfterPause)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(30);

}  // namespace
}  // namespace snake40::bench
