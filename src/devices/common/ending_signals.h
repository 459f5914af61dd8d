// ending_signals.h -- the signals that end a run, as a process's default action would
#pragma once

#include <signal.h>

namespace snake40 {

// Signal numbers run from 1 to 64.
inline constexpr int signalRoom = 65;

// The signals whose default action ends a process, but those a fault or an
// abort raises, which the program dies of: their numbers in order (the
// real-time ones last), up to room of them; returns how many.
int endingSignals(int* numbers, int room);

// True for the SIGPIPE or SIGXFSZ that the system sends, in our own name, to
// a thread whose write failed: the write's error says what happened, and
// only such a signal sent by someone else ends the run. Safe in a handler.
bool fromOurOwnWrite(const siginfo_t& info);

}  // namespace snake40
