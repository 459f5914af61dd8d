// terminal_library.cpp -- the terminal's description, from the terminal library's terminfo database
//
// The one file that includes the library's terminal header: its capability
// names are macros (lines, columns, bell) that nothing else should meet.
#include "devices/terminal/terminal_library.h"

#include <curses.h>
#include <term.h>

#include <cstdint>

namespace snake40 {

namespace {

const char* text(const char* name) {
  const char* value = tigetstr(name);
  // The library says -1 for a name that is no string capability.
  if (value == nullptr || reinterpret_cast<std::intptr_t>(value) == -1 || value[0] == 0)
    return nullptr;
  return value;
}

bool flag(const char* name) {
  return tigetflag(name) > 0;
}

int number(const char* name) {
  const int value = tigetnum(name);
  return value >= 0 ? value : -1;
}

}  // namespace

bool loadTerminalDescription(const char* type, int fd) {
  int found = 0;
  return setupterm(type, fd, &found) == OK && found == 1;
}

void unloadTerminalDescription() {
  if (cur_term != nullptr) del_curterm(cur_term);
}

TerminalDescription libraryDescription() {
  return TerminalDescription{text, flag, number};
}

}  // namespace snake40
