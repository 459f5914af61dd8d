// pc_keys.h -- the PC keyboard: every key the game's keyboard buffer can hold
//
// One table serves every device, the script reader and the page's recorder.
// A press is what the BIOS put in its buffer: the character code (0 for an
// extended key such as an arrow) and the scan code. A typed character is a
// press of a code page 866 byte of 32 or more; its scan code says which key
// made it where the device knows (0 where it does not: the game never looks).
//
// What each device can receive (the rest of the table never reaches it):
// - window: every key of the table but F11, which with Alt+Enter switches
//   the window to the full screen and back.
// - page: every key but F11 and F12 (the browser's own), Ctrl+PgUp and
//   Ctrl+PgDn (the browser's tab keys).
// - terminal: every key of the table but Shift, Ctrl and Alt alone, which
//   never reach a terminal: the arrows, Home, End, PgUp, PgDn, Ins, Del and
//   F1 to F12 as its description names them or as the ANSI and xterm forms
//   send them; Ctrl with Left, Right, Home, End, PgUp and PgDn where the
//   terminal reports them; Enter, Backspace, Tab, Esc and typed characters
//   always. There Ctrl+S is the machine's Pause key.
// - scripts: the keys whose `scripted` is true, and the three modifiers.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/device.h"

namespace snake40 {

struct PcKey {
  std::string_view name;  // the script's name for it, or the name in tests and records
  KeyPress press;         // nothing for a modifier alone
  bool modifierAlone = false;
  bool scripted = true;  // a replay script may name it
};

namespace pcKey {
inline constexpr KeyPress esc{0x1B, 0x01}, backspace{0x08, 0x0E}, tab{0x09, 0x0F};
inline constexpr KeyPress enter{0x0D, 0x1C}, space{0x20, 0x39};
inline constexpr KeyPress up{0x00, 0x48}, down{0x00, 0x50}, left{0x00, 0x4B}, right{0x00, 0x4D};
inline constexpr KeyPress home{0x00, 0x47}, end{0x00, 0x4F}, pageUp{0x00, 0x49},
    pageDown{0x00, 0x51};
inline constexpr KeyPress ins{0x00, 0x52}, del{0x00, 0x53};
inline constexpr KeyPress ctrlLeft{0x00, 0x73}, ctrlRight{0x00, 0x74}, ctrlEnd{0x00, 0x75},
    ctrlHome{0x00, 0x77};
inline constexpr KeyPress ctrlPageUp{0x00, 0x84}, ctrlPageDown{0x00, 0x76};
inline constexpr KeyPress f1{0x00, 0x3B}, f10{0x00, 0x44}, f11{0x00, 0x85}, f12{0x00, 0x86};
// F1 to F10 lie in a row of scan codes.
constexpr KeyPress function(int n) {
  return n <= 10 ? KeyPress{0x00, static_cast<std::uint8_t>(0x3A + n)} : n == 11 ? f11 : f12;
}
}  // namespace pcKey

inline constexpr PcKey pcKeys[] = {
    {"up", pcKey::up},
    {"down", pcKey::down},
    {"left", pcKey::left},
    {"right", pcKey::right},
    {"space", pcKey::space},
    {"enter", pcKey::enter},
    {"esc", pcKey::esc},
    {"backspace", pcKey::backspace},
    {"tab", pcKey::tab},
    {"home", pcKey::home},
    {"end", pcKey::end},
    {"ins", pcKey::ins},
    {"del", pcKey::del},
    {"ctrl-left", pcKey::ctrlLeft},
    {"ctrl-right", pcKey::ctrlRight},
    {"ctrl-end", pcKey::ctrlEnd},
    {"shift", {}, true},
    {"ctrl", {}, true},
    {"alt", {}, true},
    {"f1", pcKey::function(1)},
    {"f2", pcKey::function(2)},
    {"f3", pcKey::function(3)},
    {"f4", pcKey::function(4)},
    {"f5", pcKey::function(5)},
    {"f6", pcKey::function(6)},
    {"f7", pcKey::function(7)},
    {"f8", pcKey::function(8)},
    {"f9", pcKey::function(9)},
    {"f10", pcKey::function(10)},
    // Keys the game and its editor take and ignore, which no script names.
    {"pgup", pcKey::pageUp, false, false},
    {"pgdn", pcKey::pageDown, false, false},
    {"ctrl-home", pcKey::ctrlHome, false, false},
    {"ctrl-pgup", pcKey::ctrlPageUp, false, false},
    {"ctrl-pgdn", pcKey::ctrlPageDown, false, false},
    {"f11", pcKey::f11, false, false},
    {"f12", pcKey::f12, false, false},
};

// A code page 866 byte that types a character into the buffer.
constexpr bool isTypedCharacter(std::uint8_t byte) {
  return byte >= 32;
}

// The table's entry of that name, or nullptr.
constexpr const PcKey* findPcKey(std::string_view name) {
  for (const PcKey& key : pcKeys)
    if (key.name == name) return &key;
  return nullptr;
}

// The table's entry of a press (never a modifier alone), or nullptr for a
// typed character and anything the table does not hold.
constexpr const PcKey* findPcKey(KeyPress press) {
  for (const PcKey& key : pcKeys)
    if (!key.modifierAlone && key.press == press) return &key;
  return nullptr;
}

}  // namespace snake40
