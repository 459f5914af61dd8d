// sdl_library.cpp -- SDL 2, loaded when the window opens
#include "devices/window/sdl_library.h"

#include <dlfcn.h>

#include "platform/device.h"

namespace snake40 {

namespace {
constexpr const char* sdlLibraryName = "libSDL2-2.0.so.0";
}  // namespace

// The first call does the work and the statics keep its outcome, so a later call returns the same
// table or throws the same failure without loading again.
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
// Once failure holds a message, the remaining lookups are skipped: the first missing name is the
// one reported, and a null library never reaches dlsym.
#define SNAKE40_SDL_FIND(name)                                                             \
  if (failure.empty()) {                                                                   \
    sdl.name = reinterpret_cast<decltype(sdl.name)>(dlsym(library, #name));                \
    if (sdl.name == nullptr)                                                               \
      failure = std::string("no graphical display: ") + sdlLibraryName + " has no " #name; \
  }
    SNAKE40_SDL_CALLS(SNAKE40_SDL_FIND)
    SNAKE40_SDL_PAD_CALLS(SNAKE40_SDL_FIND)
    SNAKE40_SDL_FIND(SDL_GetWindowWMInfo)
#undef SNAKE40_SDL_FIND
    if (failure.empty()) {
      SDL_version version{};
      // Callable only because an empty failure means every pointer in the table was found.
      sdl.SDL_GetVersion(&version);
      if (version.major != 2)
        failure = "no graphical display: " + std::string(sdlLibraryName) + " is not SDL 2";
    }
  }
  if (!failure.empty()) throw PlatformError(failure);
  return sdl;
}

// Each break becomes one blank, so "a\r\nb" gives two blanks between the letters; null or empty
// text gives "unknown reason".
std::string oneLine(const char* text) {
  std::string line = text ? text : "";
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  if (line.empty()) line = "unknown reason";
  return line;
}

std::string sdlError(const Sdl& sdl) {
  return oneLine(sdl.SDL_GetError());
}

void throwDisplayLost(const char* displayName) {
  // A null name adds nothing to the message, since appending a null pointer to a string is
  // undefined.
  throw PlatformError(std::string("the X server of the display ") +
                      (displayName != nullptr ? displayName : "") + " went away");
}

}  // namespace snake40
