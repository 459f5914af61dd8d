// terminal_library.h -- the terminal's description, from the terminal library's terminfo database
#pragma once

#include "devices/terminal/terminal_description.h"

namespace snake40 {

// Loads the description of the terminal type for the terminal on fd; false
// when the database does not know the type.
bool loadTerminalDescription(const char* type, int fd);
void unloadTerminalDescription();

// Lookups in the description loaded.
TerminalDescription libraryDescription();

}  // namespace snake40
