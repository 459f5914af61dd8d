// window_keys.h -- SDL's key events as the PC keyboard would have given them
//
// Kept apart from the window and free of SDL calls (it knows only SDL's key
// names), so that every key a desktop can send can be tried on it in a plain
// test. A key that types a character goes down first and its text comes in
// the next event: the press is made of both, the key's place giving the scan
// code and the desktop's layout the character. With the built-in Cyrillic
// layout on, the place gives the character too.
#pragma once

#include <SDL_keyboard.h>

#include <cstdint>
#include <string_view>

#include "devices/common/wait_rule.h"
#include "platform/device.h"

namespace snake40 {

enum class WindowKeyUse : std::uint8_t {
  press,       // its press goes into the buffer as the key goes down
  typing,      // types a character: its press comes with the text that follows
  lone,        // Shift, Ctrl, Alt, a lock, or a key the PC did not have: nothing for the buffer
  pause,       // the PC's Pause key, which belongs to the machine
  fullscreen,  // F11 or Alt+Enter: the window's own key, which the game never sees
  screenshot,  // F12 or Print Screen: the window's own too
};

struct WindowKey {
  WindowKeyUse use = WindowKeyUse::lone;
  // press: the press. typing: the scan code of the key's place, and the
  // character the built-in layout gives it (0: the desktop's text decides).
  KeyPress press;
  // press: the desktop may send text for this key next, which is this press
  // again (Ctrl with a letter) and is not queued.
  bool dropsText = false;
};

// Translates a key going down: its place (scancode), the desktop's key for
// it (keycode), the modifiers held and the Num Lock and Caps Lock states
// (SDL's mod), and whether the built-in Cyrillic layout is on.
WindowKey translateWindowKey(SDL_Scancode place, SDL_Keycode key, std::uint16_t modifiers,
                             bool cyrillic);

// What a key going down is to the rule of the waits; the window's own keys are none of them.
constexpr KeyDown keyDownOf(WindowKeyUse use) {
  return use == WindowKeyUse::pause  ? KeyDown::pause
         : use == WindowKeyUse::lone ? KeyDown::modifierAlone
                                     : KeyDown::press;
}

// The most characters one text event carries.
inline constexpr int windowTextRoom = 32;

// The presses of a text event, into out; returns how many. typed is the
// typing key that went down just before (scan code 0: text from no key, as
// an input method sends it); the text's first character is that key's, the
// rest came from no key of their own. Where the built-in layout gave the key
// a letter and the desktop typed a character of ASCII, the layout's letter is
// typed; a Cyrillic letter the desktop typed stays as it is. A character
// that code page 866 lacks is dropped.
int windowTextPresses(std::string_view utf8, KeyPress typed, KeyPress (&out)[windowTextRoom]);

}  // namespace snake40
