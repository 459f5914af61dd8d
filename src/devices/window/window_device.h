// window_device.h -- the game in a desktop window, through SDL2
#pragma once

#include <memory>

#include "devices/common/flash_form.h"
#include "devices/common/wait_loop.h"
#include "platform/device.h"

namespace snake40 {

// Whether the environment announces a display where a visible window can
// appear: a window is looked for by default only there.
bool windowDisplayAnnounced();

// Opens the window. Throws PlatformError when no graphical display can be
// opened. Closing the window ends the run with RunEnded{0}; a signal whose
// default action ends a process ends it with RunEnded{128 + its number}; an X
// server that goes away ends it with PlatformError. The game-over flash is
// shown in the form given.
std::unique_ptr<Device> openWindowDevice(FlashForm flash = FlashForm::gentle);
// The same, its waits kept on the clock given (a test's), which outlives it.
std::unique_ptr<Device> openWindowDevice(WaitTimer& timer, FlashForm flash = FlashForm::gentle);

}  // namespace snake40
