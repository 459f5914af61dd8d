// recording_device.cpp -- the script of a game as it is played, in whole lines
#include "devices/recorder/recording_device.h"

#include <ctime>
#include <string>

#include "devices/common/system_clock.h"
#include "platform/clock.h"

namespace snake40 {

using replay::scriptKeyWord;

namespace {

// The presses added to the queue between two looks at it (a device only adds).
int addedSince(const KeyQueue& before, const KeyQueue& after, KeyPress* added) {
  int count = 0;
  for (int i = before.count; i < after.count; ++i)
    added[count++] = after.presses[(after.first + i) % keyQueueRoom];
  return count;
}

}  // namespace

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
  if (scriptKeyWord(press).text[0] == 0) return;
  writeUncountedFrames();
  writer_.press(press);
}

// A press the script puts in the queue before the game takes it: the game
// takes the presses in the order they stand there, so those it takes later
// are known by their place.
void RecordingDevice::give(KeyPress press) {
  if (scriptKeyWord(press).text[0] == 0) return;  // passed over by the poll
  writeKey(press);
  pushKey(given_, press);
}

void RecordingDevice::took(KeyPress press) {
  if (scriptKeyWord(press).text[0] == 0) return;
  KeyPress ahead;
  if (popKey(given_, ahead)) return;  // the script queued it already
  if (stage_ == Stage::playing) {
    if (frameKeyCount_ < keyQueueRoom) frameKeys_[frameKeyCount_++] = press;
  } else {
    writeKey(press);  // the line editor took it: it arrives when the editor asks
  }
}

void RecordingDevice::noteTaken(const KeyQueue& queue) {
  queue_ = &queue;
  // The game only takes presses from the front of the queue.
  const int taken = seen_.count - queue.count;
  for (int i = 0; i < taken; ++i) took(seen_.presses[(seen_.first + i) % keyQueueRoom]);
  seen_ = queue;
}

void RecordingDevice::writeStart(const KeyQueue& before, const KeyQueue& after, bool endedByKey) {
  KeyPress added[keyQueueRoom];
  const int count = addedSince(before, after, added);
  int first = 0;
  writeUncountedFrames();
  if (!endedByKey) {
    writer_.start();
  } else if (count > 0 && scriptKeyWord(added[0]).text[0] != 0 && !scriptKeyWord(added[0]).typed) {
    // The key that ended the pause is the first one queued.
    writer_.start(scriptKeyWord(added[0]).text);
    pushKey(given_, added[0]);
    first = 1;
  } else {
    writer_.start("shift");  // ended by a key that queued nothing the script can say at once
  }
  for (int i = first; i < count; ++i) give(added[i]);
}

void RecordingDevice::endFrame() {
  if (!frameOpen_) return;
  frameOpen_ = false;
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
  noteTaken(queue);
  if (stage_ == Stage::beforeStart) {
    // Keys typed before the start pause are already waiting when it begins.
    if (!clockWritten_) {
      scriptClock_ = hundredthsOf(inner_.timeOfDay());
      writeUncountedFrames();
      writer_.clock(scriptClock_);
      writer_.pace(paceHundredths);
      clockWritten_ = true;
    }
    const KeyQueue before = queue;
    inner_.collectKeys(queue);
    KeyPress added[keyQueueRoom];
    const int count = addedSince(before, queue, added);
    for (int i = 0; i < count; ++i) give(added[i]);
    seen_ = queue;
    return;
  }
  stage_ = Stage::playing;  // after the question: a new game
  endFrame();
  if (monotonicMs() - flushedAtMs_ >= 1000) flushNow();
  frameOpen_ = true;
  readingCount_ = 0;
  frameKeyCount_ = 0;
  inner_.collectKeys(queue);
  seen_ = queue;
}

bool RecordingDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  noteTaken(queue);
  switch (kind) {
    case WaitKind::startPause: {
      const KeyQueue before = queue;
      const bool endedByKey = inner_.wait(kind, durationMs, picture, queue);
      // A pause no key ended runs its whole length on the script's clock.
      if (!endedByKey) scriptClock_ = clockAfter(scriptClock_, durationMs / 10);
      writeStart(before, queue, endedByKey);
      stage_ = Stage::playing;
      seen_ = queue;
      return endedByKey;
    }
    case WaitKind::framePause:
      scriptClock_ = clockAfter(scriptClock_, paceHundredths);
      break;
    case WaitKind::flashFill:
      if (stage_ == Stage::playing) {
        endFrame();  // the frame that ended the game
        stage_ = Stage::over;
      }
      break;
    case WaitKind::keyWait:
      // Someone is typing and nothing runs: what was typed goes out now.
      stage_ = Stage::asking;
      flushNow();
      break;
  }
  const bool endedByKey = inner_.wait(kind, durationMs, picture, queue);
  seen_ = queue;
  return endedByKey;
}

TimeOfDay RecordingDevice::timeOfDay() {
  const TimeOfDay time = inner_.timeOfDay();
  if (frameOpen_ && readingCount_ < readingRoom) readings_[readingCount_++] = hundredthsOf(time);
  return time;
}

void RecordingDevice::close() {
  // The answer's last keys, Enter among them, were taken since the last wait.
  if (queue_ != nullptr) noteTaken(*queue_);
  finish();
  inner_.close();
}

}  // namespace snake40
