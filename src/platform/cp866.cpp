// cp866.cpp -- code page 866 to Unicode and back
#include "platform/cp866.h"

namespace snake40 {
namespace {

// Indexed by the byte itself, 0 to 31. Entry 0 is a plain space, so bytes 0 and 32 both become
// U+0020, and the way back gives 32 for it.
constexpr char32_t pictographs[32] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Bytes 176 to 223: the shades and box-drawing characters.
constexpr char32_t boxDrawing[48] = {
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580};

// Bytes 240 to 255.
constexpr char32_t tail[16] = {0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,
                               0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

}  // namespace

char32_t cp866ToUnicode(std::uint8_t byte) {
  if (byte < 32) return pictographs[byte];
  if (byte < 127) return byte;
  if (byte == 127) return 0x2302;
  // The Cyrillic letters come in two runs with the box drawing between them: byte 175 gives 0x0410
  // + 47 = 0x043F, and byte 224 carries on at 0x0440.
  if (byte < 176) return 0x0410 + (byte - 128);  // А to п
  if (byte < 224) return boxDrawing[byte - 176];
  if (byte < 240) return 0x0440 + (byte - 224);  // р to я
  return tail[byte - 240];
}

int unicodeToCp866(char32_t codePoint) {
  if (codePoint >= 32 && codePoint < 127) return static_cast<int>(codePoint);
  if (codePoint >= 0x0410 && codePoint <= 0x043F) return 128 + static_cast<int>(codePoint - 0x0410);
  if (codePoint >= 0x0440 && codePoint <= 0x044F) return 224 + static_cast<int>(codePoint - 0x0440);
  if (codePoint == 0x2302) return 127;
  // No formula covers these characters, so the tables are searched by value and the index gives
  // the byte: U+2588 is entry 43, hence 176 + 43 = 219.
  for (int i = 0; i < 48; ++i)
    if (boxDrawing[i] == codePoint) return 176 + i;
  for (int i = 0; i < 16; ++i)
    if (tail[i] == codePoint) return 240 + i;
  return -1;
}

// No terminating zero is written; the caller must use the returned count.
int encodeUtf8(char32_t c, char* out) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    // U+0416 splits into 0x10 and 0x16, giving the bytes D0 96.
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

// codePoint is written only on success, so after a 0 it still holds what the caller put there.
int decodeUtf8(const char* text, std::size_t length, char32_t& codePoint) {
  if (length == 0) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  unsigned char lead = bytes[0];
  int size = 0;
  char32_t value = 0;
  char32_t least = 0;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // least is the smallest value that needs this many bytes; the check after the loop uses it to
    // refuse overlong forms, such as C0 80 for 0.
    size = 2, value = lead & 0x1F, least = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    size = 3, value = lead & 0x0F, least = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    size = 4, value = lead & 0x07, least = 0x10000;
  } else {
    // A continuation byte (80 to BF) in first place ends here, as does F8 or above.
    return 0;
  }
  // Tested before the loop, so that no byte past length is read.
  if (length < static_cast<std::size_t>(size)) return 0;
  for (int i = 1; i < size; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (bytes[i] & 0x3F);
  }
  // The four-byte form can hold more than Unicode allows: F4 90 80 80 decodes to 0x110000 and is
  // refused, as are the surrogates D800 to DFFF.
  if (value < least || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return 0;
  codePoint = value;
  return size;
}

}  // namespace snake40
