// test_clock.cpp -- the test page's clock and its record of every wait and key
//
// Linked into the test page only. The clock is a made-up time of day that
// moves as the replay's scripted clock does: set from the page's address
// (?clock=HH:MM:SS.CC&pace=N), advanced by the pace at every frame pause and
// by the whole start pause when no key ended it. Every call of the game and
// every key the device gave it goes into Module.snake40Test.events, so that
// a test can replay the same keys and compare the pictures.
#include <emscripten.h>

#include <cstdint>

#include "devices/browser/page_clock.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"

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

EM_JS(void, testRecord, (const char* kind, const char* detail), {
  const test = Module['snake40Test'] || (Module['snake40Test'] = {events : []});
  test.events.push({kind : UTF8ToString(kind), detail : UTF8ToString(detail)});
});
// clang-format on

// The page's ?clock=, read as a script's clock line reads it.
std::int64_t testClockSetting() {
  char text[16] = {};  // a longer text is cut, and still refused
  testClockText(text, sizeof text);
  std::int32_t hundredths = 0;
  return parseReadingText(text, hundredths) ? hundredths : -1;
}

class TestClock final : public PageClock {
 public:
  TestClock() : hundredths_(testClockSetting()), paceHundredths_(testPace()) {
    if (hundredths_ < 0 || paceHundredths_ < 0)
      throw PlatformError("the test page wants ?clock=HH:MM:SS.CC&pace=N (0 to 100000)");
  }

  TimeOfDay timeOfDay() override { return timeOfDayAt(hundredths_); }

  void waitBegins(WaitKind kind) override { testRecord("wait", waitName(kind)); }
  void pollBegins() override { testRecord("collect", ""); }

  // The replay script's line for a press: the key's name, or the character typed.
  void pressQueued(KeyPress press) override {
    if (const PcKey* key = findPcKey(press)) {
      char name[16] = {};
      for (std::size_t i = 0; i < key->name.size() && i + 1 < sizeof name; ++i)
        name[i] = key->name[i];
      testRecord("press", name);
      return;
    }
    char text[5] = {};
    text[encodeUtf8(cp866ToUnicode(press.character), text)] = '\0';
    testRecord("type", text);
  }

  void startPauseEndedWithoutPress() override { testRecord("down", ""); }

  void waitEnded(WaitKind kind, int durationMs, bool endedByKey) override {
    if (kind == WaitKind::startPause && !endedByKey)
      hundredths_ = clockAfter(hundredths_, durationMs / 10);  // the whole pause
    if (kind == WaitKind::framePause) hundredths_ = clockAfter(hundredths_, paceHundredths_);
  }

 private:
  std::int64_t hundredths_ = 0;
  std::int64_t paceHundredths_ = 0;
};

}  // namespace

std::unique_ptr<PageClock> openPageClock() {
  return std::make_unique<TestClock>();
}

}  // namespace snake40
