// window_device.h -- the game in a desktop window, through SDL2
#pragma once

#include <memory>

#include "platform/device.h"

namespace snake40 {

// Opens the window. Throws PlatformError when no graphical display can be
// opened. Closing the window ends the run with RunEnded{0}.
std::unique_ptr<Device> openWindowDevice();

}  // namespace snake40
