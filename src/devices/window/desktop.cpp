// desktop.cpp -- what the window does about the desktops it meets
//
// The one file of the window that sees Xlib's declarations (SDL_syswm.h
// brings them): their macros, KeyPress among them, clash with the game's
// names, so nothing of the machine's seam is included here. libX11 is never
// linked: SDL has loaded it, and its calls are looked up there.
#include "devices/window/desktop.h"

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>

#include <atomic>
#include <string_view>

#include "platform/environment.h"

namespace snake40 {

namespace {

bool waylandSocketThere() {
  const char* name = environmentValue("WAYLAND_DISPLAY");
  if (name == nullptr) return false;
  std::string path = name;
  if (name[0] != '/') {
    const char* folder = environmentValue("XDG_RUNTIME_DIR");
    if (folder == nullptr) return false;
    path = std::string(folder) + "/" + name;
  }
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// SDL's drivers that open a window nobody sees.
bool invisibleDriver(std::string_view name) {
  for (std::string_view invisible : {"dummy", "evdev", "offscreen"})
    if (name.size() == invisible.size() &&
        strncasecmp(name.data(), invisible.data(), name.size()) == 0)
      return true;
  return false;
}

// The calls of libX11 the window makes itself, from the copy SDL loaded.
struct XCalls {
  decltype(&::XSetErrorHandler) setErrorHandler = nullptr;
  decltype(&::XSetIOErrorHandler) setIOErrorHandler = nullptr;
  decltype(&::XGetWindowAttributes) getWindowAttributes = nullptr;
  decltype(&::XGetWindowProperty) getWindowProperty = nullptr;
  decltype(&::XInternAtom) internAtom = nullptr;
  decltype(&::XChangeProperty) changeProperty = nullptr;
  decltype(&::XFlush) flush = nullptr;
  decltype(&::XFree) free = nullptr;
};

template <typename Call>
bool findX(void* library, const char* name, Call& call) {
  call = reinterpret_cast<Call>(dlsym(library, name));
  return call != nullptr;
}

// Null where libX11 is not loaded: not on X.
const XCalls* xCalls() {
  static XCalls calls;
  static bool found = false;
  if (!found) {
    // Kept: the calls must stay where they are (SDL holds the library anyway).
    void* library = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr) return nullptr;
    found = findX(library, "XSetErrorHandler", calls.setErrorHandler) &&
            findX(library, "XSetIOErrorHandler", calls.setIOErrorHandler) &&
            findX(library, "XGetWindowAttributes", calls.getWindowAttributes) &&
            findX(library, "XGetWindowProperty", calls.getWindowProperty) &&
            findX(library, "XInternAtom", calls.internAtom) &&
            findX(library, "XChangeProperty", calls.changeProperty) &&
            findX(library, "XFlush", calls.flush) && findX(library, "XFree", calls.free);
    if (!found) return nullptr;
  }
  return &calls;
}

// The X connection and window of an SDL window on X.
bool xWindowOf(const Sdl& sdl, SDL_Window* window, Display*& display, Window& xWindow) {
  SDL_SysWMinfo info{};
  SDL_VERSION(&info.version);
  if (window == nullptr || sdl.SDL_GetWindowWMInfo(window, &info) != SDL_TRUE ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  display = info.info.x11.display;
  xWindow = info.info.x11.window;
  return display != nullptr && xWindow != 0;
}

// What X says of an SDL window on X, with the calls and the connection to ask more.
bool xAttributes(const Sdl& sdl, SDL_Window* window, const XCalls*& x, Display*& display,
                 XWindowAttributes& attributes) {
  x = xCalls();
  Window xWindow = 0;
  return x != nullptr && xWindowOf(sdl, window, display, xWindow) &&
         x->getWindowAttributes(display, xWindow, &attributes) != 0;
}

// SDL wakes its own event wait by sending the window an event over a second
// connection to the X server. When a key or the close button ends the
// program, that event can reach the server just after the window is gone,
// and X's standard answer to the error it causes, read as SDL quits, is to
// end the program with status 1. That one error is harmless and is let pass;
// every other goes to the handler there was before.
XErrorHandler earlierXErrorHandler = nullptr;

int passLateWakeUp(Display* display, XErrorEvent* error) {
  if (error->request_code == X_SendEvent && error->error_code == BadWindow) return 0;
  return earlierXErrorHandler != nullptr ? earlierXErrorHandler(display, error) : 0;
}

std::atomic<bool> displayLost{false};
XIOErrorHandler earlierXIOErrorHandler = nullptr;

// Called by Xlib in whichever thread met the broken connection, which then
// exits once this returns: so it never returns.
int leaveForTheLostDisplay(Display* display) {
  displayLost = true;
  throwDisplayLost(display != nullptr ? DisplayString(display) : nullptr);
}

// The screen number at the end of an X display name (host:display.screen),
// or 0 where it names none.
long screenNamed(std::string_view name) {
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return 0;
  const std::size_t dot = name.find('.', colon);
  if (dot == std::string_view::npos || dot + 1 >= name.size()) return 0;
  long screen = 0;
  for (const char c : name.substr(dot + 1)) {
    if (c < '0' || c > '9' || screen > 1000000) return 0;  // Xlib itself refuses it
    screen = screen * 10 + (c - '0');
  }
  return screen;
}

}  // namespace

std::string videoDriversToTry() {
  std::string drivers;
  if (environmentSet("DISPLAY")) drivers = "x11";
  if (waylandSocketThere()) drivers += drivers.empty() ? "wayland" : ",wayland";
  return drivers.empty() ? "KMSDRM" : drivers;
}

bool visibleDisplayAnnounced() {
  const char* chosen = environmentValue("SDL_VIDEODRIVER");
  if (chosen == nullptr) return environmentSet("DISPLAY") || waylandSocketThere();
  // SDL tries the drivers of the list in turn, and no others.
  std::string_view list = chosen;
  while (!list.empty()) {
    const std::size_t comma = list.find(',');
    const std::string_view name = list.substr(0, comma);
    if (!name.empty() && !invisibleDriver(name)) return true;
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
  }
  return false;
}

LateWakeUpsPassed::LateWakeUpsPassed() {
  const XCalls* x = xCalls();
  if (x == nullptr) return;  // not on X
  earlierXErrorHandler = x->setErrorHandler(passLateWakeUp);
  set_ = true;
}

LateWakeUpsPassed::~LateWakeUpsPassed() {
  if (set_ && !displayLost) xCalls()->setErrorHandler(earlierXErrorHandler);
}

LostDisplayLeft::LostDisplayLeft() {
  const XCalls* x = xCalls();
  if (x == nullptr) return;  // not on X
  earlierXIOErrorHandler = x->setIOErrorHandler(leaveForTheLostDisplay);
  set_ = true;
}

LostDisplayLeft::~LostDisplayLeft() {
  if (set_ && !displayLost) xCalls()->setIOErrorHandler(earlierXIOErrorHandler);
}

bool xDisplayLost() {
  return displayLost;
}

void keepToTheNamedScreen(const Sdl& sdl) {
  const char* name = environmentValue("DISPLAY");
  // SDL_VIDEO_X11_XRANDR set by hand still says what SDL does.
  if (name != nullptr && screenNamed(name) > 0) sdl.SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

namespace {
void quietSoundLibrary(const char*, int, const char*, int, const char*, ...) {}
}  // namespace

void silenceSoundLibrary() {
  // Kept open: SDL may load the same library later and must find it quiet.
  void* library = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return;  // no such library: nothing to silence
  using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetHandler = int (*)(Handler);
  if (auto set = reinterpret_cast<SetHandler>(dlsym(library, "snd_lib_error_set_handler")))
    set(quietSoundLibrary);
}

bool xWindowSize(const Sdl& sdl, SDL_Window* window, int& width, int& height) {
  const XCalls* x = nullptr;
  Display* display = nullptr;
  XWindowAttributes attributes{};
  if (!xAttributes(sdl, window, x, display, attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return width > 0 && height > 0;
}

bool xWithoutFullscreenManager(const Sdl& sdl, SDL_Window* window) {
  const XCalls* x = nullptr;
  Display* display = nullptr;
  XWindowAttributes attributes{};
  if (!xAttributes(sdl, window, x, display, attributes)) return false;
  // A window manager that makes windows full screen says so on the root
  // window: the atoms it supports, the full-screen state among them.
  const Atom supported = x->internAtom(display, "_NET_SUPPORTED", True);
  const Atom fullscreen = x->internAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
  if (supported == None || fullscreen == None) return true;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  const int status = x->getWindowProperty(display, attributes.root, supported, 0, 4096, False,
                                          XA_ATOM, &type, &format, &count, &after, &data);
  bool found = false;
  if (status == Success && type == XA_ATOM && format == 32 && data != nullptr) {
    const auto* atoms = reinterpret_cast<const Atom*>(data);
    for (unsigned long i = 0; i < count && !found; ++i) found = atoms[i] == fullscreen;
  }
  if (data != nullptr) x->free(data);
  return !found;
}

void xSetTitle(const Sdl& sdl, SDL_Window* window, const std::string& utf8) {
  const XCalls* x = xCalls();
  Display* display = nullptr;
  Window xWindow = 0;
  if (x == nullptr || !xWindowOf(sdl, window, display, xWindow)) return;
  const Atom utf8String = x->internAtom(display, "UTF8_STRING", False);
  const auto* bytes = reinterpret_cast<const unsigned char*>(utf8.data());
  const int length = static_cast<int>(utf8.size());
  for (const char* name : {"_NET_WM_NAME", "WM_NAME"})
    x->changeProperty(display, xWindow, x->internAtom(display, name, False), utf8String, 8,
                      PropModeReplace, bytes, length);
  x->flush(display);
}

}  // namespace snake40
