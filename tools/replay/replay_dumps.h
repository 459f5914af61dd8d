// replay_dumps.h -- what snake40-replay shows of a scripted run: screen, colours, state, pictures
#pragma once

#include <cstdio>
#include <string>
#include <utility>

#include "script/scripted_device.h"

namespace snake40::replay {

class ReplayDumps final : public ScriptWatcher {
 public:
  // Prints on out; the pictures of png lines go into the folder pngDir.
  explicit ReplayDumps(std::FILE* out, std::string pngDir = {})
      : out_(out), pngDir_(std::move(pngDir)) {}

  void dump(const Script& script, const ScriptLine& line) override;

  // Set when a dump could not be written ("snake40-replay: ...").
  const std::string& error() const { return error_; }

 private:
  void printScreen() const;
  void printColours() const;
  void printState() const;
  void writePicture(const std::string& name);
  // Ends the run when what was printed could not be written.
  void checkPrinted();

  std::FILE* out_;
  std::string pngDir_;
  std::string error_;
};

}  // namespace snake40::replay
