// browser_keys_test.cpp -- the page's key events as the game's key presses
#include "devices/browser/browser_keys.h"

#include <gtest/gtest.h>

#include <string>

namespace snake40 {
namespace {

struct KeyCase {
  const char* key;  // KeyboardEvent.key
  BrowserModifiers modifiers;
  BrowserKeyUse use;
  int character;
  int scanCode;
};

// What the machine makes of a key the game takes: a modifier alone, or a
// key going down (the keys the browser keeps are tried below).
KeyDown expectedDown(const KeyCase& c) {
  return c.use == BrowserKeyUse::modifierOnly ? KeyDown::modifierAlone : KeyDown::press;
}

constexpr BrowserModifiers none{};
constexpr BrowserModifiers ctrl{true, false, false};
constexpr BrowserModifiers alt{false, true, false};
constexpr BrowserModifiers meta{false, false, true};

using Use = BrowserKeyUse;

const KeyCase keyCases[] = {
    // The arrows and the editing keys: extended keys, character 0.
    {"ArrowUp", none, Use::press, 0, 72},
    {"ArrowDown", none, Use::press, 0, 80},
    {"ArrowLeft", none, Use::press, 0, 75},
    {"ArrowRight", none, Use::press, 0, 77},
    {"Home", none, Use::press, 0, 71},
    {"End", none, Use::press, 0, 79},
    {"Insert", none, Use::press, 0, 82},
    {"Delete", none, Use::press, 0, 83},
    {"ArrowLeft", ctrl, Use::press, 0, 115},
    {"ArrowRight", ctrl, Use::press, 0, 116},
    {"End", ctrl, Use::press, 0, 117},
    {"Home", ctrl, Use::press, 0, 0x77},
    {"PageUp", none, Use::press, 0, 0x49},
    {"PageDown", none, Use::press, 0, 0x51},
    {"F1", none, Use::press, 0, 59},
    {"F5", none, Use::press, 0, 63},
    {"F10", none, Use::press, 0, 68},
    // Keys with a character and their scan code.
    {"Enter", none, Use::press, 13, 28},
    {"Backspace", none, Use::press, 8, 14},
    {"Tab", none, Use::press, 9, 15},
    {"Escape", none, Use::press, 27, 1},
    {" ", none, Use::press, 32, 57},
    // Typed text in any layout, as code page 866.
    {"d", none, Use::press, 'd', 0},
    {"D", none, Use::press, 'D', 0},
    {"?", none, Use::press, '?', 0},
    {"\xD0\xB4", none, Use::press, 0xA4, 0},      // д
    {"\xD0\xBD", none, Use::press, 0xAD, 0},      // н
    {"\xD0\x94", none, Use::press, 0x84, 0},      // Д
    {"\xD1\x91", none, Use::press, 0xF1, 0},      // ё
    {"\xE2\x84\x96", none, Use::press, 0xFC, 0},  // №, Shift+3 on the Russian layout
    // A character that code page 866 lacks is kept from the browser, and queues nothing.
    {"\xC3\xA9", none, Use::untyped, 0, 0},          // é
    {"\xE2\x82\xAC", none, Use::untyped, 0, 0},      // €
    {"\xF0\x9F\x98\x80", none, Use::untyped, 0, 0},  // an emoji, 4 bytes
    // Modifiers alone.
    {"Shift", none, Use::modifierOnly, 0, 0},
    {"Control", ctrl, Use::modifierOnly, 0, 0},
    {"Alt", alt, Use::modifierOnly, 0, 0},
    {"AltGraph", none, Use::modifierOnly, 0, 0},
    // The browser's and the desktop's own keys.
    {"r", ctrl, Use::ignored, 0, 0},
    {"\xD0\xB4", ctrl, Use::ignored, 0, 0},
    {"ArrowUp", ctrl, Use::ignored, 0, 0},
    {"ArrowLeft", alt, Use::ignored, 0, 0},
    {"F4", alt, Use::ignored, 0, 0},
    {"d", meta, Use::ignored, 0, 0},
    {"F11", none, Use::ignored, 0, 0},
    {"F12", none, Use::ignored, 0, 0},
    {"Dead", none, Use::ignored, 0, 0},
    {"Process", none, Use::ignored, 0, 0},
    {"Unidentified", none, Use::ignored, 0, 0},
    {"Meta", meta, Use::ignored, 0, 0},
    {"", none, Use::ignored, 0, 0},
    {"\xD0", none, Use::ignored, 0, 0},  // cut-off UTF-8
    {"ab", none, Use::ignored, 0, 0},
};

TEST(BrowserKeys, EveryKindOfKeyGivesThePressOfThePcKeyboard) {
  for (const KeyCase& c : keyCases) {
    SCOPED_TRACE(std::string("key \"") + c.key + "\" ctrl " + std::to_string(c.modifiers.ctrl) +
                 " alt " + std::to_string(c.modifiers.alt) + " meta " +
                 std::to_string(c.modifiers.meta));
    const BrowserKey key = translateBrowserKey(c.key, "", c.modifiers);
    EXPECT_EQ(key.use, c.use);
    EXPECT_EQ(key.press.character, c.character);
    EXPECT_EQ(key.press.scanCode, c.scanCode);
    // The browser keeps exactly the keys the game does not take.
    EXPECT_EQ(browserTakesKey(key.use), c.use == Use::press || c.use == Use::untyped);
    if (c.use != Use::ignored) {
      EXPECT_EQ(key.down, expectedDown(c));
    }
  }
}

// Every key goes down, even one the browser keeps: each ends the start
// pause. The system key and the lock keys are modifiers to the machine, so
// they do not end a Pause; the rest do. The PC's Pause key is known by its
// place, whatever the key value says (Ctrl+Pause is "Cancel"), and the
// browser never sees it.
TEST(BrowserKeys, KeysTheGameNeverSeesStillGoDown) {
  struct DownCase {
    const char* key;
    const char* code;
    BrowserModifiers modifiers;
    BrowserKeyUse use;
    KeyDown down;
  };
  const DownCase cases[] = {
      {"Meta", "MetaLeft", meta, Use::ignored, KeyDown::modifierAlone},
      {"OS", "OSLeft", none, Use::ignored, KeyDown::modifierAlone},
      {"CapsLock", "CapsLock", none, Use::ignored, KeyDown::modifierAlone},
      {"NumLock", "NumLock", none, Use::ignored, KeyDown::modifierAlone},
      {"ScrollLock", "ScrollLock", none, Use::ignored, KeyDown::modifierAlone},
      {"F11", "F11", none, Use::ignored, KeyDown::press},
      {"F12", "F12", none, Use::ignored, KeyDown::press},
      {"ContextMenu", "ContextMenu", none, Use::ignored, KeyDown::press},
      {"PageUp", "PageUp", ctrl, Use::ignored, KeyDown::press},
      {"r", "KeyR", ctrl, Use::ignored, KeyDown::press},
      {"Unidentified", "", none, Use::ignored, KeyDown::press},
      {"Process", "KeyD", none, Use::ignored, KeyDown::press},
      {"Pause", "Pause", none, Use::pause, KeyDown::pause},
      {"Cancel", "Pause", ctrl, Use::pause, KeyDown::pause},
      {"Pause", "", none, Use::pause, KeyDown::pause},
  };
  for (const DownCase& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.code);
    const BrowserKey key = translateBrowserKey(c.key, c.code, c.modifiers);
    EXPECT_EQ(key.use, c.use);
    EXPECT_EQ(browserTakesKey(key.use), c.use == Use::pause);
    EXPECT_EQ(key.down, c.down);
  }
}

// The built-in Cyrillic layout types by the key's place, whatever the
// desktop's layout put in the key value; every other key is unchanged.
TEST(BrowserKeys, TheCyrillicLayoutTypesByPlace) {
  struct LayoutCase {
    const char* key;
    const char* code;
    BrowserModifiers modifiers;
    bool cyrillic;
    BrowserKeyUse use;
    int character;
    int scanCode;
  };
  constexpr BrowserModifiers shift{false, false, false, true, false};
  constexpr BrowserModifiers caps{false, false, false, false, true};
  constexpr BrowserModifiers shiftCaps{false, false, false, true, true};
  const LayoutCase cases[] = {
      {"l", "KeyL", none, true, Use::press, 0xA4, 0x26},          // д
      {"y", "KeyY", none, true, Use::press, 0xAD, 0x15},          // н
      {"L", "KeyL", shift, true, Use::press, 0x84, 0x26},         // Д
      {"L", "KeyL", caps, true, Use::press, 0x84, 0x26},          // Caps Lock: Д
      {"l", "KeyL", shiftCaps, true, Use::press, 0xA4, 0x26},     // both: д
      {"\xD0\xB4", "KeyL", none, true, Use::press, 0xA4, 0x26},   // a Russian desktop's д
      {"`", "Backquote", none, true, Use::press, 0xF1, 0x29},     // ё
      {"[", "BracketLeft", none, true, Use::press, 0xE5, 0x1A},   // х
      {"]", "BracketRight", none, true, Use::press, 0xEA, 0x1B},  // ъ
      {";", "Semicolon", none, true, Use::press, 0xA6, 0x27},     // ж
      {"'", "Quote", none, true, Use::press, 0xED, 0x28},         // э
      {",", "Comma", none, true, Use::press, 0xA1, 0x33},         // б
      {".", "Period", none, true, Use::press, 0xEE, 0x34},        // ю
      {"1", "Digit1", none, true, Use::press, '1', 0x02},
      {"/", "Slash", none, true, Use::press, '/', 0x35},
      {" ", "Space", none, true, Use::press, 32, 57},
      {"ArrowUp", "ArrowUp", none, true, Use::press, 0, 72},
      {"l", "KeyL", ctrl, true, Use::ignored, 0, 0},  // Ctrl with a letter stays the browser's
      {"l", "KeyL", alt, true, Use::ignored, 0, 0},
      // Off: the key value, with the key's place for its scan code.
      {"l", "KeyL", none, false, Use::press, 'l', 0x26},
      {"\xD0\xB4", "KeyL", none, false, Use::press, 0xA4, 0x26},
      {"q", "KeyA", none, false, Use::press, 'q', 0x1E},  // AZERTY
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(std::string(c.code) + (c.cyrillic ? " Cyrillic" : " Latin") + " shift " +
                 std::to_string(c.modifiers.shift) + " caps " +
                 std::to_string(c.modifiers.capsLock));
    const BrowserKey key = translateBrowserKey(c.key, c.code, c.modifiers, c.cyrillic);
    EXPECT_EQ(key.use, c.use);
    EXPECT_EQ(key.press.character, c.character);
    EXPECT_EQ(key.press.scanCode, c.scanCode);
  }
}

}  // namespace
}  // namespace snake40
