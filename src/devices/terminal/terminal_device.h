// terminal_device.h -- the game in a text terminal, by its terminfo description
//
// The terminal library (ncurses) gives only the description of the terminal
// (terminal_library.cpp) and fills its strings' numbers in (tiparm, in
// terminal_strings.cpp); the device writes and reads the terminal itself.
#pragma once

#include <memory>

#include "devices/common/flash_form.h"
#include "devices/common/wait_loop.h"
#include "platform/device.h"

namespace snake40 {

// Takes over the terminal on standard input and output. Throws PlatformError
// when they are not a terminal or it is smaller than 40x25. The terminal is
// given back as it was when the device is destroyed, on every way out. The
// game-over flash is shown in the form given.
std::unique_ptr<Device> openTerminalDevice(FlashForm flash = FlashForm::gentle);
// The same, its waits kept on the clock given (a test's), which outlives it.
std::unique_ptr<Device> openTerminalDevice(WaitTimer& timer, FlashForm flash = FlashForm::gentle);

// True when standard input and output are both a terminal.
bool haveTerminal();

}  // namespace snake40
