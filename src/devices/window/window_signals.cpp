// window_signals.cpp -- every signal that would end the program ends the window's run
#include "devices/window/window_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

#include "devices/common/ending_signals.h"
#include "devices/window/desktop.h"
#include "platform/device.h"

namespace snake40 {

SignalWatch::SignalWatch(const Sdl& sdl) : sdl_(sdl) {
  sigemptyset(&blocked_);
  int ending[signalRoom];
  const int count = endingSignals(ending, signalRoom);
  for (int i = 0; i < count; ++i) {
    struct sigaction now {};
    sigaction(ending[i], nullptr, &now);
    if (now.sa_handler != SIG_IGN) sigaddset(&blocked_, ending[i]);
  }
  pthread_sigmask(SIG_BLOCK, &blocked_, &before_);
  signalFd_ = signalfd(-1, &blocked_, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  takenFd_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (signalFd_ >= 0 && stopFd_ >= 0 && takenFd_ >= 0) {
    try {
      watcher_ = std::thread([this] { watch(); });
      return;
    } catch (const std::system_error&) {
    }
  }
  // No watch can be kept: the signals act as they did before, ending the
  // program without a word, which is better than not at all.
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  sigemptyset(&blocked_);
}

void SignalWatch::stop() {
  if (!watcher_.joinable()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
  watcher_.join();
}

SignalWatch::~SignalWatch() {
  stop();
  // Still blocked: a signal that came after the last look is acted on now,
  // and the system's own for a failed write is let go before it could be.
  const int unanswered = takePending(true);
  for (int fd : {signalFd_, stopFd_, takenFd_})
    if (fd >= 0) close(fd);
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  if (unanswered != 0) raise(unanswered);
}

int SignalWatch::takePending(bool all) {
  int ending = 0;
  bool tookAny = false;
  siginfo_t info{};
  const timespec now{};
  while ((all || ending == 0) && sigtimedwait(&blocked_, &info, &now) > 0) {
    tookAny = true;
    if (ending == 0 && !fromOurOwnWrite(info)) ending = info.si_signo;
  }
  if (tookAny && takenFd_ >= 0) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = write(takenFd_, &one, sizeof one);
  }
  return ending;
}

int SignalWatch::take() {
  return takePending(false);
}

int SignalWatch::sleep(int timeoutMs) {
  // The signal file is ready while one of the watched signals is pending.
  pollfd pending{signalFd_, POLLIN, 0};
  if (poll(&pending, 1, timeoutMs) <= 0) return 0;  // the time ran out, or a stop cut it short
  return takePending(false);
}

void SignalWatch::watch() {
  const pollfd pending[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  const pollfd taken[2] = {{takenFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    pollfd fds[2] = {pending[0], pending[1]};
    if (poll(fds, 2, -1) < 0) continue;  // interrupted
    if (fds[1].revents != 0) return;
    // Wakes the device's wait, which takes the signal at this event.
    if (!xDisplayLost()) {
      try {
        SDL_Event event{};
        event.type = SDL_USEREVENT;
        sdl_.SDL_PushEvent(&event);
      } catch (const PlatformError&) {
        // the display went away as SDL woke the wait: the device's wait says so
      }
    }
    // The signal stays pending until the device has taken it.
    pollfd then[2] = {taken[0], taken[1]};
    while (poll(then, 2, -1) < 0) {
    }
    if (then[1].revents != 0) return;
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t got = read(takenFd_, &count, sizeof count);
  }
}

}  // namespace snake40
