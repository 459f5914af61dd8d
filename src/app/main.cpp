// main.cpp -- snake40: picks the display, loads the font and runs the game
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <string>

#include "app/demo.h"
#include "devices/common/flash_form.h"
#include "devices/terminal/terminal_device.h"
#include "game/game.h"
#include "platform/font.h"
#include "platform/font_path.h"
#include "platform/printable.h"
#if SNAKE40_HAVE_WINDOW
#include "devices/window/window_device.h"
#endif

namespace {

constexpr const char* usage =
    "usage: snake40 [--help] [--version] [--record FILE | --play FILE]\n"
    "\n"
    "Steer the snake with the arrow keys; the space bar fires while ammunition\n"
    "lasts. Eat bananas ( ), avoid bombs *, pick up crates of rounds, collect\n"
    "prizes ?. At the end, answer the question with \xd0\xb4 and Enter to play again.\n"
    "Pause (Ctrl+S in a terminal) holds the game until the next key. In the\n"
    "window, Right Ctrl pressed alone switches a Cyrillic layout: L types \xd0\xb4.\n"
    "\n"
    "The game plays in a window when a graphical display can be opened, and in\n"
    "the terminal otherwise. SNAKE40_DISPLAY=window or SNAKE40_DISPLAY=terminal\n"
    "chooses one.\n"
    "\n"
    "Warning: when the snake dies, the screen flashes. The full flash, about\n"
    "forty changes of colour a second, through red, may trigger seizures in\n"
    "people with photosensitive epilepsy. The gentle flash, the default, shows\n"
    "a new colour at most every half second and never the red.\n"
    "SNAKE40_FLASH=gentle or SNAKE40_FLASH=full chooses it.\n"
    "\n"
    "--record FILE writes the game into FILE as it is played, as a replay script;\n"
    "--play FILE shows a recorded game (or any replay script) again: Esc ends it.\n"
    "--record=FILE and --play=FILE are the same; any other argument is refused.\n";

#if SNAKE40_HAVE_WINDOW
// A window is looked for by default only where a desktop says a visible one
// can appear: a terminal on a text console or over a remote login plays in
// the terminal, and never loads the window's library at all.
bool desktopAnnounced() {
  return snake40::windowDisplayAnnounced();
}
#endif

// The form of the game-over flash is read once and given to the device that
// shows the game (a recording or a playback shows it on that device too).
std::unique_ptr<snake40::Device> openDevice() {
  const snake40::FlashForm flash = snake40::flashFormFromEnvironment();
  const char* choice = std::getenv("SNAKE40_DISPLAY");
  const std::string wanted = choice ? choice : "";
  if (!wanted.empty() && wanted != "window" && wanted != "terminal")
    throw snake40::PlatformError("SNAKE40_DISPLAY must be window or terminal, not " + wanted);
#if SNAKE40_HAVE_WINDOW
  if (wanted == "window") return snake40::openWindowDevice(flash);
  std::string windowFailure = "no graphical display";
  if (wanted.empty() && desktopAnnounced()) {
    try {
      return snake40::openWindowDevice(flash);
    } catch (const snake40::PlatformError& failure) {
      windowFailure = failure.what();  // the terminal, if there is one
    }
  }
#else
  if (wanted == "window") throw snake40::PlatformError("this snake40 was built without the window");
  const std::string windowFailure = "no graphical display";
#endif
  if (!snake40::haveTerminal()) {
    if (wanted == "terminal")
      throw snake40::PlatformError("standard input and output are not a terminal to play in");
    throw snake40::PlatformError("no terminal to play in, and no window (" + windowFailure + ")");
  }
  return snake40::openTerminalDevice(flash);
}

// An answer that could not be written (a full disk) is a failure too.
int answered() {
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  std::fprintf(stderr, "snake40: cannot write standard output: %s\n",
               errno != 0 ? std::strerror(errno) : "write error");
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  // --help and --version are answered wherever they stand; the rest is
  // --record or --play, and anything else is refused.
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::printf("snake40 %s\nLicense: MIT\n", SNAKE40_VERSION);
      return answered();
    }
    if (std::strcmp(argv[i], "--help") == 0) {
      std::fputs(usage, stdout);
      return answered();
    }
  }
  snake40::Demo demo;
  int status = 0;
  try {
    if (!demo.takeArguments(argc, argv)) return 1;
    const snake40::Font font = snake40::loadConsoleFont(snake40::fontPath());
    std::unique_ptr<snake40::Device> device = openDevice();
    status = demo.run(*device, font);
  } catch (const snake40::RunEnded& ended) {
    status = ended.exitStatus;
  } catch (const std::exception& error) {  // a PlatformError, or anything unforeseen
    // The message may quote TERM, a display's name or a path: one line, escaped.
    std::fprintf(stderr, "snake40: %s\n", snake40::printable(error.what()).c_str());
    status = 1;
  }
  // The display is given back: now what became of a recording or a playback.
  return demo.finish(status);
}
