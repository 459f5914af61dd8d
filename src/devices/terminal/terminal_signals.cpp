// terminal_signals.cpp -- the signals the terminal game answers, and the terminal given back as it
// dies
#include "devices/terminal/terminal_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <string>

#include "devices/common/ending_signals.h"
#include "devices/common/system_clock.h"
#include "platform/device.h"

namespace snake40 {

namespace {

// Those that a fault or abort raises: the program dies of them.
constexpr int fatalSignals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};

// Those that only ask something of the device.
constexpr int askingSignals[] = {SIGWINCH, SIGCONT, SIGTSTP};

volatile std::sig_atomic_t endingNumber = 0;  // the first of the signals that end the run
volatile std::sig_atomic_t screenLost = 0;    // resized, or continued after a stop
volatile std::sig_atomic_t stopAsked = 0;     // Ctrl+Z
volatile std::sig_atomic_t continued = 0;     // continued after any stop
volatile std::sig_atomic_t keysSent = 0;      // the terminal has bytes for the keyboard
int wakeReadFd = -1;
int wakeWriteFd = -1;
bool caught[signalRoom] = {};
struct sigaction before[signalRoom] = {};

struct LastWords {
  termios modes{};
  bool haveModes = false;
  int fd = STDOUT_FILENO;  // the terminal's output, written without blocking where it can be
  char bytes[256] = {};
  std::size_t length = 0;
};
LastWords lastWords;
volatile std::sig_atomic_t lastWordsArmed = 0;

// Writes as much as the terminal takes before it has taken nothing for the
// patience given; true when all of it went. Safe in a handler, as the
// monotonic clock, write and poll are.
bool writePatiently(int fd, const char* bytes, std::size_t length, int patienceMs) {
  std::size_t done = 0;
  std::int64_t giveUpAtMs = monotonicMs() + patienceMs;
  while (done < length) {
    const ssize_t written = write(fd, bytes + done, length - done);
    if (written > 0) {
      done += static_cast<std::size_t>(written);
      giveUpAtMs = monotonicMs() + patienceMs;
      continue;
    }
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno != EAGAIN) return false;
    const std::int64_t leftMs = giveUpAtMs - monotonicMs();
    if (leftMs <= 0) return false;
    pollfd writable{fd, POLLOUT, 0};
    poll(&writable, 1, static_cast<int>(leftMs));
  }
  return true;
}

void sayLastWords() {
  if (!lastWordsArmed) return;
  lastWordsArmed = 0;
  bool said = writePatiently(lastWords.fd, lastWords.bytes, lastWords.length, restorePatienceMs);
  if (!said) {
    // What the terminal never took is dropped, so that the words reach it
    // when it reads again.
    tcflush(lastWords.fd, TCOFLUSH);
    said = writePatiently(lastWords.fd, lastWords.bytes, lastWords.length, 0);
  }
  if (lastWords.haveModes) tcsetattr(STDIN_FILENO, said ? TCSADRAIN : TCSANOW, &lastWords.modes);
}

void wake() {
  const char byte = 1;
  if (wakeWriteFd >= 0 && write(wakeWriteFd, &byte, 1) < 0) {
    // a full pipe already holds a wake-up
  }
}

// Gives the terminal back and dies of the signal, through whatever handled
// it before us (a sanitizer's report, or the default action). A fault
// happens again when the handler returns, now for the one before us, with
// its true address; a signal sent (and a breakpoint, a forbidden system
// call, which would not happen again) is raised again.
void dieOf(int number, const siginfo_t* info) {
  sayLastWords();
  if (number > 0 && number < signalRoom) sigaction(number, &before[number], nullptr);
  const bool faultsAgain =
      info != nullptr && info->si_code > 0 &&
      (number == SIGSEGV || number == SIGBUS || number == SIGFPE || number == SIGILL);
  if (!faultsAgain) raise(number);
}

extern "C" void noteSignal(int number, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (number == SIGWINCH || number == SIGCONT) {
    screenLost = 1;
    if (number == SIGCONT) continued = 1;
  } else if (number == SIGTSTP) {
    stopAsked = 1;
  } else if (number == SIGIO && info != nullptr && info->si_code > 0) {
    // The system's, for bytes that came: the key poll reads them, and the
    // frame's pause sleeps on.
    keysSent = 1;
    errno = savedErrno;
    return;
  } else if (info != nullptr && fromOurOwnWrite(*info)) {
    // The system's own, at a file grown past the size limit: the write fails
    // with EFBIG, and the recording stops as on a full disk.
    errno = savedErrno;
    return;
  } else if ((number == SIGTRAP || number == SIGSYS) && info != nullptr && info->si_code > 0) {
    dieOf(number, info);  // a breakpoint or a forbidden system call, not a signal sent
  } else if (endingNumber == 0) {
    endingNumber = number;
  }
  wake();
  errno = savedErrno;
}

extern "C" void dieRestoring(int number, siginfo_t* info, void*) {
  dieOf(number, info);
}

void catchOne(int number, void (*handler)(int, siginfo_t*, void*), int flags) {
  if (number <= 0 || number >= signalRoom || caught[number]) return;
  if (sigaction(number, nullptr, &before[number]) != 0) return;
  if (before[number].sa_handler == SIG_IGN) return;
  struct sigaction action {};
  action.sa_sigaction = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | flags;
  if (sigaction(number, &action, nullptr) == 0) caught[number] = true;
}

}  // namespace

void catchTerminalSignals() {
  int fds[2] = {-1, -1};
  if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0)
    throw PlatformError(std::string("cannot make the wake-up pipe: ") + std::strerror(errno));
  wakeReadFd = fds[0];
  wakeWriteFd = fds[1];
  endingNumber = 0;
  screenLost = 0;
  stopAsked = 0;
  continued = 0;
  keysSent = 0;
  // The keyboard's note interrupts nothing that would go on by itself.
  catchOne(SIGIO, noteSignal, SA_RESTART);
  // A signal that ends the run interrupts a write that the terminal holds
  // up, so that it ends the run at once; the others let it go on.
  int ending[signalRoom];
  const int count = endingSignals(ending, signalRoom);
  for (int i = 0; i < count; ++i) catchOne(ending[i], noteSignal, 0);
  for (int number : askingSignals) catchOne(number, noteSignal, SA_RESTART);
  for (int number : fatalSignals) catchOne(number, dieRestoring, SA_NODEFER);
}

void releaseTerminalSignals() {
  lastWordsArmed = 0;
  for (int number = 1; number < signalRoom; ++number) {
    if (!caught[number]) continue;
    sigaction(number, &before[number], nullptr);
    caught[number] = false;
  }
  if (wakeReadFd >= 0) close(wakeReadFd);
  if (wakeWriteFd >= 0) close(wakeWriteFd);
  wakeReadFd = wakeWriteFd = -1;
}

int wakeUpFd() {
  return wakeReadFd;
}

void wakeAgain() {
  wake();
}

void drainWakeUps() {
  char bytes[64];
  while (wakeReadFd >= 0 && read(wakeReadFd, bytes, sizeof bytes) > 0) {
  }
}

int endingSignal() {
  return endingNumber;
}

namespace {
bool take(volatile std::sig_atomic_t& flag) {
  if (!flag) return false;
  flag = 0;
  return true;
}
}  // namespace

bool takeScreenLost() {
  return take(screenLost);
}

bool takeContinued() {
  return take(continued);
}

bool keysNoted() {
  return caught[SIGIO];
}

bool takeKeysSent() {
  return take(keysSent);
}

bool takeStopRequest() {
  return take(stopAsked);
}

void stopUntilContinued() {
  struct sigaction ours {};
  sigaction(SIGTSTP, nullptr, &ours);
  signal(SIGTSTP, SIG_DFL);
  sigset_t stop, saved;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &stop, &saved);
  raise(SIGTSTP);  // the program stands still here until it is continued
  sigprocmask(SIG_SETMASK, &saved, nullptr);
  sigaction(SIGTSTP, &ours, nullptr);
  stopAsked = 0;  // a second Ctrl+Z while stopping is the same stop
}

void setLastWords(int fd, const char* bytes, std::size_t length, const termios* modes) {
  lastWordsArmed = 0;
  lastWords.fd = fd;
  lastWords.length = length < sizeof lastWords.bytes ? length : sizeof lastWords.bytes;
  std::memcpy(lastWords.bytes, bytes, lastWords.length);
  lastWords.haveModes = modes != nullptr;
  if (modes != nullptr) lastWords.modes = *modes;
}

void armLastWords(bool armed) {
  lastWordsArmed = armed ? 1 : 0;
}

}  // namespace snake40
