// script_writer.cpp -- replay script lines, built whole in a fixed room
#include "script/script_writer.h"

#include <cstring>

#include "platform/clock.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace snake40::replay {

// Builds replay script lines from a recorder's events. Each public method gathers a line piece by
// piece through add and closes it with endLine, which passes it to the sink and empties the shared
// buffer for the next one. A press first becomes a word here: character code before scan code,
// then a name, the character in UTF-8, or f10 standing in for a key that scripts cannot name.
ScriptKeyWord scriptKeyWord(KeyPress press) {
  ScriptKeyWord word;
  auto name = [&word](std::string_view text) {
    text.copy(word.text, sizeof word.text - 1);
    // The terminator goes right after the text, or into the last of the 12 bytes when the text had
    // to be cut to 11.
    word.text[text.size() < sizeof word.text ? text.size() : sizeof word.text - 1] = 0;
  };
  // The game looks at the character code first; an extended key has none.
  if (press.character == 0) {
    if (press.scanCode == 0) return word;  // no text: the poll passes over it
    const PcKey* key = findPcKey(press);
    if (key != nullptr && key->scripted) {
      name(key->name);
    } else {
      name("f10");
      word.standIn = true;
    }
    return word;
  }
  switch (press.character) {
    case ' ':
      name("space");
      return word;
    case '#':  // a comment anywhere else
      name("#");
      word.typed = true;
      return word;
    case pcKey::enter.character:
      name("enter");
      return word;
    case pcKey::backspace.character:
      name("backspace");
      return word;
    case pcKey::tab.character:
      name("tab");
      return word;
    case pcKey::esc.character:
      name("esc");
      return word;
    default:
      break;
  }
  if (!isTypedCharacter(press.character)) {
    name("f10");  // a control character: the game and its editor ignore it
    word.standIn = true;
    return word;
  }
  char bytes[4];
  const int length = encodeUtf8(cp866ToUnicode(press.character), bytes);
  name(std::string_view(bytes, static_cast<std::size_t>(length)));
  return word;
}

void ScriptWriter::add(std::string_view text) {
  // Once one piece does not fit, later shorter ones are turned away too, or the line would go out
  // with a hole in its middle.
  if (tooLong_ || length_ + text.size() + 1 > lineRoom) {
    tooLong_ = true;
    return;
  }
  std::memcpy(line_ + length_, text.data(), text.size());
  length_ += text.size();
}

void ScriptWriter::addNumber(std::int64_t number) {
  char digits[24];
  int count = 0;
  const bool negative = number < 0;
  // Negating in unsigned arithmetic keeps the lowest 64-bit value from overflowing.
  std::uint64_t magnitude =
      negative ? ~static_cast<std::uint64_t>(number) + 1 : static_cast<std::uint64_t>(number);
  // Digits fill the buffer from its end: 305 stores 5, 0, 3 leftwards. The body runs once even for
  // zero, which gives "0".
  do {
    digits[sizeof digits - 1 - count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[sizeof digits - 1 - count++] = '-';
  add(std::string_view(digits + sizeof digits - count, static_cast<std::size_t>(count)));
}

void ScriptWriter::endLine() {
  if (!tooLong_) sink_.line(std::string_view(line_, length_));
  length_ = 0;
  tooLong_ = false;
}

void ScriptWriter::comment(std::string_view text) {
  add("# ");
  add(text);
  endLine();
}

void ScriptWriter::clock(std::int64_t clockHundredths) {
  add("clock ");
  add(readingTextOf(clockHundredths).view());
  endLine();
}

void ScriptWriter::pace(std::int64_t hundredths) {
  add("pace ");
  addNumber(hundredths);
  endLine();
}

void ScriptWriter::start(std::string_view key) {
  add("start");
  if (!key.empty()) {
    add(" ");
    add(key);
  }
  endLine();
}

void ScriptWriter::press(KeyPress press) {
  const ScriptKeyWord word = scriptKeyWord(press);
  // Returns before anything is added, so the buffer stays empty for the next line.
  if (word.text[0] == 0) return;
  if (word.typed) {
    add("type \"");
    add(word.text);
    add("\"");
  } else {
    add("press ");
    add(word.text);
  }
  if (word.standIn) {
    // The word f10 no longer tells which key was pressed, so a trailing comment keeps its name.
    const PcKey* key = findPcKey(press);
    add("  # ");
    add(key != nullptr ? key->name : std::string_view("a key no script names"));
  }
  endLine();
}

void ScriptWriter::frames(std::int64_t count) {
  // A frames line counts at most a million.
  while (count > 0) {
    // 2500000 becomes lines of 1000000, 1000000 and 500000; a count of zero or less writes none.
    const std::int64_t some = count < 1000000 ? count : 1000000;
    add("frames ");
    addNumber(some);
    endLine();
    count -= some;
  }
}

void ScriptWriter::clocks(const std::int32_t* readings, int count) {
  add("clocks");
  // Each reading takes 12 bytes with its space, so 1000 of them make 12006 bytes.
  for (int i = 0; i < count; ++i) {
    add(" ");
    add(readingTextOf(readings[i]).view());
  }
  endLine();
}

}  // namespace snake40::replay
