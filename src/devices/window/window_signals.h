// window_signals.h -- Ctrl+C, SIGTERM, SIGHUP and SIGQUIT end the window's run
//
// A handler that only sets a flag would not wake a wait with no timeout (the
// question's key wait sleeps in SDL until an event comes). So the signals are
// blocked in every thread, and a thread of our own reads them from a
// signalfd and pushes an SDL event, which wakes any wait; the device then
// ends the run with status 128 plus the signal's number. A signal that whoever
// started us ignores (nohup, a background job) stays ignored.
#pragma once

#include <signal.h>

#include <atomic>
#include <thread>

#include "devices/window/sdl_library.h"

namespace snake40 {

class SignalWatch {
 public:
  // Before SDL starts, so that every thread SDL makes has the signals blocked.
  explicit SignalWatch(const Sdl& sdl);
  // Gives the signals back as they were; one that came and was never acted
  // on is then taken as it would have been without us.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The signal that came since the last look (the first, if more came), or 0.
  int take();
  // Ends the thread (before SDL quits: it pushes SDL events); the signals
  // stay blocked until the watch is destroyed.
  void stop();

 private:
  void watch();

  const Sdl& sdl_;
  sigset_t blocked_{};
  sigset_t before_{};
  int signalFd_ = -1;
  int stopFd_ = -1;
  std::atomic<int> arrived_{0};
  std::thread watcher_;
};

}  // namespace snake40
