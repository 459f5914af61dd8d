// sdl_library.h -- SDL 2, loaded when the window opens
//
// The game in a terminal never maps SDL nor the many libraries it brings
// along: the window finds every call it makes in this table, filled once
// from the library on demand.
#pragma once

#include <SDL.h>

#include <string>

struct SDL_SysWMinfo;  // SDL_syswm.h brings Xlib's macros, which only the desktop's code may see

namespace snake40 {

#define SNAKE40_SDL_CALLS(X)      \
  X(SDL_GetVersion)               \
  X(SDL_GetError)                 \
  X(SDL_SetHint)                  \
  X(SDL_Init)                     \
  X(SDL_InitSubSystem)            \
  X(SDL_QuitSubSystem)            \
  X(SDL_Quit)                     \
  X(SDL_GetCurrentVideoDriver)    \
  X(SDL_GetDisplayUsableBounds)   \
  X(SDL_GetDisplayBounds)         \
  X(SDL_GetWindowDisplayIndex)    \
  X(SDL_CreateWindow)             \
  X(SDL_DestroyWindow)            \
  X(SDL_SetWindowTitle)           \
  X(SDL_SetWindowMinimumSize)     \
  X(SDL_GetWindowFlags)           \
  X(SDL_SetWindowFullscreen)      \
  X(SDL_GetWindowPosition)        \
  X(SDL_SetWindowPosition)        \
  X(SDL_GetWindowSize)            \
  X(SDL_SetWindowSize)            \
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
  X(SDL_PeepEvents)               \
  X(SDL_PumpEvents)               \
  X(SDL_PushEvent)                \
  X(SDL_WaitEventTimeout)         \
  X(SDL_OpenAudioDevice)          \
  X(SDL_CloseAudioDevice)         \
  X(SDL_QueueAudio)               \
  X(SDL_ClearQueuedAudio)         \
  X(SDL_PauseAudioDevice)

// The game controllers' calls.
#define SNAKE40_SDL_PAD_CALLS(X)   \
  X(SDL_GameControllerOpen)        \
  X(SDL_GameControllerClose)       \
  X(SDL_GameControllerUpdate)      \
  X(SDL_GameControllerGetJoystick) \
  X(SDL_JoystickInstanceID)

struct Sdl {
// A name being declared cannot stand in parentheses.
#define SNAKE40_SDL_POINTER(name) \
  decltype(&::name) name = nullptr;  // NOLINT(bugprone-macro-parentheses)
  SNAKE40_SDL_CALLS(SNAKE40_SDL_POINTER)
  SNAKE40_SDL_PAD_CALLS(SNAKE40_SDL_POINTER)
#undef SNAKE40_SDL_POINTER
  SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window*, SDL_SysWMinfo*) = nullptr;
};

// Loads the library and finds every call, once; throws PlatformError when it
// cannot (the library is not installed, or is not SDL 2).
const Sdl& loadSdl();

// A text for a one-line message on standard error (an SDL message, a
// setting quoted beside it), with its line breaks made blanks.
std::string oneLine(const char* text);

// SDL's last error, as one line.
std::string sdlError(const Sdl& sdl);

// Throws PlatformError saying that the X server of the display named went
// away (for the desktop's code, which cannot see the machine's seam).
[[noreturn]] void throwDisplayLost(const char* displayName);

}  // namespace snake40
