// test_clock.cpp -- the test page's clock, and the replay script of its run
//
// Linked into the test page only. The clock is a made-up time of day that
// moves as the replay's scripted clock does: set from the page's address
// (?clock=HH:MM:SS.CC&pace=N), advanced by the pace at every frame pause and
// by the whole start pause when no key ended it. The keys the device gave the
// game are written down as snake40 --record writes them, with the script's
// writer, into Module.snake40Test.script, so that a test can replay the run
// and compare the pictures.
#include <emscripten.h>

#include <cstdint>
#include <string_view>

#include "devices/browser/page_clock.h"
#include "platform/clock.h"
#include "script/script_writer.h"

namespace snake40 {

namespace {

// clang-format off
EM_JS(void, testClockText, (char* text, int room), {
  const query = new URLSearchParams(location.search);
  stringToUTF8(query.get('clock') || '00:00:00.00', text, room);
});

EM_JS(int, testPace, (), {
  const query = new URLSearchParams(location.search);
  const pace = Number(query.get('pace') || '0');
  return Number.isInteger(pace) && pace >= 0 && pace <= 100000 ? pace : -1;
});

// What the page shows a test: the script so far, the frames run since its
// last line (which the next line counts first), and the wait it is in.
// The test page's pictures are compared with a replay's, which shows every
// fill of the flash: it shows the flash in the form its address asks for
// (?flash=gentle), every fill when it asks for none.
EM_JS(void, testRecordBegins, (), {
  Module['snake40Test'] = {script : [], framesAfter : 0, wait : ""};
  const flash = new URLSearchParams(location.search).get('flash');
  window['snake40FlashForm'] = () => (flash === 'gentle' ? 'gentle' : 'full');
});

EM_JS(void, testScriptLine, (const char* text, int length), {
  Module['snake40Test'].script.push(UTF8ToString(text, length));
});

EM_JS(void, testFramesAfter, (int count), {
  Module['snake40Test'].framesAfter = count;
});

EM_JS(void, testWaitBegun, (const char* kind, int number), {
  Module['snake40Test'].wait = UTF8ToString(kind) + ':' + number;
});
// clang-format on

// The page's ?clock=, read as a script's clock line reads it.
std::int64_t testClockSetting() {
  char text[16] = {};  // a longer text is cut, and still refused
  testClockText(text, sizeof text);
  std::int32_t hundredths = 0;
  return parseReadingText(text, hundredths) ? hundredths : -1;
}

class PageScript final : public replay::LineSink {
 public:
  PageScript() { testRecordBegins(); }
  void line(std::string_view text) override {
    testScriptLine(text.data(), static_cast<int>(text.size()));
  }
};

class TestClock final : public PageClock {
 public:
  TestClock() : hundredths_(testClockSetting()), paceHundredths_(testPace()) {
    if (hundredths_ < 0 || paceHundredths_ < 0)
      throw PlatformError("the test page wants ?clock=HH:MM:SS.CC&pace=N (0 to 100000)");
    writer_.clock(hundredths_);
    writer_.pace(paceHundredths_);
  }

  TimeOfDay timeOfDay() override { return timeOfDayAt(hundredths_); }

  void waitBegins(WaitKind kind) override {
    const int number = ++waitCounts_[static_cast<int>(kind) & 3];
    testWaitBegun(waitName(kind), number);
    inPoll_ = false;
    if (kind == WaitKind::startPause) {
      phase_ = Phase::inStartPause;
      startKeyCount_ = 0;
    } else if (kind == WaitKind::flashFill && phase_ == Phase::playing) {
      writeFrames(0);  // the frame that ended the game is the last one counted
      phase_ = Phase::over;
    }
  }

  void pollBegins() override {
    inPoll_ = true;
    if (phase_ == Phase::beforeStart || phase_ == Phase::inStartPause) return;
    phase_ = Phase::playing;
    setFrames(frames_ + 1);
  }

  void pressQueued(KeyPress press) override {
    if (phase_ == Phase::inStartPause) {
      if (startKeyCount_ < startKeyRoom) startKeys_[startKeyCount_++] = StartKey{press, false};
      return;
    }
    // A poll's presses reach the game in its own frame, a wait's in the next.
    if (phase_ != Phase::beforeStart) writeFrames(inPoll_ && frames_ > 0 ? 1 : 0);
    writer_.press(press);
  }

  void startPauseEndedWithoutPress() override {
    if (phase_ == Phase::inStartPause && startKeyCount_ < startKeyRoom)
      startKeys_[startKeyCount_++] = StartKey{{}, true};
  }

  void waitEnded(WaitKind kind, int durationMs, bool endedByKey) override {
    if (kind == WaitKind::startPause) {
      if (!endedByKey) hundredths_ = clockAfter(hundredths_, durationMs / 10);  // the whole pause
      writeStart();
    }
    if (kind == WaitKind::framePause) hundredths_ = clockAfter(hundredths_, paceHundredths_);
  }

 private:
  enum class Phase { beforeStart, inStartPause, playing, over };
  struct StartKey {
    KeyPress press;
    bool wentDownOnly = false;  // a key that ended the pause and queued nothing
  };
  static constexpr int startKeyRoom = keyQueueRoom + 1;

  void setFrames(std::int64_t count) {
    frames_ = count;
    testFramesAfter(static_cast<int>(count));
  }

  // Writes the frames counted so far but the last `kept`, which go on counting.
  void writeFrames(std::int64_t kept) {
    writer_.frames(frames_ - kept);
    setFrames(kept);
  }

  // How the start pause ended, as the recorder writes it, and the pause's other presses.
  void writeStart() {
    phase_ = Phase::playing;
    int first = 0;
    if (startKeyCount_ == 0) {
      writer_.start();
    } else if (const replay::ScriptKeyWord word = replay::scriptKeyWord(startKeys_[0].press);
               !startKeys_[0].wentDownOnly && word.text[0] != 0 && !word.typed) {
      writer_.start(word.text);
      first = 1;
    } else {
      writer_.start("shift");  // ended by a key that queued nothing the script can say at once
    }
    for (int i = first; i < startKeyCount_; ++i)
      if (!startKeys_[i].wentDownOnly) writer_.press(startKeys_[i].press);
  }

  std::int64_t hundredths_ = 0;
  std::int64_t paceHundredths_ = 0;
  PageScript script_;
  replay::ScriptWriter writer_{script_};
  Phase phase_ = Phase::beforeStart;
  bool inPoll_ = false;
  std::int64_t frames_ = 0;
  int waitCounts_[4] = {};
  StartKey startKeys_[startKeyRoom] = {};
  int startKeyCount_ = 0;
};

}  // namespace

std::unique_ptr<PageClock> openPageClock() {
  return std::make_unique<TestClock>();
}

}  // namespace snake40
