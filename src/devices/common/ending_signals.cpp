// ending_signals.cpp -- every signal whose default action ends a process
#include "devices/common/ending_signals.h"

#include <unistd.h>

namespace snake40 {

namespace {

// The real-time signals join these at run time.
constexpr int fixedEndingSignals[] = {
    SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGPIPE,   SIGALRM, SIGUSR1,
    SIGUSR2,   SIGXCPU, SIGXFSZ, SIGPROF, SIGVTALRM, SIGTRAP, SIGSYS,
#ifdef SIGPOLL
    SIGPOLL,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGEMT
    SIGEMT,
#endif
#ifdef SIGLOST
    SIGLOST,
#endif
};

}  // namespace

int endingSignals(int* numbers, int room) {
  int count = 0;
  for (int number : fixedEndingSignals)
    if (count < room) numbers[count++] = number;
  for (int number = SIGRTMIN; number <= SIGRTMAX && number < signalRoom; ++number)
    if (count < room) numbers[count++] = number;
  return count;
}

bool fromOurOwnWrite(const siginfo_t& info) {
  return (info.si_signo == SIGPIPE || info.si_signo == SIGXFSZ) && info.si_code == SI_USER &&
         info.si_pid == getpid();
}

}  // namespace snake40
