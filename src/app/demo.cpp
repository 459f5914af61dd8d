// demo.cpp -- the arguments of a recording and a playback, and what became of them
#include "app/demo.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "app/playback.h"
#include "game/game.h"

namespace snake40 {

Demo::~Demo() {
  scripted_.reset();
  if (nowhere_ != nullptr) std::fclose(nowhere_);
}

bool Demo::takeArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const bool record = std::strcmp(argv[i], "--record") == 0;
    const bool play = std::strcmp(argv[i], "--play") == 0;
    if (!record && !play) continue;
    if (i + 1 >= argc) {
      std::fprintf(stderr, "snake40: %s needs a FILE\n", argv[i]);
      return false;
    }
    (record ? recordPath_ : playPath_) = argv[++i];
  }
  if (recordPath_ != nullptr && playPath_ != nullptr) {
    std::fputs("snake40: --record and --play cannot go together\n", stderr);
    return false;
  }
  if (recordPath_ != nullptr && !recording_.open(recordPath_)) {
    std::fprintf(stderr, "snake40: cannot write the recording %s: %s\n", recordPath_,
                 std::strerror(recording_.errorNumber()));
    return false;
  }
  if (playPath_ != nullptr) {
    std::string error;
    if (!replay::loadScript("snake40", playPath_, script_, error)) {
      // "snake40: cannot read FILE: ...", or "line N: ..." for a malformed line
      if (error.compare(0, 9, "snake40: ") == 0)
        std::fprintf(stderr, "%s\n", error.c_str());
      else
        std::fprintf(stderr, "snake40: cannot play %s: %s\n", playPath_, error.c_str());
      return false;
    }
    // Dumps and the replay's event lines are not for the screen the game is on.
    nowhere_ = std::fopen("/dev/null", "w");
    if (nowhere_ == nullptr) {
      std::fprintf(stderr, "snake40: cannot open /dev/null: %s\n", std::strerror(errno));
      return false;
    }
    scripted_ = std::make_unique<replay::ScriptedDevice>(script_, nowhere_);
  }
  return true;
}

int Demo::run(Device& device, const Font& font) {
  if (recordPath_ != nullptr) {
    RecordingDevice recorder(device, recording_, "snake40 " SNAKE40_VERSION);
    return runProgram(recorder, font);
  }
  if (scripted_ != nullptr) {
    PlaybackDevice playback(*scripted_, device);
    return runProgram(playback, font);
  }
  return runProgram(device, font);
}

int Demo::finish(int status) {
  if (recordPath_ != nullptr) {
    recording_.close();
    if (recording_.failed())
      std::fprintf(stderr, "snake40: the recording %s stopped: %s\n", recordPath_,
                   std::strerror(recording_.errorNumber()));
  }
  if (scripted_ != nullptr && !scripted_->error().empty()) {
    std::fprintf(stderr, "snake40: cannot play %s: %s\n", playPath_, scripted_->error().c_str());
    return 1;
  }
  return status;
}

}  // namespace snake40
