// terminal_keys.cpp -- a terminal's bytes to PC key presses
#include "devices/terminal/terminal_keys.h"

#include <cstring>

#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace snake40 {

namespace {

constexpr std::uint8_t escByte = 0x1B;

// The description's names for the keys of the PC keyboard. Shift with an
// arrow is the arrow (kri and kind are Shift with Up and Down), Shift with an
// editing key is that key; Ctrl with Left, Right, Home, End, PgUp and PgDn has
// keys of its own, under extended names. Find and Select are where some
// terminals put Home and End of the editing block.
struct KeyName {
  const char* name;
  KeyPress press;
};
constexpr KeyName keyNames[] = {
    {"kcuu1", pcKey::up},
    {"kcud1", pcKey::down},
    {"kcub1", pcKey::left},
    {"kcuf1", pcKey::right},
    {"kri", pcKey::up},
    {"kind", pcKey::down},
    {"kUP", pcKey::up},
    {"kDN", pcKey::down},
    {"kLFT", pcKey::left},
    {"kRIT", pcKey::right},
    {"khome", pcKey::home},
    {"kend", pcKey::end},
    {"kfnd", pcKey::home},
    {"kslt", pcKey::end},
    {"kHOM", pcKey::home},
    {"kEND", pcKey::end},
    {"kich1", pcKey::ins},
    {"kdch1", pcKey::del},
    {"kIC", pcKey::ins},
    {"kDC", pcKey::del},
    {"kpp", pcKey::pageUp},
    {"knp", pcKey::pageDown},
    {"kPRV", pcKey::pageUp},
    {"kNXT", pcKey::pageDown},
    {"kLFT5", pcKey::ctrlLeft},
    {"kRIT5", pcKey::ctrlRight},
    {"kHOM5", pcKey::ctrlHome},
    {"kEND5", pcKey::ctrlEnd},
    {"kPRV5", pcKey::ctrlPageUp},
    {"kNXT5", pcKey::ctrlPageDown},
    {"kUP5", pcKey::up},
    {"kDN5", pcKey::down},
    {"kent", pcKey::enter},
    {"kf1", pcKey::function(1)},
    {"kf2", pcKey::function(2)},
    {"kf3", pcKey::function(3)},
    {"kf4", pcKey::function(4)},
    {"kf5", pcKey::function(5)},
    {"kf6", pcKey::function(6)},
    {"kf7", pcKey::function(7)},
    {"kf8", pcKey::function(8)},
    {"kf9", pcKey::function(9)},
    {"kf10", pcKey::function(10)},
    {"kf11", pcKey::f11},
    {"kf12", pcKey::f12},
};
static_assert(sizeof keyNames / sizeof keyNames[0] <= namedKeyRoom);

// Sequences longer than this are no key: what follows is read as typed.
constexpr int longestSequence = 16;

// Where a run of bytes that begins with Esc stands by the ANSI rules: a
// control sequence (Esc [, parameters, a final byte), a single shift (Esc O and
// one byte), or an Esc before something that begins neither.
enum class Shape { open, complete, escKey, broken };
struct SequenceShape {
  Shape shape = Shape::open;
  int at = 0;  // complete: the final byte; broken: the byte that cut it short
};

[[gnu::hot]] SequenceShape shapeOf(const std::uint8_t* bytes, int length) {
  if (length < 2) return {};
  if (bytes[1] == '[') {
    for (int i = 2; i < length; ++i) {
      const std::uint8_t byte = bytes[i];
      if (byte < 0x20 || byte > 0x7E || i >= longestSequence) return {Shape::broken, i};
      if (byte >= 0x40) return {Shape::complete, i};
    }
    return {};
  }
  if (bytes[1] == 'O') {
    if (length < 3) return {};
    return {bytes[2] >= 0x20 && bytes[2] <= 0x7E ? Shape::complete : Shape::broken, 2};
  }
  return {Shape::escKey, 0};
}

struct TableMatch {
  int exact = -1;       // the first key whose sequence is these bytes
  bool longer = false;  // a key whose sequence goes on from them
};

[[gnu::hot]] TableMatch match(const TerminalKeyTable& table, const std::uint8_t* bytes,
                              int length) {
  TableMatch found;
  for (int i = 0; i < table.count; ++i) {
    const NamedKeySequence& key = table.keys[i];
    if (key.length < length || std::memcmp(key.bytes, bytes, static_cast<std::size_t>(length)) != 0)
      continue;
    if (key.length > length)
      found.longer = true;
    else if (found.exact < 0)
      found.exact = i;
  }
  return found;
}

constexpr TerminalKey keyOf(KeyPress press) {
  return TerminalKey{KeyDown::press, press};
}

// The xterm modifier parameter: 1 plus Shift 1, Alt 2, Ctrl 4, Meta 8.
constexpr bool withCtrl(int modifier) {
  return modifier > 1 && ((modifier - 1) & 4) != 0;
}

// Up to two numbers separated by ';'; missing ones stay as given. False for
// any other parameter byte (a private or intermediate one: no key).
[[gnu::hot]] bool readParameters(const std::uint8_t* bytes, int length, int (&numbers)[2]) {
  int index = 0;
  bool seen = false;
  for (int i = 0; i < length; ++i) {
    if (bytes[i] == ';') {
      if (++index > 1) return false;
      seen = false;
    } else if (bytes[i] >= '0' && bytes[i] <= '9') {
      if (!seen) numbers[index] = 0;
      seen = true;
      if (numbers[index] < 1000) numbers[index] = numbers[index] * 10 + (bytes[i] - '0');
    } else {
      return false;
    }
  }
  return true;
}

// The editing keys of the ANSI family's ESC [ n ~ (n 1 to 8), with Ctrl where
// the PC had a key for it.
KeyPress editingKey(int number, bool ctrl) {
  switch (number) {
    case 1:
    case 7:
      return ctrl ? pcKey::ctrlHome : pcKey::home;
    case 4:
    case 8:
      return ctrl ? pcKey::ctrlEnd : pcKey::end;
    case 2:
      return pcKey::ins;
    case 3:
      return pcKey::del;
    case 5:
      return ctrl ? pcKey::ctrlPageUp : pcKey::pageUp;
    case 6:
      return ctrl ? pcKey::ctrlPageDown : pcKey::pageDown;
    default:
      return KeyPress{};
  }
}

// F1 to F12 as ESC [ n ~ numbers them (with gaps where the VT220's keys were).
KeyPress functionKey(int number) {
  if (number >= 11 && number <= 15) return pcKey::function(number - 10);
  if (number >= 17 && number <= 21) return pcKey::function(number - 11);
  if (number == 23) return pcKey::f11;
  if (number == 24) return pcKey::f12;
  return KeyPress{};
}

// The arrows, Home and End by the final byte that xterm and its followers
// send for them (rxvt: a to d for Shift with an arrow).
[[gnu::hot]] KeyPress cursorKey(std::uint8_t final, bool ctrl) {
  switch (final) {
    case 'A':
    case 'a':
      return pcKey::up;
    case 'B':
    case 'b':
      return pcKey::down;
    case 'C':
    case 'c':
      return ctrl ? pcKey::ctrlRight : pcKey::right;
    case 'D':
    case 'd':
      return ctrl ? pcKey::ctrlLeft : pcKey::left;
    case 'H':
      return ctrl ? pcKey::ctrlHome : pcKey::home;
    case 'F':
      return ctrl ? pcKey::ctrlEnd : pcKey::end;
    default:
      return KeyPress{};
  }
}

// A control sequence that the description does not name, by the forms of
// the ANSI and xterm families. A sequence of no key of the PC's is still a key
// going down.
[[gnu::hot]] KeyPress controlSequenceKey(const std::uint8_t* bytes, int length) {
  const std::uint8_t final = bytes[length - 1];
  int numbers[2] = {1, 1};
  if (!readParameters(bytes + 2, length - 3, numbers)) return KeyPress{};
  switch (final) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'F':
      return numbers[0] == 1 ? cursorKey(final, withCtrl(numbers[1])) : KeyPress{};
    case 'a':
    case 'b':
    case 'c':
    case 'd':
      return length == 3 ? cursorKey(final, false) : KeyPress{};
    case '~':
      if (numbers[1] == 1 && functionKey(numbers[0]) != KeyPress{}) return functionKey(numbers[0]);
      return editingKey(numbers[0], withCtrl(numbers[1]));
    case '$':  // rxvt: Shift with an editing key
      return editingKey(numbers[0], false);
    case '^':  // rxvt: Ctrl with one, and Ctrl and Shift
    case '@':
      return editingKey(numbers[0], true);
    default:
      return KeyPress{};
  }
}

// Esc O and one byte: the cursor keys in keypad mode, F1 to F4, and the
// numeric keypad in its application mode (Enter and what its keys type).
[[gnu::hot]] KeyPress singleShiftKey(std::uint8_t final) {
  if (final >= 'A' && final <= 'D') return cursorKey(final, false);
  if (final == 'H' || final == 'F') return cursorKey(final, false);
  if (final >= 'P' && final <= 'S') return pcKey::function(final - 'P' + 1);
  if (final == 'M') return pcKey::enter;
  if (final == 'a' || final == 'b') return cursorKey(final, false);  // rxvt: Ctrl with Up, Down
  if (final == 'c') return pcKey::ctrlRight;
  if (final == 'd') return pcKey::ctrlLeft;
  if (final >= 'j' && final <= 'y')
    return KeyPress{static_cast<std::uint8_t>(final - 'j' + '*'), 0};
  if (final == 'X') return KeyPress{'=', 0};
  return KeyPress{};
}

}  // namespace

TerminalKeyTable readKeyTable(const TerminalDescription& description) {
  TerminalKeyTable table;
  for (const KeyName& name : keyNames) {
    const char* text = description.text ? description.text(name.name) : nullptr;
    if (text == nullptr || text[0] != '\033') continue;
    const std::size_t length = std::strlen(text);
    NamedKeySequence& key = table.keys[table.count];
    if (length < 2 || length > sizeof key.bytes) continue;
    std::memcpy(key.bytes, text, length);
    key.length = static_cast<std::uint8_t>(length);
    key.press = name.press;
    ++table.count;
  }
  return table;
}

TerminalKeyReader::TerminalKeyReader(const TerminalKeyTable& table, const CharacterSet& characters)
    : table_(table), characters_(characters) {}

[[gnu::hot]] void TerminalKeyReader::read(std::uint8_t byte) {
  if (heldLength_ > 0)
    continueEscape(byte);
  else if (partialLength_ > 0)
    continueCharacter(byte);
  else
    start(byte);
}

[[gnu::hot]] void TerminalKeyReader::start(std::uint8_t byte) {
  if (byte == escByte) {
    held_[0] = byte;
    heldLength_ = 1;
    return;
  }
  if (!characters_.utf8) {
    const char32_t codePoint = byte < 0x80 ? byte : characters_.ofByte[byte];
    if (byte < 0x80 || codePoint != 0) character(codePoint);
    return;
  }
  if (byte < 0x80) {
    character(byte);
    return;
  }
  const int needed = byte >= 0xC2 && byte <= 0xDF   ? 2
                     : byte >= 0xE0 && byte <= 0xEF ? 3
                     : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                    : 0;
  if (needed == 0) return;  // no character begins so: dropped
  partial_[0] = byte;
  partialLength_ = 1;
  partialNeeded_ = needed;
}

void TerminalKeyReader::continueCharacter(std::uint8_t byte) {
  if ((byte & 0xC0) != 0x80) {  // the character was cut short: dropped
    partialLength_ = 0;
    start(byte);
    return;
  }
  partial_[partialLength_++] = byte;
  if (partialLength_ < partialNeeded_) return;
  char32_t codePoint = 0;
  const int used = decodeUtf8(reinterpret_cast<const char*>(partial_),
                              static_cast<std::size_t>(partialLength_), codePoint);
  partialLength_ = 0;
  if (used == partialNeeded_) character(codePoint);  // else overlong, or a surrogate: dropped
}

[[gnu::hot]] void TerminalKeyReader::continueEscape(std::uint8_t byte) {
  if (heldLength_ == static_cast<int>(sizeof held_)) resolveHeld(true);  // no key is that long
  if (heldLength_ == 0) {
    start(byte);
    return;
  }
  held_[heldLength_++] = byte;
  const TableMatch withByte = match(table_, held_, heldLength_);
  if (withByte.longer) return;  // a key the description names may still come
  if (withByte.exact >= 0) {
    give(keyOf(table_.keys[withByte.exact].press));
    heldLength_ = 0;
    return;
  }
  const TableMatch before = match(table_, held_, heldLength_ - 1);
  if (before.exact >= 0) {  // a named key, and the byte after it
    give(keyOf(table_.keys[before.exact].press));
    heldLength_ = 0;
    start(byte);
    return;
  }
  resolveHeld(false);
}

[[gnu::hot]] void TerminalKeyReader::resolveHeld(bool atEnd) {
  const SequenceShape shape = shapeOf(held_, heldLength_);
  int restFrom = heldLength_;
  switch (shape.shape) {
    case Shape::open:
      if (!atEnd) return;  // more of it to come
      if (heldLength_ == 1) give(keyOf(pcKey::esc));
      heldLength_ = 0;  // else cut short: dropped
      return;
    case Shape::complete: {
      const int length = shape.at + 1;
      give(keyOf(held_[1] == '[' ? controlSequenceKey(held_, length) : singleShiftKey(held_[2])));
      restFrom = length;
      break;
    }
    case Shape::escKey:
      give(keyOf(pcKey::esc));
      restFrom = 1;
      break;
    case Shape::broken:  // dropped up to the byte that cut it short
      restFrom = shape.at;
      break;
  }
  std::uint8_t rest[sizeof held_];
  const int count = heldLength_ - restFrom;
  std::memcpy(rest, held_ + restFrom, static_cast<std::size_t>(count));
  heldLength_ = 0;
  replay(rest, count);
}

void TerminalKeyReader::replay(const std::uint8_t* bytes, int count) {
  for (int i = 0; i < count; ++i) read(bytes[i]);
}

[[gnu::hot]] void TerminalKeyReader::finish() {
  while (heldLength_ > 0) {
    const TableMatch found = match(table_, held_, heldLength_);
    if (found.exact >= 0) {
      give(keyOf(table_.keys[found.exact].press));
      heldLength_ = 0;
      return;
    }
    resolveHeld(true);
  }
}

void TerminalKeyReader::character(char32_t codePoint) {
  switch (codePoint) {
    case '\r':
    case '\n':
      give(keyOf(pcKey::enter));
      return;
    case 8:
    case 127:  // what most terminals send for Backspace
      give(keyOf(pcKey::backspace));
      return;
    case '\t':
      give(keyOf(pcKey::tab));
      return;
    case ' ':
      give(keyOf(pcKey::space));
      return;
    case pauseByte:
      give(TerminalKey{KeyDown::pause, {}});
      return;
    default:
      break;
  }
  // Characters that code page 866 lacks, or that nobody types, give nothing.
  const int byte = codePoint <= 0x10FFFF ? unicodeToCp866(codePoint) : -1;
  const bool typed = byte >= 0 && byte <= 255 && isTypedCharacter(static_cast<std::uint8_t>(byte));
  give(keyOf(typed ? KeyPress{static_cast<std::uint8_t>(byte), 0} : KeyPress{}));
}

[[gnu::hot]] void TerminalKeyReader::give(TerminalKey key) {
  if (readyCount_ == readyRoom) return;
  ready_[(readyFirst_ + readyCount_) % readyRoom] = key;
  ++readyCount_;
}

[[gnu::hot]] bool TerminalKeyReader::take(TerminalKey& key) {
  if (readyCount_ == 0) return false;
  key = ready_[readyFirst_];
  readyFirst_ = (readyFirst_ + 1) % readyRoom;
  --readyCount_;
  return true;
}

}  // namespace snake40
