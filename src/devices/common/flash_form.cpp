// flash_form.cpp -- the gentle game-over flash
#include "devices/common/flash_form.h"

#include <cstdlib>

#include "platform/ega_palette.h"

namespace snake40 {

FlashForm flashFormNamed(const char* value) {
  const std::string word = value ? value : "";
  if (word.empty() || word == "gentle") return FlashForm::gentle;
  if (word == "full") return FlashForm::full;
  throw PlatformError("SNAKE40_FLASH must be gentle or full, not " + word);
}

FlashForm flashFormFromEnvironment() {
  return flashFormNamed(std::getenv("SNAKE40_FLASH"));
}

// Cross-multiplying keeps the test in whole numbers: red 170 alone gives 850 against 680 and
// passes, while 255, 85, 85 gives 1275 against 1700 and does not. The sum must be above zero, or
// black would pass as 0 >= 0.
bool saturatedRed(int colour) {
  const Rgb rgb = egaPalette[colour & 15];
  const int sum = rgb.red + rgb.green + rgb.blue;
  return sum > 0 && rgb.red * 5 >= sum * 4;
}

bool showsFlashFill(FlashPacing& pacing, FlashForm form, WaitKind kind, int durationMs,
                    const Picture& picture) {
  if (kind != WaitKind::flashFill) {
    pacing = FlashPacing{};
    return true;
  }
  if (!pacing.inFlash) pacing = FlashPacing{true, 0, 0, false};
  // The fill is timed by its start, before its own length is added. Hidden fills move the time on
  // too, so with 25 ms fills and one shown at 0, the next can show at 500.
  const std::int64_t at = pacing.elapsedMs;
  pacing.elapsedMs += durationMs > 0 ? durationMs : 0;
  if (form == FlashForm::full) return true;
  // A fill covers the screen from its top-left pixel: that pixel is its colour.
  if (saturatedRed(picture.pixels[0])) return false;
  if (pacing.shownOne && at - pacing.lastShownMs < gentleFlashGapMs) return false;
  pacing.shownOne = true;
  pacing.lastShownMs = at;
  return true;
}

}  // namespace snake40
