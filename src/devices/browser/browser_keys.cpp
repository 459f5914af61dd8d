// browser_keys.cpp -- the page's key names and typed characters as PC key presses
#include "devices/browser/browser_keys.h"

#include "devices/common/russian_layout.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace snake40 {

namespace {

struct NamedKey {
  std::string_view name;  // KeyboardEvent.key
  bool withCtrl;
  KeyPress press;
};

// Every key of the PC keyboard the page can take from the browser: not F11
// and F12 (full screen and the developer's tools), nor Ctrl with PgUp and
// PgDn (the browser's tabs, which never reach the page).
constexpr NamedKey namedKeys[] = {
    {"ArrowUp", false, pcKey::up},        {"ArrowDown", false, pcKey::down},
    {"ArrowLeft", false, pcKey::left},    {"ArrowRight", false, pcKey::right},
    {"Home", false, pcKey::home},         {"End", false, pcKey::end},
    {"PageUp", false, pcKey::pageUp},     {"PageDown", false, pcKey::pageDown},
    {"Insert", false, pcKey::ins},        {"Delete", false, pcKey::del},
    {"ArrowLeft", true, pcKey::ctrlLeft}, {"ArrowRight", true, pcKey::ctrlRight},
    {"End", true, pcKey::ctrlEnd},        {"Home", true, pcKey::ctrlHome},
    {"Enter", false, pcKey::enter},       {"Backspace", false, pcKey::backspace},
    {"Tab", false, pcKey::tab},           {"Escape", false, pcKey::esc},
    {" ", false, pcKey::space},           {"F1", false, pcKey::function(1)},
    {"F2", false, pcKey::function(2)},    {"F3", false, pcKey::function(3)},
    {"F4", false, pcKey::function(4)},    {"F5", false, pcKey::function(5)},
    {"F6", false, pcKey::function(6)},    {"F7", false, pcKey::function(7)},
    {"F8", false, pcKey::function(8)},    {"F9", false, pcKey::function(9)},
    {"F10", false, pcKey::function(10)},
};

// Shift, Ctrl and Alt alone: the game's own modifiers.
constexpr std::string_view modifierKeys[] = {"Shift", "Control", "Alt", "AltGraph"};

// The system key and the lock keys: the browser keeps them, and to the
// machine they are modifiers going down like Shift.
constexpr std::string_view lockAndSystemKeys[] = {
    "Meta", "OS", "Super", "Hyper", "CapsLock", "NumLock", "ScrollLock", "Fn", "FnLock",
};

struct KeyPlace {
  std::string_view code;  // KeyboardEvent.code
  std::uint8_t scanCode;
};

// The typing keys of the PC keyboard's main block, by their place.
constexpr KeyPlace keyPlaces[] = {
    {"Backquote", 0x29},    {"Digit1", 0x02}, {"Digit2", 0x03},    {"Digit3", 0x04},
    {"Digit4", 0x05},       {"Digit5", 0x06}, {"Digit6", 0x07},    {"Digit7", 0x08},
    {"Digit8", 0x09},       {"Digit9", 0x0A}, {"Digit0", 0x0B},    {"Minus", 0x0C},
    {"Equal", 0x0D},        {"KeyQ", 0x10},   {"KeyW", 0x11},      {"KeyE", 0x12},
    {"KeyR", 0x13},         {"KeyT", 0x14},   {"KeyY", 0x15},      {"KeyU", 0x16},
    {"KeyI", 0x17},         {"KeyO", 0x18},   {"KeyP", 0x19},      {"BracketLeft", 0x1A},
    {"BracketRight", 0x1B}, {"KeyA", 0x1E},   {"KeyS", 0x1F},      {"KeyD", 0x20},
    {"KeyF", 0x21},         {"KeyG", 0x22},   {"KeyH", 0x23},      {"KeyJ", 0x24},
    {"KeyK", 0x25},         {"KeyL", 0x26},   {"Semicolon", 0x27}, {"Quote", 0x28},
    {"Backslash", 0x2B},    {"KeyZ", 0x2C},   {"KeyX", 0x2D},      {"KeyC", 0x2E},
    {"KeyV", 0x2F},         {"KeyB", 0x30},   {"KeyN", 0x31},      {"KeyM", 0x32},
    {"Comma", 0x33},        {"Period", 0x34}, {"Slash", 0x35},     {"Space", 0x39},
};

// The one code point of a key value that is a single character, or -1.
long singleCharacter(std::string_view key) {
  char32_t c = 0;
  const int used = decodeUtf8(key.data(), key.size(), c);
  if (used == 0 || static_cast<std::size_t>(used) != key.size()) return -1;
  return static_cast<long>(c);
}

bool isOneOf(std::string_view key, const auto& names) {
  for (std::string_view name : names)
    if (key == name) return true;
  return false;
}

}  // namespace

std::uint8_t pcScanCode(std::string_view code) {
  for (const KeyPlace& place : keyPlaces)
    if (place.code == code) return place.scanCode;
  return 0;
}

BrowserKey translateBrowserKey(std::string_view key, std::string_view code,
                               BrowserModifiers modifiers, bool cyrillic) {
  if (code == "Pause" || key == "Pause")
    return BrowserKey{BrowserKeyUse::pause, {}, KeyDown::pause};
  if (isOneOf(key, modifierKeys))
    return BrowserKey{BrowserKeyUse::modifierOnly, {}, KeyDown::modifierAlone};
  if (isOneOf(key, lockAndSystemKeys))
    return BrowserKey{BrowserKeyUse::ignored, {}, KeyDown::modifierAlone};
  // Alt and the system key belong to the browser and the desktop.
  if (modifiers.alt || modifiers.meta) return BrowserKey{};
  for (const NamedKey& named : namedKeys)
    if (key == named.name && modifiers.ctrl == named.withCtrl)
      return BrowserKey{BrowserKeyUse::press, named.press, KeyDown::press};
  if (modifiers.ctrl) return BrowserKey{};
  const std::uint8_t scanCode = pcScanCode(code);
  if (cyrillic) {
    const std::uint8_t letter = cyrillicLetter(scanCode, modifiers.shift, modifiers.capsLock);
    if (letter != 0) return BrowserKey{BrowserKeyUse::press, {letter, scanCode}, KeyDown::press};
  }
  const long c = singleCharacter(key);
  if (c < 0) return BrowserKey{};  // Dead, Process, Unidentified, F12 and the rest
  const int byte = unicodeToCp866(static_cast<char32_t>(c));
  if (byte < 0 || !isTypedCharacter(static_cast<std::uint8_t>(byte)))
    return BrowserKey{BrowserKeyUse::untyped, {}, KeyDown::press};
  return BrowserKey{
      BrowserKeyUse::press, {static_cast<std::uint8_t>(byte), scanCode}, KeyDown::press};
}

}  // namespace snake40
