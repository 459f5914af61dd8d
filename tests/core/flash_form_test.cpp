// flash_form_test.cpp -- which fills of the game-over flash each form shows
#include "devices/common/flash_form.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/ega_palette.h"

namespace snake40 {
namespace {

// The flash as the game draws it (three passes through colours 1 to 15, 25 ms
// each), then the question; the colours the device shows.
std::vector<int> shownColours(FlashForm form) {
  auto picture = std::make_unique<Picture>();
  FlashPacing pacing;
  std::vector<int> shown;
  EXPECT_TRUE(showsFlashFill(pacing, form, WaitKind::framePause, 100, *picture));
  for (int fill = 0; fill < 45; ++fill) {
    const int colour = 1 + fill % 15;
    std::memset(picture->pixels, colour, sizeof picture->pixels);
    if (showsFlashFill(pacing, form, WaitKind::flashFill, 25, *picture)) shown.push_back(colour);
  }
  std::memset(picture->pixels, 0, sizeof picture->pixels);
  EXPECT_TRUE(showsFlashFill(pacing, form, WaitKind::keyWait, 0, *picture));
  return shown;
}

TEST(FlashForm, FullShowsEveryFillGentleOneEveryHalfSecondAndNoRed) {
  EXPECT_EQ(shownColours(FlashForm::full).size(), 45u);
  // Fills 0, 20 and 40: blue, brown, light cyan.
  EXPECT_EQ(shownColours(FlashForm::gentle),
            (std::vector<int>{ega::blue, ega::brown, ega::lightCyan}));
}

TEST(FlashForm, AFlashAfterAnotherStartsAfresh) {
  EXPECT_EQ(shownColours(FlashForm::gentle), shownColours(FlashForm::gentle));
}

TEST(FlashForm, OnlyTheEgaRedIsSaturated) {
  for (int colour = 0; colour < 16; ++colour)
    EXPECT_EQ(saturatedRed(colour), colour == ega::red) << colour;
}

TEST(FlashForm, TheSettingTakesTwoWordsAndRefusesTheRest) {
  EXPECT_EQ(flashFormNamed(nullptr), FlashForm::gentle);
  EXPECT_EQ(flashFormNamed(""), FlashForm::gentle);
  EXPECT_EQ(flashFormNamed("gentle"), FlashForm::gentle);
  EXPECT_EQ(flashFormNamed("full"), FlashForm::full);
  for (const char* word : {"Full", "off", "gentle ", "1"})
    EXPECT_THROW(flashFormNamed(word), PlatformError) << word;
}

}  // namespace
}  // namespace snake40
