// replay_main.cpp -- snake40-replay: the real program, driven headless by a script
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "game/game.h"
#include "platform/font.h"
#include "platform/font_path.h"
#include "replay/script.h"
#include "replay/scripted_device.h"

namespace {

bool readAll(std::FILE* file, std::string& text) {
  char buffer[65536];
  std::size_t got = 0;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  return !std::ferror(file);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace snake40;
  if (argc > 2) {
    std::fputs("snake40-replay: expected at most one script file\n", stderr);
    return 2;
  }
  std::string text;
  if (argc == 2) {
    std::FILE* file = std::fopen(argv[1], "rb");
    if (file == nullptr || !readAll(file, text)) {
      std::fprintf(stderr, "snake40-replay: cannot read %s: %s\n", argv[1], std::strerror(errno));
      if (file != nullptr) std::fclose(file);
      return 2;
    }
    std::fclose(file);
  } else if (!readAll(stdin, text)) {
    std::fputs("snake40-replay: cannot read the script from standard input\n", stderr);
    return 2;
  }

  replay::Script script;
  std::string error;
  if (!replay::parseScript(text, script, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 2;
  }

  try {
    const Font font = loadConsoleFont(fontPath());
    replay::ScriptedDevice device(script, stdout);
    try {
      runProgram(device, font);
      device.finish();
    } catch (const RunEnded& ended) {
      std::fflush(stdout);
      if (ended.exitStatus != 0) {
        std::fprintf(stderr, "%s\n", device.error().c_str());
        return 2;
      }
    }
  } catch (const PlatformError& failure) {
    std::fflush(stdout);
    std::fprintf(stderr, "snake40-replay: %s\n", failure.what());
    return 1;
  }
  std::fflush(stdout);
  return 0;
}
