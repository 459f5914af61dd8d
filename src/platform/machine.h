// machine.h -- the one device the running program is attached to
#pragma once

#include "platform/device.h"

namespace snake40 {

// The program attaches its device once, before the screen is started; the
// text screen, the keyboard and the clock then reach the hardware through it.
void attachDevice(Device& device);
Device& attachedDevice();

// The keyboard buffer: the presses not taken yet; the device adds to it
// during every wait.
KeyQueue& keyQueue();

}  // namespace snake40
