// printable.h -- a text from outside (a path, an environment variable) made fit for one line
#pragma once

#include <string>
#include <string_view>

namespace snake40 {

// The text with every control character escaped, so that a message that
// quotes it stays one line and sends the terminal nothing but letters:
// \n, \r, \t and \e by name, other control characters (C0, DEL, C1) and
// bytes that are not UTF-8 as \xHH. A backslash stays a backslash.
std::string printable(std::string_view text);

}  // namespace snake40
