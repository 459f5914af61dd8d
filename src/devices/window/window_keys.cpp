// window_keys.cpp -- SDL's key events as the PC keyboard would have given them
#include "devices/window/window_keys.h"

#include "devices/common/russian_layout.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace snake40 {

namespace {

// The PC's scan code of each key that types a character, by its place on
// the keyboard: the typewriter block and the keypad.
struct PlacedKey {
  SDL_Scancode place;
  // No row below uses 0, which leaves 0 free to mean that the place is not in the table.
  std::uint8_t scanCode;
};
// Two places may share a code: the backslash and the non-US hash are both 0x2B, the slash and the
// keypad's divide both 0x35. The table therefore reads from place to code only and cannot be
// turned round.
constexpr PlacedKey typingKeys[] = {
    {SDL_SCANCODE_1, 0x02},           {SDL_SCANCODE_2, 0x03},
    {SDL_SCANCODE_3, 0x04},           {SDL_SCANCODE_4, 0x05},
    {SDL_SCANCODE_5, 0x06},           {SDL_SCANCODE_6, 0x07},
    {SDL_SCANCODE_7, 0x08},           {SDL_SCANCODE_8, 0x09},
    {SDL_SCANCODE_9, 0x0A},           {SDL_SCANCODE_0, 0x0B},
    {SDL_SCANCODE_MINUS, 0x0C},       {SDL_SCANCODE_EQUALS, 0x0D},
    {SDL_SCANCODE_Q, 0x10},           {SDL_SCANCODE_W, 0x11},
    {SDL_SCANCODE_E, 0x12},           {SDL_SCANCODE_R, 0x13},
    {SDL_SCANCODE_T, 0x14},           {SDL_SCANCODE_Y, 0x15},
    {SDL_SCANCODE_U, 0x16},           {SDL_SCANCODE_I, 0x17},
    {SDL_SCANCODE_O, 0x18},           {SDL_SCANCODE_P, 0x19},
    {SDL_SCANCODE_LEFTBRACKET, 0x1A}, {SDL_SCANCODE_RIGHTBRACKET, 0x1B},
    {SDL_SCANCODE_A, 0x1E},           {SDL_SCANCODE_S, 0x1F},
    {SDL_SCANCODE_D, 0x20},           {SDL_SCANCODE_F, 0x21},
    {SDL_SCANCODE_G, 0x22},           {SDL_SCANCODE_H, 0x23},
    {SDL_SCANCODE_J, 0x24},           {SDL_SCANCODE_K, 0x25},
    {SDL_SCANCODE_L, 0x26},           {SDL_SCANCODE_SEMICOLON, 0x27},
    {SDL_SCANCODE_APOSTROPHE, 0x28},  {SDL_SCANCODE_GRAVE, 0x29},
    {SDL_SCANCODE_BACKSLASH, 0x2B},   {SDL_SCANCODE_NONUSHASH, 0x2B},
    {SDL_SCANCODE_Z, 0x2C},           {SDL_SCANCODE_X, 0x2D},
    {SDL_SCANCODE_C, 0x2E},           {SDL_SCANCODE_V, 0x2F},
    {SDL_SCANCODE_B, 0x30},           {SDL_SCANCODE_N, 0x31},
    {SDL_SCANCODE_M, 0x32},           {SDL_SCANCODE_COMMA, 0x33},
    {SDL_SCANCODE_PERIOD, 0x34},      {SDL_SCANCODE_SLASH, 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_SPACE, 0x39},
    {SDL_SCANCODE_KP_7, 0x47},        {SDL_SCANCODE_KP_8, 0x48},
    {SDL_SCANCODE_KP_9, 0x49},        {SDL_SCANCODE_KP_MINUS, 0x4A},
    {SDL_SCANCODE_KP_4, 0x4B},        {SDL_SCANCODE_KP_5, 0x4C},
    {SDL_SCANCODE_KP_6, 0x4D},        {SDL_SCANCODE_KP_PLUS, 0x4E},
    {SDL_SCANCODE_KP_1, 0x4F},        {SDL_SCANCODE_KP_2, 0x50},
    {SDL_SCANCODE_KP_3, 0x51},        {SDL_SCANCODE_KP_0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, 0x53},   {SDL_SCANCODE_NONUSBACKSLASH, 0x56},
    {SDL_SCANCODE_KP_DIVIDE, 0x35},
};

// Walks the table from the top and gives the first match, or 0 for a place it lacks;
// translateWindowKey then goes by the keycode to tell whether the key types anything.
std::uint8_t typingScanCode(SDL_Scancode place) {
  for (const PlacedKey& key : typingKeys)
    if (key.place == place) return key.scanCode;
  return 0;
}

// The keys that type no character, and what they are with Ctrl held (some
// keys have a scan code of their own then). Shift changes none of them: a
// Shift with an arrow is that arrow.
struct EditingKey {
  SDL_Scancode place;
  KeyPress press;
  // Filled in for every row, with the plain press repeated where Ctrl makes no difference, so that
  // the lookup needs no special case.
  KeyPress withCtrl;
};
// The keypad's Enter stands here and not in the Num Lock table, since that lock does not change
// it. F11 and F12 have no row: translateWindowKey takes them before it looks here.
constexpr EditingKey editingKeys[] = {
    {SDL_SCANCODE_RETURN, pcKey::enter, pcKey::enter},
    {SDL_SCANCODE_KP_ENTER, pcKey::enter, pcKey::enter},
    {SDL_SCANCODE_BACKSPACE, pcKey::backspace, pcKey::backspace},
    {SDL_SCANCODE_TAB, pcKey::tab, pcKey::tab},
    {SDL_SCANCODE_ESCAPE, pcKey::esc, pcKey::esc},
    {SDL_SCANCODE_UP, pcKey::up, pcKey::up},
    {SDL_SCANCODE_DOWN, pcKey::down, pcKey::down},
    {SDL_SCANCODE_LEFT, pcKey::left, pcKey::ctrlLeft},
    {SDL_SCANCODE_RIGHT, pcKey::right, pcKey::ctrlRight},
    {SDL_SCANCODE_HOME, pcKey::home, pcKey::ctrlHome},
    {SDL_SCANCODE_END, pcKey::end, pcKey::ctrlEnd},
    {SDL_SCANCODE_PAGEUP, pcKey::pageUp, pcKey::ctrlPageUp},
    {SDL_SCANCODE_PAGEDOWN, pcKey::pageDown, pcKey::ctrlPageDown},
    {SDL_SCANCODE_INSERT, pcKey::ins, pcKey::ins},
    {SDL_SCANCODE_DELETE, pcKey::del, pcKey::del},
    {SDL_SCANCODE_F1, pcKey::function(1), pcKey::function(1)},
    {SDL_SCANCODE_F2, pcKey::function(2), pcKey::function(2)},
    {SDL_SCANCODE_F3, pcKey::function(3), pcKey::function(3)},
    {SDL_SCANCODE_F4, pcKey::function(4), pcKey::function(4)},
    {SDL_SCANCODE_F5, pcKey::function(5), pcKey::function(5)},
    {SDL_SCANCODE_F6, pcKey::function(6), pcKey::function(6)},
    {SDL_SCANCODE_F7, pcKey::function(7), pcKey::function(7)},
    {SDL_SCANCODE_F8, pcKey::function(8), pcKey::function(8)},
    {SDL_SCANCODE_F9, pcKey::function(9), pcKey::function(9)},
    {SDL_SCANCODE_F10, pcKey::function(10), pcKey::function(10)},
};
// With Num Lock off the keypad's digits are the grey keys they stand in for.
constexpr EditingKey keypadEditingKeys[] = {
    {SDL_SCANCODE_KP_8, pcKey::up, pcKey::up},
    {SDL_SCANCODE_KP_2, pcKey::down, pcKey::down},
    {SDL_SCANCODE_KP_4, pcKey::left, pcKey::ctrlLeft},
    {SDL_SCANCODE_KP_6, pcKey::right, pcKey::ctrlRight},
    {SDL_SCANCODE_KP_7, pcKey::home, pcKey::ctrlHome},
    {SDL_SCANCODE_KP_1, pcKey::end, pcKey::ctrlEnd},
    {SDL_SCANCODE_KP_9, pcKey::pageUp, pcKey::ctrlPageUp},
    {SDL_SCANCODE_KP_3, pcKey::pageDown, pcKey::ctrlPageDown},
    {SDL_SCANCODE_KP_0, pcKey::ins, pcKey::ins},
    {SDL_SCANCODE_KP_PERIOD, pcKey::del, pcKey::del},
};

// The array's length is deduced, so one search serves both tables. The result points into a
// constant table and stays valid; it is null when the place has no row.
template <std::size_t N>
const EditingKey* findEditingKey(const EditingKey (&keys)[N], SDL_Scancode place) {
  for (const EditingKey& key : keys)
    if (key.place == place) return &key;
  return nullptr;
}

// Keys that go down without giving the keyboard buffer anything: the
// modifiers and the locks. They still end the start pause.
bool isLoneKey(SDL_Scancode place) {
  switch (place) {
    case SDL_SCANCODE_LSHIFT:
    case SDL_SCANCODE_RSHIFT:
    case SDL_SCANCODE_LCTRL:
    case SDL_SCANCODE_RCTRL:
    case SDL_SCANCODE_LALT:
    case SDL_SCANCODE_RALT:
    case SDL_SCANCODE_LGUI:
    case SDL_SCANCODE_RGUI:
    case SDL_SCANCODE_MODE:
    case SDL_SCANCODE_CAPSLOCK:
    case SDL_SCANCODE_NUMLOCKCLEAR:
    case SDL_SCANCODE_SCROLLLOCK:
      return true;
    default:
      return false;
  }
}

// F11 counts whatever modifiers are held, Enter only with an Alt, left or right. Enter without Alt
// falls through to the editing keys.
bool isFullscreenKey(SDL_Scancode place, std::uint16_t modifiers) {
  if (place == SDL_SCANCODE_F11) return true;
  return (place == SDL_SCANCODE_RETURN || place == SDL_SCANCODE_KP_ENTER) &&
         (modifiers & KMOD_ALT) != 0;
}

}  // namespace

WindowKey translateWindowKey(SDL_Scancode place, SDL_Keycode key, std::uint16_t modifiers,
                             bool cyrillic) {
  // The order of these tests matters. Enter is also an editing key, so Alt+Enter has to be caught
  // here, or it would reach the game as a plain Enter.
  if (isFullscreenKey(place, modifiers)) return WindowKey{WindowKeyUse::fullscreen, {}, false};
  if (place == SDL_SCANCODE_F12 || place == SDL_SCANCODE_PRINTSCREEN)
    return WindowKey{WindowKeyUse::screenshot, {}, false};
  if (place == SDL_SCANCODE_PAUSE) return WindowKey{WindowKeyUse::pause, {}, false};
  if (isLoneKey(place)) return WindowKey{};
  const bool ctrl = (modifiers & KMOD_CTRL) != 0;
  const EditingKey* editing = findEditingKey(editingKeys, place);
  // This comes before typingScanCode, which knows the keypad's digits too. With Num Lock off
  // keypad 4 becomes left, or ctrlLeft with Ctrl; with it on, the search is skipped and the key
  // types with scan code 0x4B. Keypad 5 has no editing row and goes on to typing either way.
  if (editing == nullptr && (modifiers & KMOD_NUM) == 0)
    editing = findEditingKey(keypadEditingKeys, place);
  if (editing != nullptr)
    return WindowKey{WindowKeyUse::press, ctrl ? editing->withCtrl : editing->press, false};
  const std::uint8_t scanCode = typingScanCode(place);
  // A place outside the table still types when the desktop's layout gives it a character. SDL
  // marks the keycodes that stand for no character with SDLK_SCANCODE_MASK; below 32 and at 127
  // lie control characters. Such a key goes on with scan code 0.
  const bool typesText =
      scanCode != 0 || ((key & SDLK_SCANCODE_MASK) == 0 && key >= 32 && key != 127);
  if (!typesText) return WindowKey{};  // a key the PC did not have: it goes down, and that is all
  // Ctrl together with Alt is left to the typing path, since some systems report AltGr as that
  // pair and its text has to get through.
  if (ctrl && (modifiers & KMOD_ALT) == 0) {
    // Ctrl with a letter is its control character; the desktop sends no text.
    std::uint8_t character = 0;
    // The desktop's layout decides first, so Ctrl+C follows the letter C wherever the layout puts
    // it: 'c' - 'a' + 1 = 3. Where the layout gives no Latin letter, as a Cyrillic one does, the
    // key's place decides, and the place of C gives 3 as well.
    if (key >= 'a' && key <= 'z')
      character = static_cast<std::uint8_t>(key - 'a' + 1);
    else if (place >= SDL_SCANCODE_A && place <= SDL_SCANCODE_Z)
      character = static_cast<std::uint8_t>(place - SDL_SCANCODE_A + 1);
    // Without a letter the character stays 0 and the scan code alone tells the key: Ctrl+1 gives
    // character 0 with scan code 0x02.
    return WindowKey{WindowKeyUse::press, KeyPress{character, scanCode}, true};
  }
  const std::uint8_t letter = cyrillic ? cyrillicLetter(scanCode, (modifiers & KMOD_SHIFT) != 0,
                                                        (modifiers & KMOD_CAPS) != 0)
                                       : 0;
  return WindowKey{WindowKeyUse::typing, KeyPress{letter, scanCode}, false};
}

// Decodes the text one character at a time and turns each into a code page 866 byte. Text beyond
// windowTextRoom presses is left out, and entries of out past the returned count are not written.
int windowTextPresses(std::string_view utf8, KeyPress typed, KeyPress (&out)[windowTextRoom]) {
  int count = 0;
  std::size_t at = 0;
  while (at < utf8.size() && count < windowTextRoom) {
    char32_t codePoint = 0;
    const int used = decodeUtf8(utf8.data() + at, utf8.size() - at, codePoint);
    if (used <= 0) {
      // One byte forward, or the loop would never end. typed is kept, so the first character that
      // does decode still gets the key's scan code.
      ++at;  // not UTF-8: skipped
      continue;
    }
    at += static_cast<std::size_t>(used);
    int byte = unicodeToCp866(codePoint);
    // Only ASCII gives way to the built-in layout's letter: a desktop 'q' (0x71) is replaced, a
    // desktop 'й' (0x439) is not.
    if (typed.character != 0 && codePoint < 0x80) byte = typed.character;
    // The sign is tested before the cast, which would turn a negative result into a byte that
    // looks real.
    if (byte >= 0 && isTypedCharacter(static_cast<std::uint8_t>(byte)))
      out[count++] = KeyPress{static_cast<std::uint8_t>(byte), typed.scanCode};
    // Cleared even when the first character was dropped, so the second never inherits its key. Two
    // characters from a key with scan code 0x10 carry 0x10 and then 0.
    typed = KeyPress{};  // the rest of a composed text came from no key of its own
  }
  return count;
}

}  // namespace snake40
