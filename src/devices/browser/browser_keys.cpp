// browser_keys.cpp -- the page's key names and typed characters as PC key presses
#include "devices/browser/browser_keys.h"

#include "platform/cp866.h"

namespace snake40 {

namespace {

struct NamedKey {
  std::string_view name;
  bool withCtrl;
  KeyPress press;
};

// The scan codes of the PC keyboard for the keys the game and its line editor know.
constexpr NamedKey namedKeys[] = {
    {"ArrowUp", false, {0, 72}},    {"ArrowDown", false, {0, 80}}, {"ArrowLeft", false, {0, 75}},
    {"ArrowRight", false, {0, 77}}, {"Home", false, {0, 71}},      {"End", false, {0, 79}},
    {"Insert", false, {0, 82}},     {"Delete", false, {0, 83}},    {"ArrowLeft", true, {0, 115}},
    {"ArrowRight", true, {0, 116}}, {"End", true, {0, 117}},       {"Enter", false, {13, 28}},
    {"Backspace", false, {8, 14}},  {"Tab", false, {9, 15}},       {"Escape", false, {27, 1}},
    {" ", false, {32, 57}},         {"F1", false, {0, 59}},        {"F2", false, {0, 60}},
    {"F3", false, {0, 61}},         {"F4", false, {0, 62}},        {"F5", false, {0, 63}},
    {"F6", false, {0, 64}},         {"F7", false, {0, 65}},        {"F8", false, {0, 66}},
    {"F9", false, {0, 67}},         {"F10", false, {0, 68}},
};

constexpr std::string_view modifierKeys[] = {"Shift", "Control", "Alt", "AltGraph"};

// The one code point of a key value that is a single character, or -1.
long singleCharacter(std::string_view key) {
  char32_t c = 0;
  const int used = decodeUtf8(key.data(), key.size(), c);
  if (used == 0 || static_cast<std::size_t>(used) != key.size()) return -1;
  return static_cast<long>(c);
}

}  // namespace

BrowserKey translateBrowserKey(std::string_view key, BrowserModifiers modifiers) {
  for (std::string_view modifier : modifierKeys)
    if (key == modifier) return BrowserKey{BrowserKeyUse::modifierOnly, {}};
  // Alt and the system key belong to the browser and the desktop.
  if (modifiers.alt || modifiers.meta) return BrowserKey{};
  for (const NamedKey& named : namedKeys)
    if (key == named.name && modifiers.ctrl == named.withCtrl)
      return BrowserKey{BrowserKeyUse::press, named.press};
  if (modifiers.ctrl) return BrowserKey{};
  const long c = singleCharacter(key);
  if (c < 0) return BrowserKey{};  // Dead, Process, Unidentified, F12 and the rest
  const int byte = unicodeToCp866(static_cast<char32_t>(c));
  if (byte < 32) return BrowserKey{BrowserKeyUse::untyped, {}};
  return BrowserKey{BrowserKeyUse::press, {static_cast<std::uint8_t>(byte), 0}};
}

}  // namespace snake40
