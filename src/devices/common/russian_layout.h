// russian_layout.h -- the Cyrillic layout a Russian keyboard driver gave every PC
//
// ЙЦУКЕН by the physical key, switched with Right Ctrl pressed and let go
// alone (so Right Ctrl with an arrow is still Ctrl with an arrow). Keys are
// named by their PC scan code, which the window and the page both know from
// the key's place on the keyboard.
#pragma once

#include <cstdint>

namespace snake40 {

struct CyrillicKey {
  std::uint8_t scanCode;
  std::uint8_t lower;  // code page 866
  std::uint8_t upper;
};

// The 33 letters on the Latin letter keys, [ ] ; ' , . and the key left of 1.
inline constexpr CyrillicKey cyrillicKeys[] = {
    {0x10, 0xA9, 0x89}, {0x11, 0xE6, 0x96}, {0x12, 0xE3, 0x93}, {0x13, 0xAA, 0x8A},  // й ц у к
    {0x14, 0xA5, 0x85}, {0x15, 0xAD, 0x8D}, {0x16, 0xA3, 0x83}, {0x17, 0xE8, 0x98},  // е н г ш
    {0x18, 0xE9, 0x99}, {0x19, 0xA7, 0x87}, {0x1A, 0xE5, 0x95}, {0x1B, 0xEA, 0x9A},  // щ з х ъ
    {0x1E, 0xE4, 0x94}, {0x1F, 0xEB, 0x9B}, {0x20, 0xA2, 0x82}, {0x21, 0xA0, 0x80},  // ф ы в а
    {0x22, 0xAF, 0x8F}, {0x23, 0xE0, 0x90}, {0x24, 0xAE, 0x8E}, {0x25, 0xAB, 0x8B},  // п р о л
    {0x26, 0xA4, 0x84}, {0x27, 0xA6, 0x86}, {0x28, 0xED, 0x9D},                      // д ж э
    {0x2C, 0xEF, 0x9F}, {0x2D, 0xE7, 0x97}, {0x2E, 0xE1, 0x91}, {0x2F, 0xAC, 0x8C},  // я ч с м
    {0x30, 0xA8, 0x88}, {0x31, 0xE2, 0x92}, {0x32, 0xEC, 0x9C}, {0x33, 0xA1, 0x81},  // и т ь б
    {0x34, 0xEE, 0x9E}, {0x29, 0xF1, 0xF0},                                          // ю ё
};

// The Cyrillic letter a key types while the layout is on, or 0 for a key
// that the layout leaves as it is. Caps Lock inverts Shift for letters.
constexpr std::uint8_t cyrillicLetter(std::uint8_t scanCode, bool shift, bool capsLock) {
  for (const CyrillicKey& key : cyrillicKeys)
    if (key.scanCode == scanCode) return shift != capsLock ? key.upper : key.lower;
  return 0;
}

// The switch: Right Ctrl going down and coming up with no other key between.
struct LayoutSwitch {
  bool cyrillic = false;  // off at start
  bool rightCtrlAlone = false;
};

inline void rightCtrlDown(LayoutSwitch& layout) {
  layout.rightCtrlAlone = true;
}
inline void otherKeyDown(LayoutSwitch& layout) {
  layout.rightCtrlAlone = false;
}
// True when this let-go switched the layout.
inline bool rightCtrlUp(LayoutSwitch& layout) {
  if (!layout.rightCtrlAlone) return false;
  layout.rightCtrlAlone = false;
  layout.cyrillic = !layout.cyrillic;
  return true;
}

}  // namespace snake40
