// cp866.h -- the one code page 866 table: screen dumps, the terminal, text input
#pragma once

#include <cstddef>
#include <cstdint>

namespace snake40 {

// The Unicode code point that stands for a byte: bytes 1 to 31 as the PC
// pictographs (1 is the smiling face of the snake's head), 127 as the house,
// 128 to 255 as code page 866, byte 0 as a blank.
char32_t cp866ToUnicode(std::uint8_t byte);

// The byte 32 to 255 for a code point, or -1 when code page 866 has none (the
// pictographs below 32 are never typed, so they are not found here).
int unicodeToCp866(char32_t codePoint);

// Appends the UTF-8 form of a code point to out (room for 4 bytes); returns
// the number of bytes written.
int encodeUtf8(char32_t codePoint, char* out);

// Decodes one UTF-8 sequence from text[0..length). Returns the bytes used, or
// 0 for a malformed, overlong or cut-off sequence.
int decodeUtf8(const char* text, std::size_t length, char32_t& codePoint);

}  // namespace snake40

namespace snake40 {

// A text of the game written in the source as UTF-8 and held as code page 866
// bytes, converted when the program is compiled. Only the letters the game's
// texts use are known: ASCII, А to я, Ё and ё.
struct Cp866Text {
  char bytes[64] = {};
  int length = 0;

  template <std::size_t N>
  explicit consteval Cp866Text(const char (&utf8)[N]) {
    std::size_t i = 0;
    while (i + 1 < N) {
      const auto lead = static_cast<unsigned char>(utf8[i]);
      char32_t c = lead;
      if (lead >= 0x80) {
        c = ((lead & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
        i += 2;
      } else {
        i += 1;
      }
      int byte = -1;
      if (c < 0x80)
        byte = static_cast<int>(c);
      else if (c >= 0x0410 && c <= 0x043F)
        byte = 128 + static_cast<int>(c - 0x0410);
      else if (c >= 0x0440 && c <= 0x044F)
        byte = 224 + static_cast<int>(c - 0x0440);
      else if (c == 0x0401)
        byte = 240;
      else if (c == 0x0451)
        byte = 241;
      if (byte < 0 || length >= 64) throw "not a text of the game";  // stops the compile
      bytes[length++] = static_cast<char>(byte);
    }
  }
};

}  // namespace snake40
