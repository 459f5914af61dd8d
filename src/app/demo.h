// demo.h -- snake40 --record FILE and --play FILE: a game kept as a replay script, and shown again
#pragma once

#include <memory>

#include "devices/recorder/recording_device.h"
#include "platform/device.h"
#include "platform/font.h"
#include "script/script.h"
#include "script/scripted_device.h"

namespace snake40 {

class Demo {
 public:
  Demo() = default;
  Demo(const Demo&) = delete;
  Demo& operator=(const Demo&) = delete;

  // Takes --record FILE or --play FILE (or --record=FILE, --play=FILE) from
  // the command line, and refuses any other argument. The file to record
  // into is checked, and a script to play is read and checked, before any
  // display is touched: on a mistake prints one line and returns false.
  bool takeArguments(int argc, char** argv);

  // Runs the program on the device: as it is, written down as it is played
  // (the file is emptied or made only now), or playing the script.
  int run(Device& device, const Font& font);

  // Called once the device has given the display back: closes the recording
  // and says on one line what went wrong with it or with the script played.
  // Returns the program's exit status.
  int finish(int status);

  // Writes the recording's whole lines out now, while the game goes on (the
  // page offers the file at the question).
  void flushRecording() {
    if (recordingBegun_) recording_.flush();
  }

 private:
  const char* recordPath_ = nullptr;
  const char* playPath_ = nullptr;
  RecordFile recording_;
  bool recordingBegun_ = false;  // the game started and the file was emptied or made
  replay::Script script_;
  std::unique_ptr<replay::ScriptedDevice> scripted_;
};

}  // namespace snake40
