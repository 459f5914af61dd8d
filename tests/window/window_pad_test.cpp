// window_pad_test.cpp -- a game controller in the window, on SDL's virtual joystick
//
// The pad's rule is tried on its own first (a table of what the buttons and
// the stick do); then a virtual pad is plugged into the window device of this
// very process, which reads it through SDL's game controller layer as it
// reads any pad, on a stepped clock. The pad keeps its changes in a queue as
// the kernel keeps a real pad's: each is read at the window's next look, and
// a button's press and release never fall into one look.
#include "devices/window/window_pad.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "devices/common/wait_loop.h"
#include "devices/window/window_device.h"
#include "player/virtual_pad.h"

namespace snake40 {
namespace {

// --- the rule ---------------------------------------------------------------

struct PadInput {
  int atMs = 0;
  bool isAxis = false;
  int which = 0;  // SDL_GameControllerButton or SDL_GameControllerAxis
  int value = 0;  // 1 or 0 for a button
};

PadInput button(int atMs, SDL_GameControllerButton which, bool held) {
  return PadInput{atMs, false, which, held ? 1 : 0};
}
PadInput axis(int atMs, SDL_GameControllerAxis which, int value) {
  return PadInput{atMs, true, which, value};
}

// What the rule makes of the inputs, as letters: U D L R an arrow, F the
// south button, r a repeat, o the east button, P Start; repeats are asked for
// at every input and at the end, endMs.
std::string doneBy(const std::vector<PadInput>& inputs, int endMs) {
  PadState pad;
  std::string done;
  const auto note = [&done](const PadDoings& doings) {
    for (int i = 0; i < doings.count; ++i) {
      const PadDo& doing = doings.doings[i];
      switch (doing.action) {
        case PadAction::steer:
          done += "?UDLR"[static_cast<int>(doing.direction)];
          break;
        case PadAction::fire:
          done += 'F';
          break;
        case PadAction::repeat:
          done += 'r';
          break;
        case PadAction::other:
          done += 'o';
          break;
        case PadAction::pause:
          done += 'P';
          break;
      }
    }
  };
  for (const PadInput& input : inputs) {
    PadDoings doings;
    padRepeats(pad, input.atMs, doings);
    if (input.isAxis)
      padAxis(pad, static_cast<SDL_GameControllerAxis>(input.which), input.value, doings);
    else
      padButton(pad, static_cast<SDL_GameControllerButton>(input.which), input.value != 0,
                input.atMs, doings);
    note(doings);
  }
  PadDoings doings;
  padRepeats(pad, endMs, doings);
  note(doings);
  return done;
}

struct RuleCase {
  const char* name;
  std::vector<PadInput> inputs;
  int endMs;
  const char* done;
};

class PadRule : public ::testing::TestWithParam<RuleCase> {};

TEST_P(PadRule, MakesThePressesOfTheKeyboard) {
  EXPECT_EQ(doneBy(GetParam().inputs, GetParam().endMs), GetParam().done);
}

constexpr auto up = SDL_CONTROLLER_BUTTON_DPAD_UP, down = SDL_CONTROLLER_BUTTON_DPAD_DOWN,
               left = SDL_CONTROLLER_BUTTON_DPAD_LEFT, right = SDL_CONTROLLER_BUTTON_DPAD_RIGHT,
               south = SDL_CONTROLLER_BUTTON_A, east = SDL_CONTROLLER_BUTTON_B,
               start = SDL_CONTROLLER_BUTTON_START;
constexpr auto stickX = SDL_CONTROLLER_AXIS_LEFTX, stickY = SDL_CONTROLLER_AXIS_LEFTY;

INSTANTIATE_TEST_SUITE_P(
    Inputs, PadRule,
    ::testing::Values(
        RuleCase{"dpad_presses_on_entering",
                 {button(0, right, true), button(50, right, false), button(90, right, true),
                  button(95, up, true), button(99, up, false), button(120, right, false)},
                 200,
                 "RRUR"},
        RuleCase{"stick_past_its_dead_zone",
                 {axis(0, stickX, 16000), axis(10, stickX, 16384), axis(20, stickX, 32767),
                  axis(30, stickY, -20000), axis(40, stickX, 0), axis(50, stickY, -8000),
                  axis(60, stickY, 30000), axis(70, stickX, -32768)},
                 100,
                 "RUDL"},
        RuleCase{"stick_held_in_one_direction_presses_once",
                 {axis(0, stickY, -30000), axis(10, stickX, 9000), axis(20, stickX, -20000),
                  axis(30, stickX, 0)},
                 100,
                 "U"},
        RuleCase{"dpad_wins_over_the_stick",
                 {axis(0, stickX, 30000), button(10, up, true), axis(20, stickX, -30000),
                  button(30, up, false)},
                 100,
                 "RUL"},
        RuleCase{"south_repeats_as_a_held_key",
                 {button(0, south, true), axis(550, SDL_CONTROLLER_AXIS_RIGHTX, 0),
                  axis(700, SDL_CONTROLLER_AXIS_RIGHTX, 0), button(800, south, false)},
                 2000,
                 "Frrrr"},
        RuleCase{"a_short_press_fires_once",
                 {button(0, south, true), button(30, south, false), button(40, south, true),
                  button(70, south, false)},
                 1000,
                 "FF"},
        RuleCase{"a_long_gap_gives_a_few_repeats", {button(0, south, true)}, 10000, "Frrr"},
        RuleCase{"east_and_start",
                 {button(0, east, true), button(10, east, false), button(20, start, true),
                  button(30, start, false)},
                 100,
                 "oP"},
        RuleCase{
            "other_buttons_and_axes_do_nothing",
            {button(0, SDL_CONTROLLER_BUTTON_X, true), button(5, SDL_CONTROLLER_BUTTON_Y, true),
             axis(10, SDL_CONTROLLER_AXIS_RIGHTX, 32767),
             axis(20, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767)},
            100,
            ""}),
    [](const ::testing::TestParamInfo<RuleCase>& param) { return std::string(param.param.name); });

// A button held over one look gives its repeats at that look: 500 ms, then
// every 92, up to the 1000 ms look: at 500, 592, 684, 776, 868, 960.
TEST(PadRuleRepeat, RepeatsKeepThePcKeyboardsPace) {
  EXPECT_EQ(doneBy({button(0, south, true), button(499, down, true)}, 499), "FD");
  EXPECT_EQ(doneBy({button(0, south, true), button(500, down, true)}, 500), "FrD");
  EXPECT_EQ(doneBy({button(0, south, true), button(300, down, true), button(600, up, true),
                    button(700, left, true), button(800, right, true), button(900, up, false),
                    button(1000, down, false)},
                   1000),
            "FDrrUrLrRrr");
}

// --- the window -------------------------------------------------------------

// The virtual pad on the test's stepped clock, plugged in as the window opens.
class WindowPadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Under an X server the window is a real one; else SDL's display-less one.
    if (std::getenv("DISPLAY") == nullptr) setenv("SDL_VIDEODRIVER", "dummy", 1);
    device = openWindowDevice(timer);
    plugIn();
  }
  void TearDown() override {
    pad.pullOut();
    device.reset();
  }

  void plugIn() { ASSERT_TRUE(pad.plugIn()) << SDL_GetError(); }

  // The pad's changes, at ms from now.
  void press(int afterMs, SDL_GameControllerButton which, int lengthMs) {
    pad.press(timer.nowMs() + afterMs, which, lengthMs);
  }
  void hold(int afterMs, SDL_GameControllerButton which, bool held) {
    pad.hold(timer.nowMs() + afterMs, which, held);
  }
  void lean(int afterMs, SDL_GameControllerAxis which, int value) {
    pad.lean(timer.nowMs() + afterMs, which, value);
  }

  // Frames of the game as it plays them: a frame's pause of 100 ms and the key poll.
  void playFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
      device->wait(WaitKind::framePause, 100, picture, queue);
      device->collectKeys(queue);
    }
  }

  std::vector<std::pair<int, int>> drain() {
    std::vector<std::pair<int, int>> presses;
    KeyPress press;
    while (popKey(queue, press)) presses.emplace_back(press.character, press.scanCode);
    return presses;
  }

  SteppedTimer timer;
  player::VirtualPad pad{[this] { return timer.nowMs(); }};
  std::unique_ptr<Device> device;
  Picture picture;
  KeyQueue queue;
};

using Presses = std::vector<std::pair<int, int>>;
const std::pair<int, int> upKey{0, 0x48}, downKey{0, 0x50}, leftKey{0, 0x4B}, rightKey{0, 0x4D},
    space{0x20, 0x39}, enter{0x0D, 0x1C}, de{0xA4, 0x26}, en{0xAD, 0x15};

// The frames' key polls take what the pad did meanwhile: the d-pad and the
// stick steer, the south button fires, and a press of 30 ms inside one
// frame is one press all the same.
TEST_F(WindowPadTest, SteersAndFiresWithinAFrame) {
  playFrames(1);  // the pad is opened as it is announced
  press(10, right, 200);
  lean(220, stickY, -30000);
  lean(330, stickY, 0);
  press(340, south, 30);
  lean(460, stickX, -20000);
  playFrames(6);
  EXPECT_EQ(drain(), (Presses{rightKey, upKey, space, leftKey}));
}

// A held south button repeats at the keyboard's pace, taken at the key polls.
TEST_F(WindowPadTest, HeldFireRepeats) {
  playFrames(1);
  hold(0, south, true);
  hold(1050, south, false);
  playFrames(15);
  // Down at the first poll's read (100 ms on), then 600, 692, 784, 876, 968, 1060.
  EXPECT_EQ(drain(), Presses(7, space));
}

// The start pause ends at the pad's first press, which is the first key of
// play; the keyboard works beside the pad.
TEST_F(WindowPadTest, EndsTheStartPauseBesideTheKeyboard) {
  playFrames(1);
  press(300, left, 50);
  EXPECT_TRUE(device->wait(WaitKind::startPause, 4000, picture, queue));
  EXPECT_LT(timer.nowMs(), 100 + 300 + 100 + 1);  // within a frame of the press
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_UP;
  key.key.keysym.sym = SDLK_UP;
  SDL_PushEvent(&key);
  playFrames(2);
  EXPECT_EQ(drain(), (Presses{leftKey, upKey}));
}

// Start is the PC's Pause key: the game holds until the next key, which the
// pause swallows; Start again does not end it.
TEST_F(WindowPadTest, StartPausesUntilTheNextButton) {
  playFrames(1);
  press(0, start, 50);
  press(300, start, 50);
  press(700, down, 50);
  press(1000, right, 50);
  const std::int64_t before = timer.nowMs();
  device->wait(WaitKind::framePause, 100, picture, queue);
  device->collectKeys(queue);
  device->wait(WaitKind::framePause, 100, picture, queue);
  EXPECT_GE(timer.nowMs() - before, 700);  // held from the first poll to the d-pad
  playFrames(5);
  EXPECT_EQ(drain(), Presses{rightKey});
}

// At the question the south button answers д and the east one н, each with
// Enter; the d-pad types nothing there, nor does the flash take fire.
TEST_F(WindowPadTest, AnswersTheQuestion) {
  playFrames(1);
  press(0, south, 50);
  device->wait(WaitKind::flashFill, 200, picture, queue);
  EXPECT_EQ(drain(), Presses{});
  press(50, left, 50);
  press(250, south, 50);
  device->wait(WaitKind::keyWait, 0, picture, queue);
  EXPECT_EQ(drain(), (Presses{de, enter}));
  press(100, east, 50);
  device->wait(WaitKind::keyWait, 0, picture, queue);
  EXPECT_EQ(drain(), (Presses{en, enter}));
}

// The pad pulled out mid-game lets go of what it held; the game plays on
// with the keyboard, and a pad plugged in again steers.
TEST_F(WindowPadTest, PulledOutAndPluggedInMidGame) {
  playFrames(1);
  hold(0, south, true);
  playFrames(2);
  pad.pullOut();
  playFrames(10);
  EXPECT_EQ(drain(), Presses{space});  // no repeats from a pad that went
  plugIn();
  playFrames(1);
  press(0, down, 50);
  playFrames(2);
  EXPECT_EQ(drain(), Presses{downKey});
}

}  // namespace
}  // namespace snake40
