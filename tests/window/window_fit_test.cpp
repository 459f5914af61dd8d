// window_fit_test.cpp -- the 4:3 rectangle and the whole prescale factor for any window
#include "devices/common/window_fit.h"

#include <gtest/gtest.h>

namespace snake40 {
namespace {

struct FitCase {
  const char* name;
  int windowWidth;
  int windowHeight;
  WindowFit expected;  // prescale, x, y, width, height
};

class FitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitTable, GivesTheRectangleAndFactor) {
  const FitCase& c = GetParam();
  const WindowFit fit = fitPicture(c.windowWidth, c.windowHeight);
  EXPECT_EQ(fit.prescale, c.expected.prescale);
  EXPECT_EQ(fit.x, c.expected.x);
  EXPECT_EQ(fit.y, c.expected.y);
  EXPECT_EQ(fit.width, c.expected.width);
  EXPECT_EQ(fit.height, c.expected.height);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FitTable,
    ::testing::Values(
        // Exact multiples of 320x240 fill the window.
        FitCase{"opening_size", 960, 720, {3, 0, 0, 960, 720}},
        FitCase{"smallest_window", 320, 240, {1, 0, 0, 320, 240}},
        FitCase{"twice", 640, 480, {2, 0, 0, 640, 480}},
        FitCase{"five_times", 1600, 1200, {5, 0, 0, 1600, 1200}},
        // Wider than 4:3: bars left and right.
        FitCase{"wide_720p", 1280, 720, {3, 160, 0, 960, 720}},
        FitCase{"full_hd", 1920, 1080, {4, 240, 0, 1440, 1080}},
        FitCase{"laptop", 1366, 768, {3, 171, 0, 1024, 768}},
        FitCase{"ultra_hd", 3840, 2160, {9, 480, 0, 2880, 2160}},
        // Taller than 4:3: bars above and below.
        FitCase{"sxga", 1280, 1024, {4, 0, 32, 1280, 960}},
        FitCase{"portrait", 600, 1000, {1, 0, 275, 600, 450}},
        FitCase{"tall_strip", 330, 2000, {1, 1, 877, 328, 246}},
        // Odd sizes: the shape stays exact and the spare pixels are shared out.
        FitCase{"one_over", 961, 721, {3, 0, 0, 960, 720}},
        FitCase{"a_few_over", 963, 725, {3, 1, 2, 960, 720}},
        FitCase{"just_under_three", 959, 720, {2, 1, 1, 956, 717}},
        FitCase{"prime", 1009, 757, {3, 0, 0, 1008, 756}},
        // Below the minimum: shrunk smoothly, never hard-edged below 1.
        FitCase{"tiny", 100, 50, {1, 18, 1, 64, 48}},
        FitCase{"four_by_three", 4, 3, {1, 0, 0, 4, 3}},
        // Nothing at all fits.
        FitCase{"three_wide", 3, 100, {0, 0, 0, 0, 0}},
        FitCase{"two_high", 100, 2, {0, 0, 0, 0, 0}}, FitCase{"empty", 0, 0, {0, 0, 0, 0, 0}},
        FitCase{"negative", -640, -480, {0, 0, 0, 0, 0}}),
    [](const ::testing::TestParamInfo<FitCase>& param) { return std::string(param.param.name); });

// Every size a window can take up to a large monitor: the rectangle is
// exactly 4:3, inside the window, centred, as large as the shape allows, and
// the factor is the largest whose 320k x 200k fits inside it.
TEST(FitRules, HoldForEverySize) {
  for (int width = 4; width <= 2600; width += 7) {
    for (int height = 3; height <= 2000; height += 5) {
      const WindowFit fit = fitPicture(width, height);
      SCOPED_TRACE(testing::Message() << width << "x" << height);
      ASSERT_EQ(fit.width * 3, fit.height * 4);
      ASSERT_GT(fit.width, 0);
      ASSERT_GE(fit.x, 0);
      ASSERT_GE(fit.y, 0);
      ASSERT_LE(fit.x + fit.width, width);
      ASSERT_LE(fit.y + fit.height, height);
      const int leftBar = fit.x, rightBar = width - fit.x - fit.width;
      const int topBar = fit.y, bottomBar = height - fit.y - fit.height;
      ASSERT_LE(rightBar - leftBar, 1);
      ASSERT_GE(rightBar - leftBar, 0);
      ASSERT_LE(bottomBar - topBar, 1);
      ASSERT_GE(bottomBar - topBar, 0);
      // One more step of 4x3 would not fit.
      ASSERT_TRUE(fit.width + 4 > width || fit.height + 3 > height);
      ASSERT_GE(fit.prescale, 1);
      if (fit.width >= 320) {
        ASSERT_LE(320 * fit.prescale, fit.width);
        ASSERT_LE(200 * fit.prescale, fit.height);
        ASSERT_TRUE(320 * (fit.prescale + 1) > fit.width || 200 * (fit.prescale + 1) > fit.height);
      } else {
        ASSERT_EQ(fit.prescale, 1);
      }
    }
  }
}

}  // namespace
}  // namespace snake40
