// window_flash_presenter.cpp -- a script played in the real window, every present written down
//
//   window_flash_presenter SCRIPT
//
// The window device loads SDL into its table of calls; before the window
// opens, the table's two presents are given wrappers that, after each present,
// read the window's pixels at the middle of every cell of the picture. The
// script plays as `snake40 --play SCRIPT` plays it, in the form of the flash
// that SNAKE40_FLASH asks for. Each present is one line on standard output:
// its time in ms, then the 1000 cells' colours as RRGGBB.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "app/demo.h"
#include "devices/common/flash_form.h"
#include "devices/common/window_fit.h"
#include "devices/window/sdl_library.h"
#include "devices/window/window_device.h"
#include "platform/font.h"
#include "platform/font_path.h"

namespace {

using snake40::Sdl;

Sdl* calls = nullptr;
decltype(&::SDL_UpdateWindowSurface) realUpdate = nullptr;
decltype(&::SDL_UpdateWindowSurfaceRects) realUpdateRects = nullptr;

struct Present {
  long long ms = 0;
  std::vector<std::uint32_t> cells;
};
std::vector<Present> presents;

long long nowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void notePresent(SDL_Window* window) {
  SDL_Surface* surface = calls->SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  const snake40::WindowFit fit = snake40::fitPicture(surface->w, surface->h);
  if (fit.width <= 0) return;
  Present present{nowMs(), {}};
  const auto* pixels = static_cast<const std::uint8_t*>(surface->pixels);
  const int bytes = surface->format->BytesPerPixel;
  for (int row = 0; row < snake40::screenRows; ++row) {
    for (int column = 0; column < snake40::screenColumns; ++column) {
      const int x = fit.x + (column * 8 + 4) * fit.width / snake40::pixelWidth;
      const int y = fit.y + (row * 8 + 4) * fit.height / snake40::pixelHeight;
      const std::uint8_t* at = pixels + y * surface->pitch + x * bytes;
      std::uint32_t value = 0;
      for (int i = 0; i < bytes && i < 4; ++i) value |= std::uint32_t{at[i]} << (8 * i);
      Uint8 red = 0, green = 0, blue = 0;
      SDL_GetRGB(value, surface->format, &red, &green, &blue);
      present.cells.push_back(std::uint32_t{red} << 16 | std::uint32_t{green} << 8 | blue);
    }
  }
  presents.push_back(std::move(present));
}

int update(SDL_Window* window) {
  const int answer = realUpdate(window);
  notePresent(window);
  return answer;
}

int updateRects(SDL_Window* window, const SDL_Rect* rects, int count) {
  const int answer = realUpdateRects(window, rects, count);
  notePresent(window);
  return answer;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: window_flash_presenter SCRIPT\n", stderr);
    return 2;
  }
  snake40::Demo demo;
  int status = 0;
  try {
    // The table is the device's own: its storage is not const.
    calls = const_cast<Sdl*>(&snake40::loadSdl());
    realUpdate = calls->SDL_UpdateWindowSurface;
    realUpdateRects = calls->SDL_UpdateWindowSurfaceRects;
    calls->SDL_UpdateWindowSurface = update;
    calls->SDL_UpdateWindowSurfaceRects = updateRects;

    char program[] = "snake40";
    char play[] = "--play";
    char* arguments[] = {program, play, argv[1]};
    if (!demo.takeArguments(3, arguments)) return 1;
    const snake40::Font font = snake40::loadConsoleFont(snake40::fontPath());
    std::unique_ptr<snake40::Device> device =
        snake40::openWindowDevice(snake40::flashFormFromEnvironment());
    status = demo.run(*device, font);
    device->close();
  } catch (const snake40::RunEnded& ended) {
    status = ended.exitStatus;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "window_flash_presenter: %s\n", error.what());
    status = 1;
  }
  status = demo.finish(status);
  for (const Present& present : presents) {
    std::printf("%lld", present.ms);
    for (std::uint32_t cell : present.cells) std::printf(" %06x", static_cast<unsigned>(cell));
    std::printf("\n");
  }
  return status;
}
