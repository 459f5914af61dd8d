// demo.cpp -- the arguments of a recording and a playback, and what became of them
#include "app/demo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "app/playback.h"
#include "game/game.h"
#include "platform/printable.h"

namespace snake40 {

namespace {

// One line on standard error, and the answer of a refused command line.
bool refuse(const std::string& line) {
  std::fprintf(stderr, "snake40: %s\n", line.c_str());
  return false;
}

// A script typed at the terminal would be read until Ctrl+D with nothing shown.
bool isTerminal(const char* path) {
  if (path == nullptr || std::strcmp(path, "-") == 0) return ::isatty(STDIN_FILENO) == 1;
  struct stat status {};
  if (::stat(path, &status) != 0 || !S_ISCHR(status.st_mode)) return false;
  const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool terminal = ::isatty(fd) == 1;
  ::close(fd);
  return terminal;
}

}  // namespace

bool Demo::takeArguments(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    const char* value = nullptr;
    bool record = false;
    if (argument == "--record" || argument == "--play") {
      record = argument == "--record";
      if (i + 1 < argc) value = argv[++i];
    } else if (argument.rfind("--record=", 0) == 0 || argument.rfind("--play=", 0) == 0) {
      record = argument[2] == 'r';
      value = argv[i] + argument.find('=') + 1;
    } else if (argument.size() > 1 && argument[0] == '-') {
      return refuse("unknown option " + printable(argument) + " (see --help)");
    } else {
      return refuse("the game takes no argument " + printable(argument) + " (see --help)");
    }
    const char* option = record ? "--record" : "--play";
    if (value == nullptr || *value == '\0') return refuse(std::string(option) + " needs a FILE");
    const char*& path = record ? recordPath_ : playPath_;
    if (path != nullptr) return refuse(std::string(option) + " can be given once");
    path = value;
  }
  if (recordPath_ != nullptr && playPath_ != nullptr)
    return refuse("--record and --play cannot go together");
  if (recordPath_ != nullptr && !recording_.check(recordPath_))
    return refuse("cannot write the recording " + printable(recordPath_) + ": " + recording_.why());
  if (playPath_ != nullptr) {
    const bool standardInput = std::strcmp(playPath_, "-") == 0;
    if (isTerminal(playPath_))
      return refuse(standardInput ? "--play - reads the script from standard input, not a terminal"
                                  : "cannot play " + printable(playPath_) + ": it is a terminal");
    std::string error;
    bool loaded = false;
    try {
      loaded = replay::loadScript("snake40", playPath_, script_, error, replay::PngLines::playback);
    } catch (const std::bad_alloc&) {
      script_ = replay::Script{};
      error = "it is too large to read";
    }
    if (!loaded) {
      // "snake40: cannot read FILE: ...", or "line N: ..." for a malformed line
      if (error.compare(0, 9, "snake40: ") == 0) return refuse(printable(error.substr(9)));
      return refuse("cannot play " + printable(playPath_) + ": " + printable(error));
    }
    // Dumps and the replay's event lines are not for the screen the game is on.
    scripted_ = std::make_unique<replay::ScriptedDevice>(script_);
  }
  return true;
}

int Demo::run(Device& device, const Font& font) {
  if (recordPath_ != nullptr) {
    // Only now, with the font read and the display open, is the file emptied or made.
    if (!recording_.begin())
      throw PlatformError("cannot write the recording " + printable(recordPath_) + ": " +
                          recording_.why());
    recordingBegun_ = true;
    RecordingDevice recorder(device, recording_, "snake40 " SNAKE40_VERSION);
    return runProgram(recorder, font);
  }
  if (scripted_ != nullptr) {
    PlaybackDevice playback(*scripted_, device);
    const int status = runProgram(playback, font);
    // What follows the program's end is refused as the replay refuses it.
    scripted_->finish();
    return status;
  }
  return runProgram(device, font);
}

int Demo::finish(int status) {
  if (recordPath_ != nullptr) {
    recording_.close();
    if (recordingBegun_ && recording_.failed())
      std::fprintf(stderr, "snake40: the recording %s stopped: %s\n",
                   printable(recordPath_).c_str(), recording_.why());
  }
  if (scripted_ != nullptr && !scripted_->error().empty()) {
    std::fprintf(stderr, "snake40: cannot play %s: %s\n", printable(playPath_).c_str(),
                 printable(scripted_->error()).c_str());
    return 1;
  }
  return status;
}

}  // namespace snake40
