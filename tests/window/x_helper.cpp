// x_helper.cpp -- what the window tests need of the X server beyond xdotool
//
//   x_helper close WINDOW-ID     asks the window to close, as a window manager's
//                                close button does (the WM_DELETE_WINDOW message)
//   x_helper map KEYSYM...       gives each key symbol (Cyrillic_de) a key of its
//                                own for good, as a Russian layout would, so that
//                                xdotool types it without remapping a key just for
//                                the moment of the press
// Uses $DISPLAY; exits 1 when the X server refuses.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

int closeWindow(Display* display, const char* id) {
  const Window window = std::strtoul(id, nullptr, 0);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  return XSendEvent(display, window, False, NoEventMask, &event) != 0 ? 0 : 1;
}

int mapKeysyms(Display* display, int count, char** names) {
  int minimum = 0, maximum = 0;
  XDisplayKeycodes(display, &minimum, &maximum);
  int width = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(minimum), maximum - minimum + 1, &width);
  if (map == nullptr) return 1;
  int next = maximum;
  for (int i = 0; i < count; ++i) {
    const KeySym symbol = XStringToKeysym(names[i]);
    if (symbol == NoSymbol) {
      std::fprintf(stderr, "x_helper: no key symbol %s\n", names[i]);
      XFree(map);
      return 1;
    }
    // The highest key that has nothing on it.
    for (; next >= minimum; --next) {
      bool empty = true;
      for (int j = 0; j < width; ++j)
        empty = empty && map[(next - minimum) * width + j] == NoSymbol;
      if (empty) break;
    }
    if (next < minimum) {
      std::fprintf(stderr, "x_helper: no free key for %s\n", names[i]);
      XFree(map);
      return 1;
    }
    std::vector<KeySym> symbols(static_cast<std::size_t>(width), NoSymbol);
    symbols[0] = symbol;
    if (width > 1) symbols[1] = symbol;
    XChangeKeyboardMapping(display, next, width, symbols.data(), 1);
    map[(next - minimum) * width] = symbol;
    --next;
  }
  XFree(map);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const bool closing = argc == 3 && std::strcmp(argv[1], "close") == 0;
  const bool mapping = argc >= 3 && std::strcmp(argv[1], "map") == 0;
  if (!closing && !mapping) {
    std::fprintf(stderr, "usage: x_helper close WINDOW-ID | x_helper map KEYSYM...\n");
    return 2;
  }
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) {
    std::fprintf(stderr, "x_helper: cannot open the display\n");
    return 1;
  }
  const int status =
      closing ? closeWindow(display, argv[2]) : mapKeysyms(display, argc - 2, argv + 2);
  XSync(display, False);
  XCloseDisplay(display);
  return status;
}
