// window_device.cpp -- the game in a desktop window, through SDL2
//
// The window shows the 320x200 picture as the EGA monitor did: 16 colours,
// 4:3, hard pixel edges. Only the window pixels of the cells that changed
// since the last wait are drawn again and sent to the display, so a frame in
// which the snake moves one cell costs next to nothing. Keys come from SDL's
// key and text events (window_keys) and the pads' buttons (window_pads),
// the beep from window_sound, the fixes for what desktops do from desktop;
// every wait runs in the devices' one wait loop. Each of what the window takes from the system has
// one owner, all of them held in one record (window_hold) that close() or any way out gives back.
#include "devices/window/window_device.h"

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "devices/common/flash_form.h"
#include "devices/common/picture_scaler.h"
#include "devices/common/russian_layout.h"
#include "devices/common/system_clock.h"
#include "devices/common/wait_loop.h"
#include "devices/common/wait_rule.h"
#include "devices/common/window_fit.h"
#include "devices/window/desktop.h"
#include "devices/window/sdl_library.h"
#include "devices/window/window_hold.h"
#include "devices/window/window_keys.h"
#include "devices/window/window_pad.h"
#include "devices/window/window_screenshot.h"
#include "devices/window/window_signals.h"
#include "devices/window/window_sound.h"
#include "platform/ega_palette.h"
#include "platform/environment.h"
#include "platform/pc_keys.h"

namespace snake40 {

namespace {

// The line editor's caret is an underline on the two lowest pixel rows of
// its cell, as the text cursor of an 8-line character cell was.
constexpr int caretFirstRow = 6;

// The longest a frame's pause sleeps deaf to the display: a frame.
constexpr int longestDeafMs = 100;

static_assert(std::endian::native == std::endian::little, "a cell's line is read as 8 bytes");

// Where the caret stands (row and column from 0) and its colour; all 0 when
// it is not shown.
struct ShownCaret {
  bool visible = false;
  int row = 0;
  int column = 0;
  std::uint8_t colour = 0;
  friend bool operator==(const ShownCaret&, const ShownCaret&) = default;
};

ShownCaret caretOf(const Picture& picture) {
  if (!picture.caretVisible || picture.caretRow < 1 || picture.caretRow > screenRows ||
      picture.caretColumn < 1 || picture.caretColumn > screenColumns)
    return ShownCaret{};
  return ShownCaret{true, picture.caretRow - 1, picture.caretColumn - 1,
                    static_cast<std::uint8_t>(picture.caretColour & 15)};
}

// A mix of colours in the surface's format, as SDL maps it: a format of
// masks (every window's on X) puts each channel's high bits in its place,
// as SDL_MapRGB does; one with a palette asks SDL for the nearest colour.
struct SurfaceFormat {
  const Sdl* sdl = nullptr;
  const SDL_PixelFormat* format = nullptr;
};

std::uint32_t mapMixed(const void* format, Rgb colour) {
  const auto& surface = *static_cast<const SurfaceFormat*>(format);
  const SDL_PixelFormat& pixels = *surface.format;
  if (pixels.palette != nullptr)
    return surface.sdl->SDL_MapRGB(surface.format, colour.red, colour.green, colour.blue);
  return static_cast<std::uint32_t>(colour.red >> pixels.Rloss) << pixels.Rshift |
         static_cast<std::uint32_t>(colour.green >> pixels.Gloss) << pixels.Gshift |
         static_cast<std::uint32_t>(colour.blue >> pixels.Bloss) << pixels.Bshift | pixels.Amask;
}

class WindowDevice final : public Device, private WaitInput {
 public:
  WindowDevice(const Sdl& sdl, WaitTimer& timer, FlashForm flash);
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override { return localTimeOfDay(); }
  void beep() override {
    if (hold_) hold_->sound.beep(timer_.nowMs());
  }
  void close() override {
    surface_ = nullptr;  // belongs to the window
    hold_.reset();
  }

 private:
  SDL_Window* window() const { return hold_->window.get(); }
  // The wait loop's side of the window: SDL's events, and a sleep in SDL's
  // wait for the next one.
  void take(WaitClock& clock, KeyQueue& queue) override;
  void sleep(int timeoutMs) override;
  int ownDeadlineMs(std::int64_t nowMs) override;
  void takeEvent(const SDL_Event& event, WaitClock& clock, KeyQueue& queue);
  void takeKeyDown(const SDL_KeyboardEvent& event, WaitClock& clock, KeyQueue& queue);
  void takeText(const char* text, bool fromKey, WaitClock& clock, KeyQueue& queue);
  void takePad(const PadDoings& doings, WaitClock& clock, KeyQueue& queue);
  void showTitle(bool paused);
  void toggleFullscreen();
  void takeScreenshot();
  void compose(const Picture& picture);
  void composeRow(const Picture& picture, int row);
  bool takeSurface();
  void show();

  const Sdl& sdl_;
  WaitTimer& timer_;
  SDL_Event woken_{};          // the event that ended the last sleep in SDL...
  bool wokenByEvent_ = false;  // ...if one did
  // A frame's pause sleeps on its timer and the signals alone, and the
  // display's events wait for the frame's key poll (see take).
  bool sleepsOnSignals_ = false;
  int signalled_ = 0;         // the signal that ended the last sleep on the signals
  bool slept_ = false;        // the wait has slept since it began...
  bool sleepsInSdl_ = false;  // ...and its last sleep was SDL's, which asked the display
  std::optional<WindowHold> hold_;
  FlashForm flashForm_ = FlashForm::gentle;
  FlashPacing flashPacing_;

  // The window's pixels, in the display's own format; lost when the size changes.
  SDL_Surface* surface_ = nullptr;
  PictureScale scale_;
  SurfaceFormat surfaceFormat_;
  PixelSink sink_;          // the fit's rectangle of the surface
  bool redrawAll_ = true;   // the window's pixels no longer show shown_
  bool pushAgain_ = false;  // the display lost the window's pixels (an expose)

  // The picture the window's pixels show (the framebuffer with the caret
  // drawn in), and what of the game's picture it was last brought up to.
  std::uint8_t shown_[pixelWidth * pixelHeight] = {};
  ShownMark composed_;
  const Picture* composedPicture_ = nullptr;
  std::uint32_t shownRowChanges_[screenRows] = {};
  ShownCaret shownCaret_;
  // The regions of shown_ changed since the window's pixels were last drawn,
  // and how many cells they hold.
  static constexpr int runsPerRow = 4;
  static constexpr int pendingRoom = screenRows * runsPerRow;
  PixelRegion pending_[pendingRoom];
  int pendingCount_ = 0;
  int pendingCells_ = 0;

  // A key that types a character goes down, and its text is the very next
  // event: the press is queued with the text and that key's scan code (and
  // the built-in layout's letter). Text that follows no key-down (an input
  // method, a remapped key) has scan code 0.
  bool textExpected_ = false;
  KeyPress textKey_;
  // Ctrl with a letter is queued at its key-down, and the key that ends the
  // Pause is swallowed: the text the desktop may send next is not queued.
  bool dropNextText_ = false;

  LayoutSwitch layout_;
  bool titleCyrillic_ = false;
  bool titlePaused_ = false;
  std::string titleShown_;
  ScreenshotKey screenshot_;

  // Full screen made by the window itself, where no window manager does it:
  // the size and place to go back to.
  bool coveringScreen_ = false;
  SDL_Rect beforeCovering_{};
};

WindowDevice::WindowDevice(const Sdl& sdl, WaitTimer& timer, FlashForm flash)
    : sdl_(sdl), timer_(timer), flashForm_(flash) {
  hold_.emplace(sdl_);
  if (!takeSurface()) throw PlatformError("cannot draw in the window (" + sdlError(sdl_) + ")");
}

// The window's pixels at its present size, and the fit of the picture in them.
bool WindowDevice::takeSurface() {
  if (surface_ != nullptr) return true;
  if (!hold_) return false;
  surface_ = sdl_.SDL_GetWindowSurface(window());
  if (surface_ == nullptr) return false;
  // The picture fits what X really gave the window, where SDL's surface is
  // the size it asked for.
  int width = surface_->w, height = surface_->h, xWidth = 0, xHeight = 0;
  if (xWindowSize(sdl_, window(), xWidth, xHeight)) {
    if (xWidth < width) width = xWidth;
    if (xHeight < height) height = xHeight;
  }
  setScale(scale_, fitPicture(width, height));
  surfaceFormat_ = SurfaceFormat{&sdl_, surface_->format};
  sink_.pitch = surface_->pitch;
  sink_.bytesPerPixel = surface_->format->BytesPerPixel;
  for (int i = 0; i < 16; ++i)
    sink_.colours[i] = sdl_.SDL_MapRGB(surface_->format, egaPalette[i].red, egaPalette[i].green,
                                       egaPalette[i].blue);
  sink_.mixed = mapMixed;
  sink_.format = &surfaceFormat_;
  redrawAll_ = true;
  return true;
}

// Brings shown_ up to date with the picture and its caret, noting in
// pending_ the regions of picture pixels that changed. Only the rows whose
// change counter moved are looked at, and the caret's old and new rows; a
// picture whose rows count nothing is compared whole. In a row, each cell's
// pixels are compared with those shown, and the changed pixels of a run of
// changed cells make one region.
void WindowDevice::compose(const Picture& picture) {
  const ShownCaret caret = caretOf(picture);
  const bool samePicture = &picture == composedPicture_;
  const bool moved = changedSinceShown(picture, composed_) || !samePicture;
  if (!moved && caret == shownCaret_) return;
  bool look[screenRows] = {};
  bool all = !samePicture;
  if (moved && !all) {
    bool counted = false;
    for (int row = 0; row < screenRows; ++row) {
      look[row] = picture.rowChanges[row] != shownRowChanges_[row];
      counted = counted || look[row];
    }
    all = !counted;  // a change no row counted: any row may hold it
  }
  if (shownCaret_.visible) look[shownCaret_.row] = true;
  if (caret.visible) look[caret.row] = true;
  composedPicture_ = &picture;
  shownCaret_ = caret;
  std::memcpy(shownRowChanges_, picture.rowChanges, sizeof shownRowChanges_);
  for (int row = 0; row < screenRows; ++row)
    if (all || look[row]) composeRow(picture, row);
}

// One text row of the picture into shown_, cell by cell (see compose).
void WindowDevice::composeRow(const Picture& picture, int row) {
  constexpr std::uint64_t colourBits = 0x0F0F0F0F0F0F0F0FULL;
  const int firstRun = pendingCount_;
  PixelRegion run;
  bool inRun = false;
  const auto endRun = [&] {
    if (!inRun) return;
    inRun = false;
    // A row of many short runs is sent as one: each rectangle costs the
    // display a request of its own.
    if (pendingCount_ - firstRun == runsPerRow) {
      PixelRegion& last = pending_[pendingCount_ - 1];
      if (run.left < last.left) last.left = run.left;
      if (run.right > last.right) last.right = run.right;
      if (run.top < last.top) last.top = run.top;
      if (run.bottom > last.bottom) last.bottom = run.bottom;
    } else {
      pending_[pendingCount_++] = run;
    }
  };
  const std::size_t rowStart = static_cast<std::size_t>(row) * cellPixels * pixelWidth;
  for (int column = 0; column < screenColumns; ++column) {
    const std::size_t cellStart = rowStart + static_cast<std::size_t>(column) * cellPixels;
    const bool caretHere =
        shownCaret_.visible && shownCaret_.row == row && shownCaret_.column == column;
    std::uint64_t differing = 0;  // the changed pixels' bytes, over the cell's lines
    int top = cellPixels, bottom = 0;
    for (int y = 0; y < cellPixels; ++y) {
      const std::size_t at = cellStart + static_cast<std::size_t>(y) * pixelWidth;
      std::uint64_t now = 0, was = 0;
      std::memcpy(&now, picture.pixels + at, sizeof now);
      now &= colourBits;
      // The caret takes the colour the next typed character will have.
      if (caretHere && y >= caretFirstRow) now = 0x0101010101010101ULL * shownCaret_.colour;
      std::memcpy(&was, shown_ + at, sizeof was);
      if (now == was) continue;
      std::memcpy(shown_ + at, &now, sizeof now);
      differing |= now ^ was;
      if (y < top) top = y;
      bottom = y + 1;
    }
    if (differing == 0) {
      endRun();
      continue;
    }
    ++pendingCells_;
    // Pixel x of the cell is byte x of each line (the machine is little-endian).
    const int left = column * cellPixels + std::countr_zero(differing) / 8;
    const int right = column * cellPixels + cellPixels - std::countl_zero(differing) / 8;
    const int rowTop = row * cellPixels;
    if (!inRun) {
      run = PixelRegion{left, right, rowTop + top, rowTop + bottom};
      inRun = true;
    } else {
      run.right = right;
      if (rowTop + top < run.top) run.top = rowTop + top;
      if (rowTop + bottom > run.bottom) run.bottom = rowTop + bottom;
    }
  }
  endRun();
}

// Brings the window up to date with shown_: all of it after a new size (or
// when most cells changed), else only the window pixels that depend on the
// changed picture pixels, one rectangle for each run of changed cells. A
// window pixel mixes the picture pixels around it, so a region takes in its
// neighbours' blended edges, drawn from shown_ as a full redraw draws them.
void WindowDevice::show() {
  const int count = pendingCount_;
  const bool most = pendingCells_ * 2 >= screenRows * screenColumns;
  pendingCount_ = 0;
  pendingCells_ = 0;
  if (!takeSurface()) return;
  if (!redrawAll_ && count == 0) {
    if (pushAgain_) sdl_.SDL_UpdateWindowSurface(window());
    pushAgain_ = false;
    return;
  }
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && sdl_.SDL_LockSurface(surface_) != 0) {
    redrawAll_ = true;  // what changed is drawn with the rest next time
    return;
  }
  const WindowFit& fit = scale_.fit;
  sink_.corner = static_cast<std::uint8_t*>(surface_->pixels) + fit.y * surface_->pitch +
                 fit.x * sink_.bytesPerPixel;
  SDL_Rect rectangles[pendingRoom];
  int shownCount = 0;
  if (redrawAll_ || most) {
    if (redrawAll_) sdl_.SDL_FillRect(surface_, nullptr, sink_.colours[0]);
    if (fit.width > 0) {
      // A flood fill of the flash covers the picture with one colour.
      bool oneColour = true;
      for (std::uint8_t pixel : shown_) {
        if (pixel != shown_[0]) {
          oneColour = false;
          break;
        }
      }
      SDL_Rect all{fit.x, fit.y, fit.width, fit.height};
      if (oneColour)
        sdl_.SDL_FillRect(surface_, &all, sink_.colours[shown_[0]]);
      else
        scaleRegion(shown_, scale_, wholeFit(scale_), sink_);
      rectangles[shownCount++] = all;
    }
  } else if (fit.width > 0) {
    for (int i = 0; i < count; ++i) {
      const PixelRegion region = regionShowing(scale_, pending_[i]);
      if (region == PixelRegion{}) continue;
      scaleRegion(shown_, scale_, region, sink_);
      rectangles[shownCount++] = SDL_Rect{fit.x + region.left, fit.y + region.top,
                                          region.right - region.left, region.bottom - region.top};
    }
  }
  if (locked) sdl_.SDL_UnlockSurface(surface_);
  if (redrawAll_ || pushAgain_)
    sdl_.SDL_UpdateWindowSurface(window());
  else if (shownCount > 0)
    sdl_.SDL_UpdateWindowSurfaceRects(window(), rectangles, shownCount);
  redrawAll_ = false;
  pushAgain_ = false;
}

// SDL asks the window manager for the full screen. With none there to make
// it so, the window covers the screen itself, and the second press gives
// the old size and place back.
void WindowDevice::toggleFullscreen() {
  if (coveringScreen_) {
    sdl_.SDL_SetWindowSize(window(), beforeCovering_.w, beforeCovering_.h);
    sdl_.SDL_SetWindowPosition(window(), beforeCovering_.x, beforeCovering_.y);
    coveringScreen_ = false;
  } else if ((sdl_.SDL_GetWindowFlags(window()) & SDL_WINDOW_FULLSCREEN) != 0) {
    sdl_.SDL_SetWindowFullscreen(window(), 0);
  } else if (SDL_Rect screen{};
             xWithoutFullscreenManager(sdl_, window()) &&
             sdl_.SDL_GetDisplayBounds(sdl_.SDL_GetWindowDisplayIndex(window()), &screen) == 0) {
    sdl_.SDL_GetWindowPosition(window(), &beforeCovering_.x, &beforeCovering_.y);
    sdl_.SDL_GetWindowSize(window(), &beforeCovering_.w, &beforeCovering_.h);
    sdl_.SDL_SetWindowPosition(window(), screen.x, screen.y);
    sdl_.SDL_SetWindowSize(window(), screen.w, screen.h);
    coveringScreen_ = true;
  } else {
    sdl_.SDL_SetWindowFullscreen(window(), SDL_WINDOW_FULLSCREEN_DESKTOP);
  }
  surface_ = nullptr;
}

// The window's pixels as the display shows them, written by the screenshot key.
void WindowDevice::takeScreenshot() {
  std::vector<std::uint8_t> rgb;
  const WindowFit& fit = scale_.fit;
  if (takeSurface() && fit.width > 0 && fit.height > 0) {
    rgb.resize(static_cast<std::size_t>(fit.width) * static_cast<std::size_t>(fit.height) * 3);
    scaleRegion(shown_, scale_, wholeFit(scale_), rgbSink(rgb.data(), fit.width * 3));
  }
  screenshot_.press(std::move(rgb), fit.width, fit.height);
}

void WindowDevice::showTitle(bool paused) {
  const std::string* word = screenshot_.title(timer_.nowMs());
  if (layout_.cyrillic == titleCyrillic_ && paused == titlePaused_ &&
      (word != nullptr ? *word : std::string()) == titleShown_)
    return;
  titleCyrillic_ = layout_.cyrillic;
  titlePaused_ = paused;
  titleShown_ = word != nullptr ? *word : std::string();
  const std::string title = word != nullptr ? *word : windowTitle(titleCyrillic_, titlePaused_);
  sdl_.SDL_SetWindowTitle(window(), title.c_str());
  xSetTitle(sdl_, window(), title);
}

void WindowDevice::takeKeyDown(const SDL_KeyboardEvent& event, WaitClock& clock, KeyQueue& queue) {
  const SDL_Keysym& keysym = event.keysym;
  // Right Ctrl pressed and let go alone switches the built-in layout.
  if (keysym.scancode != SDL_SCANCODE_RCTRL)
    otherKeyDown(layout_);
  else if (event.repeat == 0)
    rightCtrlDown(layout_);
  const WindowKey key =
      translateWindowKey(keysym.scancode, keysym.sym, keysym.mod, layout_.cyrillic);
  const std::int64_t nowMs = timer_.nowMs();
  switch (key.use) {
    case WindowKeyUse::fullscreen:
      // The window's own key: the game never sees it, and a held key toggles once.
      if (event.repeat == 0) toggleFullscreen();
      break;
    case WindowKeyUse::screenshot:
      if (event.repeat == 0) takeScreenshot();
      break;
    case WindowKeyUse::press:
      if (keyWentDown(clock, KeyDown::press, nowMs)) pushKey(queue, key.press);
      dropNextText_ = key.dropsText;
      break;
    case WindowKeyUse::typing:
      if (keyWentDown(clock, KeyDown::press, nowMs)) {
        textExpected_ = true;
        textKey_ = key.press;
      } else {
        dropNextText_ = true;  // the key that ended the pause types nothing
      }
      break;
    case WindowKeyUse::lone:
    case WindowKeyUse::pause:
      keyWentDown(clock, keyDownOf(key.use), nowMs);
      break;
  }
}

void WindowDevice::takeText(const char* text, bool fromKey, WaitClock& clock, KeyQueue& queue) {
  // Text from no key of its own (an input method) is a key going down too.
  if (!fromKey && !keyWentDown(clock, KeyDown::press, timer_.nowMs())) return;
  KeyPress presses[windowTextRoom];
  const int count = windowTextPresses(text, fromKey ? textKey_ : KeyPress{}, presses);
  for (int i = 0; i < count; ++i) pushKey(queue, presses[i]);
}

void WindowDevice::takeEvent(const SDL_Event& event, WaitClock& clock, KeyQueue& queue) {
  // What the key-down before said about its text holds for the next event only.
  const bool dropText = dropNextText_;
  const bool textExpected = textExpected_;
  dropNextText_ = false;
  textExpected_ = false;
  switch (event.type) {
    case SDL_QUIT:
      throw RunEnded{0};
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          throw RunEnded{0};
        case SDL_WINDOWEVENT_SIZE_CHANGED:
        case SDL_WINDOWEVENT_RESIZED:
          surface_ = nullptr;  // a new size: new pixels, drawn again from the picture
          break;
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
          pushAgain_ = true;
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
      takeKeyDown(event.key, clock, queue);
      break;
    case SDL_KEYUP:
      if (event.key.keysym.scancode == SDL_SCANCODE_RCTRL) rightCtrlUp(layout_);
      break;
    case SDL_TEXTINPUT:
      if (!dropText) takeText(event.text.text, textExpected, clock, queue);
      break;
    default:  // SDL_USEREVENT: a signal came, taken after every event
      if (PadDoings doings; hold_->pads.take(event, timer_.nowMs(), doings))
        takePad(doings, clock, queue);
      break;
  }
}

// A pad's buttons are keys going down. At the question the south button
// answers д and the east one н, each with Enter; the flash and the question
// take no steering and no fire, which would type into the answer.
void WindowDevice::takePad(const PadDoings& doings, WaitClock& clock, KeyQueue& queue) {
  constexpr KeyPress yes{0xA4, 0x26}, no{0xAD, 0x15};  // д and н, on the keys of L and Y
  const bool question = clock.what == WaitFor::keyWait;
  for (int i = 0; i < doings.count; ++i) {
    const PadDo& doing = doings.doings[i];
    const std::int64_t nowMs = timer_.nowMs();
    if (doing.action == PadAction::pause) {
      keyWentDown(clock, KeyDown::pause, nowMs);
      continue;
    }
    if (question && (doing.action == PadAction::fire || doing.action == PadAction::other)) {
      if (doing.action == PadAction::fire) hold_->pads.stopRepeats();
      if (keyWentDown(clock, KeyDown::press, nowMs)) {
        pushKey(queue, doing.action == PadAction::fire ? yes : no);
        pushKey(queue, pcKey::enter);
      }
      continue;
    }
    if (question || clock.what == WaitFor::flashFill || doing.action == PadAction::other) continue;
    if (!keyWentDown(clock, KeyDown::press, nowMs)) continue;
    switch (doing.direction) {
      case PadDirection::up:
        pushKey(queue, pcKey::up);
        break;
      case PadDirection::down:
        pushKey(queue, pcKey::down);
        break;
      case PadDirection::left:
        pushKey(queue, pcKey::left);
        break;
      case PadDirection::right:
        pushKey(queue, pcKey::right);
        break;
      case PadDirection::none:
        pushKey(queue, pcKey::space);
        break;
    }
  }
}

// Every look takes what SDL holds already. The display is asked for its
// events at a wait's first look (the key poll's only one) and whenever SDL
// did not sleep on it; a sleep in SDL asks it first thing, and so does its
// wake-up. A frame's pause asks it only when woken before its end (a pause
// longer than a frame, a sound to close): the keys typed meanwhile, a close,
// a new size or an expose are taken at the key poll, within a frame. A
// signal wakes every sleep: the one on the signals takes it, and the watch's
// thread sends SDL an event that says it came.
void WindowDevice::take(WaitClock& clock, KeyQueue& queue) {
  if (const int signal = signalled_; signal != 0) {
    signalled_ = 0;
    throw RunEnded{128 + signal};
  }
  const bool framePause = clock.what == WaitFor::framePause && !clock.paused;
  bool signalSaid = false;
  bool pumped = false;
  if (wokenByEvent_) {
    wokenByEvent_ = false;
    signalSaid = woken_.type == SDL_USEREVENT;
    takeEvent(woken_, clock, queue);
  } else if (framePause ? slept_ && !waitOver(clock, queue.count, timer_.nowMs())
                        : !slept_ || !sleepsInSdl_) {
    sdl_.SDL_PumpEvents();
    pumped = true;
  }
  // The pads are read wherever the display is asked, and at every look of
  // the waits that sleep in SDL, which asks the display alone.
  if (pumped || !framePause) hold_->pads.update();
  SDL_Event event;
  while (sdl_.SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    signalSaid = signalSaid || event.type == SDL_USEREVENT;
    takeEvent(event, clock, queue);
  }
  PadDoings repeats;
  hold_->pads.repeats(timer_.nowMs(), repeats);
  takePad(repeats, clock, queue);
  // The waits that sleep in SDL look for a signal at every look; the key
  // poll and a frame's pause when the watch said one came.
  if (signalSaid || (clock.what != WaitFor::keyPoll && !framePause)) {
    if (const int signal = hold_->signals.take(); signal != 0) throw RunEnded{128 + signal};
  }
  // An expose or a new size while the game waits: the same picture again.
  if (surface_ == nullptr || pushAgain_) show();
  showTitle(clock.paused);
  hold_->sound.closeWhenDone(timer_.nowMs());
  sleepsOnSignals_ = clock.what == WaitFor::framePause && !clock.paused;
}

void WindowDevice::sleep(int timeoutMs) {
  slept_ = true;
  sleepsInSdl_ = !sleepsOnSignals_;
  if (sleepsOnSignals_)
    signalled_ = hold_->signals.sleep(timeoutMs);
  else
    wokenByEvent_ = sdl_.SDL_WaitEventTimeout(&woken_, timeoutMs) != 0;
}

int WindowDevice::ownDeadlineMs(std::int64_t nowMs) {
  int dueMs = hold_->sound.msUntilClose(nowMs);
  // The title's word on a screenshot comes and goes on time too.
  if (const int titleMs = screenshot_.msUntilChange(nowMs);
      titleMs >= 0 && (dueMs < 0 || titleMs < dueMs))
    dueMs = titleMs;
  // SDL's sleep wakes for the display's events, never for a pad's: with one
  // open it wakes every frame to read it.
  if (!sleepsOnSignals_ && hold_->pads.open() == 0) return dueMs;
  // Asleep on the signals, the window hears nothing else for a frame at most.
  return dueMs >= 0 && dueMs < longestDeafMs ? dueMs : longestDeafMs;
}

void WindowDevice::collectKeys(KeyQueue& queue) {
  if (!hold_) return;  // closed: the program has ended
  WaitClock clock = startWait(WaitFor::keyPoll, 0, timer_.nowMs());
  slept_ = false;
  runWait(clock, queue, *this, timer_);
}

bool WindowDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  WaitClock clock = startWait(waitFor(kind), durationMs, timer_.nowMs());
  if (!hold_) return false;  // closed: nothing is shown any more
  // A fill of the flash left unseen: the window keeps what it showed, and
  // an expose meanwhile shows that again.
  if (showsFlashFill(flashPacing_, flashForm_, kind, durationMs, picture)) {
    compose(picture);
    show();
  }
  slept_ = false;
  runWait(clock, queue, *this, timer_);
  return endedByKey(clock);
}

}  // namespace

bool windowDisplayAnnounced() {
  return visibleDisplayAnnounced();
}

std::unique_ptr<Device> openWindowDevice(FlashForm flash) {
  static SystemWaitTimer systemTimer;
  return openWindowDevice(systemTimer, flash);
}

std::unique_ptr<Device> openWindowDevice(WaitTimer& timer, FlashForm flash) {
  return std::make_unique<WindowDevice>(loadSdl(), timer, flash);
}

}  // namespace snake40
