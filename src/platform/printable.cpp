// printable.cpp -- control characters and stray bytes escaped for a one-line message
#include "platform/printable.h"

#include "platform/cp866.h"

namespace snake40 {

namespace {

void appendHex(std::string& out, unsigned char byte) {
  constexpr char digits[] = "0123456789abcdef";
  out += "\\x";
  out.push_back(digits[byte >> 4]);
  out.push_back(digits[byte & 15]);
}

}  // namespace

std::string printable(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    char32_t c = 0;
    const int used = decodeUtf8(text.data() + at, text.size() - at, c);
    if (used == 0) {  // not UTF-8: the byte as it is, in hexadecimal
      appendHex(out, static_cast<unsigned char>(text[at]));
      ++at;
      continue;
    }
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == 0x1b) {
      out += "\\e";
    } else if (c < 0x20 || c == 0x7f) {
      appendHex(out, static_cast<unsigned char>(c));
    } else if (c >= 0x80 && c < 0xa0) {  // C1 controls: CSI and OSC to an 8-bit terminal
      for (int i = 0; i < used; ++i) appendHex(out, static_cast<unsigned char>(text[at + i]));
    } else {
      out.append(text.substr(at, static_cast<std::size_t>(used)));
    }
    at += static_cast<std::size_t>(used);
  }
  return out;
}

}  // namespace snake40
