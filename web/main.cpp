// main.cpp -- snake40 in a web page: the embedded font, the browser device, the game
//
// Every game the page plays is written down as `snake40 --record` writes it,
// into a file of the page's memory that the page offers for download or as a
// link. Given a recording (a link, a file dropped or chosen), the page shows
// it as `snake40 --play` does.
#include <emscripten.h>

#include <memory>
#include <string>

#include "app/demo.h"
#include "devices/browser/browser_device.h"
#include "devices/browser/page_clock.h"
#include "fontembed/embedded_font.h"
#include "platform/font.h"

namespace {

snake40::Demo* runningDemo = nullptr;

// The recording the page was asked to show, written into the page's memory
// before the program started (recordings.js); empty for a game of its own.
EM_JS(int, recordingToPlay, (char* path, int room), {
  const name = Module['snake40PlayPath'];
  if (!name) return 0;
  stringToUTF8(name, path, room);
  return 1;
});

// The last line the program wrote on standard error: why a recording was
// refused or stopped.
EM_JS(void, showLastError, (), {
  const line = Module['snake40LastError'];
  if (line && Module['snake40Refused']) Module['snake40Refused'](line);
});

}  // namespace

// The recording's lines so far, written out for the page to read.
extern "C" EMSCRIPTEN_KEEPALIVE void snake40_flushRecording() {
  if (runningDemo != nullptr) runningDemo->flushRecording();
}

int main() {
  using namespace snake40;
  static char recordingPath[] = "/snake40.script";
  char playPath[256] = {};
  const bool playing = recordingToPlay(playPath, sizeof playPath) != 0;
  char program[] = "snake40";
  char recordOption[] = "--record";
  char playOption[] = "--play";
  char* arguments[] = {program, playing ? playOption : recordOption,
                       playing ? playPath : recordingPath, nullptr};
  Demo demo;
  int status = 0;
  try {
    if (!demo.takeArguments(3, arguments)) {
      showLastError();
      return 0;
    }
    Font font;
    if (!parsePsf1(embeddedFontBytes, embeddedFontSize, font))
      throw PlatformError("the font built into the page is not an 8x8 PSF1 font");
    const std::unique_ptr<Device> device = openBrowserDevice(openPageClock());
    runningDemo = &demo;
    status = demo.run(*device, font);
  } catch (const RunEnded& ended) {
    status = ended.exitStatus;
  } catch (const PlatformError& error) {
    runningDemo = nullptr;
    showPageNotice((std::string("snake40: ") + error.what()).c_str());
    return 0;
  }
  runningDemo = nullptr;
  if (demo.finish(status) != 0) showLastError();
  showPageEnded();
  return 0;
}
