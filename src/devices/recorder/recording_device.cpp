// recording_device.cpp -- the script of a game as it is played, in whole lines
#include "devices/recorder/recording_device.h"

#include <ctime>
#include <string>

#include "devices/common/system_clock.h"
#include "platform/clock.h"

namespace snake40 {

using replay::scriptKeyWord;

RecordingDevice::RecordingDevice(Device& inner, RecordFile& file, const char* heading)
    : inner_(inner), file_(file) {
  char date[32] = "an unknown day";
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (localtime_r(&now, &local) != nullptr)
    std::strftime(date, sizeof date, "%Y-%m-%d at %H:%M:%S", &local);
  writer_.comment(std::string("A game of ") + heading + ", recorded on " + date);
  writer_.comment("snake40 --play FILE shows it again; snake40-replay FILE replays it headless.");
  flushedAtMs_ = monotonicMs();
}

RecordingDevice::~RecordingDevice() {
  finish();
}

void RecordingDevice::finish() {
  if (finished_) return;
  finished_ = true;
  // A frame whose poll ran but which did not reach its end is not written.
  frameOpen_ = false;
  writeStart();
  flushNow();
}

void RecordingDevice::flushNow() {
  writeUncountedFrames();
  file_.flush();
  flushedAtMs_ = monotonicMs();
}

// Every line acts after the frames run before it: they are counted first.
void RecordingDevice::writeUncountedFrames() {
  writer_.frames(framesUncounted_);
  framesUncounted_ = 0;
}

void RecordingDevice::writeKey(KeyPress press) {
  if (scriptKeyWord(press).text[0] == 0) return;  // the poll passes over it
  writeUncountedFrames();
  writer_.press(press);
}

void RecordingDevice::noteGiven(const KeyQueue& queue, int countBefore) {
  // A device only adds to the queue, behind what stands there.
  for (int i = countBefore; i < queue.count && givenCount_ < givenRoom; ++i)
    given_[givenCount_++] = queue.presses[(queue.first + i) % keyQueueRoom];
}

void RecordingDevice::writeGiven() {
  for (int i = 0; i < givenCount_; ++i) writeKey(given_[i]);
  givenCount_ = 0;
}

// The clock, the pace, the presses given before the start pause and how it
// ended: the scripted device reads them all at the pause.
void RecordingDevice::writeStart() {
  if (startWritten_) return;
  startWritten_ = true;
  writer_.clock(firstClock_);
  if (!clockKnown_) scriptClock_ = clockAfter(firstClock_, scriptClock_);
  writer_.pace(paceHundredths);
  for (int i = 0; i < beforeStartCount_; ++i) writeKey(beforeStart_[i]);
  if (!started_) return;  // the run ended in the pause
  const KeyPress* keys = inStart_;
  int first = 0;
  if (!startEndedByKey_) {
    writer_.start();
  } else if (inStartCount_ > 0 && scriptKeyWord(keys[0]).text[0] != 0 &&
             !scriptKeyWord(keys[0]).typed) {
    writer_.start(scriptKeyWord(keys[0]).text);
    first = 1;
  } else {
    writer_.start("shift");  // ended by a key that queued nothing the script can say at once
  }
  // The pause's other presses reach the queue at the first frame's poll.
  for (int i = first; i < inStartCount_; ++i) writeKey(keys[i]);
}

void RecordingDevice::endFrame() {
  if (!frameOpen_) return;
  frameOpen_ = false;
  writeStart();  // once the first frame has read the clock
  // The readings as the script's clock would give them, or a clocks line:
  // the readings up to the last change, after which the clock stands still.
  bool differ = false;
  for (int i = 0; i < readingCount_ && !differ; ++i) differ = readings_[i] != scriptClock_;
  if (differ) {
    int needed = readingCount_;
    while (needed > 1 && readings_[needed - 2] == readings_[needed - 1]) --needed;
    writeUncountedFrames();
    writer_.clocks(readings_, needed);
    scriptClock_ = readings_[readingCount_ - 1];
  }
  for (int i = 0; i < frameKeyCount_; ++i) writeKey(frameKeys_[i]);
  ++framesUncounted_;
}

void RecordingDevice::collectKeys(KeyQueue& queue) {
  const int before = queue.count;
  inner_.collectKeys(queue);
  if (!started_) {
    // Given before the start pause, they are already waiting when it begins.
    for (int i = before; i < queue.count && beforeStartCount_ < keyQueueRoom; ++i)
      beforeStart_[beforeStartCount_++] = queue.presses[(queue.first + i) % keyQueueRoom];
    return;
  }
  // A frame's poll: the frame before it has ended, and what was given since
  // reaches the queue in this one.
  endFrame();
  noteGiven(queue, before);
  for (int i = 0; i < givenCount_; ++i) frameKeys_[i] = given_[i];
  frameKeyCount_ = givenCount_;
  givenCount_ = 0;
  if (monotonicMs() - flushedAtMs_ >= 1000) flushNow();
  frameOpen_ = true;
  readingCount_ = 0;
}

bool RecordingDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  if (kind == WaitKind::startPause) {
    const int before = queue.count;
    startEndedByKey_ = inner_.wait(kind, durationMs, picture, queue);
    started_ = true;
    // A pause no key ended runs its whole length on the script's clock.
    if (!startEndedByKey_) scriptClock_ = clockAfter(scriptClock_, durationMs / 10);
    for (int i = before; i < queue.count && inStartCount_ < keyQueueRoom; ++i)
      inStart_[inStartCount_++] = queue.presses[(queue.first + i) % keyQueueRoom];
    return startEndedByKey_;
  }
  if (kind == WaitKind::framePause) {
    scriptClock_ = clockAfter(scriptClock_, paceHundredths);
  } else {
    // The game is over or asks: the frame that ended it is written, and what
    // the device gave since reaches the game at the question's first key.
    endFrame();
    writeStart();
    if (kind == WaitKind::keyWait) {
      writeGiven();
      // Someone is typing and nothing runs: what was typed goes out now.
      flushNow();
    }
  }
  const int before = queue.count;
  const bool endedByKey = inner_.wait(kind, durationMs, picture, queue);
  noteGiven(queue, before);
  if (kind == WaitKind::keyWait) writeGiven();
  return endedByKey;
}

TimeOfDay RecordingDevice::timeOfDay() {
  const TimeOfDay time = inner_.timeOfDay();
  const std::int32_t reading = hundredthsOf(time);
  if (!clockKnown_ && !startWritten_) {
    // The script's clock begins where this reading puts it.
    clockKnown_ = true;
    firstClock_ = (reading - scriptClock_ % hundredthsPerDay + hundredthsPerDay) % hundredthsPerDay;
    scriptClock_ = reading;
  }
  if (frameOpen_ && readingCount_ < readingRoom) readings_[readingCount_++] = reading;
  return time;
}

void RecordingDevice::close() {
  finish();
  inner_.close();
}

}  // namespace snake40
