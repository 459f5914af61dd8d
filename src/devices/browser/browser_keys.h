// browser_keys.h -- a page's key event, as the PC keyboard would have given it
//
// Kept apart from the browser device and free of browser calls, so that every
// key a page can report can be tried on it in a plain test.
#pragma once

#include <string_view>

#include "platform/device.h"

namespace snake40 {

// The modifiers held with a key, as the page's keydown event reports them
// (AltGr, which types characters on many layouts, already taken off).
struct BrowserModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
};

enum class BrowserKeyUse {
  press,         // goes into the keyboard queue
  modifierOnly,  // Shift, Ctrl or Alt alone: ends the start pause, queues nothing
  untyped,       // a character code page 866 lacks: taken from the browser, queues nothing
  ignored,       // a key the game has no use for; the browser keeps it
};

struct BrowserKey {
  BrowserKeyUse use = BrowserKeyUse::ignored;
  KeyPress press;
};

// Translates the event's key value (KeyboardEvent.key, UTF-8): the named keys
// the game knows, and one typed character of any layout as its code page 866
// byte. Ctrl with anything but Left, Right and End, and Alt or the system key
// with anything, is left to the browser.
BrowserKey translateBrowserKey(std::string_view key, BrowserModifiers modifiers);

// True when the page keeps the event from the browser: the game takes the key,
// so an arrow does not scroll, Tab does not move the focus and F5 does not reload.
inline bool browserTakesKey(BrowserKeyUse use) {
  return use == BrowserKeyUse::press || use == BrowserKeyUse::untyped;
}

}  // namespace snake40
