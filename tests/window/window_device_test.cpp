// window_device_test.cpp -- the window's keys, waits, signals, close and beep, on SDL's
// display-less driver
//
// SDL's "dummy" video driver gives a real window device without a display:
// the events a desktop would send are pushed into SDL's queue, and the
// device turns them into presses exactly as it does in a real window.
#include "devices/window/window_device.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <string>
#include <thread>
#include <vector>

#include "devices/common/picture_scaler.h"
#include "devices/common/window_fit.h"

namespace snake40 {
namespace {

SDL_Event keyDown(SDL_Scancode place, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.state = SDL_PRESSED;
  event.key.repeat = repeat;
  event.key.keysym.scancode = place;
  event.key.keysym.sym = sym;
  event.key.keysym.mod = mod;
  return event;
}

SDL_Event keyUp(SDL_Scancode place, SDL_Keycode sym) {
  SDL_Event event = keyDown(place, sym);
  event.type = SDL_KEYUP;
  event.key.state = SDL_RELEASED;
  return event;
}

SDL_Event text(const char* utf8) {
  SDL_Event event{};
  event.type = SDL_TEXTINPUT;
  std::snprintf(event.text.text, sizeof event.text.text, "%s", utf8);
  return event;
}

// A key that types: its key-down, its text, its key-up.
std::vector<SDL_Event> typed(SDL_Scancode place, SDL_Keycode sym, const char* utf8,
                             Uint16 mod = KMOD_NONE) {
  return {keyDown(place, sym, mod), text(utf8), keyUp(place, sym)};
}

// A key that types nothing: its key-down and key-up.
std::vector<SDL_Event> struck(SDL_Scancode place, SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  return {keyDown(place, sym, mod), keyUp(place, sym)};
}

template <typename T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

void push(const std::vector<SDL_Event>& events) {
  for (SDL_Event event : events) ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

std::vector<std::pair<int, int>> drain(KeyQueue& queue) {
  std::vector<std::pair<int, int>> presses;
  KeyPress press;
  while (popKey(queue, press)) presses.emplace_back(press.character, press.scanCode);
  return presses;
}

// What a player does while the device waits: events pushed (the window's
// title read first, where asked) at a time after the wait began.
struct Later {
  int afterMs = 0;
  std::vector<SDL_Event> events;
  std::string* title = nullptr;
};

// Runs the call while a player on another thread acts out the plan on the
// real clock: SDL's wait wakes for events from elsewhere.
template <typename Call>
void whilePlaying(SDL_Window* window, std::vector<Later> plan, Call call) {
  const auto start = std::chrono::steady_clock::now();
  std::thread player([window, plan, start] {
    for (const Later& step : plan) {
      std::this_thread::sleep_until(start + std::chrono::milliseconds(step.afterMs));
      if (step.title != nullptr) *step.title = SDL_GetWindowTitle(window);
      push(step.events);
    }
  });
  call();
  player.join();
}

SDL_Window* theWindow() {
  for (Uint32 id = 1; id < 10000; ++id)
    if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
  return nullptr;
}

class WindowDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    device = openWindowDevice();
    window = theWindow();
    ASSERT_NE(window, nullptr);
  }
  void TearDown() override { device.reset(); }

  std::unique_ptr<Device> device;
  SDL_Window* window = nullptr;
  Picture picture;
  KeyQueue queue;
};

// The window's waits on a stepped clock: the player acts at moments of it,
// and a wait ends at the moment the rule says, however fast the machine is.
class SteppedWindowTest : public WindowDeviceTest {
 protected:
  void SetUp() override {
    WindowDeviceTest::SetUp();
    device.reset();
    device = openWindowDevice(timer);
    window = theWindow();
    ASSERT_NE(window, nullptr);
  }
  // The plan's moments from now.
  void plan(const std::vector<Later>& steps) {
    for (const Later& step : steps)
      timer.at(timer.nowMs() + step.afterMs, [this, step] {
        if (step.title != nullptr) *step.title = SDL_GetWindowTitle(window);
        push(step.events);
      });
  }

  SteppedTimer timer;
};

TEST_F(WindowDeviceTest, OpensAResizableWindowCalledSnake40) {
  EXPECT_STREQ(SDL_GetWindowTitle(window), "snake40");
  EXPECT_NE(SDL_GetWindowFlags(window) & SDL_WINDOW_RESIZABLE, 0u);
  int width = 0, height = 0;
  SDL_GetWindowMinimumSize(window, &width, &height);
  EXPECT_EQ(width, 320);
  EXPECT_EQ(height, 240);
  SDL_GetWindowSize(window, &width, &height);
  EXPECT_EQ(width * 3, height * 4);
}

struct KeyCase {
  const char* name;
  std::vector<SDL_Event> events;
  std::vector<std::pair<int, int>> presses;  // character, scan code
};

class KeyTable : public WindowDeviceTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyTable, EveryKeyDownIsOnePress) {
  push(GetParam().events);
  device->collectKeys(queue);
  EXPECT_EQ(drain(queue), GetParam().presses);
}

// The same keys arriving while a frame pause waits.
TEST_P(KeyTable, KeysKeepArrivingDuringAFramePause) {
  push(GetParam().events);
  EXPECT_FALSE(device->wait(WaitKind::framePause, 20, picture, queue));
  EXPECT_EQ(drain(queue), GetParam().presses);
}

constexpr int de = 0xA4, en = 0xAD;  // д and н in code page 866

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTable,
    ::testing::Values(
        KeyCase{"space_fires_once", typed(SDL_SCANCODE_SPACE, ' ', " "), {{32, 57}}},
        KeyCase{"letter", typed(SDL_SCANCODE_A, 'a', "a"), {{'a', 0x1E}}},
        KeyCase{"digit", typed(SDL_SCANCODE_7, '7', "7"), {{'7', 0x08}}},
        KeyCase{
            "shifted_letter",
            struck(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT) + typed(SDL_SCANCODE_A, 'a', "A", KMOD_LSHIFT),
            {{'A', 0x1E}}},
        KeyCase{"russian_layout",
                typed(SDL_SCANCODE_L, 'l', "\xd0\xb4") + typed(SDL_SCANCODE_Y, 'y', "\xd0\xbd"),
                {{de, 0x26}, {en, 0x15}}},
        KeyCase{"text_without_a_key", {text("\xd0\xb4")}, {{de, 0}}},
        KeyCase{"composed_text",
                {keyDown(SDL_SCANCODE_L, 'l'), text("\xd0\xb4\xd0\xbd")},
                {{de, 0x26}, {en, 0}}},
        KeyCase{"no_code_page_866_byte", typed(SDL_SCANCODE_E, 'e', "\xe2\x82\xac"), {}},
        KeyCase{"arrows",
                struck(SDL_SCANCODE_UP, SDLK_UP) + struck(SDL_SCANCODE_DOWN, SDLK_DOWN) +
                    struck(SDL_SCANCODE_LEFT, SDLK_LEFT) + struck(SDL_SCANCODE_RIGHT, SDLK_RIGHT),
                {{0, 72}, {0, 80}, {0, 75}, {0, 77}}},
        KeyCase{"ctrl_with_left_right_end",
                struck(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL) +
                    struck(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_RCTRL) +
                    struck(SDL_SCANCODE_END, SDLK_END, KMOD_LCTRL),
                {{0, 115}, {0, 116}, {0, 117}}},
        KeyCase{"editing_keys",
                struck(SDL_SCANCODE_HOME, SDLK_HOME) + struck(SDL_SCANCODE_END, SDLK_END) +
                    struck(SDL_SCANCODE_INSERT, SDLK_INSERT) +
                    struck(SDL_SCANCODE_DELETE, SDLK_DELETE),
                {{0, 71}, {0, 79}, {0, 82}, {0, 83}}},
        KeyCase{"function_keys",
                struck(SDL_SCANCODE_F1, SDLK_F1) + struck(SDL_SCANCODE_F5, SDLK_F5) +
                    struck(SDL_SCANCODE_F10, SDLK_F10),
                {{0, 59}, {0, 63}, {0, 68}}},
        KeyCase{"control_characters",
                struck(SDL_SCANCODE_RETURN, SDLK_RETURN) +
                    struck(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER) +
                    struck(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE) +
                    struck(SDL_SCANCODE_TAB, SDLK_TAB) + struck(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
                {{13, 28}, {13, 28}, {8, 14}, {9, 15}, {27, 1}}},
        KeyCase{
            "ctrl_with_a_letter",
            struck(SDL_SCANCODE_A, 'a', KMOD_LCTRL) + typed(SDL_SCANCODE_C, 'c', "c", KMOD_LCTRL),
            {{1, 0x1E}, {3, 0x2E}}},
        KeyCase{
            "held_key_repeats",
            {keyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT), keyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 1),
             keyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT, 0, 1), keyUp(SDL_SCANCODE_RIGHT, SDLK_RIGHT)},
            {{0, 77}, {0, 77}, {0, 77}}},
        KeyCase{"modifiers_and_locks_alone",
                struck(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT) + struck(SDL_SCANCODE_RCTRL, SDLK_RCTRL) +
                    struck(SDL_SCANCODE_LALT, SDLK_LALT) +
                    struck(SDL_SCANCODE_CAPSLOCK, SDLK_CAPSLOCK),
                {}},
        KeyCase{"keypad_without_num_lock",
                struck(SDL_SCANCODE_KP_8, SDLK_KP_8) + struck(SDL_SCANCODE_KP_4, SDLK_KP_4),
                {{0, 72}, {0, 75}}},
        KeyCase{"keypad_with_num_lock",
                typed(SDL_SCANCODE_KP_8, SDLK_KP_8, "8", KMOD_NUM),
                {{'8', 0x48}}},
        KeyCase{"text_after_an_editing_key_is_kept",
                struck(SDL_SCANCODE_DOWN, SDLK_DOWN) + std::vector<SDL_Event>{text("\xd0\xb4")},
                {{0, 80}, {de, 0}}},
        KeyCase{"a_full_queue_drops_the_rest",
                typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_A, 'a', "a") + typed(SDL_SCANCODE_A, 'a', "a") +
                    typed(SDL_SCANCODE_B, 'b', "b") + typed(SDL_SCANCODE_C, 'c', "c"),
                std::vector<std::pair<int, int>>(14, {'a', 0x1E}) +
                    std::vector<std::pair<int, int>>{{'b', 0x30}}},
        // The window's own keys never reach the game.
        KeyCase{"fullscreen_keys",
                struck(SDL_SCANCODE_F11, SDLK_F11) +
                    struck(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT) +
                    struck(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT) +
                    struck(SDL_SCANCODE_F11, SDLK_F11),
                {}}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST_F(WindowDeviceTest, FullscreenKeysToggleTheWindow) {
  const auto fullscreen = [this] {
    return (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
  };
  ASSERT_FALSE(fullscreen());
  push(struck(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT));
  device->collectKeys(queue);
  EXPECT_TRUE(fullscreen());
  // A held F11 toggles once.
  push({keyDown(SDL_SCANCODE_F11, SDLK_F11), keyDown(SDL_SCANCODE_F11, SDLK_F11, 0, 1)});
  device->collectKeys(queue);
  EXPECT_FALSE(fullscreen());
  push(struck(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_RALT));
  device->collectKeys(queue);
  EXPECT_TRUE(fullscreen());
  EXPECT_EQ(queue.count, 0);
}

// A picture of 8x8 squares, each of a colour unlike its neighbours'.
void paintSquares(Picture& picture, int seed) {
  for (int y = 0; y < 200; ++y)
    for (int x = 0; x < 320; ++x)
      picture.pixels[y * 320 + x] = static_cast<std::uint8_t>((x / 8 * 7 + y / 8 * 3 + seed) % 16);
  ++picture.generation;
}

Uint32 colourAt(SDL_Surface* surface, int x, int y) {
  Uint32 value = 0;
  std::memcpy(&value,
              static_cast<const std::uint8_t*>(surface->pixels) + y * surface->pitch +
                  x * surface->format->BytesPerPixel,
              surface->format->BytesPerPixel);
  Uint8 r = 0, g = 0, b = 0;
  SDL_GetRGB(value, surface->format, &r, &g, &b);
  return static_cast<Uint32>(r) << 16 | static_cast<Uint32>(g) << 8 | b;
}

// How many of the window's pixels are not those of the 320x200 pixels given,
// scaled to the window's width and height as the replay's PNG scales them.
int pixelsUnlikeTheScaled(SDL_Surface* surface, const std::uint8_t* pixels, int width, int height) {
  std::vector<std::uint8_t> scaled(static_cast<std::size_t>(width * height * 3));
  scalePicture(pixels, width, height, scaled.data());
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* rgb = &scaled[static_cast<std::size_t>((y * width + x) * 3)];
      if (colourAt(surface, x, y) != (Uint32{rgb[0]} << 16 | Uint32{rgb[1]} << 8 | rgb[2])) ++wrong;
    }
  }
  return wrong;
}

constexpr Uint32 ega[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

void resizeAndShow(Device& device, SDL_Window* window, int width, int height,
                   const Picture& picture, KeyQueue& queue) {
  SDL_SetWindowSize(window, width, height);
  device.wait(WaitKind::framePause, 0, picture, queue);
}

// At every size the picture stands in its 4:3 rectangle on black, each of its
// pixels away from a square's edge exactly its own colour.
TEST_F(WindowDeviceTest, ShowsThePictureInItsRectangleAtEverySize) {
  paintSquares(picture, 0);
  for (auto [width, height] : std::vector<std::pair<int, int>>{
           {960, 720}, {1280, 720}, {960, 1000}, {1000, 750}, {320, 240}, {333, 251}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    resizeAndShow(*device, window, width, height, picture, queue);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->w, width);
    ASSERT_EQ(surface->h, height);
    const WindowFit fit = fitPicture(width, height);
    for (int x : {0, fit.x - 1, fit.x + fit.width, width - 1})
      for (int y : {0, height / 2, height - 1})
        if (x >= 0 && x < width && (x < fit.x || x >= fit.x + fit.width)) {
          EXPECT_EQ(colourAt(surface, x, y), 0u) << "bar at " << x << "," << y;
        }
    for (int y : {0, fit.y - 1, fit.y + fit.height, height - 1})
      if (y >= 0 && y < height && (y < fit.y || y >= fit.y + fit.height)) {
        EXPECT_EQ(colourAt(surface, width / 2, y), 0u) << "bar at row " << y;
      }
    int wrong = 0;
    for (int py = 0; py < 200; ++py) {
      for (int px = 0; px < 320; ++px) {
        if (px % 8 == 0 || px % 8 == 7 || py % 8 == 0 || py % 8 == 7) continue;
        const int x = fit.x + (2 * px + 1) * fit.width / 640;
        const int y = fit.y + (2 * py + 1) * fit.height / 400;
        if (colourAt(surface, x, y) != ega[picture.pixels[py * 320 + px]]) ++wrong;
      }
    }
    EXPECT_EQ(wrong, 0);
  }
}

// Only what changed is drawn again between waits: after many small changes
// the window holds exactly what drawing the whole picture anew gives.
TEST_F(WindowDeviceTest, DrawingOnlyTheChangesMatchesDrawingItAll) {
  for (auto [width, height] :
       std::vector<std::pair<int, int>>{{1000, 750}, {960, 720}, {333, 251}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    paintSquares(picture, 5);
    resizeAndShow(*device, window, width, height, picture, queue);
    unsigned random = 12345;
    const auto next = [&random](unsigned below) {
      random = random * 1103515245u + 12345u;
      return (random >> 8) % below;
    };
    for (int change = 0; change < 60; ++change) {
      if (change % 3 == 0) {  // one pixel
        picture.pixels[next(64000)] = static_cast<std::uint8_t>(next(16));
      } else if (change % 3 == 1) {  // a cell, as printing one does
        const unsigned cell = next(1000), colour = next(16);
        for (int y = 0; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            picture.pixels[(cell / 40 * 8 + y) * 320 + cell % 40 * 8 + x] =
                static_cast<std::uint8_t>((x + y) % 3 == 0 ? colour : 0);
        picture.cells[cell / 40][cell % 40] = Cell{65, static_cast<std::uint8_t>(colour), 0};
      } else {  // the caret comes, moves or goes
        picture.caretVisible = next(2) == 0;
        picture.caretRow = static_cast<int>(next(25)) + 1;
        picture.caretColumn = static_cast<int>(next(40)) + 1;
      }
      ++picture.generation;
      device->wait(WaitKind::framePause, 0, picture, queue);
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    const std::vector<std::uint8_t> drawnBitByBit(
        static_cast<const std::uint8_t*>(surface->pixels),
        static_cast<const std::uint8_t*>(surface->pixels) + surface->h * surface->pitch);
    resizeAndShow(*device, window, width + 1, height, picture, queue);
    resizeAndShow(*device, window, width, height, picture, queue);
    surface = SDL_GetWindowSurface(window);
    const std::vector<std::uint8_t> drawnWhole(
        static_cast<const std::uint8_t*>(surface->pixels),
        static_cast<const std::uint8_t*>(surface->pixels) + surface->h * surface->pitch);
    EXPECT_TRUE(drawnBitByBit == drawnWhole);
  }
}

// The window shows what the replay's PNG of the same picture shows, pixel
// for pixel at any size, drawn whole or only where it changed.
TEST_F(WindowDeviceTest, ShowsWhatThePngOfThePictureShows) {
  for (auto [width, height] : std::vector<std::pair<int, int>>{
           {960, 720}, {1280, 720}, {960, 1000}, {1000, 750}, {333, 251}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    paintSquares(picture, 2);
    resizeAndShow(*device, window, width, height, picture, queue);
    for (int step = 0; step < 3; ++step) {
      if (step > 0) {  // a few cells and a lone pixel changed
        for (int cell = 0; cell < 8; ++cell)
          for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
              picture
                  .pixels[((cell * 3 + step) % 25 * 8 + y) * 320 + (cell * 7 + step) % 40 * 8 + x] =
                  static_cast<std::uint8_t>((x * y + cell + step) % 16);
        picture.pixels[(step * 61) % 200 * 320 + (step * 97) % 320] = 15;
        ++picture.generation;
        device->wait(WaitKind::framePause, 0, picture, queue);
      }
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(pixelsUnlikeTheScaled(surface, picture.pixels, width, height), 0)
          << "after change " << step;
    }
  }
}

// The window drawn frame by frame from what the game's screen changes (cells
// and lone pixels with their row's counter moved, a flood fill moving every
// row, a counter moved for a cell printed again unchanged, the caret moving)
// holds after any number of frames what drawing the whole picture gives.
TEST_F(WindowDeviceTest, ChangedCellsDrawnFrameByFrameMatchAFullRedraw) {
  for (auto [width, height] :
       std::vector<std::pair<int, int>>{{960, 720}, {1000, 750}, {333, 251}, {1280, 720}}) {
    SCOPED_TRACE(testing::Message() << width << "x" << height);
    paintSquares(picture, 3);
    for (std::uint32_t& count : picture.rowChanges) ++count;
    resizeAndShow(*device, window, width, height, picture, queue);
    unsigned random = 2024;
    const auto next = [&random](unsigned below) {
      random = random * 1103515245u + 12345u;
      return (random >> 8) % below;
    };
    for (int frame = 1; frame <= 160; ++frame) {
      const unsigned changes = next(5);  // none to four
      for (unsigned change = 0; change < changes; ++change) {
        const unsigned kind = next(16), cell = next(1000), colour = next(16);
        const unsigned row = cell / 40, column = cell % 40;
        if (kind < 8) {  // a character printed, or a cell cleared
          for (unsigned y = 0; y < 8; ++y)
            for (unsigned x = 0; x < 8; ++x)
              picture.pixels[(row * 8 + y) * 320 + column * 8 + x] =
                  static_cast<std::uint8_t>(kind < 6 && (x * 3 + y + cell) % 5 < 2 ? colour : 0);
          ++picture.rowChanges[row];
        } else if (kind < 11) {  // one pixel
          picture.pixels[(row * 8 + next(8)) * 320 + column * 8 + next(8)] =
              static_cast<std::uint8_t>(colour);
          ++picture.rowChanges[row];
        } else if (kind == 11) {  // printed again as it was
          ++picture.rowChanges[row];
        } else if (kind < 15) {  // the caret comes, moves, changes colour or goes
          picture.caretVisible = kind != 14;
          picture.caretRow = static_cast<int>(row) + 1;
          picture.caretColumn = static_cast<int>(column) + 1;
          picture.caretColour = static_cast<std::uint8_t>(colour);
        } else if (next(4) == 0) {  // now and then a flood fill all over
          std::memset(picture.pixels, static_cast<int>(colour), sizeof picture.pixels);
          for (std::uint32_t& count : picture.rowChanges) ++count;
        }
      }
      if (changes > 0) ++picture.generation;
      device->wait(WaitKind::framePause, 0, picture, queue);
      if (frame % 8 != 0) continue;
      // What drawing it all gives: the picture with its caret, scaled whole.
      std::vector<std::uint8_t> composed(picture.pixels, picture.pixels + 64000);
      if (picture.caretVisible)
        for (int y = 6; y < 8; ++y)
          for (int x = 0; x < 8; ++x)
            composed[static_cast<std::size_t>(((picture.caretRow - 1) * 8 + y) * 320 +
                                              (picture.caretColumn - 1) * 8 + x)] =
                static_cast<std::uint8_t>(picture.caretColour & 15);
      SDL_Surface* surface = SDL_GetWindowSurface(window);
      ASSERT_NE(surface, nullptr);
      EXPECT_EQ(pixelsUnlikeTheScaled(surface, composed.data(), width, height), 0)
          << "after frame " << frame;
    }
  }
}

// The caret is drawn in the colour the next typed character takes, whatever
// the cells under it and beside it hold.
TEST_F(WindowDeviceTest, CaretTakesTheColourOfTheNextTypedCharacter) {
  for (int under : {0, 10}) {
    SCOPED_TRACE(testing::Message() << "character under the caret " << under);
    Picture question;
    for (int column = 0; column < 3; ++column) question.cells[0][column] = Cell{'?', 14, 0};
    question.cells[0][3] = Cell{static_cast<std::uint8_t>(under ? 'x' : 0), 10, 0};
    question.caretVisible = true;
    question.caretRow = 1;
    question.caretColumn = 4;
    question.caretColour = 12;
    ++question.generation;
    device->wait(WaitKind::framePause, 0, question, queue);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    ASSERT_NE(surface, nullptr);
    const WindowFit fit = fitPicture(surface->w, surface->h);
    for (int px = 3 * 8; px < 4 * 8; ++px) {
      const int x = fit.x + (2 * px + 1) * fit.width / 640;
      for (int py : {6, 7}) {
        const int y = fit.y + (2 * py + 1) * fit.height / 400;
        EXPECT_EQ(colourAt(surface, x, y), ega[12]) << "caret pixel " << px << "," << py;
      }
      EXPECT_EQ(colourAt(surface, x, fit.y + 11 * fit.height / 400), 0u)
          << "above the caret at " << px;
    }
  }
}

const char* const pausedTitle = "snake40 \xe2\x80\x94 \xd0\xbf\xd0\xb0\xd1\x83\xd0\xb7\xd0\xb0";
const char* const russianTitle = "snake40 \xe2\x80\x94 \xd0\xa0\xd0\xa3\xd0\xa1";

// The machine's Pause holds a frame pause, which goes on with what it had
// left; Shift alone does not end it, the next key does and is swallowed.
TEST_F(SteppedWindowTest, PauseKeyHoldsAFramePauseUntilAKeyWhichItSwallows) {
  std::string titleWhilePaused;
  plan({{20, struck(SDL_SCANCODE_PAUSE, SDLK_PAUSE)},
        {170, struck(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT), &titleWhilePaused},
        {320, typed(SDL_SCANCODE_SPACE, ' ', " ")}});
  EXPECT_FALSE(device->wait(WaitKind::framePause, 100, picture, queue));
  // Held until the key at 320 ms, then the 80 ms it had left.
  EXPECT_EQ(timer.nowMs(), 400);
  EXPECT_EQ(titleWhilePaused, pausedTitle);
  EXPECT_STREQ(SDL_GetWindowTitle(window), "snake40");
  device->collectKeys(queue);
  EXPECT_EQ(queue.count, 0) << "the key that ended the pause was queued";
  push(struck(SDL_SCANCODE_UP, SDLK_UP));
  device->collectKeys(queue);
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{0, 72}}));
}

// Pause is no key press to the start pause, nor is the key that ends it; the
// start pause keeps to its real time meanwhile.
TEST_F(SteppedWindowTest, PauseKeyNeitherEndsTheStartPauseNorCountsAsAKey) {
  plan({{20, struck(SDL_SCANCODE_PAUSE, SDLK_PAUSE)}, {300, struck(SDL_SCANCODE_UP, SDLK_UP)}});
  EXPECT_FALSE(device->wait(WaitKind::startPause, 200, picture, queue));
  EXPECT_EQ(timer.nowMs(), 300);  // past its 200 ms when the pause ends
  EXPECT_EQ(queue.count, 0);
}

// While paused nothing of the game runs: the key poll of a frame waits too.
TEST_F(SteppedWindowTest, KeyPollWaitsWhilePaused) {
  push(struck(SDL_SCANCODE_PAUSE, SDLK_PAUSE));
  plan({{150, struck(SDL_SCANCODE_DOWN, SDLK_DOWN)}});
  device->collectKeys(queue);
  EXPECT_EQ(timer.nowMs(), 150);
  EXPECT_EQ(queue.count, 0);
}

// Right Ctrl pressed and let go alone switches the built-in Cyrillic layout;
// Right Ctrl with a key between is Ctrl with that key.
TEST_F(WindowDeviceTest, RightCtrlAloneSwitchesTheBuiltInLayout) {
  push(struck(SDL_SCANCODE_RCTRL, SDLK_RCTRL) + typed(SDL_SCANCODE_L, 'l', "l"));
  device->collectKeys(queue);
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{de, 0x26}}));
  EXPECT_STREQ(SDL_GetWindowTitle(window), russianTitle);

  push({keyDown(SDL_SCANCODE_RCTRL, SDLK_RCTRL, KMOD_RCTRL),
        keyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_RCTRL), keyUp(SDL_SCANCODE_LEFT, SDLK_LEFT),
        keyUp(SDL_SCANCODE_RCTRL, SDLK_RCTRL)});
  push(typed(SDL_SCANCODE_Y, 'y', "Y", KMOD_LSHIFT) + typed(SDL_SCANCODE_L, 'l', "\xd0\xb6"));
  device->collectKeys(queue);
  // The desktop's own Cyrillic letter arrives as it always did.
  EXPECT_EQ(drain(queue),
            (std::vector<std::pair<int, int>>{{0, 0x73}, {0x8D, 0x15}, {0xA6, 0x26}}));
  EXPECT_STREQ(SDL_GetWindowTitle(window), russianTitle);

  push(struck(SDL_SCANCODE_RCTRL, SDLK_RCTRL) + typed(SDL_SCANCODE_L, 'l', "l"));
  device->collectKeys(queue);
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{'l', 0x26}}));
  EXPECT_STREQ(SDL_GetWindowTitle(window), "snake40");
}

TEST_F(SteppedWindowTest, TitleSaysBothTheLayoutAndThePause) {
  push(struck(SDL_SCANCODE_RCTRL, SDLK_RCTRL));
  device->collectKeys(queue);
  std::string titleWhilePaused;
  push(struck(SDL_SCANCODE_PAUSE, SDLK_PAUSE));
  plan({{100, struck(SDL_SCANCODE_UP, SDLK_UP), &titleWhilePaused}});
  device->collectKeys(queue);
  EXPECT_EQ(titleWhilePaused, std::string(russianTitle) + (pausedTitle + 7));
  EXPECT_STREQ(SDL_GetWindowTitle(window), russianTitle);
}

// SIGINT, SIGTERM, SIGHUP and SIGQUIT end the run with 128 plus their number
// from every wait, the key wait that has no end and the machine's pause among them.
TEST_F(WindowDeviceTest, SignalsEndTheRunFromEveryWait) {
  // A test run in the background has SIGINT and SIGQUIT ignored, which the window keeps so.
  device.reset();
  for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) signal(number, SIG_DFL);
  device = openWindowDevice();
  for (WaitKind kind : {WaitKind::startPause, WaitKind::framePause, WaitKind::keyWait}) {
    for (int number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
      for (bool paused : {false, true}) {
        SCOPED_TRACE(testing::Message() << "wait " << static_cast<int>(kind) << " signal " << number
                                        << (paused ? " paused" : ""));
        if (paused) push(struck(SDL_SCANCODE_PAUSE, SDLK_PAUSE));
        std::thread sender([number] {
          std::this_thread::sleep_for(std::chrono::milliseconds(30));
          kill(getpid(), number);
        });
        int status = -1;
        try {
          device->wait(kind, 60000, picture, queue);
        } catch (const RunEnded& ended) {
          status = ended.exitStatus;
        }
        sender.join();
        EXPECT_EQ(status, 128 + number);
      }
    }
  }
}

TEST_F(WindowDeviceTest, SignalsAreGivenBackAndIgnoredOnesStayIgnored) {
  device.reset();
  sigset_t blocked;
  pthread_sigmask(SIG_BLOCK, nullptr, &blocked);
  EXPECT_EQ(sigismember(&blocked, SIGTERM), 0) << "SIGTERM stays blocked after the window";
  signal(SIGHUP, SIG_IGN);
  device = openWindowDevice();
  kill(getpid(), SIGHUP);
  EXPECT_NO_THROW(device->wait(WaitKind::framePause, 50, picture, queue));
  signal(SIGHUP, SIG_DFL);
}

TEST_F(WindowDeviceTest, StartPauseEndsAtAKeyAndKeepsIt) {
  push(typed(SDL_SCANCODE_SPACE, ' ', " "));
  EXPECT_TRUE(device->wait(WaitKind::startPause, 60000, picture, queue));
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{32, 57}}));
}

TEST_F(WindowDeviceTest, StartPauseEndsAtAModifierAloneAndQueuesNothing) {
  for (SDL_Scancode place : {SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RCTRL, SDL_SCANCODE_LALT}) {
    push({keyDown(place, SDL_GetKeyFromScancode(place))});
    EXPECT_TRUE(device->wait(WaitKind::startPause, 60000, picture, queue));
    EXPECT_EQ(queue.count, 0);
  }
}

TEST_F(SteppedWindowTest, StartPauseRunsItsLengthWithoutAKey) {
  EXPECT_FALSE(device->wait(WaitKind::startPause, 150, picture, queue));
  EXPECT_EQ(timer.nowMs(), 150);
}

TEST_F(SteppedWindowTest, FramePauseIsNotCutShortByAKey) {
  plan({{30, struck(SDL_SCANCODE_UP, SDLK_UP)}});
  EXPECT_FALSE(device->wait(WaitKind::framePause, 100, picture, queue));
  EXPECT_EQ(timer.nowMs(), 100);
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{0, 72}}));  // queued as it came
}

TEST_F(WindowDeviceTest, KeyWaitReturnsAtOnceWhenAPressWaits) {
  pushKey(queue, KeyPress{'x', 0x2D});
  device->wait(WaitKind::keyWait, 0, picture, queue);
  EXPECT_EQ(queue.count, 1);
}

TEST_F(SteppedWindowTest, KeyWaitWaitsForThePress) {
  picture.caretVisible = true;
  plan({{50, struck(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},  // no press: the wait goes on
        {100, typed(SDL_SCANCODE_L, 'l', "\xd0\xb4")}});
  EXPECT_TRUE(device->wait(WaitKind::keyWait, 0, picture, queue));
  EXPECT_EQ(timer.nowMs(), 100);
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{de, 0x26}}));
}

// On the real clock, the key wait sleeps in SDL until a key from elsewhere wakes it.
TEST_F(WindowDeviceTest, KeyWaitWaitsForThePress) {
  picture.caretVisible = true;
  whilePlaying(window,
               {{50, struck(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT)},  // no press: the wait goes on
                {100, typed(SDL_SCANCODE_L, 'l', "\xd0\xb4")}},
               [this] { device->wait(WaitKind::keyWait, 0, picture, queue); });
  EXPECT_EQ(drain(queue), (std::vector<std::pair<int, int>>{{de, 0x26}}));
}

// Closing the window ends the run with status 0 from every kind of wait.
TEST_F(WindowDeviceTest, ClosingTheWindowEndsTheRunFromEveryWait) {
  const SDL_WindowEventID closed = SDL_WINDOWEVENT_CLOSE;
  for (WaitKind kind :
       {WaitKind::startPause, WaitKind::framePause, WaitKind::flashFill, WaitKind::keyWait}) {
    for (bool quit : {false, true}) {
      SCOPED_TRACE(testing::Message() << "wait " << static_cast<int>(kind) << " quit " << quit);
      SDL_Event event{};
      if (quit) {
        event.type = SDL_QUIT;
      } else {
        event.type = SDL_WINDOWEVENT;
        event.window.event = closed;
        event.window.windowID = SDL_GetWindowID(window);
      }
      std::thread closer([event]() mutable {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        SDL_PushEvent(&event);
      });
      int status = -1;
      try {
        device->wait(kind, 60000, picture, queue);
      } catch (const RunEnded& ended) {
        status = ended.exitStatus;
      }
      closer.join();
      EXPECT_EQ(status, 0);
    }
  }
}

TEST_F(WindowDeviceTest, ClosingTheWindowEndsTheRunFromTheKeyPoll) {
  SDL_Event event{};
  event.type = SDL_QUIT;
  push({event});
  EXPECT_THROW(device->collectKeys(queue), RunEnded);
}

// The sound system is looked for when the window opens; the settings stay
// for the beeps and are taken back when the test ends.
class Settings {
 public:
  Settings(std::initializer_list<std::pair<const char*, std::string>> settings)
      : settings_(settings) {
    for (const auto& [name, value] : settings_) setenv(name, value.c_str(), 1);
  }
  ~Settings() {
    for (const auto& setting : settings_) unsetenv(setting.first);
  }

 private:
  std::vector<std::pair<const char*, std::string>> settings_;
};

TEST_F(WindowDeviceTest, NoAudioDeviceMeansNoSound) {
  device.reset();
  const Settings settings{{"SDL_AUDIODRIVER", "no-such-driver"}};
  device = openWindowDevice();
  EXPECT_NO_THROW(device->beep());
  EXPECT_NO_THROW(device->beep());
  EXPECT_FALSE(device->wait(WaitKind::framePause, 10, picture, queue));
}

// SDL's file driver records what the speaker would play.
TEST_F(WindowDeviceTest, BeepIsAShortSquareWave) {
  const std::string path =
      ::testing::TempDir() + "snake40-beep-" + std::to_string(getpid()) + ".raw";
  std::remove(path.c_str());
  device.reset();
  const Settings settings{{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", path}};
  device = openWindowDevice();
  device->beep();
  // The device gives the sound back a little after the beep; waits go on meanwhile.
  for (int i = 0; i < 10; ++i) device->wait(WaitKind::framePause, 100, picture, queue);
  device.reset();

  std::ifstream file(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ASSERT_GE(bytes.size(), 2u * 22050 / 10);
  const auto* samples = reinterpret_cast<const std::int16_t*>(bytes.data());
  const std::size_t count = bytes.size() / 2;
  std::size_t first = count, last = count, signChanges = 0;
  for (std::size_t i = 0; i < count; ++i) {
    if (samples[i] == 0) continue;
    if (first == count) first = i;
    if (last != count && (samples[i] > 0) != (samples[last] > 0)) ++signChanges;
    last = i;
  }
  ASSERT_LT(first, count) << "the beep is silent";
  const double seconds = static_cast<double>(last - first + 1) / 22050;
  EXPECT_NEAR(seconds, 0.1, 0.01);
  EXPECT_NEAR(static_cast<double>(signChanges) / 2.0 / seconds, 750, 40);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace snake40
