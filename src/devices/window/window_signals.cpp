// window_signals.cpp -- Ctrl+C, SIGTERM, SIGHUP and SIGQUIT end the window's run
#include "devices/window/window_signals.h"

#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <system_error>

namespace snake40 {

namespace {
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
}  // namespace

SignalWatch::SignalWatch(const Sdl& sdl) : sdl_(sdl) {
  sigemptyset(&blocked_);
  for (int number : endingSignals) {
    struct sigaction now {};
    sigaction(number, nullptr, &now);
    if (now.sa_handler != SIG_IGN) sigaddset(&blocked_, number);
  }
  pthread_sigmask(SIG_BLOCK, &blocked_, &before_);
  signalFd_ = signalfd(-1, &blocked_, SFD_CLOEXEC);
  stopFd_ = eventfd(0, EFD_CLOEXEC);
  if (signalFd_ >= 0 && stopFd_ >= 0) {
    try {
      watcher_ = std::thread([this] { watch(); });
      return;
    } catch (const std::system_error&) {
    }
  }
  // No watch can be kept: the signals act as they did before, ending the
  // program without a word, which is better than not at all.
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

void SignalWatch::stop() {
  if (!watcher_.joinable()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const ssize_t written = write(stopFd_, &one, sizeof one);
  watcher_.join();
}

SignalWatch::~SignalWatch() {
  stop();
  if (signalFd_ >= 0) close(signalFd_);
  if (stopFd_ >= 0) close(stopFd_);
  // Still blocked: a signal that came after the last wait is acted on now.
  const int unanswered = arrived_.load();
  pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  if (unanswered != 0) raise(unanswered);
}

int SignalWatch::take() {
  return arrived_.exchange(0);
}

void SignalWatch::watch() {
  pollfd fds[2] = {{signalFd_, POLLIN, 0}, {stopFd_, POLLIN, 0}};
  for (;;) {
    if (poll(fds, 2, -1) < 0) continue;  // interrupted
    if (fds[1].revents != 0) return;
    signalfd_siginfo info{};
    if (read(signalFd_, &info, sizeof info) != static_cast<ssize_t>(sizeof info)) continue;
    int expected = 0;
    arrived_.compare_exchange_strong(expected, static_cast<int>(info.ssi_signo));
    // Wakes the device's wait; the device asks take() after every event.
    SDL_Event event{};
    event.type = SDL_USEREVENT;
    sdl_.SDL_PushEvent(&event);
  }
}

}  // namespace snake40
