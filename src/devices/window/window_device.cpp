// window_device.cpp -- the game in a desktop window, through SDL2
//
// The window shows the 320x200 picture as the EGA monitor did: 16 colours,
// 4:3, hard pixel edges. Only the window pixels of what changed since the last
// wait are drawn again and sent to the display, so a frame in which the snake
// moves one cell costs next to nothing. Keys come from SDL's key and text
// events, the beep from a short square wave. SDL is loaded when the window
// opens, so the game in a terminal never maps it nor the many libraries it
// brings along.
#include "devices/window/window_device.h"

#include <SDL.h>
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/ega_palette.h"
#include "platform/environment.h"
#include "platform/picture_scaler.h"
#include "platform/system_clock.h"
#include "platform/window_fit.h"

namespace snake40 {

namespace {

// ---------------------------------------------------------------------------
// The library, loaded once on demand.

#define SNAKE40_SDL_CALLS(X)      \
  X(SDL_GetVersion)               \
  X(SDL_GetError)                 \
  X(SDL_SetHint)                  \
  X(SDL_Init)                     \
  X(SDL_InitSubSystem)            \
  X(SDL_QuitSubSystem)            \
  X(SDL_Quit)                     \
  X(SDL_GetDisplayUsableBounds)   \
  X(SDL_CreateWindow)             \
  X(SDL_DestroyWindow)            \
  X(SDL_SetWindowMinimumSize)     \
  X(SDL_GetWindowFlags)           \
  X(SDL_SetWindowFullscreen)      \
  X(SDL_GetWindowSurface)         \
  X(SDL_UpdateWindowSurface)      \
  X(SDL_UpdateWindowSurfaceRects) \
  X(SDL_LockSurface)              \
  X(SDL_UnlockSurface)            \
  X(SDL_FillRect)                 \
  X(SDL_MapRGB)                   \
  X(SDL_StartTextInput)           \
  X(SDL_StopTextInput)            \
  X(SDL_EventState)               \
  X(SDL_PollEvent)                \
  X(SDL_WaitEventTimeout)         \
  X(SDL_OpenAudioDevice)          \
  X(SDL_CloseAudioDevice)         \
  X(SDL_QueueAudio)               \
  X(SDL_ClearQueuedAudio)         \
  X(SDL_PauseAudioDevice)

struct Sdl {
#define SNAKE40_SDL_POINTER(name) decltype(&::name) name = nullptr;
  SNAKE40_SDL_CALLS(SNAKE40_SDL_POINTER)
#undef SNAKE40_SDL_POINTER
};

constexpr const char* sdlLibraryName = "libSDL2-2.0.so.0";

// Loads the library and finds every call, once; throws PlatformError when it
// cannot (the library is not installed, or is not SDL 2).
const Sdl& loadSdl() {
  static Sdl sdl;
  static std::string failure;
  static bool tried = false;
  if (!tried) {
    tried = true;
    // Never closed: SDL keeps threads and handlers of its own until exit.
    void* library = dlopen(sdlLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* why = dlerror();
      failure = std::string("no graphical display: cannot load ") + sdlLibraryName +
                (why ? std::string(" (") + why + ")" : std::string());
    }
#define SNAKE40_SDL_FIND(name)                                                             \
  if (failure.empty()) {                                                                   \
    sdl.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name));                 \
    if (sdl.name == nullptr)                                                               \
      failure = std::string("no graphical display: ") + sdlLibraryName + " has no " #name; \
  }
    SNAKE40_SDL_CALLS(SNAKE40_SDL_FIND)
#undef SNAKE40_SDL_FIND
    if (failure.empty()) {
      SDL_version version{};
      sdl.SDL_GetVersion(&version);
      if (version.major != 2)
        failure = "no graphical display: " + std::string(sdlLibraryName) + " is not SDL 2";
    }
  }
  if (!failure.empty()) throw PlatformError(failure);
  return sdl;
}

// SDL's messages are one line already; this keeps them so whatever comes.
std::string oneLine(const char* text) {
  std::string line = text ? text : "";
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  if (line.empty()) line = "unknown reason";
  return line;
}

// The displays to try, from what the desktop announces: X, Wayland, or with
// neither the console's own graphics. SDL would otherwise go on to its
// invisible stand-ins and open a window nobody sees, and a Wayland library
// tried without a Wayland session prints complaints of its own.
std::string displaysToTry() {
  std::string drivers;
  if (environmentSet("DISPLAY")) drivers = "x11";
  if (environmentSet("WAYLAND_DISPLAY")) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers.empty() ? "KMSDRM" : drivers;
}

// ---------------------------------------------------------------------------
// The picture.

// The line editor's caret is an underline on the two lowest pixel rows of
// its cell, as the text cursor of an 8-line character cell was.
constexpr int caretFirstRow = 6;

// The caret takes the colour of the text next to it: the cell under it when
// something was typed there, else the cell before it, which holds the blank
// after the question mark or the last character typed.
std::uint8_t caretColour(const Picture& picture) {
  const int row = picture.caretRow - 1, column = picture.caretColumn - 1;
  const Cell& under = picture.cells[row][column];
  std::uint8_t colour = under.character != 0 ? under.colour : 0;
  if (colour == 0 && column > 0) colour = picture.cells[row][column - 1].colour;
  return colour == 0 ? 15 : static_cast<std::uint8_t>(colour & 15);
}

bool caretShown(const Picture& picture) {
  return picture.caretVisible && picture.caretRow >= 1 && picture.caretRow <= screenRows &&
         picture.caretColumn >= 1 && picture.caretColumn <= screenColumns;
}

template <int Bytes>
void putPixel(std::uint8_t* at, Uint32 value) {
  if constexpr (Bytes == 4) {
    std::memcpy(at, &value, 4);
  } else if constexpr (Bytes == 2) {
    const auto narrow = static_cast<Uint16>(value);
    std::memcpy(at, &narrow, 2);
  } else if constexpr (Bytes == 3) {
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(value >> 16)};
    std::memcpy(at, bytes, 3);
  } else {
    *at = static_cast<std::uint8_t>(value);
  }
}

// ---------------------------------------------------------------------------
// The keyboard.

// The PC's scan code of a key by its place on the keyboard, for the keys
// that type characters: the typewriter block and the keypad.
struct PlacedKey {
  SDL_Scancode place;
  std::uint8_t scanCode;
};
constexpr PlacedKey typingKeys[] = {
    {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},           {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},       {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},           {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},           {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},           {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},           {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_KP_7, 0x47},        {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},        {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},        {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},        {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
};

std::uint8_t typingScanCode(SDL_Scancode place) {
  for (const PlacedKey& key : typingKeys)
    if (key.place == place) return key.scanCode;
  return 0;
}

// The keys that type no character, as the keyboard buffer held them: the
// control characters of Enter, Backspace, Tab and Esc, or 0 and the scan
// code, which some keys change when Ctrl is down.
struct EditingKey {
  SDL_Scancode place;
  std::uint8_t character;
  std::uint8_t scanCode;
  std::uint8_t scanCodeWithCtrl;  // 0: the same as without
};
constexpr EditingKey editingKeys[] = {
    {SDL_SCANCODE_RETURN, 13, 28, 0},    {SDL_SCANCODE_KP_ENTER, 13, 28, 0},
    {SDL_SCANCODE_BACKSPACE, 8, 14, 0},  {SDL_SCANCODE_TAB, 9, 15, 0},
    {SDL_SCANCODE_ESCAPE, 27, 1, 0},     {SDL_SCANCODE_UP, 0, 72, 0},
    {SDL_SCANCODE_DOWN, 0, 80, 0},       {SDL_SCANCODE_LEFT, 0, 75, 115},
    {SDL_SCANCODE_RIGHT, 0, 77, 116},    {SDL_SCANCODE_HOME, 0, 71, 119},
    {SDL_SCANCODE_END, 0, 79, 117},      {SDL_SCANCODE_PAGEUP, 0, 73, 132},
    {SDL_SCANCODE_PAGEDOWN, 0, 81, 118}, {SDL_SCANCODE_INSERT, 0, 82, 0},
    {SDL_SCANCODE_DELETE, 0, 83, 0},     {SDL_SCANCODE_F1, 0, 59, 0},
    {SDL_SCANCODE_F2, 0, 60, 0},         {SDL_SCANCODE_F3, 0, 61, 0},
    {SDL_SCANCODE_F4, 0, 62, 0},         {SDL_SCANCODE_F5, 0, 63, 0},
    {SDL_SCANCODE_F6, 0, 64, 0},         {SDL_SCANCODE_F7, 0, 65, 0},
    {SDL_SCANCODE_F8, 0, 66, 0},         {SDL_SCANCODE_F9, 0, 67, 0},
    {SDL_SCANCODE_F10, 0, 68, 0},        {SDL_SCANCODE_F12, 0, 134, 0},
};
// With Num Lock off the keypad's digits are the grey keys they stand in for.
constexpr EditingKey keypadEditingKeys[] = {
    {SDL_SCANCODE_KP_8, 0, 72, 0},   {SDL_SCANCODE_KP_2, 0, 80, 0},
    {SDL_SCANCODE_KP_4, 0, 75, 115}, {SDL_SCANCODE_KP_6, 0, 77, 116},
    {SDL_SCANCODE_KP_7, 0, 71, 119}, {SDL_SCANCODE_KP_1, 0, 79, 117},
    {SDL_SCANCODE_KP_9, 0, 73, 132}, {SDL_SCANCODE_KP_3, 0, 81, 118},
    {SDL_SCANCODE_KP_0, 0, 82, 0},   {SDL_SCANCODE_KP_PERIOD, 0, 83, 0},
};

template <std::size_t N>
const EditingKey* findEditingKey(const EditingKey (&keys)[N], SDL_Scancode place) {
  for (const EditingKey& key : keys)
    if (key.place == place) return &key;
  return nullptr;
}

// Keys that go down without giving the keyboard buffer anything: the
// modifiers and the locks. They still end the start pause.
bool isLoneKey(SDL_Scancode place) {
  switch (place) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

bool isFullscreenKey(const SDL_Keysym& key) {
  if (key.scancode == SDL_SCANCODE_F11) return true;
  return (key.scancode == SDL_SCANCODE_RETURN || key.scancode == SDL_SCANCODE_KP_ENTER) &&
         (key.mod & KMOD_ALT) != 0;
}

// The window opens at three times 320x240 where the desktop has room for
// it, else at the largest smaller multiple.
constexpr int openingSizes[][2] = {{960, 720}, {640, 480}, {320, 240}};
constexpr int minimumWidth = 320, minimumHeight = 240;
// Room left for the window's frame and the desktop's panels.
constexpr int frameAllowance = 64;

// The beep: a square wave near the PC speaker's usual tone.
constexpr int beepRate = 22050;
constexpr int beepHz = 750;
constexpr int beepMs = 100;
constexpr int beepSamples = beepRate * beepMs / 1000;
constexpr std::int16_t beepLevel = 6000;
// The audio device is given back this long after a beep has started, so
// that an idle game keeps no sound stream open.
constexpr int beepHoldMs = beepMs + 150;

// The sound library under SDL writes its complaints about a machine without
// a sound card to standard error; a missing card only means no beep.
void quietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}

void silenceSoundLibrary() {
  // Kept open: SDL may load the same library later and must find it quiet.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;  // no such library: nothing to silence
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
    set(quietSoundLibrary);
}

// SDL wakes its own event wait by sending the window an event over a second
// connection to the X server. When a key or the close button ends the
// program, that event can reach the server just after the window is gone,
// and X's standard answer to the error it causes, read as SDL quits, is to
// end the program with status 1. That one error is harmless and is let pass;
// every other goes to the handler there was before.
// X's error record and handler as Xlib declares them; its headers are left
// out because their macros (KeyPress among them) clash with the game's names.
struct XErrorRecord {
  int type;
  void* display;
  unsigned long resourceId;
  unsigned long serial;
  unsigned char errorCode;
  unsigned char requestCode;
  unsigned char minorCode;
};
using XErrorHandler = int (*)(void*, XErrorRecord*);
constexpr unsigned char xBadWindow = 3, xSendEvent = 25;
XErrorHandler earlierXErrorHandler = nullptr;

int passLateWakeUp(void* display, XErrorRecord* error) {
  if (error->requestCode == xSendEvent && error->errorCode == xBadWindow) return 0;
  return earlierXErrorHandler != nullptr ? earlierXErrorHandler(display, error) : 0;
}

void passLateWakeUps() {
  static bool done = false;
  if (done) return;
  void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (library == nullptr) return;  // not on X
  using SetHandler = XErrorHandler (*)(XErrorHandler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "XSetErrorHandler"))) {
    earlierXErrorHandler = set(passLateWakeUp);
    done = true;
  }
  dlclose(library);  // only drops the count taken here
}

class WindowDevice final : public Device {
 public:
  explicit WindowDevice(const Sdl& sdl) : sdl_(sdl) {
    try {
      open();
    } catch (...) {
      release();
      throw;
    }
  }
  ~WindowDevice() override { release(); }
  WindowDevice(const WindowDevice&) = delete;
  WindowDevice& operator=(const WindowDevice&) = delete;

  bool wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) override;
  void collectKeys(KeyQueue& queue) override;
  TimeOfDay timeOfDay() override { return localTimeOfDay(); }
  void beep() override;
  void close() override { release(); }

 private:
  void open();
  void release();
  // Returns true when a key went down.
  bool takeEvent(const SDL_Event& event, KeyQueue& queue);
  bool takeKeyDown(const SDL_KeyboardEvent& event, KeyQueue& queue);
  void takeText(const char* text, std::uint8_t scanCode, KeyQueue& queue);
  bool drainEvents(KeyQueue& queue);
  void toggleFullscreen();
  void compose(const Picture& picture);
  bool takeSurface();
  void show();
  void drawRegion(int left, int right, int top, int bottom);
  template <int Bytes>
  void drawRows(int left, int right, int top, int bottom);
  SDL_AudioDeviceID openBeepDevice();
  void closeAudioWhenDone();

  const Sdl& sdl_;
  bool videoStarted_ = false;
  SDL_Window* window_ = nullptr;

  // The window's pixels, in the display's own format; lost when the size changes.
  SDL_Surface* surface_ = nullptr;
  WindowFit fit_;
  std::vector<Tap> columnTaps_, rowTaps_;
  std::vector<int> columnFirstUse_, columnEndUse_, rowFirstUse_, rowEndUse_;
  Uint32 mappedPalette_[16] = {};
  bool redrawAll_ = true;   // the window's pixels no longer show shown_
  bool pushAgain_ = false;  // the display lost the window's pixels (an expose)

  // The picture to show (the framebuffer with the caret drawn in) and the one
  // the window's pixels show now.
  std::uint8_t next_[pixelWidth * pixelHeight] = {};
  std::uint8_t shown_[pixelWidth * pixelHeight] = {};
  bool composed_ = false;
  std::uint64_t composedGeneration_ = 0;
  bool composedCaret_ = false;
  int composedCaretRow_ = 0;
  int composedCaretColumn_ = 0;

  // A key that types a character goes down, and its text is the very next
  // event: the press is queued with the text and the scan code of that key.
  // Text that follows no key-down (an input method, a remapped key) has
  // scan code 0.
  std::uint8_t textScanCode_ = 0;
  // Ctrl with a letter is queued at its key-down; its text, if the system
  // sends one next, is not queued again.
  bool dropNextText_ = false;

  bool audioStarted_ = false;
  SDL_AudioDeviceID audio_ = 0;
  std::int64_t audioClosesAtMs_ = 0;
  std::int16_t beepWave_[beepSamples] = {};
};

void WindowDevice::open() {
  sdl_.SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // The window's pixels go to the display as they are: a 3D pipeline would
  // cost more for the few cells a frame changes, and on a machine without a
  // graphics card it is drawn by the processor.
  sdl_.SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Before SDL starts: SDL keeps the handler it finds and puts it back as it quits.
  passLateWakeUps();
  // SDL_VIDEODRIVER set by hand is obeyed as SDL always does.
  const bool driverChosen = environmentSet("SDL_VIDEODRIVER");
  if (!driverChosen) sdl_.SDL_SetHint(SDL_HINT_VIDEODRIVER, displaysToTry().c_str());
  if (sdl_.SDL_Init(SDL_INIT_VIDEO) != 0) {
    const std::string why = oneLine(sdl_.SDL_GetError());
    if (driverChosen) throw PlatformError("no graphical display (" + why + ")");
    if (environmentSet("DISPLAY"))
      throw PlatformError("no graphical display at DISPLAY=" + oneLine(std::getenv("DISPLAY")) +
                          " (" + why + ")");
    if (environmentSet("WAYLAND_DISPLAY")) throw PlatformError("no Wayland display (" + why + ")");
    throw PlatformError("no graphical display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
  }
  videoStarted_ = true;
  // The sound system is looked for now, before the window takes keys and
  // text, so that the first beep does not stop to do it (a device is opened
  // only for each beep). None found means no sound.
  silenceSoundLibrary();
  audioStarted_ = sdl_.SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  // A device is tried once now as well: where there is none, the sound
  // library's failed search would otherwise come at the first beep, and
  // done then it can leave the window's text input dropped.
  if (audioStarted_) {
    if (const SDL_AudioDeviceID probe = openBeepDevice(); probe != 0) {
      sdl_.SDL_CloseAudioDevice(probe);
    } else {
      sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioStarted_ = false;
    }
  }

  int width = openingSizes[0][0], height = openingSizes[0][1];
  SDL_Rect desk{};
  if (sdl_.SDL_GetDisplayUsableBounds(0, &desk) == 0) {
    for (const auto& size : openingSizes) {
      width = size[0];
      height = size[1];
      if (size[0] + frameAllowance <= desk.w && size[1] + frameAllowance <= desk.h) break;
    }
  }
  window_ = sdl_.SDL_CreateWindow("snake40", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                  height, SDL_WINDOW_RESIZABLE);
  if (window_ == nullptr)
    throw PlatformError("cannot open the window (" + oneLine(sdl_.SDL_GetError()) + ")");
  sdl_.SDL_SetWindowMinimumSize(window_, minimumWidth, minimumHeight);
  if (!takeSurface())
    throw PlatformError("cannot draw in the window (" + oneLine(sdl_.SDL_GetError()) + ")");

  // The pointer plays no part: its events would only wake the waits.
  for (Uint32 type : {SDL_MOUSEMOTION, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP, SDL_MOUSEWHEEL,
                      SDL_FINGERDOWN, SDL_FINGERUP, SDL_FINGERMOTION})
    sdl_.SDL_EventState(type, SDL_IGNORE);
  sdl_.SDL_StartTextInput();

  for (int i = 0; i < beepSamples; ++i)
    beepWave_[i] = (i * 2 * beepHz / beepRate) % 2 == 0 ? beepLevel : -beepLevel;
}

void WindowDevice::release() {
  if (audio_ != 0) sdl_.SDL_CloseAudioDevice(audio_);
  audio_ = 0;
  if (audioStarted_) sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
  audioStarted_ = false;
  surface_ = nullptr;  // belongs to the window
  if (window_ != nullptr) sdl_.SDL_DestroyWindow(window_);
  window_ = nullptr;
  if (videoStarted_) sdl_.SDL_Quit();
  videoStarted_ = false;
}

// The window's pixels at its present size, and the fit of the picture in them.
bool WindowDevice::takeSurface() {
  if (surface_ != nullptr) return true;
  if (window_ == nullptr) return false;
  surface_ = sdl_.SDL_GetWindowSurface(window_);
  if (surface_ == nullptr) return false;
  fit_ = fitPicture(surface_->w, surface_->h);
  if (fit_.width > 0) {
    makeTaps(pixelWidth, fit_.prescale, fit_.width, columnTaps_, columnFirstUse_, columnEndUse_);
    makeTaps(pixelHeight, fit_.prescale, fit_.height, rowTaps_, rowFirstUse_, rowEndUse_);
  }
  for (int i = 0; i < 16; ++i)
    mappedPalette_[i] = sdl_.SDL_MapRGB(surface_->format, egaPalette[i].red, egaPalette[i].green,
                                        egaPalette[i].blue);
  redrawAll_ = true;
  return true;
}

// The framebuffer with the caret drawn in, when either has changed.
void WindowDevice::compose(const Picture& picture) {
  const bool caret = caretShown(picture);
  if (composed_ && picture.generation == composedGeneration_ && caret == composedCaret_ &&
      (!caret ||
       (picture.caretRow == composedCaretRow_ && picture.caretColumn == composedCaretColumn_)))
    return;
  for (int i = 0; i < pixelWidth * pixelHeight; ++i) next_[i] = picture.pixels[i] & 15;
  if (caret) {
    const std::uint8_t colour = caretColour(picture);
    const int left = (picture.caretColumn - 1) * cellPixels;
    for (int y = caretFirstRow; y < cellPixels; ++y)
      std::memset(next_ + ((picture.caretRow - 1) * cellPixels + y) * pixelWidth + left, colour,
                  cellPixels);
  }
  composed_ = true;
  composedGeneration_ = picture.generation;
  composedCaret_ = caret;
  composedCaretRow_ = picture.caretRow;
  composedCaretColumn_ = picture.caretColumn;
}

template <int Bytes>
void WindowDevice::drawRows(int left, int right, int top, int bottom) {
  auto* const pixels = static_cast<std::uint8_t*>(surface_->pixels);
  const int pitch = surface_->pitch;
  const SDL_PixelFormat* format = surface_->format;
  for (int y = top; y < bottom; ++y) {
    const Tap& down = rowTaps_[static_cast<std::size_t>(y)];
    std::uint8_t* out = pixels + (fit_.y + y) * pitch + (fit_.x + left) * Bytes;
    // A row that shows one picture row unmixed, as the row above it did, is that row again.
    if (y > top && down.share == 0) {
      const Tap& above = rowTaps_[static_cast<std::size_t>(y - 1)];
      if (above.share == 0 && above.first == down.first) {
        std::memcpy(out, out - pitch, static_cast<std::size_t>(right - left) * Bytes);
        continue;
      }
    }
    const std::uint8_t* upper = shown_ + down.first * pixelWidth;
    const std::uint8_t* lower = shown_ + down.second * pixelWidth;
    for (int x = left; x < right; ++x, out += Bytes) {
      const Tap& across = columnTaps_[static_cast<std::size_t>(x)];
      const int a = upper[across.first], b = upper[across.second];
      const int c = lower[across.first], d = lower[across.second];
      if (a == b && a == c && a == d) {
        putPixel<Bytes>(out, mappedPalette_[a]);
        continue;
      }
      const Rgb mixed = mixPixels(a, b, c, d, across, down);
      putPixel<Bytes>(out, sdl_.SDL_MapRGB(format, mixed.red, mixed.green, mixed.blue));
    }
  }
}

// Draws the window pixels of the fit's rectangle from left to right and top
// to bottom (relative to the rectangle) from shown_.
void WindowDevice::drawRegion(int left, int right, int top, int bottom) {
  switch (surface_->format->BytesPerPixel) {
    case 4:
      drawRows<4>(left, right, top, bottom);
      break;
    case 3:
      drawRows<3>(left, right, top, bottom);
      break;
    case 2:
      drawRows<2>(left, right, top, bottom);
      break;
    default:
      drawRows<1>(left, right, top, bottom);
      break;
  }
}

// Brings the window up to date with next_: all of it after a new size, else
// only the window pixels of the picture's changed pixels, one rectangle for
// each text row that changed.
void WindowDevice::show() {
  if (!takeSurface()) return;
  if (!redrawAll_ && std::memcmp(next_, shown_, sizeof next_) == 0) {
    if (pushAgain_) sdl_.SDL_UpdateWindowSurface(window_);
    pushAgain_ = false;
    return;
  }
  const bool locked = SDL_MUSTLOCK(surface_);
  if (locked && sdl_.SDL_LockSurface(surface_) != 0) return;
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
    if (redrawAll_) sdl_.SDL_FillRect(surface_, nullptr, mappedPalette_[0]);
    if (fit_.width > 0) {
      SDL_Rect all{fit_.x, fit_.y, fit_.width, fit_.height};
      if (oneColour)
        sdl_.SDL_FillRect(surface_, &all, mappedPalette_[next_[0]]);
      else
        drawRegion(0, fit_.width, 0, fit_.height);
      rectangles[count++] = all;
    }
  } else if (fit_.width > 0) {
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
      const int fromX = columnFirstUse_[static_cast<std::size_t>(left)];
      const int toX = columnEndUse_[static_cast<std::size_t>(right)];
      const int fromY = rowFirstUse_[static_cast<std::size_t>(top)];
      const int toY = rowEndUse_[static_cast<std::size_t>(bottom)];
      drawRegion(fromX, toX, fromY, toY);
      rectangles[count++] = SDL_Rect{fit_.x + fromX, fit_.y + fromY, toX - fromX, toY - fromY};
    }
  }
  if (locked) sdl_.SDL_UnlockSurface(surface_);
  if (redrawAll_ || pushAgain_)
    sdl_.SDL_UpdateWindowSurface(window_);
  else if (count > 0)
    sdl_.SDL_UpdateWindowSurfaceRects(window_, rectangles, count);
  redrawAll_ = false;
  pushAgain_ = false;
}

void WindowDevice::toggleFullscreen() {
  const bool full = (sdl_.SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
  sdl_.SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  surface_ = nullptr;
}

bool WindowDevice::takeKeyDown(const SDL_KeyboardEvent& event, KeyQueue& queue) {
  const SDL_Keysym& key = event.keysym;
  if (isFullscreenKey(key)) {
    // The window's own key: the game never sees it, and a held key toggles once.
    if (event.repeat == 0) toggleFullscreen();
    return false;
  }
  if (isLoneKey(key.scancode)) return true;
  const bool ctrl = (key.mod & KMOD_CTRL) != 0;
  const EditingKey* editing = findEditingKey(editingKeys, key.scancode);
  if (editing == nullptr && (key.mod & KMOD_NUM) == 0)
    editing = findEditingKey(keypadEditingKeys, key.scancode);
  if (editing != nullptr) {
    const std::uint8_t scanCode =
        ctrl && editing->scanCodeWithCtrl != 0 ? editing->scanCodeWithCtrl : editing->scanCode;
    pushKey(queue, KeyPress{editing->character, scanCode});
    return true;
  }
  const std::uint8_t scanCode = typingScanCode(key.scancode);
  const bool typesText =
      scanCode != 0 || ((key.sym & SDLK_SCANCODE_MASK) == 0 && key.sym >= 32 && key.sym != 127);
  if (!typesText) return true;  // a key the PC did not have: it goes down, and that is all
  if (ctrl && (key.mod & KMOD_ALT) == 0) {
    // Ctrl with a letter is its control character; the system sends no text.
    std::uint8_t character = 0;
    if (key.sym >= 'a' && key.sym <= 'z')
      character = static_cast<std::uint8_t>(key.sym - 'a' + 1);
    else if (key.scancode >= SDL_SCANCODE_A && key.scancode <= SDL_SCANCODE_Z)
      character = static_cast<std::uint8_t>(key.scancode - SDL_SCANCODE_A + 1);
    pushKey(queue, KeyPress{character, scanCode});
    dropNextText_ = true;
    return true;
  }
  textScanCode_ = scanCode;
  return true;
}

void WindowDevice::takeText(const char* text, std::uint8_t scanCode, KeyQueue& queue) {
  const std::size_t length = std::strlen(text);
  std::size_t at = 0;
  while (at < length) {
    char32_t codePoint = 0;
    const int used = decodeUtf8(text + at, length - at, codePoint);
    if (used <= 0) {
      ++at;  // not UTF-8: skipped
      continue;
    }
    at += static_cast<std::size_t>(used);
    const int byte = unicodeToCp866(codePoint);
    // A character that code page 866 lacks is taken and ignored.
    if (byte >= 32) pushKey(queue, KeyPress{static_cast<std::uint8_t>(byte), scanCode});
    scanCode = 0;  // the rest of a composed text came from no key of its own
  }
}

bool WindowDevice::takeEvent(const SDL_Event& event, KeyQueue& queue) {
  // What the key-down before said about its text holds for the next event only.
  const std::uint8_t textScanCode = textScanCode_;
  const bool dropText = dropNextText_;
  textScanCode_ = 0;
  dropNextText_ = false;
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
      return false;
    case SDL_KEYDOWN:
      return takeKeyDown(event.key, queue);
    case SDL_TEXTINPUT:
      if (!dropText) takeText(event.text.text, textScanCode, queue);
      return true;
    default:
      return false;
  }
}

bool WindowDevice::drainEvents(KeyQueue& queue) {
  bool keyWentDown = false;
  SDL_Event event;
  while (sdl_.SDL_PollEvent(&event) != 0) keyWentDown = takeEvent(event, queue) || keyWentDown;
  return keyWentDown;
}

void WindowDevice::collectKeys(KeyQueue& queue) {
  drainEvents(queue);
  // An expose or a new size between waits: the picture shown last, again.
  if (surface_ == nullptr || pushAgain_) show();
}

bool WindowDevice::wait(WaitKind kind, int durationMs, const Picture& picture, KeyQueue& queue) {
  const std::int64_t deadlineMs = monotonicMs() + (durationMs > 0 ? durationMs : 0);
  compose(picture);
  show();
  bool keyWentDown = false;
  for (;;) {
    keyWentDown = drainEvents(queue) || keyWentDown;
    // An expose or a new size while the game waits: the same picture again.
    if (surface_ == nullptr || pushAgain_) show();
    closeAudioWhenDone();
    if (kind == WaitKind::startPause && keyWentDown) return true;
    if (kind == WaitKind::keyWait && queue.count > 0) return true;
    const std::int64_t nowMs = monotonicMs();
    std::int64_t timeoutMs = -1;  // the key wait has no deadline
    if (kind != WaitKind::keyWait) {
      if (nowMs >= deadlineMs) return false;
      timeoutMs = deadlineMs - nowMs;
    }
    if (audio_ != 0) {
      const std::int64_t untilClose = audioClosesAtMs_ > nowMs ? audioClosesAtMs_ - nowMs : 0;
      if (timeoutMs < 0 || untilClose < timeoutMs) timeoutMs = untilClose;
    }
    SDL_Event event;
    if (sdl_.SDL_WaitEventTimeout(&event, static_cast<int>(timeoutMs)) != 0)
      keyWentDown = takeEvent(event, queue) || keyWentDown;
  }
}

SDL_AudioDeviceID WindowDevice::openBeepDevice() {
  SDL_AudioSpec wanted{};
  wanted.freq = beepRate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 1;
  wanted.samples = 512;
  SDL_AudioSpec obtained{};
  // SDL converts to whatever the device takes.
  return sdl_.SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
}

void WindowDevice::beep() {
  if (!audioStarted_) return;  // no sound
  if (audio_ == 0) {
    audio_ = openBeepDevice();
    if (audio_ == 0) {
      // No device to play on: no sound, and no second try. The sound
      // library's failed search can leave the window's text input dropped
      // (typed letters then stop arriving), so it is started again.
      sdl_.SDL_QuitSubSystem(SDL_INIT_AUDIO);
      audioStarted_ = false;
      sdl_.SDL_StopTextInput();
      sdl_.SDL_StartTextInput();
      return;
    }
  }
  // A beep cuts the one before it short rather than queueing behind it.
  sdl_.SDL_ClearQueuedAudio(audio_);
  sdl_.SDL_QueueAudio(audio_, beepWave_, sizeof beepWave_);
  sdl_.SDL_PauseAudioDevice(audio_, 0);
  audioClosesAtMs_ = monotonicMs() + beepHoldMs;
}

void WindowDevice::closeAudioWhenDone() {
  if (audio_ == 0 || monotonicMs() < audioClosesAtMs_) return;
  sdl_.SDL_CloseAudioDevice(audio_);
  audio_ = 0;
}

}  // namespace

std::unique_ptr<Device> openWindowDevice() {
  return std::make_unique<WindowDevice>(loadSdl());
}

}  // namespace snake40
