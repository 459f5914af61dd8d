// browser_device.cpp -- the canvas, the page's keys and clock; every wait an asynchronous sleep
//
// The page runs the game on its one thread: a wait that spun would freeze the
// page, so every wait gives the thread back to the browser (Asyncify unwinds
// the game's stack and rewinds it when the sleep ends). The page's keydown
// listener calls in while the game sleeps, translates the key at once (so the
// browser's own use of it can be cancelled there and then) and leaves it with
// the keys that went down since the last look; the sleeping wait wakes and
// hands them to the devices' one wait loop (devices/common/wait_loop.h).
#include "devices/browser/browser_device.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "devices/browser/browser_keys.h"
#include "devices/common/flash_form.h"
#include "devices/common/picture_scaler.h"
#include "devices/common/russian_layout.h"
#include "devices/common/wait_loop.h"
#include "devices/common/wait_rule.h"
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

// The keys that went down since the last look, in order. A wait looks at
// least every 100 ms, so the room is never reached by a player; past it a
// key is dropped, as the keyboard queue drops one that finds it full.
constexpr int pendingRoom = 64;
struct PendingKey {
  BrowserKey key;
  bool byTouch = false;  // a swipe, a tap or the pad: not a key of the question
};
struct PendingKeys {
  PendingKey keys[pendingRoom] = {};
  int first = 0;
  int count = 0;
};
PendingKeys pendingKeys;
bool takingKeys = false;
// The built-in Cyrillic layout, off at start.
LayoutSwitch layoutSwitch;

void addPending(const PendingKey& key) {
  if (pendingKeys.count == pendingRoom) return;
  pendingKeys.keys[(pendingKeys.first + pendingKeys.count) % pendingRoom] = key;
  ++pendingKeys.count;
}

// What the keydown listener is told back.
constexpr int keepFromBrowser = 1;
constexpr int keyDownSeen = 2;

// A mix of colours at a pixel's edge in the canvas's bytes.
std::uint32_t mixedCanvasColour(const void*, Rgb colour) {
  return canvasColour(colour);
}

// The picture as the page shows it: the canvas #view at the size of the
// screen's own pixels under it, drawn with the window's taps (a whole hard
// enlargement, then smoothly to the fit), so that every pixel of the game
// comes out as wide as its neighbours, whatever the zoom.
struct PageView {
  PictureScale scale;
  std::vector<std::uint32_t> pixels;  // width x height, row by row
  int width = 0;
  int height = 0;
  PixelSink sink;
};
PageView pageView;
// The colour indexes the page shows now; a new size redraws them.
std::uint8_t viewIndexes[pixelWidth * pixelHeight] = {};
// The display memory's pixels, for #screen: made only when something reads it
// (the screenshot key, a test) and as the game ends, never at each present.
std::uint32_t memoryPixels[pixelWidth * pixelHeight] = {};
bool viewing = false;

void drawView(const PixelRegion& changed);

}  // namespace

}  // namespace snake40

// Called for every key going down in the page: KeyboardEvent.key, KeyboardEvent.code
// and the modifiers (1 Ctrl, 2 Alt, 4 the system key, 8 Shift, 16 Caps Lock
// on), and 32 for a key that a touch on the picture or the pad made; tells
// the page whether to cancel the browser's own use of the key and whether a
// key went down.
extern "C" EMSCRIPTEN_KEEPALIVE int snake40_keyDown(const char* key, const char* code,
                                                    int modifierBits) {
  using namespace snake40;
  if (!takingKeys) return 0;
  if (rightCtrlCode == code)
    rightCtrlDown(layoutSwitch);
  else
    otherKeyDown(layoutSwitch);
  const BrowserModifiers modifiers{(modifierBits & 1) != 0, (modifierBits & 2) != 0,
                                   (modifierBits & 4) != 0, (modifierBits & 8) != 0,
                                   (modifierBits & 16) != 0};
  const BrowserKey translated = translateBrowserKey(key, code, modifiers, layoutSwitch.cyrillic);
  addPending(PendingKey{translated, (modifierBits & 32) != 0});
  return keyDownSeen | (browserTakesKey(translated.use) ? keepFromBrowser : 0);
}

// Called by the page's keyup listener with KeyboardEvent.code: Right Ctrl let
// go with no other key since it went down switches the Cyrillic layout. Tells
// the page whether the layout is now Cyrillic.
extern "C" EMSCRIPTEN_KEEPALIVE int snake40_keyUp(const char* code) {
  using namespace snake40;
  if (takingKeys && rightCtrlCode == code) rightCtrlUp(layoutSwitch);
  return layoutSwitch.cyrillic ? 1 : 0;
}

// Called when the picture's canvas takes a new size in the screen's pixels
// (the page laid out afresh, turned or zoomed); the canvas is already that
// size and blank. Draws the picture shown into it again.
extern "C" EMSCRIPTEN_KEEPALIVE void snake40_viewSize(int width, int height) {
  using namespace snake40;
  if (!viewing || width <= 0 || height <= 0 || width > 16384 || height > 16384) return;
  PageView& view = pageView;
  view.width = width;
  view.height = height;
  view.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height),
                     canvasColours[0]);
  // The page gives the canvas the picture's 4:3 already: the picture fills it,
  // to its last pixel, whatever the rounding to the screen's pixels.
  WindowFit fit;
  fit.width = width;
  fit.height = height;
  fit.prescale = std::max(1, std::min(width / pixelWidth, height / pixelHeight));
  setScale(view.scale, fit);
  view.sink.bytesPerPixel = 4;
  view.sink.pitch = std::ptrdiff_t{width} * 4;
  view.sink.corner = reinterpret_cast<std::uint8_t*>(view.pixels.data()) +
                     (static_cast<std::size_t>(view.scale.fit.y) * static_cast<std::size_t>(width) +
                      static_cast<std::size_t>(view.scale.fit.x)) *
                         4;
  std::memcpy(view.sink.colours, canvasColours, sizeof view.sink.colours);
  view.sink.mixed = mixedCanvasColour;
  drawView(PixelRegion{0, pixelWidth, 0, pixelHeight});
}

namespace snake40 {

namespace {

// The page's side, in JavaScript.
// clang-format off
// Finds the canvas, starts the keydown listener and takes the loading notice
// away; 0 when the page has no canvas to draw on. The page's own controls
// (touch, the question's keys, the pause button) press keys through
// Module.snake40Page.press(key, code, bits), as the listener does.
EM_JS(int, attachPage, (), {
  const canvas = document.getElementById('screen');
  const context = canvas && canvas.getContext && canvas.getContext('2d');
  if (!context) return 0;
  const page = {canvas : canvas, context : context, wake : null, audio : null, beeping : 0};
  // The canvas players see, sized in the screen's own pixels; #screen under
  // it takes the display memory at 320x200 when page.showMemory() is called.
  page.view = document.getElementById('view');
  page.viewContext = page.view && page.view.getContext && page.view.getContext('2d');
  page.caret = document.getElementById('caret');
  page.notice = document.getElementById('notice');
  page.paused = document.getElementById('paused');
  // A string for a call into the game, on its stack (restored after the call).
  const onStack = (value) => {
    const length = lengthBytesUTF8(value) + 1;
    const bytes = stackAlloc(length);
    stringToUTF8(value, bytes, length);
    return bytes;
  };
  page.showMemory = () => Module['_snake40_showMemory']();
  page.press = (key, code, bits) => {
    const stack = stackSave();
    const answer = Module['_snake40_keyDown'](onStack(key), onStack(code), bits);
    stackRestore(stack);
    // A sound may start only after a key of the player's: the beep is made ready here.
    if (!page.audio && window.AudioContext) {
      try {
        page.audio = new AudioContext();
      } catch (error) {
        page.audio = false;
      }
      page.settleAudio();
    }
    if ((answer & 2) && page.wake) page.wake();
    return (answer & 1) != 0;
  };
  page.listener = (event) => {
    // AltGr types characters on many layouts and reports itself as Ctrl and Alt.
    const state = (name) => Boolean(event.getModifierState && event.getModifierState(name));
    const altGraph = state('AltGraph');
    const bits = (event.ctrlKey && !altGraph ? 1 : 0) | (event.altKey && !altGraph ? 2 : 0) |
                 (event.metaKey ? 4 : 0) | (event.shiftKey ? 8 : 0) | (state('CapsLock') ? 16 : 0);
    if (page.press(String(event.key), String(event.code), bits)) event.preventDefault();
  };
  // The sound runs only while the game goes on: paused, at the question and
  // after the end it is suspended (a running context costs the machine even
  // in silence), and a beep meanwhile wakes it for as long as it sounds.
  page.settleAudio = () => {
    const audio = page.audio;
    if (!audio || page.beeping > 0) return;
    const body = document.body.dataset;
    const quiet = body.paused === 'yes' || body.wait === 'keyWait' || body.wait === 'ended';
    if (quiet && audio.state === 'running') audio.suspend().catch(() => {});
    if (!quiet && audio.state === 'suspended') audio.resume().catch(() => {});
  };
  document.addEventListener('snake40', page.settleAudio);
  // «РУС» beside the picture while the built-in Cyrillic layout is on.
  page.layout = document.getElementById('layout');
  page.upListener = (event) => {
    const stack = stackSave();
    const cyrillic = Module['_snake40_keyUp'](onStack(String(event.code))) != 0;
    stackRestore(stack);
    if (page.layout) page.layout.hidden = !cyrillic;
  };
  window.addEventListener('keydown', page.listener);
  window.addEventListener('keyup', page.upListener);
  if (page.notice) page.notice.hidden = true;
  Module['snake40Page'] = page;
  if (page.viewContext) {
    // The picture's box stands on whole pixels of the screen, and the canvas
    // over it has one pixel of its own on each, so the browser shows it as it
    // is drawn. The layout's box is cut down to whole pixels and moved onto
    // the nearest ones. A browser may snap a canvas to whole CSS pixels rather
    // than to the screen's, so the box keeps to the fewest CSS pixels that are
    // also whole pixels of the screen (2 at a ratio of 1.5), and to the
    // screen's own where there are none so few (a zoom of 110%).
    const display = page.view.parentElement;
    const fit = () => {
      const ratio = window.devicePixelRatio || 1;
      const whole = [1, 2, 3, 4].find((n) => Math.abs(n * ratio - Math.round(n * ratio)) < 1e-6);
      const step = whole || 1 / ratio;
      // Down to whole pixels, past the layout's own sixty-fourths of a pixel.
      const down = (value) => Math.floor(value / step + 1 / 32) * step;
      const near = (value) => Math.round(value / step) * step;
      const style = display.style;
      style.width = style.height = style.left = style.top = "";
      const laid = display.getBoundingClientRect();
      const width = down(laid.width);
      const height = down(laid.height);
      if (width <= 0 || height <= 0) return;
      style.width = width + 'px';
      style.height = height + 'px';
      const sized = display.getBoundingClientRect();
      style.left = (near(sized.left) - sized.left) + 'px';
      style.top = (near(sized.top) - sized.top) + 'px';
      const pixelsWide = Math.round(width * ratio);
      const pixelsHigh = Math.round(height * ratio);
      if (page.view.width == pixelsWide && page.view.height == pixelsHigh && page.viewImage) return;
      page.view.width = pixelsWide;
      page.view.height = pixelsHigh;
      page.viewImage = null;
      Module['_snake40_viewSize'](pixelsWide, pixelsHigh);
    };
    // Again for a new layout, a new size of the page and a new pixel ratio (a zoom).
    if (window.ResizeObserver) new ResizeObserver(fit).observe(page.view.parentElement);
    window.addEventListener('resize', fit);
    const watchRatio = () => {
      const ratio = matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
      const changed = () => {
        ratio.removeEventListener('change', changed);
        fit();
        watchRatio();
      };
      ratio.addEventListener('change', changed);
    };
    if (window.matchMedia) watchRatio();
    page.fitView = fit;
    setTimeout(fit, 0);
  }
  return 1;
});

EM_JS(void, detachPage, (), {
  const page = Module['snake40Page'];
  window.removeEventListener('keydown', page.listener);
  window.removeEventListener('keyup', page.upListener);
  if (page.caret) page.caret.hidden = true;
  if (page.paused) page.paused.hidden = true;
  document.body.dataset.wait = 'ended';
  document.body.dataset.paused = 'no';
  document.dispatchEvent(new Event('snake40'));
});

// The display memory's pixels onto #screen; the image over them is made once
// (and again only should the memory it looks at ever move).
EM_JS(void, showPixels, (const std::uint32_t* rgba, int width, int height), {
  const page = Module['snake40Page'];
  if (!page || !page.context) return;
  if (!page.image || page.image.data.buffer !== HEAPU8.buffer) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    page.image = new ImageData(bytes, width, height);
  }
  page.context.putImageData(page.image, 0, 0);
});

// The changed rectangle of the view's pixels onto its canvas, in one call.
EM_JS(void, showView, (const std::uint32_t* rgba, int width, int height, int x, int y, int w, int h), {
  const page = Module['snake40Page'];
  if (!page.viewContext || page.view.width != width || page.view.height != height) return;
  if (!page.viewImage || page.viewImage.data.buffer !== HEAPU8.buffer || page.viewAt !== rgba) {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    page.viewImage = new ImageData(bytes, width, height);
    page.viewAt = rgba;
  }
  page.viewContext.putImageData(page.viewImage, 0, 0, x, y, w, h);
});

// clang-format on

// The picture shown last, as the display memory's pixels on #screen.
void showMemory() {
  for (int i = 0; i < pixelWidth * pixelHeight; ++i)
    memoryPixels[i] = canvasColours[viewIndexes[i] & 15];
  showPixels(memoryPixels, pixelWidth, pixelHeight);
}

// clang-format off
// Tells the page which wait the game is in (data-wait of the canvas and the
// page's body, and an event "snake40" on the document): the page shows the
// question's keys only while the question waits.
EM_JS(void, markWait, (const char* kind), {
  const wait = UTF8ToString(kind);
  Module['snake40Page'].canvas.dataset.wait = wait;
  document.body.dataset.wait = wait;
  document.dispatchEvent(new Event('snake40'));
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

// «пауза» beside the picture while the machine is paused, never on it.
EM_JS(void, showPaused, (int paused), {
  const page = Module['snake40Page'];
  if (page.paused) page.paused.hidden = !paused;
  document.body.dataset.paused = paused ? 'yes' : 'no';
  document.dispatchEvent(new Event('snake40'));
});

// Sleeps until a key goes down or the milliseconds have passed (no limit when
// negative). The game's stack is unwound meanwhile: the page stays live.
EM_ASYNC_JS(void, sleepUntilKeyDown, (int ms), {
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

// A short square tone, as the PC speaker gave it.
EM_JS(void, playBeep, (int hz, int ms), {
  const page = Module['snake40Page'];
  const audio = page.audio;
  if (!audio) return;
  try {
    if (audio.state === 'suspended') audio.resume().catch(() => {});
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = hz;
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.onended = () => {
      --page.beeping;
      page.settleAudio();
    };
    tone.start();
    tone.stop(audio.currentTime + ms / 1000);
    ++page.beeping;
  } catch (error) {
  }
});

EM_JS(void, showNoticeText, (const char* text, int ended), {
  const notice = document.getElementById('notice');
  if (!notice) return;
  notice.textContent = UTF8ToString(text);
  notice.hidden = false;
  const again = document.getElementById('again');
  if (ended && again) again.hidden = false;
});

// The form of the game-over flash the page asks for (its switch in the help,
// and the browser's reduced motion): 1 for every fill, 0 for the gentle form.
EM_JS(int, pageWantsFullFlash, (), {
  const wanted = window['snake40FlashForm'];
  return typeof wanted === 'function' && wanted() === 'full' ? 1 : 0;
});

// clang-format on

// The waits keep the browser's clock that never jumps.
class PageWaitTimer final : public WaitTimer {
 public:
  std::int64_t nowMs() override {
    return static_cast<std::int64_t>(std::floor(emscripten_get_now()));
  }
};

class BrowserDevice final : public Device, private WaitInput {
 public:
  explicit BrowserDevice(std::unique_ptr<PageClock> clock) : clock_(std::move(clock)) {
    if (attachPage() == 0) throw PlatformError("the page has no canvas to draw the game on");
    takingKeys = true;
    viewing = true;
  }

  ~BrowserDevice() override { stop(); }

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override {
    // The clock starts first: showing the picture never lengthens the wait.
    WaitClock wait = startWait(waitFor(kind), durationMs, timer_.nowMs());
    // The page's choice is asked at each flash's first fill; a fill left
    // unseen keeps the picture shown before on the canvas.
    if (kind == WaitKind::flashFill && !flashPacing_.inFlash)
      flashForm_ = pageWantsFullFlash() != 0 ? FlashForm::full : FlashForm::gentle;
    if (showsFlashFill(flashPacing_, flashForm_, kind, durationMs, picture)) present(picture);
    if (waitName(kind) != markedWait_) markWait(waitName(kind));
    markedWait_ = waitName(kind);
    clock_->waitBegins(kind);
    const bool caret = kind == WaitKind::keyWait && picture.caretVisible;
    if (caret) {
      const Rgb& rgb = egaPalette[picture.caretColour & 15];
      showCaret(picture.caretRow, picture.caretColumn, rgb.red, rgb.green, rgb.blue);
    }
    runWait(wait, queue, *this, timer_);
    showPausedOnce(false);
    if (caret) hideCaret();
    const bool byKey = endedByKey(wait);
    clock_->waitEnded(kind, durationMs, byKey);
    return byKey;
  }

  // Takes the keys that went down; waits only while the machine is paused.
  void collectKeys(KeyQueue& queue) override {
    clock_->pollBegins();
    WaitClock poll = startWait(WaitFor::keyPoll, 0, timer_.nowMs());
    runWait(poll, queue, *this, timer_);
    showPausedOnce(false);
  }

  TimeOfDay timeOfDay() override { return clock_->timeOfDay(); }

  void beep() override { playBeep(beepHz, beepMs); }

  void close() override { stop(); }

 private:
  // The wait loop's side of the page: the keys the listener left, and an
  // asynchronous sleep that a key going down cuts short.
  void take(WaitClock& wait, KeyQueue& queue) override {
    takePending(wait, queue);
    showPausedOnce(wait.paused);
  }
  void sleep(int timeoutMs) override { sleepUntilKeyDown(timeoutMs); }

  // Hands every key that went down to the rule, and queues the presses it lets through.
  void takePending(WaitClock& wait, KeyQueue& queue) {
    while (pendingKeys.count > 0) {
      const PendingKey pending = pendingKeys.keys[pendingKeys.first];
      pendingKeys.first = (pendingKeys.first + 1) % pendingRoom;
      --pendingKeys.count;
      // The flash and the question take no touch: a tap would type a blank
      // into the answer. Only the question's own keys answer it.
      if (pending.byTouch && (wait.what == WaitFor::flashFill || wait.what == WaitFor::keyWait))
        continue;
      const BrowserKey& key = pending.key;
      const bool startWasOn = wait.what == WaitFor::startPause && !wait.keyWentDown;
      if (keyWentDown(wait, key.down, timer_.nowMs())) {
        if (key.use == BrowserKeyUse::press) {
          pushKey(queue, key.press);
          clock_->pressQueued(key.press);
          continue;
        }
      }
      if (startWasOn && wait.keyWentDown) clock_->startPauseEndedWithoutPress();
    }
  }

  void showPausedOnce(bool paused) {
    if (paused == pausedShown_) return;
    showPaused(paused ? 1 : 0);
    pausedShown_ = paused;
  }

  void present(const Picture& picture) {
    if (!changedSinceShown(picture, shown_)) return;
    // The view takes only the rectangle of pixels that changed.
    PixelRegion changed{pixelWidth, 0, pixelHeight, 0};
    for (int y = 0; y < pixelHeight; ++y) {
      const std::uint8_t* now = picture.pixels + y * pixelWidth;
      const std::uint8_t* before = viewIndexes + y * pixelWidth;
      if (std::memcmp(now, before, pixelWidth) == 0) continue;
      int left = 0, right = pixelWidth;
      while (now[left] == before[left]) ++left;
      while (now[right - 1] == before[right - 1]) --right;
      if (left < changed.left) changed.left = left;
      if (right > changed.right) changed.right = right;
      if (y < changed.top) changed.top = y;
      changed.bottom = y + 1;
    }
    if (changed.top >= changed.bottom) return;
    std::memcpy(viewIndexes, picture.pixels, sizeof viewIndexes);
    drawView(changed);
  }

  void stop() {
    if (!takingKeys) return;
    takingKeys = false;
    viewing = false;
    pendingKeys = PendingKeys{};
    showMemory();  // what the game showed last stays in #screen for whoever reads it after
    detachPage();
  }

  PageWaitTimer timer_;
  std::unique_ptr<PageClock> clock_;
  ShownMark shown_;
  FlashForm flashForm_ = FlashForm::gentle;
  FlashPacing flashPacing_;
  const char* markedWait_ = nullptr;
  bool pausedShown_ = false;
};

// Scales the view's pixels that depend on the changed picture pixels and
// puts them on its canvas.
void drawView(const PixelRegion& changed) {
  const PageView& view = pageView;
  const PixelRegion region = regionShowing(view.scale, changed);
  if (region.left >= region.right || region.top >= region.bottom) return;
  scaleRegion(viewIndexes, view.scale, region, view.sink);
  const WindowFit& fit = view.scale.fit;
  showView(view.pixels.data(), view.width, view.height, fit.x + region.left, fit.y + region.top,
           region.right - region.left, region.bottom - region.top);
}

}  // namespace

std::unique_ptr<Device> openBrowserDevice(std::unique_ptr<PageClock> clock) {
  return std::make_unique<BrowserDevice>(std::move(clock));
}

void showPageNotice(const char* utf8Text) {
  showNoticeText(utf8Text, 0);
}

void showPageEnded() {
  showNoticeText("Игра окончена", 1);
}

}  // namespace snake40

// Called by the page when it reads the display memory (the screenshot key, a
// test): #screen is brought up to the picture shown last.
extern "C" EMSCRIPTEN_KEEPALIVE void snake40_showMemory() {
  snake40::showMemory();
}
