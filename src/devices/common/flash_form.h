// flash_form.h -- how a device shows the game-over flash
//
// The game fills the whole screen 45 times in a row, 25 ms each, through
// every colour: about forty changes of the whole picture a second, through a
// saturated red. That is far past what is safe for a player with
// photosensitive epilepsy (three flashes in any one second). The fills always
// happen in the game, at their times, with the keys going into the answer
// line as ever; only what the device puts in front of the player differs.
//
//   full    every fill is shown, as the EGA showed it;
//   gentle  a fill is shown at most every half second of the flash's own
//           time, and never one of a saturated red: at most two changes of
//           the picture a second, so at most one flash.
//
// Gentle is the default: a player who needs it may not know before the first
// flash. SNAKE40_FLASH=full asks for the fills as they were.
#pragma once

#include <cstdint>
#include <string>

#include "platform/device.h"

namespace snake40 {

enum class FlashForm : std::uint8_t { gentle, full };

// The flash's own time between two fills shown in the gentle form.
inline constexpr int gentleFlashGapMs = 500;

// The form named by SNAKE40_FLASH (null or empty: gentle). Throws
// PlatformError for any other word.
FlashForm flashFormNamed(const char* value);

// The form the environment asks for.
FlashForm flashFormFromEnvironment();

// Whether a colour of the palette is a saturated red: red at least 0.8 of
// red, green and blue together.
bool saturatedRed(int colour);

// Where a device stands in a flash: kept by the device from wait to wait.
struct FlashPacing {
  bool inFlash = false;
  std::int64_t elapsedMs = 0;    // the flash's own time at this fill
  std::int64_t lastShownMs = 0;  // the flash's time of the fill shown last
  bool shownOne = false;
};

// Asked by a device before it shows the picture of a wait: false when, in the
// gentle form, this fill of the flash is to be waited through unseen (the
// picture shown before it stays). Every other wait is shown, and ends the
// flash.
bool showsFlashFill(FlashPacing& pacing, FlashForm form, WaitKind kind, int durationMs,
                    const Picture& picture);

}  // namespace snake40
