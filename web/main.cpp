// main.cpp -- snake40 in a web page: the embedded font, the browser device, the game
#include <memory>
#include <string>

#include "devices/browser/browser_device.h"
#include "devices/browser/page_clock.h"
#include "fontembed/embedded_font.h"
#include "game/game.h"
#include "platform/font.h"

int main() {
  using namespace snake40;
  try {
    Font font;
    if (!parsePsf1(embeddedFontBytes, embeddedFontSize, font))
      throw PlatformError("the font built into the page is not an 8x8 PSF1 font");
    const std::unique_ptr<Device> device = openBrowserDevice(openPageClock());
    runProgram(*device, font);
    showPageEnded();
  } catch (const RunEnded&) {
    showPageEnded();
  } catch (const PlatformError& error) {
    showPageNotice((std::string("snake40: ") + error.what()).c_str());
  }
  return 0;
}
