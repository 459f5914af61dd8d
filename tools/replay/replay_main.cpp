// replay_main.cpp -- snake40-replay: the real program, driven headless by a script
#include <cstdio>
#include <string>

#include "game/game.h"
#include "platform/font.h"
#include "platform/font_path.h"
#include "replay/script.h"
#include "replay/scripted_device.h"

int main(int argc, char** argv) {
  using namespace snake40;
  if (argc > 2) {
    std::fputs("snake40-replay: expected at most one script file\n", stderr);
    return 2;
  }
  replay::Script script;
  std::string error;
  if (!replay::loadScript("snake40-replay", argc == 2 ? argv[1] : nullptr, script, error)) {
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
