// browser_keys.cpp -- the page's key names and typed characters as PC key presses
#include "devices/browser/browser_keys.h"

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

BrowserKey translateBrowserKey(std::string_view key, std::string_view code,
                               BrowserModifiers modifiers) {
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
  const long c = singleCharacter(key);
  if (c < 0) return BrowserKey{};  // Dead, Process, Unidentified, F12 and the rest
  const int byte = unicodeToCp866(static_cast<char32_t>(c));
  if (byte < 0 || !isTypedCharacter(static_cast<std::uint8_t>(byte)))
    return BrowserKey{BrowserKeyUse::untyped, {}, KeyDown::press};
  return BrowserKey{BrowserKeyUse::press, {static_cast<std::uint8_t>(byte), 0}, KeyDown::press};
}

}  // namespace snake40
