// browser_device.cpp -- the canvas, the page's keys and clock; every wait an asynchronous sleep
//
// The page runs the game on its one thread: a wait that spun would freeze the
// page, so every wait gives the thread back to the browser (Asyncify unwinds
// the game's stack and rewinds it when the sleep ends). The page's keydown
// listener calls in while the game sleeps, translates the key at once (so the
// browser's own use of it can be cancelled there and then) and leaves it with
// the keys that went down since the last wait; a wait that a key may end wakes.
#include "devices/browser/browser_device.h"

#include <emscripten.h>

#include <cstdint>
#include <cstdio>

#include "devices/browser/browser_keys.h"
#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/ega_palette.h"

namespace snake40 {

namespace {

// The canvas's bytes red, green, blue, opaque, as one little-endian word.
constexpr std::uint32_t canvasColour(const Rgb& rgb) {
  return std::uint32_t{rgb.red} | std::uint32_t{rgb.green} << 8 | std::uint32_t{rgb.blue} << 16 |
         0xFF000000u;
}

constexpr std::uint32_t canvasColours[16] = {
    canvasColour(egaPalette[0]),  canvasColour(egaPalette[1]),  canvasColour(egaPalette[2]),
    canvasColour(egaPalette[3]),  canvasColour(egaPalette[4]),  canvasColour(egaPalette[5]),
    canvasColour(egaPalette[6]),  canvasColour(egaPalette[7]),  canvasColour(egaPalette[8]),
    canvasColour(egaPalette[9]),  canvasColour(egaPalette[10]), canvasColour(egaPalette[11]),
    canvasColour(egaPalette[12]), canvasColour(egaPalette[13]), canvasColour(egaPalette[14]),
    canvasColour(egaPalette[15])};

// The keys that went down since the last drain, in order. A wait drains them
// at least every 100 ms, so the room is never reached by a player; past it a
// key is dropped, as the keyboard queue drops one that finds it full.
constexpr int pendingRoom = 64;
struct PendingKeys {
  BrowserKey keys[pendingRoom] = {};
  int first = 0;
  int count = 0;
};
PendingKeys pendingKeys;
bool takingKeys = false;

// What the keydown listener is told back.
constexpr int keepFromBrowser = 1;
constexpr int keyWentDown = 2;

}  // namespace

}  // namespace snake40

// Called by the page's keydown listener with KeyboardEvent.key and the
// modifiers (1 Ctrl, 2 Alt, 4 the system key); tells it whether to cancel the
// browser's own use of the key and whether a key went down.
extern "C" EMSCRIPTEN_KEEPALIVE int snake40_keyDown(const char* key, int modifierBits) {
  using namespace snake40;
  if (!takingKeys) return 0;
  const BrowserModifiers modifiers{(modifierBits & 1) != 0, (modifierBits & 2) != 0,
                                   (modifierBits & 4) != 0};
  const BrowserKey translated = translateBrowserKey(key, modifiers);
  if (translated.use == BrowserKeyUse::ignored) return 0;
  if (pendingKeys.count < pendingRoom) {
    pendingKeys.keys[(pendingKeys.first + pendingKeys.count) % pendingRoom] = translated;
    ++pendingKeys.count;
  }
  return keyWentDown | (browserTakesKey(translated.use) ? keepFromBrowser : 0);
}

namespace snake40 {

namespace {

// The page's side, in JavaScript.
// clang-format off
// Finds the canvas, starts the keydown listener and takes the loading notice
// away; 0 when the page has no canvas to draw on.
EM_JS(int, attachPage, (), {
  const canvas = document.getElementById('screen');
  const context = canvas && canvas.getContext && canvas.getContext('2d');
  if (!context) return 0;
  const page = {canvas : canvas, context : context, wake : null, audio : null};
  page.caret = document.getElementById('caret');
  page.notice = document.getElementById('notice');
  page.listener = (event) => {
    if (event.isComposing) return;
    // AltGr types characters on many layouts and reports itself as Ctrl and Alt.
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    const bits = (event.ctrlKey && !altGraph ? 1 : 0) | (event.altKey && !altGraph ? 2 : 0) |
                 (event.metaKey ? 4 : 0);
    const stack = stackSave();
    const length = lengthBytesUTF8(event.key) + 1;
    const key = stackAlloc(length);
    stringToUTF8(event.key, key, length);
    const answer = Module['_snake40_keyDown'](key, bits);
    stackRestore(stack);
    if (answer & 1) event.preventDefault();
    // A sound may start only after a key of the player's: the beep is made ready here.
    if (!page.audio && window.AudioContext) {
      try {
        page.audio = new AudioContext();
      } catch (error) {
        page.audio = false;
      }
    }
    if ((answer & 2) && page.wake) page.wake();
  };
  window.addEventListener('keydown', page.listener);
  if (page.notice) page.notice.hidden = true;
  Module['snake40Page'] = page;
  return 1;
});

EM_JS(void, detachPage, (), {
  const page = Module['snake40Page'];
  window.removeEventListener('keydown', page.listener);
  if (page.caret) page.caret.hidden = true;
});

// The image over the device's pixels is made once (and again only should
// the memory it looks at ever move).
EM_JS(void, showPixels, (const std::uint32_t* rgba, int width, int height), {
  const page = Module['snake40Page'];
  if (!page.image || page.image.data.buffer !== HEAPU8.buffer) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    page.image = new ImageData(bytes, width, height);
  }
  page.context.putImageData(page.image, 0, 0);
});

// Tells the page which wait the game is in (the canvas's data-wait), for
// anyone who watches the page from outside.
EM_JS(void, markWait, (const char* kind), {
  Module['snake40Page'].canvas.dataset.wait = UTF8ToString(kind);
});

// The caret stands over the picture, not in it: the canvas holds only the
// display memory. It underlines the last two pixel rows of its cell.
EM_JS(void, showCaret, (int row, int column, int red, int green, int blue), {
  const caret = Module['snake40Page'].caret;
  if (!caret) return;
  caret.style.left = ((column - 1) * 2.5) + '%';
  caret.style.top = ((row - 1) * 4 + 3) + '%';
  caret.style.background = 'rgb(' + red + ',' + green + ',' + blue + ')';
  caret.hidden = false;
});

EM_JS(void, hideCaret, (), {
  const caret = Module['snake40Page'].caret;
  if (caret) caret.hidden = true;
});

// Sleeps until a key goes down or the milliseconds have passed (no limit when
// negative). The game's stack is unwound meanwhile: the page stays live.
EM_ASYNC_JS(void, sleepUntilKeyDown, (double ms), {
  const page = Module['snake40Page'];
  await new Promise((resolve) => {
    let timer = 0;
    page.wake = () => {
      clearTimeout(timer);
      page.wake = null;
      resolve();
    };
    if (ms >= 0) timer = setTimeout(page.wake, ms);
  });
});

// The game reads the clock many times a frame: the time zone's offset is
// looked up again at most once a second, so a reading makes no Date.
EM_JS(int, localHundredthsSinceMidnight, (), {
  const now = Date.now();
  let zone = Module['snake40Zone'];
  if (!zone || now - zone.checked >= 1000 || now < zone.checked) {
    zone = {checked: now, offsetMs: new Date(now).getTimezoneOffset() * 60000};
    Module['snake40Zone'] = zone;
  }
  const dayMs = 86400000;
  return Math.floor(((((now - zone.offsetMs) % dayMs) + dayMs) % dayMs) / 10);
});

// A short square tone, as the PC speaker gave it.
EM_JS(void, playBeep, (), {
  const audio = Module['snake40Page'].audio;
  if (!audio) return;
  try {
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch (error) {
  }
});

EM_JS(void, showNoticeText, (const char* text), {
  const notice = document.getElementById('notice');
  if (!notice) return;
  notice.textContent = UTF8ToString(text);
  notice.hidden = false;
});

// clang-format on

#if SNAKE40_WEB_TEST_CLOCK
// The test page: the clock is a virtual time of day that moves as the replay's
// scripted clock does (set from the page's address, ?clock=HH:MM:SS.CC&pace=N,
// and advanced by the pace at every frame pause and by 4.01 s when the start
// pause runs its full length), and every call of the game, and every key taken,
// is recorded in Module.snake40Test.events so that a test can replay them.
// clang-format off
EM_JS(int, testClockSetting, (int which), {
  const query = new URLSearchParams(location.search);
  if (which == 0) {
    const text = query.get('clock') || '00:00:00.00';
    const fields = text.split(/[:.]/).map((field) => field.length == 2 ? Number(field) : NaN);
    if (text.length != 11 || fields.length != 4 || fields.some((field) => !(field >= 0)) ||
        fields[0] > 23 || fields[1] > 59 || fields[2] > 59)
      return -1;
    return ((fields[0] * 60 + fields[1]) * 60 + fields[2]) * 100 + fields[3];
  }
  const pace = Number(query.get('pace') || '0');
  return Number.isInteger(pace) && pace >= 0 && pace <= 100000 ? pace : -1;
});

EM_JS(void, testRecord, (const char* kind, const char* detail), {
  const test = Module['snake40Test'] || (Module['snake40Test'] = {events : []});
  test.events.push({kind : UTF8ToString(kind), detail : UTF8ToString(detail)});
});
// clang-format on

// The replay script's line for a press.
void recordPress(KeyPress press) {
  struct Named {
    KeyPress press;
    const char* name;
  };
  static constexpr Named named[] = {
      {{0, 72}, "up"},          {{0, 80}, "down"},      {{0, 75}, "left"},
      {{0, 77}, "right"},       {{0, 71}, "home"},      {{0, 79}, "end"},
      {{0, 82}, "ins"},         {{0, 83}, "del"},       {{0, 115}, "ctrl-left"},
      {{0, 116}, "ctrl-right"}, {{0, 117}, "ctrl-end"}, {{13, 28}, "enter"},
      {{8, 14}, "backspace"},   {{9, 15}, "tab"},       {{27, 1}, "esc"},
      {{32, 57}, "space"},
  };
  char line[32] = {};
  for (const Named& key : named) {
    if (key.press.character == press.character && key.press.scanCode == press.scanCode) {
      std::snprintf(line, sizeof line, "%s", key.name);
      testRecord("press", line);
      return;
    }
  }
  if (press.character == 0 && press.scanCode >= 59 && press.scanCode <= 68) {
    std::snprintf(line, sizeof line, "f%d", press.scanCode - 58);
    testRecord("press", line);
    return;
  }
  const int length = encodeUtf8(cp866ToUnicode(press.character), line);
  line[length] = '\0';
  testRecord("type", line);
}

void record(const char* kind, const char* detail) {
  testRecord(kind, detail);
}

class PageClock {
 public:
  PageClock() : hundredths_(testClockSetting(0)), paceHundredths_(testClockSetting(1)) {
    if (hundredths_ < 0 || paceHundredths_ < 0)
      throw PlatformError("the test page wants ?clock=HH:MM:SS.CC&pace=N (0 to 100000)");
  }
  long hundredths() const { return hundredths_; }
  void advance(long hundredths) { hundredths_ = clockAfter(hundredths_, hundredths); }
  long paceHundredths() const { return paceHundredths_; }

 private:
  long hundredths_ = 0;
  long paceHundredths_ = 0;
};
#else
void recordPress(KeyPress) {}
void record(const char*, const char*) {}

// The page's clock: the browser's local time; nothing moves it but time.
class PageClock {
 public:
  long hundredths() const { return localHundredthsSinceMidnight(); }
  void advance(long) {}
  long paceHundredths() const { return 0; }
};
#endif

const char* waitName(WaitKind kind) {
  switch (kind) {
    case WaitKind::startPause:
      return "startPause";
    case WaitKind::framePause:
      return "framePause";
    case WaitKind::flashFill:
      return "flashFill";
    case WaitKind::keyWait:
      return "keyWait";
  }
  return "";
}

// The caret takes the colour of the text before it on its row.
int caretColour(const Picture& picture) {
  if (picture.caretRow < 1 || picture.caretRow > screenRows) return 7;
  const Cell* row = picture.cells[picture.caretRow - 1];
  for (int column = picture.caretColumn; column >= 1; --column) {
    if (column > screenColumns) continue;
    const Cell& cell = row[column - 1];
    if (cell.character != 0 && cell.character != ' ') return cell.colour & 15;
  }
  return 7;
}

class BrowserDevice final : public Device {
 public:
  BrowserDevice() {
    if (attachPage() == 0) throw PlatformError("the page has no canvas to draw the game on");
    takingKeys = true;
  }

  ~BrowserDevice() override { stop(); }

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    // The deadline is taken first: showing the picture never lengthens the wait.
    const double deadline = emscripten_get_now() + durationMs;
    present(picture);
    if (waitName(kind) != markedWait_) markWait(waitName(kind));
    markedWait_ = waitName(kind);
    record("wait", waitName(kind));
    switch (kind) {
      case WaitKind::startPause:
        for (;;) {
          if (drain(queue)) return true;
          const double left = deadline - emscripten_get_now();
          if (left <= 0) break;
          sleepUntilKeyDown(left);
        }
        clock_.advance(durationMs / 10);  // the whole pause
        return false;
      case WaitKind::keyWait:
        if (queue.count > 0) return true;
        if (picture.caretVisible) {
          const Rgb& rgb = egaPalette[caretColour(picture)];
          showCaret(picture.caretRow, picture.caretColumn, rgb.red, rgb.green, rgb.blue);
        }
        while (queue.count == 0) {
          drain(queue);
          if (queue.count == 0) sleepUntilKeyDown(-1);
        }
        hideCaret();
        return true;
      case WaitKind::framePause:
      case WaitKind::flashFill: {
        // Keys wait in the page meanwhile; nothing takes them before the wait ends.
        const double left = deadline - emscripten_get_now();
        if (left > 0) emscripten_sleep(static_cast<unsigned>(left + 0.999));
        drain(queue);
        if (kind == WaitKind::framePause) clock_.advance(clock_.paceHundredths());
        return false;
      }
    }
    return false;
  }

  void collectKeys(KeyQueue& queue) override {
    record("collect", "");
    drain(queue);
  }

  TimeOfDay timeOfDay() override { return timeOfDayAt(clock_.hundredths()); }

  void beep() override { playBeep(); }

  void close() override { stop(); }

 private:
  // Moves the keys that went down into the queue (a press that finds it full
  // is dropped there); true when any key went down, a modifier alone included.
  bool drain(KeyQueue& queue) {
    const bool wentDown = pendingKeys.count > 0;
    while (pendingKeys.count > 0) {
      const BrowserKey key = pendingKeys.keys[pendingKeys.first];
      pendingKeys.first = (pendingKeys.first + 1) % pendingRoom;
      --pendingKeys.count;
      if (key.use == BrowserKeyUse::press) {
        pushKey(queue, key.press);
        recordPress(key.press);
      } else {
        record("down", "");
      }
    }
    return wentDown;
  }

  void present(const Picture& picture) {
    if (presented_ && picture.generation == presentedGeneration_) return;
    for (int i = 0; i < pixelWidth * pixelHeight; ++i)
      rgba_[i] = canvasColours[picture.pixels[i] & 15];
    showPixels(rgba_, pixelWidth, pixelHeight);
    presented_ = true;
    presentedGeneration_ = picture.generation;
  }

  void stop() {
    if (!takingKeys) return;
    takingKeys = false;
    pendingKeys = PendingKeys{};
    detachPage();
  }

  PageClock clock_;

  std::uint32_t rgba_[pixelWidth * pixelHeight] = {};
  bool presented_ = false;
  std::uint64_t presentedGeneration_ = 0;
  const char* markedWait_ = nullptr;
};

}  // namespace

std::unique_ptr<Device> openBrowserDevice() {
  return std::make_unique<BrowserDevice>();
}

void showPageNotice(const char* utf8Text) {
  showNoticeText(utf8Text);
}

}  // namespace snake40
