// pad_wakeups.cpp -- how often the window wakes, with and without a game controller
//
// snake40-pad-wakeups [--pad] [--presses] runs the window device of this
// very process on the system's clock: five seconds of the game's frames (a
// frame's pause of 100 ms and the key poll), then a start pause of five
// seconds, counting the times its thread went to sleep (the kernel's
// voluntary context switches) in each. With --pad SDL's virtual pad is
// plugged in first; with --presses it is pressed for 30 ms every 250 ms
// during the frames, and the arrows the game got are counted against the
// presses made. Prints one line for each part.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>

#include "devices/common/system_clock.h"
#include "devices/window/window_device.h"
#include "platform/device.h"
#include "player/virtual_pad.h"

namespace {

using snake40::monotonicMs;

constexpr int partMs = 5000;

long sleepsSoFar() {
  std::ifstream status("/proc/thread-self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0)
      return std::stol(line.substr(std::strlen("voluntary_ctxt_switches:")));
  return -1;
}

int run(bool withPad, bool presses) {
  std::unique_ptr<snake40::Device> device = snake40::openWindowDevice();
  snake40::player::VirtualPad pad(monotonicMs);
  if (withPad && !pad.plugIn()) throw snake40::PlatformError("cannot plug in SDL's virtual pad");
  snake40::Picture picture;
  snake40::KeyQueue queue;
  // One frame first: the pad is opened as it is announced.
  device->wait(snake40::WaitKind::framePause, 100, picture, queue);
  device->collectKeys(queue);
  int made = 0;
  const std::int64_t start = monotonicMs();
  if (withPad && presses)
    for (std::int64_t at = start + 50; at + 30 < start + partMs - 200; at += 250, ++made)
      pad.press(at, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 30);
  int arrows = 0;
  const long framesFrom = sleepsSoFar();
  while (monotonicMs() - start < partMs) {
    device->wait(snake40::WaitKind::framePause, 100, picture, queue);
    device->collectKeys(queue);
    snake40::KeyPress press;
    while (snake40::popKey(queue, press))
      if (press.scanCode == 0x4D) ++arrows;
  }
  const long frameSleeps = sleepsSoFar() - framesFrom;
  const double frameSeconds = static_cast<double>(monotonicMs() - start) / 1000;
  std::printf("frames%s: %ld sleeps in %.1f s, %.1f a second", withPad ? " with a pad" : "",
              frameSleeps, frameSeconds, static_cast<double>(frameSleeps) / frameSeconds);
  if (withPad && presses) std::printf("; presses of 30 ms: %d made, %d taken", made, arrows);
  std::printf("\n");
  const std::int64_t pauseFrom = monotonicMs();
  const long pauseSleepsFrom = sleepsSoFar();
  device->wait(snake40::WaitKind::startPause, partMs, picture, queue);
  const long pauseSleeps = sleepsSoFar() - pauseSleepsFrom;
  const double pauseSeconds = static_cast<double>(monotonicMs() - pauseFrom) / 1000;
  std::printf("start pause%s: %ld sleeps in %.1f s, %.1f a second\n", withPad ? " with a pad" : "",
              pauseSleeps, pauseSeconds, static_cast<double>(pauseSleeps) / pauseSeconds);
  device->close();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  bool withPad = false, presses = false;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--pad") == 0) {
      withPad = true;
    } else if (std::strcmp(argv[i], "--presses") == 0) {
      presses = true;
    } else {
      std::fprintf(stderr, "usage: snake40-pad-wakeups [--pad] [--presses]\n");
      return 2;
    }
  }
  try {
    return run(withPad, presses);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "snake40-pad-wakeups: %s\n", error.what());
    return 1;
  }
}
