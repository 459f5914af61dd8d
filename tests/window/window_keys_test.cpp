// window_keys_test.cpp -- SDL's key events become the PC's key presses
#include "devices/window/window_keys.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/pc_keys.h"

namespace snake40 {
namespace {

using Use = WindowKeyUse;

// Turns a WindowKey into one line of text, so a failed comparison prints readable keys. Both sides
// of the check pass through here, which makes equal text mean equal use, character, scan code and
// dropsText. A press of {1, 0x1E} that drops its text becomes "press {1, 0x1E} drops text".
std::string describe(const WindowKey& key) {
  // Indexed by the numeric value of the use, so the names must stand in the enum's order; a use
  // added to the enum needs its name here too, or the lookup reads past the end.
  static const char* const uses[] = {"press", "typing",     "lone",
                                     "pause", "fullscreen", "screenshot"};
  // Room to spare: the longest line for byte-sized values, "screenshot {255, 0xFF} drops text", is
  // 33 characters, and snprintf would cut a longer one short.
  char text[64];
  std::snprintf(text, sizeof text, "%s {%d, 0x%02X}%s", uses[static_cast<int>(key.use)],
                key.press.character, key.press.scanCode, key.dropsText ? " drops text" : "");
  return text;
}

// One key-down and what must come of it. The place is the physical key and the key is what the
// desktop's layout makes of it; the two differ in the row for Ctrl+C on a Russian desktop, where
// the place decides. The cyrillic flag switches on the game's built-in layout.
struct KeyCase {
  const char* name;
  SDL_Scancode place;
  SDL_Keycode key;
  Uint16 modifiers;
  bool cyrillic;
  WindowKey expected;
};

// Names for the cyrillic flag, so that a row says which layout is on.
constexpr bool latin = false, russian = true;

// A press whose text is not dropped. Rows for Ctrl with a letter spell out their WindowKey
// instead, because there dropsText is true.
WindowKey press(KeyPress p) {
  return WindowKey{Use::press, p, false};
}
// The scan code comes first here, the reverse of KeyPress, which begins with the character:
// typing(0x26, de) holds {0xA4, 0x26}. A letter of 0 means that the key-down fixes no character
// and the text that follows supplies it.
WindowKey typing(int scanCode, int layoutLetter = 0) {
  return WindowKey{
      Use::typing,
      KeyPress{static_cast<std::uint8_t>(layoutLetter), static_cast<std::uint8_t>(scanCode)},
      false};
}
// This and the next three carry an empty press, so a row expecting one of them also fails if a
// character or scan code comes along with the use.
constexpr WindowKey lone{Use::lone, {}, false};
constexpr WindowKey pause{Use::pause, {}, false};
constexpr WindowKey fullscreen{Use::fullscreen, {}, false};
constexpr WindowKey screenshot{Use::screenshot, {}, false};

// д Д ж х ё in code page 866.
constexpr int de = 0xA4, capitalDe = 0x84, zhe = 0xA6, kha = 0xE5, yo = 0xF1;

// Rows that differ in one thing show which input decides. Keypad 8 is the up arrow without Num
// Lock but types with it, under the same scan code 0x48. Shift and Caps Lock each give capital Д
// (0x84), and together cancel to д (0xA4). Ctrl gives a letter its place in the Latin alphabet, so
// L becomes 12 even with the Cyrillic layout on, while Ctrl with Alt counts as AltGr and types as
// usual.
TEST(TranslateWindowKey, GivesWhatEachKeyIsToThePc) {
  const KeyCase cases[] = {
      // The arrows; Shift with an arrow is that arrow, Ctrl has scan codes of its own.
      {"up", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, latin, press(pcKey::up)},
      {"down", SDL_SCANCODE_DOWN, SDLK_DOWN, KMOD_NONE, latin, press(pcKey::down)},
      {"left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_NONE, latin, press(pcKey::left)},
      {"right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, latin, press(pcKey::right)},
      {"shift up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LSHIFT, latin, press(pcKey::up)},
      {"shift left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RSHIFT, latin, press(pcKey::left)},
      {"ctrl left", SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL, latin, press(pcKey::ctrlLeft)},
      {"ctrl right", SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL, latin, press(pcKey::ctrlRight)},
      {"ctrl up", SDL_SCANCODE_UP, SDLK_UP, KMOD_LCTRL, latin, press(pcKey::up)},
      // The editing keys.
      {"home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_NONE, latin, press(pcKey::home)},
      {"end", SDL_SCANCODE_END, SDLK_END, KMOD_NONE, latin, press(pcKey::end)},
      {"ctrl home", SDL_SCANCODE_HOME, SDLK_HOME, KMOD_LCTRL, latin, press(pcKey::ctrlHome)},
      {"ctrl end", SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL, latin, press(pcKey::ctrlEnd)},
      {"page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_NONE, latin, press(pcKey::pageUp)},
      {"page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_NONE, latin, press(pcKey::pageDown)},
      {"ctrl page up", SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, KMOD_LCTRL, latin,
       press(pcKey::ctrlPageUp)},
      {"ctrl page down", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, KMOD_LCTRL, latin,
       press(pcKey::ctrlPageDown)},
      {"insert", SDL_SCANCODE_INSERT, SDLK_INSERT, KMOD_NONE, latin, press(pcKey::ins)},
      {"delete", SDL_SCANCODE_DELETE, SDLK_DELETE, KMOD_NONE, latin, press(pcKey::del)},
      // Keys with a control character.
      {"enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_NONE, latin, press(pcKey::enter)},
      {"keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_NONE, latin, press(pcKey::enter)},
      {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_NONE, latin,
       press(pcKey::backspace)},
      {"tab", SDL_SCANCODE_TAB, SDLK_TAB, KMOD_NONE, latin, press(pcKey::tab)},
      {"esc", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, KMOD_NONE, latin, press(pcKey::esc)},
      // The function keys; F11 and F12 are the window's own, and so is Print Screen.
      {"F1", SDL_SCANCODE_F1, SDLK_F1, KMOD_NONE, latin, press(pcKey::f1)},
      {"F10", SDL_SCANCODE_F10, SDLK_F10, KMOD_NONE, latin, press(pcKey::f10)},
      {"F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_NONE, latin, screenshot},
      {"ctrl F12", SDL_SCANCODE_F12, SDLK_F12, KMOD_LCTRL, latin, screenshot},
      {"print screen", SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN, KMOD_NONE, latin, screenshot},
      {"F11", SDL_SCANCODE_F11, SDLK_F11, KMOD_NONE, latin, fullscreen},
      {"alt enter", SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT, latin, fullscreen},
      {"alt keypad enter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT, latin, fullscreen},
      // The keypad: its digits are the grey keys while Num Lock is off.
      {"keypad 8", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NONE, latin, press(pcKey::up)},
      {"keypad 4 with ctrl", SDL_SCANCODE_KP_4, SDLK_KP_4, KMOD_LCTRL, latin,
       press(pcKey::ctrlLeft)},
      {"keypad 9", SDL_SCANCODE_KP_9, SDLK_KP_9, KMOD_NONE, latin, press(pcKey::pageUp)},
      {"keypad dot", SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NONE, latin, press(pcKey::del)},
      {"keypad 8 with num lock", SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM, latin, typing(0x48)},
      {"keypad plus", SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_NONE, latin, typing(0x4E)},
      // Keys that type: the place's scan code, the character from the text.
      {"space", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, latin, typing(0x39)},
      {"a", SDL_SCANCODE_A, SDLK_a, KMOD_NONE, latin, typing(0x1E)},
      {"shift a", SDL_SCANCODE_A, SDLK_a, KMOD_LSHIFT, latin, typing(0x1E)},
      {"7", SDL_SCANCODE_7, SDLK_7, KMOD_NONE, latin, typing(0x08)},
      {"a key of another layout", SDL_SCANCODE_INTERNATIONAL1, 0xE9, KMOD_NONE, latin, typing(0)},
      // Ctrl with a letter is its control character, at once.
      {"ctrl a", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL, latin, WindowKey{Use::press, {1, 0x1E}, true}},
      {"ctrl c on a Russian desktop layout", SDL_SCANCODE_C, 0x441, KMOD_LCTRL, latin,
       WindowKey{Use::press, {3, 0x2E}, true}},
      {"ctrl alt a (AltGr)", SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL | KMOD_LALT, latin, typing(0x1E)},
      // The built-in layout gives the 33 letter places their Cyrillic letters.
      {"l as д", SDL_SCANCODE_L, SDLK_l, KMOD_NONE, russian, typing(0x26, de)},
      {"shift l as Д", SDL_SCANCODE_L, SDLK_l, KMOD_LSHIFT, russian, typing(0x26, capitalDe)},
      {"caps lock l as Д", SDL_SCANCODE_L, SDLK_l, KMOD_CAPS, russian, typing(0x26, capitalDe)},
      {"shift and caps lock l as д", SDL_SCANCODE_L, SDLK_l, KMOD_RSHIFT | KMOD_CAPS, russian,
       typing(0x26, de)},
      {"; as ж", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, KMOD_NONE, russian, typing(0x27, zhe)},
      {"[ as х", SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_NONE, russian, typing(0x1A, kha)},
      {"the key left of 1 as ё", SDL_SCANCODE_GRAVE, SDLK_BACKQUOTE, KMOD_NONE, russian,
       typing(0x29, yo)},
      {"a digit as it is", SDL_SCANCODE_7, SDLK_7, KMOD_NONE, russian, typing(0x08)},
      {"the space bar as it is", SDL_SCANCODE_SPACE, SDLK_SPACE, KMOD_NONE, russian, typing(0x39)},
      {"an arrow as it is", SDL_SCANCODE_UP, SDLK_UP, KMOD_NONE, russian, press(pcKey::up)},
      {"ctrl l as a control character", SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL, russian,
       WindowKey{Use::press, {12, 0x26}, true}},
      // Keys that give the buffer nothing, and the machine's Pause.
      {"left shift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT, latin, lone},
      {"right ctrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, latin, lone},
      {"right ctrl, layout on", SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL, russian, lone},
      {"left alt", SDL_SCANCODE_LALT, SDLK_LALT, KMOD_LALT, latin, lone},
      {"system key", SDL_SCANCODE_LGUI, SDLK_LGUI, KMOD_LGUI, latin, lone},
      {"caps lock", SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK, KMOD_NONE, latin, lone},
      {"num lock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, KMOD_NUM, latin, lone},
      {"a key the PC did not have", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, KMOD_NONE, latin,
       lone},
      {"volume up", SDL_SCANCODE_VOLUMEUP, SDLK_VOLUMEUP, KMOD_NONE, latin, lone},
      {"pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_NONE, latin, pause},
      {"ctrl pause", SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL, latin, pause},
  };
  // EXPECT rather than ASSERT lets the loop go on after a mismatch, so one run names every failing
  // row.
  for (const KeyCase& c : cases) {
    const WindowKey got = translateWindowKey(c.place, c.key, c.modifiers, c.cyrillic);
    EXPECT_EQ(describe(got), describe(c.expected)) << c.name;
  }
}

// Every press made at a key-down, but for Ctrl with a letter, is a key of
// the PC keyboard table; no key of it but F11 and F12 stays out of the window's reach.
TEST(TranslateWindowKey, PressesComeFromThePcKeyboardTable) {
  // What the window can produce, gathered by the first loop and searched by the last. Duplicates
  // are harmless, since only presence counts.
  std::vector<KeyPress> reached;
  // Walks the whole numeric range, including numbers that SDL gives no key, so an unexpected press
  // from one of those shows up as well.
  for (int place = 0; place < SDL_NUM_SCANCODES; ++place) {
    // One modifier at a time is enough to bring out the Ctrl forms, such as Ctrl with an arrow,
    // which have scan codes of their own.
    for (Uint16 modifiers : {KMOD_NONE, KMOD_LSHIFT, KMOD_LCTRL, KMOD_NUM, KMOD_CAPS}) {
      const auto scancode = static_cast<SDL_Scancode>(place);
      // The layout's key is left unknown, so whatever is reached here is found from the place
      // alone.
      const WindowKey key = translateWindowKey(scancode, SDLK_UNKNOWN, modifiers, false);
      // Keys that type are passed over because their character is not settled yet, and presses
      // that drop text are the control characters of Ctrl with a letter.
      if (key.use != Use::press || key.dropsText) continue;
      EXPECT_NE(findPcKey(key.press), nullptr)
          << "scancode " << place << " gives " << describe(key);
      reached.push_back(key.press);
    }
  }
  // The space bar translates to typing, so the filter above drops it and it has to be added by
  // hand.
  reached.push_back(pcKey::space);  // a typed character: the space bar's text
  for (const PcKey& key : pcKeys) {
    // Modifiers alone give the buffer nothing, and the window keeps F11 for full screen and F12
    // for the screenshot, so none of these can be in the list.
    if (key.modifierAlone || key.press == pcKey::f11 || key.press == pcKey::f12) continue;
    bool found = false;
    for (KeyPress press : reached) found = found || press == key.press;
    EXPECT_TRUE(found) << key.name << " never reaches the window's buffer";
  }
}

// The text of one event, the press remembered from the key-down before it, and the presses
// expected. In typed, a character of 0 means the built-in layout chose no letter; an empty typed
// means no key made the text.
struct TextCase {
  const char* name;
  const char* text;
  KeyPress typed;
  std::vector<std::pair<int, int>> presses;  // character, scan code
};

// The first character that comes out takes the key's scan code and later ones get 0. A letter
// chosen by the built-in layout replaces a Latin first character but not a Cyrillic one: "ll" with
// {de, 0x26} gives {de, 0x26} and {'l', 0}, while a typed ж stays ж.
TEST(WindowTextPresses, TypeTheTextWithTheKeyThatMadeIt) {
  // The invalid byte and its "a" are two literals because a hex escape takes in every hex digit
  // after it, and "\xffa" would be read as one number. The skipped byte does not use up the scan
  // code, which still goes to the "a".
  const TextCase cases[] = {
      {"a letter", "a", {0, 0x1E}, {{'a', 0x1E}}},
      {"a capital", "A", {0, 0x1E}, {{'A', 0x1E}}},
      {"д from the desktop's layout", "\xd0\xb4", {0, 0x26}, {{de, 0x26}}},
      {"text from no key", "\xd0\xb4", {}, {{de, 0}}},
      {"a composed text", "\xd0\xb4\xd0\xbd", {0, 0x26}, {{de, 0x26}, {0xAD, 0}}},
      {"a character code page 866 lacks", "\xe2\x82\xac", {0, 0x12}, {}},
      {"bytes that are no UTF-8",
       "\xff"
       "a",
       {0, 0x1E},
       {{'a', 0x1E}}},
      {"the layout's д for the desktop's l", "l", {de, 0x26}, {{de, 0x26}}},
      {"the layout's Д for the desktop's L", "L", {capitalDe, 0x26}, {{capitalDe, 0x26}}},
      {"the layout's х for the desktop's [", "[", {kha, 0x1A}, {{kha, 0x1A}}},
      {"a Cyrillic letter the desktop typed stays", "\xd0\xb6", {de, 0x26}, {{zhe, 0x26}}},
      {"the layout's letter for the first character only",
       "ll",
       {de, 0x26},
       {{de, 0x26}, {'l', 0}}},
  };
  for (const TextCase& c : cases) {
    KeyPress out[windowTextRoom];
    // The count says how many entries were filled; the loop below reads no further.
    const int count = windowTextPresses(c.text, c.typed, out);
    std::vector<std::pair<int, int>> got;
    for (int i = 0; i < count; ++i) got.emplace_back(out[i].character, out[i].scanCode);
    EXPECT_EQ(got, c.presses) << c.name;
  }
}

// Each x would make one press, so the 40 must stay above windowTextRoom for this to show that the
// surplus is cut off and not written past the array.
TEST(WindowTextPresses, KeepsToTheRoomOfOneEvent) {
  const std::string text(40, 'x');
  KeyPress out[windowTextRoom];
  EXPECT_EQ(windowTextPresses(text, {}, out), windowTextRoom);
}

}  // namespace
}  // namespace snake40
