// desktop.h -- what the window does about the desktops it meets
//
// Each of these mends a way a desktop, a display server or a library under
// SDL would otherwise spoil the window: complaints of its own on standard
// error, an invisible window, a program ended by a harmless X error, a full
// screen that no window manager makes, a lost X server, a second X screen.
#pragma once

#include <string>

#include "devices/window/sdl_library.h"

namespace snake40 {

// The video drivers to offer SDL, from what the desktop announces: X, and
// Wayland only where its socket is there (a Wayland library tried without
// one prints complaints of its own); with neither, the console's graphics.
std::string videoDriversToTry();

// Whether the environment announces a display on which a visible window can
// appear: SDL_VIDEODRIVER naming a driver that shows one (not SDL's
// invisible dummy and offscreen), or without it DISPLAY or a Wayland socket.
bool visibleDisplayAnnounced();

// Made before SDL starts (SDL keeps the X error handler it finds and puts it
// back as it quits), and gone once it has quit: lets pass the one harmless X
// error of SDL's late wake-ups meanwhile. Nothing where the program is not on X.
class LateWakeUpsPassed {
 public:
  LateWakeUpsPassed();
  ~LateWakeUpsPassed();
  LateWakeUpsPassed(const LateWakeUpsPassed&) = delete;
  LateWakeUpsPassed& operator=(const LateWakeUpsPassed&) = delete;

 private:
  bool set_ = false;
};

// Made once SDL has started, and gone once it has quit: an X server that goes
// away meanwhile ends the run with one line, as any failure of the machine
// does, instead of Xlib's own words and exit. Xlib exits after its handler
// returns, so the handler never returns: it throws PlatformError from where
// Xlib found the connection broken, and the game's way out flushes the
// recording on its way to main. The display is never touched again (see
// xDisplayLost), and the handler stays for whatever thread meets it next.
class LostDisplayLeft {
 public:
  LostDisplayLeft();
  ~LostDisplayLeft();
  LostDisplayLeft(const LostDisplayLeft&) = delete;
  LostDisplayLeft& operator=(const LostDisplayLeft&) = delete;

 private:
  bool set_ = false;
};

// True once the X server has gone away: SDL's window and its video must be
// left as they are, since any call to them would meet the broken connection.
bool xDisplayLost();

// Before SDL starts: SDL 2.26 sees each X screen as a display of its own,
// all of them at 0,0, and so makes every window on the first. Where DISPLAY
// names another screen, SDL is shown that screen alone (XRandR's outputs,
// which would list them all, are not read), and the window opens there.
void keepToTheNamedScreen(const Sdl& sdl);

// The sound library under SDL writes its complaints about a machine without
// a sound card to standard error; a missing card only means no beep.
void silenceSoundLibrary();

// The size the X server gave the window, which SDL does not always know (it
// reports the full screen it asked for where nobody made it so). False when
// the window is not on X or X does not answer.
bool xWindowSize(const Sdl& sdl, SDL_Window* window, int& width, int& height);

// True on an X server where no window manager runs that makes windows full
// screen: the window must cover the screen itself.
bool xWithoutFullscreenManager(const Sdl& sdl, SDL_Window* window);

// Names the window on X in UTF-8 whatever the C library's locale: SDL
// converts the title to the locale's characters, and in the C locale (the
// game never sets one) a Cyrillic title is lost on the way.
void xSetTitle(const Sdl& sdl, SDL_Window* window, const std::string& utf8);

}  // namespace snake40
