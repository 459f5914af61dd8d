// window_signals.h -- every signal that would end the program ends the window's run
//
// A handler that only sets a flag would not wake a wait with no timeout (the
// question's key wait sleeps in SDL until an event comes). So the signals are
// blocked in every thread, and a thread of our own watches them with a
// signalfd and pushes an SDL event, which wakes any wait. The device takes
// the signal itself, still pending, so that one sent while the game stood
// stopped is taken in the very wait it stopped in; it then ends the run with
// status 128 plus the signal's number. A signal that whoever started us
// ignores (nohup, a background job) stays ignored. The system's own SIGPIPE
// and SIGXFSZ, sent to us for a write that fails, end nothing: the write's
// error says it all (a recording over the file-size limit stops, the game
// goes on).
#pragma once

#include <signal.h>

#include <thread>

#include "devices/window/sdl_library.h"

namespace snake40 {

class SignalWatch {
 public:
  // Before SDL starts, so that every thread SDL makes has the signals blocked.
  explicit SignalWatch(const Sdl& sdl);
  // Gives the signals back as they were; one that came and was never taken
  // is then acted on as it would have been without us.
  ~SignalWatch();
  SignalWatch(const SignalWatch&) = delete;
  SignalWatch& operator=(const SignalWatch&) = delete;

  // The first signal that ends the run among those that came since the last
  // look, or 0.
  int take();
  // Sleeps for up to timeoutMs (-1: no limit) or until a signal comes, and
  // takes it: a signal that ends the run, or 0 when the time ran out or the
  // sleep was cut short (a stop and continue, the system's own signal for a
  // write of ours). A sleep on the signals alone hears nothing of SDL.
  int sleep(int timeoutMs);
  // Ends the thread (before SDL quits: it pushes SDL events); the signals
  // stay blocked until the watch is destroyed.
  void stop();

 private:
  void watch();
  // Takes what is pending; stops at the first signal that ends the run
  // unless all is asked for. Returns that signal, or 0.
  int takePending(bool all);

  const Sdl& sdl_;
  sigset_t blocked_{};
  sigset_t before_{};
  int signalFd_ = -1;
  int stopFd_ = -1;
  int takenFd_ = -1;  // the device took what was pending: the thread may watch again
  std::thread watcher_;
};

}  // namespace snake40
