// window_device.cpp -- the game in a desktop window, through SDL2
//
// The window shows the 320x200 picture as the EGA monitor did: 16 colours,
// 4:3, hard pixel edges. Only the window pixels of what changed since the last
// wait are drawn again and sent to the display, so a frame in which the snake
// moves one cell costs next to nothing. Keys come from SDL's key and text
// events (window_keys), the beep from window_sound, the fixes for what
// desktops do from desktop; every wait runs in the devices' one wait loop.
// Each of what the window takes from the system has one owner, all of them
// held in one record that close() or any way out gives back.
#include "devices/window/window_device.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "devices/common/picture_scaler.h"
#include "devices/common/russian_layout.h"
#include "devices/common/system_clock.h"
#include "devices/common/wait_loop.h"
#include "devices/common/wait_rule.h"
#include "devices/common/window_fit.h"
#include "devices/window/desktop.h"
#include "devices/window/sdl_library.h"
#include "devices/window/window_keys.h"
#include "devices/window/window_signals.h"
#include "devices/window/window_sound.h"
#include "platform/ega_palette.h"
#include "platform/environment.h"

namespace snake40 {

namespace {

// The line editor's caret is an underline on the two lowest pixel rows of
// its cell, as the text cursor of an 8-line character cell was.
constexpr int caretFirstRow = 6;

bool caretShown(const Picture& picture) {
  return picture.caretVisible && picture.caretRow >= 1 && picture.caretRow <= screenRows &&
         picture.caretColumn >= 1 && picture.caretColumn <= screenColumns;
}

// A mix of colours in the surface's format, as SDL maps it.
struct SurfaceFormat {
  const Sdl* sdl = nullptr;
  const SDL_PixelFormat* format = nullptr;
};

std::uint32_t mapMixed(const void* format, Rgb colour) {
  const auto& surface = *static_cast<const SurfaceFormat*>(format);
  return surface.sdl->SDL_MapRGB(surface.format, colour.red, colour.green, colour.blue);
}

// The window opens at three times 320x240 where the desktop has room for
// it, else at the largest smaller multiple.
constexpr int openingSizes[][2] = {{960, 720}, {640, 480}, {320, 240}};
constexpr int minimumWidth = 320, minimumHeight = 240;
// Room left for the window's frame and the desktop's panels.
constexpr int frameAllowance = 64;

// The title says what the machine is doing outside the game's picture: the
// built-in Cyrillic layout on, the Pause key holding everything.
std::string titleFor(bool cyrillic, bool paused) {
  std::string title = "snake40";
  if (cyrillic) title += " \xe2\x80\x94 \xd0\xa0\xd0\xa3\xd0\xa1";                // — РУС
  if (paused) title += " \xe2\x80\x94 \xd0\xbf\xd0\xb0\xd1\x83\xd0\xb7\xd0\xb0";  // — пауза
  return title;
}

// SDL's video, started for as long as this lives. A lost X server takes the
// video with it: SDL is then left as the broken connection left it, since
// the program is on its way out.
class StartedVideo {
 public:
  StartedVideo(const Sdl& sdl, SignalWatch& signals);
  ~StartedVideo() {
    signals_.stop();  // its thread pushes SDL events: it ends before SDL does
    if (xDisplayLost()) return;
    try {
      sdl_.SDL_Quit();
    } catch (const PlatformError&) {
      // the server went away just now, as SDL gave it back
    }
  }
  StartedVideo(const StartedVideo&) = delete;
  StartedVideo& operator=(const StartedVideo&) = delete;

 private:
  const Sdl& sdl_;
  SignalWatch& signals_;
  // Xlib's handlers: both stay until SDL has quit.
  LateWakeUpsPassed lateWakeUpsPassed_;
  std::optional<LostDisplayLeft> lostDisplayLeft_;  // once SDL has started
};

StartedVideo::StartedVideo(const Sdl& sdl, SignalWatch& signals) : sdl_(sdl), signals_(signals) {
  sdl_.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  sdl_.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's pixels go to the display as they are: a 3D pipeline would
  // cost more for the few cells a frame changes, and on a machine without a
  // graphics card it is drawn by the processor.
  sdl_.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  keepToTheNamedScreen(sdl_);
  // SDL_VIDEODRIVER set by hand is obeyed as SDL always does.
  const bool driverChosen = environmentSet("SDL_VIDEODRIVER");
  if (!driverChosen) sdl_.SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriversToTry().c_str());
  if (sdl_.SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = sdlError(sdl_);
    if (driverChosen) throw PlatformError("no graphical display (" + why + ")");
    if (environmentSet("DISPLAY"))
      throw PlatformError("no graphical display at DISPLAY=" + oneLine(std::getenv("DISPLAY")) +
                          " (" + why + ")");
    if (environmentSet("WAYLAND_DISPLAY")) throw PlatformError("no Wayland display (" + why + ")");
    throw PlatformError("no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  lostDisplayLeft_.emplace();
}

// The window itself, open for as long as this lives; a lost X server took it
// with it.
class OpenWindow {
 public:
  explicit OpenWindow(const Sdl& sdl);
  ~OpenWindow() {
    if (xDisplayLost()) return;
    try {
      sdl_.SDL_DestroyWindow(window_);
    } catch (const PlatformError&) {
      // the server went away just now, as the window was given back
    }
  }
  OpenWindow(const OpenWindow&) = delete;
  OpenWindow& operator=(const OpenWindow&) = delete;
  SDL_Window* get() const { return window_; }

 private:
  const Sdl& sdl_;
  SDL_Window* window_ = nullptr;
};

OpenWindow::OpenWindow(const Sdl& sdl) : sdl_(sdl) {
  int width = openingSizes[0][0], height = openingSizes[0][1];
  SDL_Rect desk{};
  if (sdl_.SDL_GetDisplayUsableBounds(0, &desk) == 0) {
    for (const auto& size : openingSizes) {
      width = size[0];
      height = size[1];
      if (size[0] + frameAllowance <= desk.w && size[1] + frameAllowance <= desk.h) break;
    }
  }
  window_ = sdl_.SDL_CreateWindow(titleFor(false, false).c_str(), SDL_WINDOWPOS_CENTERED,
                                  SDL_WINDOWPOS_CENTERED, width, height, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr) throw PlatformError("cannot open the window (" + sdlError(sdl_) + ")");
  sdl_.SDL_SetWindowMinimumSize(window_, minimumWidth, minimumHeight);
}

// What the window takes from the system, each with its owner, in the order
// it is taken; given back in the reverse order, at close() or on any way out.
struct WindowHold {
  explicit WindowHold(const Sdl& sdl)
      : signals(sdl), video(sdl, signals), sound(sdl), window(sdl) {}
  // Before SDL starts a thread of its own: they all keep the signals blocked.
  SignalWatch signals;
  StartedVideo video;
  // The sound system is looked for before the window takes keys and text,
  // so that the first beep does not stop to do it.
  WindowSound sound;
  OpenWindow window;
};

class WindowDevice final : public Device, private WaitInput {
 public:
  WindowDevice(const Sdl& sdl, WaitTimer& timer);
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
  int ownDeadlineMs(std::int64_t nowMs) override { return hold_->sound.msUntilClose(nowMs); }
  void takeEvent(const SDL_Event& event, WaitClock& clock, KeyQueue& queue);
  void takeKeyDown(const SDL_KeyboardEvent& event, WaitClock& clock, KeyQueue& queue);
  void takeText(const char* text, bool fromKey, WaitClock& clock, KeyQueue& queue);
  void showTitle(bool paused);
  void toggleFullscreen();
  void compose(const Picture& picture);
  bool takeSurface();
  void show();

  const Sdl& sdl_;
  WaitTimer& timer_;
  SDL_Event woken_{};          // the event that ended the last sleep...
  bool wokenByEvent_ = false;  // ...if one did
  std::optional<WindowHold> hold_;

  // The window's pixels, in the display's own format; lost when the size changes.
  SDL_Surface* surface_ = nullptr;
  PictureScale scale_;
  SurfaceFormat surfaceFormat_;
  PixelSink sink_;          // the fit's rectangle of the surface
  bool redrawAll_ = true;   // the window's pixels no longer show shown_
  bool pushAgain_ = false;  // the display lost the window's pixels (an expose)

  // The picture to show (the framebuffer with the caret drawn in) and the one
  // the window's pixels show now.
  std::uint8_t next_[pixelWidth * pixelHeight] = {};
  std::uint8_t shown_[pixelWidth * pixelHeight] = {};
  ShownMark composed_;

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

  // Full screen made by the window itself, where no window manager does it:
  // the size and place to go back to.
  bool coveringScreen_ = false;
  SDL_Rect beforeCovering_{};
};

WindowDevice::WindowDevice(const Sdl& sdl, WaitTimer& timer) : sdl_(sdl), timer_(timer) {
  hold_.emplace(sdl_);
  if (!takeSurface()) throw PlatformError("cannot draw in the window (" + sdlError(sdl_) + ")");
  // The pointer plays no part: its events would only wake the waits.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION})
    sdl_.SDL_EventState(type, SDL_IGNORE);
  sdl_.SDL_StartTextInput();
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

// The framebuffer with the caret drawn in, when either has changed. The
// caret takes the colour the next typed character will have.
void WindowDevice::compose(const Picture& picture) {
  if (!changedSinceShown(picture, composed_)) return;
  for (int i = 0; i < pixelWidth * pixelHeight; ++i) next_[i] = picture.pixels[i] & 15;
  if (caretShown(picture)) {
    const auto colour = static_cast<std::uint8_t>(picture.caretColour & 15);
    const int left = (picture.caretColumn - 1) * cellPixels;
    for (int y = caretFirstRow; y < cellPixels; ++y)
      std::memset(next_ + ((picture.caretRow - 1) * cellPixels + y) * pixelWidth + left, colour,
                  cellPixels);
  }
}

// Brings the window up to date with next_: all of it after a new size, else
// only the window pixels of the picture's changed pixels, one rectangle for
// each text row that changed.
void WindowDevice::show() {
  if (!takeSurface()) return;
  if (!redrawAll_ && std::memcmp(next_, shown_, sizeof next_) == 0) {
    if (pushAgain_) sdl_.SDL_UpdateWindowSurface(window());
    pushAgain_ = false;
    return;
  }
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && sdl_.SDL_LockSurface(surface_) != 0) return;
  const WindowFit& fit = scale_.fit;
  sink_.corner = static_cast<std::uint8_t*>(surface_->pixels) + fit.y * surface_->pitch +
                 fit.x * sink_.bytesPerPixel;
  // A flood fill of the flash covers the picture with one colour.
  bool oneColour = true;
  for (std::uint8_t pixel : next_) {
    if (pixel != next_[0]) {
      oneColour = false;
      break;
    }
  }
  SDL_Rect rectangles[screenRows];
  int count = 0;
  if (redrawAll_ || oneColour) {
    std::memcpy(shown_, next_, sizeof shown_);
    if (redrawAll_) sdl_.SDL_FillRect(surface_, nullptr, sink_.colours[0]);
    if (fit.width > 0) {
      SDL_Rect all{fit.x, fit.y, fit.width, fit.height};
      if (oneColour)
        sdl_.SDL_FillRect(surface_, &all, sink_.colours[next_[0]]);
      else
        scaleRegion(shown_, scale_, wholeFit(scale_), sink_);
      rectangles[count++] = all;
    }
  } else if (fit.width > 0) {
    for (int band = 0; band < screenRows; ++band) {
      int left = pixelWidth, right = -1, top = -1, bottom = -1;
      for (int y = band * cellPixels; y < (band + 1) * cellPixels; ++y) {
        const std::uint8_t* now = next_ + y * pixelWidth;
        std::uint8_t* was = shown_ + y * pixelWidth;
        if (std::memcmp(now, was, pixelWidth) == 0) continue;
        int first = 0, last = pixelWidth - 1;
        while (now[first] == was[first]) ++first;
        while (now[last] == was[last]) --last;
        if (first < left) left = first;
        if (last > right) right = last;
        if (top < 0) top = y;
        bottom = y;
        std::memcpy(was, now, pixelWidth);
      }
      if (top < 0) continue;
      const PixelRegion region =
          regionShowing(scale_, PixelRegion{left, right + 1, top, bottom + 1});
      if (region == PixelRegion{}) continue;
      scaleRegion(shown_, scale_, region, sink_);
      rectangles[count++] = SDL_Rect{fit.x + region.left, fit.y + region.top,
                                     region.right - region.left, region.bottom - region.top};
    }
  }
  if (locked) sdl_.SDL_UnlockSurface(surface_);
  if (redrawAll_ || pushAgain_)
    sdl_.SDL_UpdateWindowSurface(window());
  else if (count > 0)
    sdl_.SDL_UpdateWindowSurfaceRects(window(), rectangles, count);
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

void WindowDevice::showTitle(bool paused) {
  if (layout_.cyrillic == titleCyrillic_ && paused == titlePaused_) return;
  titleCyrillic_ = layout_.cyrillic;
  titlePaused_ = paused;
  const std::string title = titleFor(titleCyrillic_, titlePaused_);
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
      break;
  }
}

void WindowDevice::take(WaitClock& clock, KeyQueue& queue) {
  if (wokenByEvent_) {
    wokenByEvent_ = false;
    takeEvent(woken_, clock, queue);
  }
  SDL_Event event;
  while (sdl_.SDL_PollEvent(&event) != 0) takeEvent(event, clock, queue);
  if (const int signal = hold_->signals.take(); signal != 0) throw RunEnded{128 + signal};
  // An expose or a new size while the game waits: the same picture again.
  if (surface_ == nullptr || pushAgain_) show();
  showTitle(clock.paused);
  hold_->sound.closeWhenDone(timer_.nowMs());
}

void WindowDevice::sleep(int timeoutMs) {
  wokenByEvent_ = sdl_.SDL_WaitEventTimeout(&woken_, timeoutMs) != 0;
}

void WindowDevice::collectKeys(KeyQueue& queue) {
  if (!hold_) return;  // closed: the program has ended
  WaitClock clock = startWait(WaitFor::keyPoll, 0, timer_.nowMs());
  runWait(clock, queue, *this, timer_);
}

bool WindowDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  WaitClock clock = startWait(waitFor(kind), durationMs, timer_.nowMs());
  if (!hold_) return false;  // closed: nothing is shown any more
  compose(picture);
  show();
  runWait(clock, queue, *this, timer_);
  return endedByKey(clock);
}

}  // namespace

bool windowDisplayAnnounced() {
  return visibleDisplayAnnounced();
}

std::unique_ptr<Device> openWindowDevice() {
  static SystemWaitTimer systemTimer;
  return openWindowDevice(systemTimer);
}

std::unique_ptr<Device> openWindowDevice(WaitTimer& timer) {
  return std::make_unique<WindowDevice>(loadSdl(), timer);
}

}  // namespace snake40
