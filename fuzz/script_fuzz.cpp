// script_fuzz.cpp -- any bytes as a replay script: a run or one "line N: ..." error
//
// A script that reads well is run on the real program, twice, to check that
// it stops cleanly and prints the same bytes both times. Scripts that ask for
// many frames or answers are only read, so each input stays fast.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "checks.h"
#include "game/game.h"
#include "replay/replay_dumps.h"
#include "script/script.h"
#include "script/scripted_device.h"

namespace snake40::fuzz {
namespace {

constexpr std::int64_t maxFramesToRun = 3000;
constexpr int maxAnswersToRun = 6;

// "line N: why" on one line, N a line of the script.
void checkLineError(const std::string& error, std::string_view text) {
  SNAKE40_REQUIRE(error.rfind("line ", 0) == 0);
  std::size_t at = 5;
  std::int64_t number = 0;
  while (at < error.size() && error[at] >= '0' && error[at] <= '9' && number < 100000000)
    number = number * 10 + (error[at++] - '0');
  SNAKE40_REQUIRE(at > 5 && number >= 1);
  SNAKE40_REQUIRE(error.compare(at, 2, ": ") == 0 && error.size() > at + 2);
  SNAKE40_REQUIRE(error.find('\n') == std::string::npos);
  std::int64_t lines = 1;
  for (char c : text) lines += c == '\n';
  SNAKE40_REQUIRE(number <= lines);
}

struct RunResult {
  std::string output;
  int exitStatus = 0;
  std::string error;
};

RunResult run(const replay::Script& script) {
  RunResult result;
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  SNAKE40_REQUIRE(out != nullptr);
  {
    replay::ReplayDumps dumps(out);
    replay::ScriptedDevice device(script, out, &dumps);
    try {
      runProgram(device, checkFont());
      device.finish();
    } catch (const RunEnded& ended) {
      result.exitStatus = ended.exitStatus;
      result.error = dumps.error().empty() ? device.error() : dumps.error();
    }
  }
  std::fclose(out);
  result.output.assign(bytes, size);
  std::free(bytes);
  return result;
}

}  // namespace
}  // namespace snake40::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace snake40;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  replay::Script script;
  std::string error;
  if (!replay::parseScript(text, script, error)) {
    fuzz::checkLineError(error, text);
    return 0;
  }
  SNAKE40_REQUIRE(error.empty());
  std::int64_t frames = 0;
  int answers = 0;
  for (const replay::ScriptLine& line : script.lines) {
    SNAKE40_REQUIRE(line.number >= 1);
    if (line.command == replay::Command::frames) frames += line.value;
    if (line.command == replay::Command::answer) ++answers;
  }
  if (frames > fuzz::maxFramesToRun || answers > fuzz::maxAnswersToRun) return 0;

  const fuzz::RunResult first = fuzz::run(script);
  SNAKE40_REQUIRE(first.exitStatus == 0 || first.exitStatus == 2);
  if (first.exitStatus == 2) fuzz::checkLineError(first.error, text);
  const fuzz::RunResult second = fuzz::run(script);
  SNAKE40_REQUIRE(second.exitStatus == first.exitStatus && second.error == first.error);
  SNAKE40_REQUIRE(second.output == first.output);
  return 0;
}
