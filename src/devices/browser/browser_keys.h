// browser_keys.h -- a page's key event, as the PC keyboard would have given it
//
// Kept apart from the browser device and free of browser calls, so that every
// key a page can report can be tried on it in a plain test.
#pragma once

#include <cstdint>
#include <string_view>

#include "devices/common/wait_rule.h"
#include "platform/device.h"

namespace snake40 {

// The modifiers held with a key, as the page's keydown event reports them
// (AltGr, which types characters on many layouts, already taken off).
struct BrowserModifiers {
  bool ctrl = false;
  bool alt = false;
  bool meta = false;
  bool shift = false;
  bool capsLock = false;  // on; it inverts Shift for the Cyrillic letters
};

enum class BrowserKeyUse {
  press,         // goes into the keyboard queue
  modifierOnly,  // Shift, Ctrl or Alt alone: ends the start pause, queues nothing
  untyped,       // a character code page 866 lacks: taken from the browser, queues nothing
  pause,         // the PC's Pause key: the machine's, taken from the browser
  ignored,       // a key the game has no use for; the browser keeps it
};

struct BrowserKey {
  BrowserKeyUse use = BrowserKeyUse::ignored;
  KeyPress press;
  // What the key going down is to the machine: every key goes down, even one
  // the browser keeps (F12, the system key), and so ends the start pause.
  KeyDown down = KeyDown::press;
};

// Translates the event's key value (KeyboardEvent.key, UTF-8) and the key's
// place (KeyboardEvent.code): the named keys of the PC keyboard, and one typed
// character of any layout as its code page 866 byte. With the built-in
// Cyrillic layout on, the 33 letter places type their Cyrillic letters
// whatever the desktop's layout says. Ctrl with anything but the editor's
// keys, and Alt or the system key with anything, is left to the browser.
BrowserKey translateBrowserKey(std::string_view key, std::string_view code,
                               BrowserModifiers modifiers, bool cyrillic = false);

// The PC scan code of a key of the main block by its place (KeyboardEvent.code),
// or 0 for a place the table does not hold.
std::uint8_t pcScanCode(std::string_view code);

// The place of the Right Ctrl, which switches the Cyrillic layout.
inline constexpr std::string_view rightCtrlCode = "ControlRight";

// True when the page keeps the event from the browser: the game takes the key,
// so an arrow does not scroll, Tab does not move the focus and F5 does not reload.
inline bool browserTakesKey(BrowserKeyUse use) {
  return use == BrowserKeyUse::press || use == BrowserKeyUse::untyped ||
         use == BrowserKeyUse::pause;
}

}  // namespace snake40
