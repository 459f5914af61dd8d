// terminal_signals.h -- the signals the terminal game answers, and the terminal given back as it
// dies
//
// Every signal whose default action ends a process ends the run: the handler
// notes it and wakes the wait through a pipe, the wait ends the run, and the
// device gives the terminal back on the way out, so the program exits with
// 128 plus the signal's number, also when the terminal has stopped reading
// (what it does not take within a moment is dropped). The system's own
// SIGXFSZ at a file grown too large does not end it: the write fails, as on
// a full disk. A program that dies (an exception nobody catches ends in
// abort, a fault in SIGSEGV) runs no destructor: its terminal is given back
// from the handler, with the bytes and modes prepared for it, and it dies of
// the signal. Ctrl+Z asks the device to give the terminal back and stop; a
// resize or a continue asks it to draw everything anew. The SIGIO that the
// system sends when the terminal has bytes for the keyboard only notes them,
// for the frame's key poll, and wakes nothing; a SIGIO sent by anyone else
// ends the run as before.
#pragma once

#include <termios.h>

#include <cstddef>

namespace snake40 {

// Makes the wake-up pipe and installs the handlers. A signal that whoever
// started the game ignores (nohup, a background job) stays ignored. Throws
// PlatformError when the pipe cannot be made.
void catchTerminalSignals();
// The handlers there were before, back; the pipe closed.
void releaseTerminalSignals();

// The pipe's end that a wait watches, and emptying it after a wake-up.
int wakeUpFd();
void drainWakeUps();
// A wake-up put back, for the wait: a write that emptied the pipe while it
// waited for the terminal answered only the signals that end the run.
void wakeAgain();

// The first signal that ends the run, or 0.
int endingSignal();
// True once after the terminal was resized or the program continued.
bool takeScreenLost();
// True once after the program continued (SIGCONT), whoever stopped it.
bool takeContinued();
// True where the system's SIGIO is the keyboard's note (it is caught, not
// left ignored by whoever started the game).
bool keysNoted();
// True once after the system said that the terminal sent bytes.
bool takeKeysSent();
// True once after Ctrl+Z (SIGTSTP).
bool takeStopRequest();
// Stops the program as Ctrl+Z asked; returns when it is continued.
void stopUntilContinued();

// How long a terminal being given back may take nothing before what it has
// not taken is dropped: one that does not read would hold the program forever.
constexpr int restorePatienceMs = 500;

// What a dying program sends to give the terminal back (to fd, the
// terminal's output), and the modes to set again. Armed, a fatal signal's
// handler uses them.
void setLastWords(int fd, const char* bytes, std::size_t length, const termios* modes);
void armLastWords(bool armed);

}  // namespace snake40
