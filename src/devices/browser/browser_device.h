// browser_device.h -- the game in a web page: a canvas, the page's keys, the page's clock
#pragma once

#include <memory>

#include "devices/browser/page_clock.h"
#include "platform/device.h"

namespace snake40 {

// Attaches to the page's canvas (id "screen", 320x200) and starts taking its
// keys; the clock tells the time and hears of every wait. Throws
// PlatformError when the page has no such canvas.
std::unique_ptr<Device> openBrowserDevice(std::unique_ptr<PageClock> clock);

// Shows one line of text over the picture, in place of the game: why the
// game could not start.
void showPageNotice(const char* utf8Text);

// Says the game is over, and offers to play again (an installed page has no
// reload button).
void showPageEnded();

}  // namespace snake40
