// terminal_description.h -- what the terminal's description says, looked up by terminfo name
//
// The device looks the names up in the terminal library's terminfo database
// (terminal_library.cpp); the tests in a description of their own. What
// reads a description loads no terminal: the strings fill their numbers in
// with the library's tiparm (terminal_strings.cpp), which needs none, so
// every part of the terminal can be tried without one.
#pragma once

namespace snake40 {

struct TerminalDescription {
  // A string capability ("cup", "kcuu1"), or null when the terminal has none.
  const char* (*text)(const char* name) = nullptr;
  // A boolean capability ("am"): false when the terminal lacks it.
  bool (*flag)(const char* name) = nullptr;
  // A numeric capability ("colors"), or -1 when the terminal has none.
  int (*number)(const char* name) = nullptr;
};

}  // namespace snake40
