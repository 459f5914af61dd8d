// terminal_signals_test.cpp -- every signal that would end the game is caught, and given back after
#include "devices/terminal/terminal_signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <vector>

#include "devices/common/ending_signals.h"

namespace snake40 {
namespace {

// The signals whose default action ends a process and that a handler may
// catch, as the system's manual lists them (KILL and STOP cannot be caught).
std::vector<int> terminatingSignals() {
  std::vector<int> numbers = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,
                              SIGFPE,  SIGUSR1, SIGSEGV, SIGUSR2,   SIGPIPE, SIGALRM, SIGTERM,
                              SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGIO,   SIGSYS};
#ifdef SIGSTKFLT
  numbers.push_back(SIGSTKFLT);
#endif
#ifdef SIGPWR
  numbers.push_back(SIGPWR);
#endif
  for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) numbers.push_back(number);
  return numbers;
}

bool handled(int number) {
  struct sigaction now {};
  sigaction(number, nullptr, &now);
  return now.sa_handler != SIG_DFL && now.sa_handler != SIG_IGN;
}

TEST(TerminalSignals, CatchesEverySignalThatWouldEndTheGameAndGivesThemBack) {
  signal(SIGUSR1, SIG_IGN);           // ignored by whoever started the game: stays so
  std::vector<void (*)(int)> before;  // the default, or a sanitizer's handler
  for (int number : terminatingSignals()) {
    struct sigaction was {};
    sigaction(number, nullptr, &was);
    before.push_back(was.sa_handler);
  }
  catchTerminalSignals();
  for (int number : terminatingSignals()) {
    if (number == SIGUSR1) continue;
    EXPECT_TRUE(handled(number)) << "signal " << number;
  }
  struct sigaction usr1 {};
  sigaction(SIGUSR1, nullptr, &usr1);
  EXPECT_EQ(usr1.sa_handler, SIG_IGN);
  for (int number : {SIGTSTP, SIGWINCH, SIGCONT}) EXPECT_TRUE(handled(number)) << number;
  releaseTerminalSignals();
  const std::vector<int> numbers = terminatingSignals();
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    struct sigaction now {};
    sigaction(numbers[i], nullptr, &now);
    EXPECT_EQ(now.sa_handler, before[i]) << "signal " << numbers[i];
  }
  signal(SIGUSR1, SIG_DFL);
}

TEST(TerminalSignals, ASignalIsNotedAndWakesTheWait) {
  catchTerminalSignals();
  EXPECT_EQ(endingSignal(), 0);
  raise(SIGWINCH);
  raise(SIGTSTP);
  EXPECT_EQ(endingSignal(), 0);
  EXPECT_TRUE(takeScreenLost());
  EXPECT_FALSE(takeScreenLost());
  EXPECT_TRUE(takeStopRequest());
  EXPECT_FALSE(takeStopRequest());
  raise(SIGUSR2);
  raise(SIGRTMIN + 1);
  EXPECT_EQ(endingSignal(), SIGUSR2);  // the first one counts
  pollfd wake{wakeUpFd(), POLLIN, 0};
  EXPECT_EQ(poll(&wake, 1, 0), 1);
  drainWakeUps();
  EXPECT_EQ(poll(&wake, 1, 0), 0);
  releaseTerminalSignals();
}

// The system's SIGXFSZ, sent as a write would make a file larger than the
// size limit allows; the write fails instead.
void growAFilePastTheLimit() {
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  rlimit small = was;
  small.rlim_cur = 16;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  const char bytes[32] = {};
  EXPECT_EQ(write(fileno(file), bytes, sizeof bytes), 16);
  errno = 0;
  EXPECT_EQ(write(fileno(file), bytes, sizeof bytes), -1);
  EXPECT_EQ(errno, EFBIG);
  std::fclose(file);
  setrlimit(RLIMIT_FSIZE, &was);
}

// kill -XFSZ from another process.
void sendXfszFromAnotherProcess() {
  const pid_t parent = getpid();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    kill(parent, SIGXFSZ);
    _exit(0);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  pollfd wake{wakeUpFd(), POLLIN, 0};
  poll(&wake, 1, 10000);  // it has come long before
}

TEST(TerminalSignals, TheSystemsSigxfszLeavesTheRunToTheFailedWriteWhileOneSentEndsIt) {
  const struct {
    const char* how;
    void (*send)();
    int ending;
  } cases[] = {
      {"a file grown past the size limit", growAFilePastTheLimit, 0},
      {"kill -XFSZ from another process", sendXfszFromAnotherProcess, SIGXFSZ},
  };
  for (const auto& sent : cases) {
    SCOPED_TRACE(sent.how);
    catchTerminalSignals();
    sent.send();
    EXPECT_EQ(endingSignal(), sent.ending);
    releaseTerminalSignals();
  }
}

TEST(TerminalSignals, TheListOfEndingSignalsHoldsTheRealTimeOnes) {
  int numbers[80];
  const int count = endingSignals(numbers, 80);
  std::vector<int> listed(numbers, numbers + count);
  for (int number : terminatingSignals()) {
    const bool fatal = number == SIGABRT || number == SIGSEGV || number == SIGBUS ||
                       number == SIGFPE || number == SIGILL;
    bool found = false;
    for (int n : listed) found = found || n == number;
    EXPECT_NE(found, fatal) << "signal " << number;
  }
}

}  // namespace
}  // namespace snake40
