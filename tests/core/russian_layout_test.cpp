// russian_layout_test.cpp -- ЙЦУКЕН by the key's place, and the Right Ctrl switch
#include "devices/common/russian_layout.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/cp866.h"

namespace snake40 {
namespace {

// Checks the table that maps key places to Cyrillic letters, and the Right Ctrl switch between
// layouts. Both cases of a letter go into one set, so no byte may serve twice, whether as lower or
// upper case.
TEST(RussianLayout, ThirtyThreeLettersEachOnce) {
  std::set<std::uint8_t> places, letters;
  for (const CyrillicKey& key : cyrillicKeys) {
    EXPECT_TRUE(places.insert(key.scanCode).second);
    EXPECT_TRUE(letters.insert(key.lower).second);
    EXPECT_TRUE(letters.insert(key.upper).second);
  }
  EXPECT_EQ(places.size(), 33u);
}

// Shift and Caps Lock cancel each other: either one gives Д, both together give д. A result of 0
// means the place has no letter.
TEST(RussianLayout, LettersByPlaceWithShiftAndCapsLock) {
  struct Case {
    std::uint8_t scanCode;
    bool shift, capsLock;
    char32_t expect;
  };
  const Case cases[] = {
      {0x26, false, false, U'д'}, {0x15, false, false, U'н'}, {0x26, true, false, U'Д'},
      {0x26, false, true, U'Д'},  {0x26, true, true, U'д'},   {0x1A, false, false, U'х'},
      {0x1B, false, false, U'ъ'}, {0x27, false, false, U'ж'}, {0x28, false, false, U'э'},
      {0x33, false, false, U'б'}, {0x34, false, false, U'ю'}, {0x29, false, false, U'ё'},
      {0x29, true, false, U'Ё'},  {0x10, false, false, U'й'}, {0x32, false, false, U'ь'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scanCode);
    EXPECT_EQ(cp866ToUnicode(cyrillicLetter(c.scanCode, c.shift, c.capsLock)), c.expect);
  }
  EXPECT_EQ(cyrillicLetter(0x39, false, false), 0);  // the space bar stays
  EXPECT_EQ(cyrillicLetter(0x02, true, false), 0);   // so do the digits
}

// The layout changes when Right Ctrl is let go, and only if no other key went down since its
// press. Each rightCtrlUp uses up the press, so a second one without a new rightCtrlDown returns
// false and changes nothing.
TEST(RussianLayout, RightCtrlAloneSwitchesAndWithAKeyDoesNot) {
  LayoutSwitch layout;
  EXPECT_FALSE(layout.cyrillic);
  rightCtrlDown(layout);
  EXPECT_TRUE(rightCtrlUp(layout));
  EXPECT_TRUE(layout.cyrillic);
  rightCtrlDown(layout);
  otherKeyDown(layout);  // Ctrl+Left
  EXPECT_FALSE(rightCtrlUp(layout));
  EXPECT_TRUE(layout.cyrillic);
  EXPECT_FALSE(rightCtrlUp(layout));  // a let-go without its press
  rightCtrlDown(layout);
  EXPECT_TRUE(rightCtrlUp(layout));
  EXPECT_FALSE(layout.cyrillic);
}

}  // namespace
}  // namespace snake40
