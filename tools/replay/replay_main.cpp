// replay_main.cpp -- snake40-replay: the real program, driven headless by a script
#include <csignal>
#include <cstdio>
#include <cstring>
#include <exception>
#include <new>
#include <optional>
#include <string>

#include "game/game.h"
#include "platform/font.h"
#include "platform/font_path.h"
#include "platform/printable.h"
#include "replay/replay_dumps.h"
#include "replay/replay_gif.h"
#include "script/script.h"
#include "script/scripted_device.h"

namespace {

constexpr const char* usage =
    "usage: snake40-replay [--png-dir DIR] [--gif OUT.gif [--gif-once]] [FILE]\n"
    "       snake40-replay --help | --version\n"
    "\n"
    "Plays snake40 headless from a script of keys and clock readings, read from\n"
    "FILE (standard input without FILE, or when FILE is -), and prints what the\n"
    "script asks for: the screen as text, the colours of its cells, the game's\n"
    "state. With --png-dir DIR, a script line png NAME writes the screen as the\n"
    "window shows it at 960x720 to DIR/NAME.png. With --gif OUT.gif, the run is\n"
    "also written as an animated GIF of those pictures, timed as snake40 --play\n"
    "shows it, the game-over flash in its gentle form; it plays again after its\n"
    "end, or only once with --gif-once.\n"
    "\n"
    "Exit status: 0 when the script ran to its end, 1 when the font cannot be\n"
    "read, 2 for a script that cannot run (one line \"line N: what is wrong\" on\n"
    "standard error) or output that cannot be written. See snake40-replay(6).\n";

// Exit status 2 with one line on standard error.
int refuse(const std::string& why) {
  std::fprintf(stderr, "%s\n", why.c_str());
  return 2;
}

// Standard output written out; false when some of it could not be.
bool flushed() {
  return std::fflush(stdout) == 0 && !std::ferror(stdout);
}

std::string cannotWriteOutput() {
  return std::string("snake40-replay: cannot write standard output: ") + std::strerror(errno);
}

// The tool itself; main only catches what escapes it.
int replay(int argc, char** argv) {
  using namespace snake40;
  // A reader that has gone ends the run at once and silently, as for other
  // tools, even when whoever started us ignored SIGPIPE.
  std::signal(SIGPIPE, SIG_DFL);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("snake40-replay %s\nLicense: MIT\n", SNAKE40_VERSION);
      return flushed() ? 0 : refuse(cannotWriteOutput());
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return flushed() ? 0 : refuse(cannotWriteOutput());
    }
  }
  const char* pngDir = nullptr;
  const char* gifPath = nullptr;
  bool gifOnce = false;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--png-dir") {
      if (i + 1 == argc) return refuse("snake40-replay: --png-dir needs a folder");
      pngDir = argv[++i];
      // An empty folder would put the pictures at the root of the file system.
      if (*pngDir == '\0')
        return refuse("snake40-replay: --png-dir needs a folder, not an empty name");
    } else if (argument == "--gif") {
      if (i + 1 == argc) return refuse("snake40-replay: --gif needs a file name");
      gifPath = argv[++i];
      if (*gifPath == '\0')
        return refuse("snake40-replay: --gif needs a file name, not an empty one");
    } else if (argument == "--gif-once") {
      gifOnce = true;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return refuse("snake40-replay: unknown option " + printable(argument) + " (see --help)");
    } else if (path != nullptr) {
      return refuse("snake40-replay: expected at most one script file");
    } else {
      path = argv[i];
    }
  }
  if (gifOnce && gifPath == nullptr) return refuse("snake40-replay: --gif-once needs --gif");
  replay::Script script;
  std::string error;
  if (!replay::loadScript(
          "snake40-replay", path, script, error,
          pngDir != nullptr ? replay::PngLines::allowed : replay::PngLines::refused))
    return refuse(error);

  try {
    const Font font = loadConsoleFont(fontPath());
    replay::ReplayDumps dumps(stdout, pngDir != nullptr ? pngDir : "");
    replay::ScriptedDevice device(script, stdout, &dumps);
    // With --gif the run is recorded on its way to the scripted device.
    std::optional<replay::GifRecording> gif;
    if (gifPath != nullptr) gif.emplace(device, dumps, !gifOnce);
    try {
      runProgram(gif ? static_cast<Device&>(*gif) : device, font);
      device.finish();
    } catch (const RunEnded& ended) {
      if (ended.exitStatus != 0) {
        std::fflush(stdout);
        if (gif && !gif->error().empty()) return refuse(gif->error());
        if (!dumps.error().empty()) return refuse(dumps.error());
        return refuse(device.outputFailed() ? "snake40-replay: " + device.error() : device.error());
      }
    }
    if (gif) {
      std::fflush(stdout);
      if (!gif->write(gifPath, error)) return refuse(error);
    }
  } catch (const PlatformError& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "snake40-replay: %s\n", printable(failure.what()).c_str());
    return 1;
  }
  return flushed() ? 0 : refuse(cannotWriteOutput());
}

}  // namespace

int main(int argc, char** argv) {
  // Whatever goes wrong, one line and a status, never an abort.
  try {
    return replay(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fflush(stdout);
    return refuse("snake40-replay: out of memory");
  } catch (const std::exception& failure) {
    std::fflush(stdout);
    return refuse(std::string("snake40-replay: ") + snake40::printable(failure.what()));
  }
}
