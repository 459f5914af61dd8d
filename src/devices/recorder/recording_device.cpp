// recording_device.cpp -- the script of a game as it is played, in whole lines
#include "devices/recorder/recording_device.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"
#include "devices/common/system_clock.h"

namespace snake40 {

// ---- The file ------------------------------------------------------------------

RecordFile::~RecordFile() {
  close();
}

bool RecordFile::refuse(int errorNumber, const char* kind) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = true;
  errorNumber_ = errorNumber;
  notAFile_ = kind;
  return false;
}

bool RecordFile::takeOpened(int fd) {
  if (fd < 0) return refuse(errno);
  fd_ = fd;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return refuse(errno);
  // Opening a FIFO would wait for a reader; one found here was opened without waiting.
  if (S_ISFIFO(status.st_mode)) return refuse(0, "a FIFO, not a file");
  if (S_ISSOCK(status.st_mode)) return refuse(0, "a socket, not a file");
  regular_ = S_ISREG(status.st_mode);
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);
  return true;
}

bool RecordFile::check(const char* path) {
  path_ = path;
  if (*path == '\0') return refuse(ENOENT);
  struct stat status {};
  if (::stat(path, &status) == 0) {
    if (S_ISFIFO(status.st_mode)) return refuse(0, "a FIFO, not a file");
    if (S_ISSOCK(status.st_mode)) return refuse(0, "a socket, not a file");
    // Opened as it stands: a game that never starts leaves it as it was.
    return takeOpened(::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  if (errno != ENOENT) return refuse(errno);
  // A new name is created only once the game starts: its folder must take it.
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash == nullptr ? "."
                             : slash == path  ? "/"
                                              : std::string(path, slash);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse(errno);
  return true;
}

bool RecordFile::begin() {
  if (failed_) return false;
  if (fd_ >= 0) return !regular_ || ::ftruncate(fd_, 0) == 0 || refuse(errno);
  return takeOpened(
      ::open(path_, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
}

const char* RecordFile::why() const {
  return notAFile_ != nullptr ? notAFile_ : std::strerror(errorNumber_);
}

void RecordFile::beginLine() {
  if (bufferRoom - length_ < lineRoom) flush();
  lineStart_ = length_;
  lineTooLong_ = false;
}

void RecordFile::add(std::string_view text) {
  const std::size_t used = length_ - lineStart_;
  if (lineTooLong_ || used + text.size() + 1 > lineRoom) {
    lineTooLong_ = true;
    return;
  }
  std::memcpy(buffer_ + length_, text.data(), text.size());
  length_ += text.size();
}

void RecordFile::addNumber(std::int64_t number) {
  char digits[24];
  int count = 0;
  const bool negative = number < 0;
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(number) + 1 : static_cast<std::uint64_t>(number);
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[sizeof digits - 1 - count++] = '-';
  add(std::string_view(digits + sizeof digits - count, static_cast<std::size_t>(count)));
}

void RecordFile::addClock(std::int64_t hundredths) {
  add(readingTextOf(hundredths).view());
}

void RecordFile::endLine() {
  if (lineTooLong_) {
    length_ = lineStart_;
    return;
  }
  buffer_[length_++] = '\n';
  lineStart_ = length_;
}

void RecordFile::flush() {
  std::size_t done = 0;
  while (done < lineStart_ && fd_ >= 0) {
    const ssize_t wrote = ::write(fd_, buffer_ + done, lineStart_ - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      written_ += wrote;
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      // What got out ends in a piece of a line: the file goes back to the
      // last whole one, which a cut never needs room for.
      const int failure = wrote < 0 ? errno : ENOSPC;
      std::size_t whole = done;
      while (whole > 0 && buffer_[whole - 1] != '\n') --whole;
      if (whole < done && ftruncate(fd_, written_ - static_cast<std::int64_t>(done - whole)) == 0)
        written_ -= static_cast<std::int64_t>(done - whole);
      stop(failure);
    }
  }
  // The line being built moves to the front.
  std::memmove(buffer_, buffer_ + lineStart_, length_ - lineStart_);
  length_ -= lineStart_;
  lineStart_ = 0;
}

void RecordFile::close() {
  if (fd_ < 0) return;
  flush();
  if (fd_ >= 0 && ::close(fd_) != 0 && !failed_) {
    failed_ = true;
    errorNumber_ = errno;
  }
  fd_ = -1;
}

void RecordFile::stop(int errorNumber) {
  if (!failed_) {
    failed_ = true;
    errorNumber_ = errorNumber;
  }
  ::close(fd_);
  fd_ = -1;
}

// ---- Keys as a script names them -----------------------------------------------

ScriptKeyWord scriptKeyWord(KeyPress press) {
  ScriptKeyWord word;
  auto name = [&word](std::string_view text) {
    text.copy(word.text, sizeof word.text - 1);
    word.text[text.size() < sizeof word.text ? text.size() : sizeof word.text - 1] = 0;
  };
  // The game looks at the character code first; an extended key has none.
  if (press.character == 0) {
    if (press.scanCode == 0) return word;  // no text: the poll passes over it
    const PcKey* key = findPcKey(press);
    if (key != nullptr && key->scripted) {
      name(key->name);
    } else {
      name("f10");
      word.standIn = true;
    }
    return word;
  }
  switch (press.character) {
    case ' ':
      name("space");
      return word;
    case '#':  // a comment anywhere else
      name("#");
      word.typed = true;
      return word;
    case pcKey::enter.character:
      name("enter");
      return word;
    case pcKey::backspace.character:
      name("backspace");
      return word;
    case pcKey::tab.character:
      name("tab");
      return word;
    case pcKey::esc.character:
      name("esc");
      return word;
    default:
      break;
  }
  if (!isTypedCharacter(press.character)) {
    name("f10");  // a control character: the game and its editor ignore it
    word.standIn = true;
    return word;
  }
  char bytes[4];
  const int length = encodeUtf8(cp866ToUnicode(press.character), bytes);
  name(std::string_view(bytes, static_cast<std::size_t>(length)));
  return word;
}

// ---- The recording device ------------------------------------------------------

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
  file_.beginLine();
  file_.add("# A game of ");
  file_.add(heading);
  file_.add(", recorded on ");
  file_.add(date);
  file_.endLine();
  file_.beginLine();
  file_.add("# snake40 --play FILE shows it again; snake40-replay FILE replays it headless.");
  file_.endLine();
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

void RecordingDevice::writeUncountedFrames() {
  while (framesUncounted_ > 0) {
    const std::int64_t count = framesUncounted_ < 1000000 ? framesUncounted_ : 1000000;
    file_.beginLine();
    file_.add("frames ");
    file_.addNumber(count);
    file_.endLine();
    framesUncounted_ -= count;
  }
}

// Every line acts after the frames run before it: they are counted first.
void RecordingDevice::beginLine() {
  writeUncountedFrames();
  file_.beginLine();
}

void RecordingDevice::writeKey(KeyPress press, const char* command) {
  const ScriptKeyWord word = scriptKeyWord(press);
  if (word.text[0] == 0) return;
  beginLine();
  if (word.typed) {
    file_.add("type \"");
    file_.add(word.text);
    file_.add("\"");
  } else {
    file_.add(command);
    file_.add(" ");
    file_.add(word.text);
  }
  if (word.standIn) {
    const PcKey* key = findPcKey(press);
    file_.add("  # ");
    file_.add(key != nullptr ? key->name : std::string_view("a key no script names"));
  }
  file_.endLine();
}

// A press the script puts in the queue before the game takes it: the game
// takes the presses in the order they stand there, so those it takes later
// are known by their place.
void RecordingDevice::give(KeyPress press) {
  if (scriptKeyWord(press).text[0] == 0) return;  // passed over by the poll
  writeKey(press, "press");
  pushKey(given_, press);
}

void RecordingDevice::took(KeyPress press) {
  if (scriptKeyWord(press).text[0] == 0) return;
  KeyPress ahead;
  if (popKey(given_, ahead)) return;  // the script queued it already
  if (stage_ == Stage::playing) {
    if (frameKeyCount_ < keyQueueRoom) frameKeys_[frameKeyCount_++] = press;
  } else {
    writeKey(press, "press");  // the line editor took it: it arrives when the editor asks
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
  beginLine();
  if (!endedByKey) {
    file_.add("start");
  } else if (count > 0 && scriptKeyWord(added[0]).text[0] != 0 && !scriptKeyWord(added[0]).typed) {
    // The key that ended the pause is the first one queued.
    const ScriptKeyWord word = scriptKeyWord(added[0]);
    file_.add("start ");
    file_.add(word.text);
    pushKey(given_, added[0]);
    first = 1;
  } else {
    file_.add("start shift");  // ended by a key that queued nothing the script can say at once
  }
  file_.endLine();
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
    beginLine();
    file_.add("clocks");
    for (int i = 0; i < needed; ++i) {
      file_.add(" ");
      file_.addClock(readings_[i]);
    }
    file_.endLine();
    scriptClock_ = readings_[readingCount_ - 1];
  }
  for (int i = 0; i < frameKeyCount_; ++i) writeKey(frameKeys_[i], "press");
  ++framesUncounted_;
}

void RecordingDevice::collectKeys(KeyQueue& queue) {
  noteTaken(queue);
  if (stage_ == Stage::beforeStart) {
    // Keys typed before the start pause are already waiting when it begins.
    if (!clockWritten_) {
      scriptClock_ = hundredthsOf(inner_.timeOfDay());
      beginLine();
      file_.add("clock ");
      file_.addClock(scriptClock_);
      file_.endLine();
      beginLine();
      file_.add("pace ");
      file_.addNumber(paceHundredths);
      file_.endLine();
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
