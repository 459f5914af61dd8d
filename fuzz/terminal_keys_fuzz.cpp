// terminal_keys_fuzz.cpp -- whatever bytes a terminal sends become keys or nothing
//
// The input is a terminal: its encoding (UTF-8 or one of a byte a
// character), a few key sequences its description names, and then the bytes
// it sends, with pauses (after which an Esc held back must be let go) and the
// game taking presses now and then. Every press must be one the PC keyboard
// could give, no byte may make more than one key, the reader must read
// plainly again after every pause, and the queue must keep its room of 15
// and its order.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>
#include <vector>

#include "checks.h"
#include "devices/terminal/terminal_keys.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace snake40::fuzz {
namespace {

constexpr int pcKeyCount = static_cast<int>(sizeof pcKeys / sizeof pcKeys[0]);

bool samePress(KeyPress a, KeyPress b) {
  return a.character == b.character && a.scanCode == b.scanCode;
}

// A press the PC keyboard could give: a key of the table, or a typed
// character of code page 866.
bool isPcPress(KeyPress press) {
  if (findPcKey(press) != nullptr) return true;
  return press.scanCode == 0 && isTypedCharacter(press.character);
}

struct Reading {
  std::vector<TerminalKey> keys;
  int bytes = 0;
};

void takeKeys(TerminalKeyReader& reader, Reading& reading) {
  TerminalKey key;
  while (reader.take(key)) reading.keys.push_back(key);
}

}  // namespace
}  // namespace snake40::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace snake40;
  using namespace snake40::fuzz;
  FuzzedDataProvider input(data, size);

  CharacterSet characters;
  characters.utf8 = input.ConsumeBool();
  if (!characters.utf8) {
    // An encoding of one byte a character: the upper half spread over Latin and Cyrillic.
    const std::uint32_t offset = input.ConsumeIntegralInRange<std::uint32_t>(0, 0x480);
    for (int byte = 0x80; byte < 256; ++byte)
      characters.ofByte[byte] = static_cast<char32_t>(offset + static_cast<std::uint32_t>(byte));
  }
  TerminalKeyTable table;
  table.count = input.ConsumeIntegralInRange(0, 8);
  for (int i = 0; i < table.count; ++i) {
    NamedKeySequence& key = table.keys[i];
    key.length = input.ConsumeIntegralInRange<std::uint8_t>(2, 12);
    key.bytes[0] = '\033';
    for (int b = 1; b < key.length; ++b)
      key.bytes[b] = static_cast<char>(input.ConsumeIntegral<std::uint8_t>());
    key.press = pcKeys[input.ConsumeIntegralInRange(0, pcKeyCount - 1)].press;
  }

  TerminalKeyReader reader(table, characters);
  Reading reading;
  std::vector<int> steps;  // what was done, to do it again: a byte, or -1 for a pause
  KeyQueue queue;
  std::deque<KeyPress> model;  // what the queue must hold, in order
  std::size_t given = 0;
  while (input.remaining_bytes() > 0) {
    const int what = input.ConsumeIntegralInRange(0, 31);
    if (what == 0) {
      // Nothing more came for a while: nothing stays held back, and the
      // reader reads plainly again.
      reader.finish();
      steps.push_back(-1);
      SNAKE40_REQUIRE(!reader.holdingEscape());
    } else if (what == 1) {
      for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        KeyPress taken;
        const bool got = popKey(queue, taken);
        SNAKE40_REQUIRE(got == !model.empty());
        if (!got) break;
        SNAKE40_REQUIRE(samePress(taken, model.front()));
        model.pop_front();
      }
    } else {
      const std::uint8_t byte = input.ConsumeIntegral<std::uint8_t>();
      reader.read(byte);
      steps.push_back(byte);
      ++reading.bytes;
    }
    takeKeys(reader, reading);
    // No byte makes more than one key.
    SNAKE40_REQUIRE(reading.keys.size() <= static_cast<std::size_t>(reading.bytes));
    for (; given < reading.keys.size(); ++given) {
      const TerminalKey& key = reading.keys[given];
      if (key.down == KeyDown::pause) {
        SNAKE40_REQUIRE(samePress(key.press, KeyPress{}));
        continue;
      }
      SNAKE40_REQUIRE(key.down == KeyDown::press);
      if (samePress(key.press, KeyPress{})) continue;  // a key with nothing for the buffer
      SNAKE40_REQUIRE(isPcPress(key.press));
      const bool stored = pushKey(queue, key.press);
      SNAKE40_REQUIRE(stored == (model.size() < keyQueueRoom));
      if (stored) model.push_back(key.press);
      SNAKE40_REQUIRE(queue.count == static_cast<int>(model.size()));
    }
  }
  reader.finish();
  takeKeys(reader, reading);
  SNAKE40_REQUIRE(!reader.holdingEscape());

  // The same bytes make the same keys.
  TerminalKeyReader again(table, characters);
  Reading second;
  for (int step : steps) {
    if (step < 0)
      again.finish();
    else
      again.read(static_cast<std::uint8_t>(step));
    takeKeys(again, second);
  }
  again.finish();
  takeKeys(again, second);
  SNAKE40_REQUIRE(second.keys.size() == reading.keys.size());
  for (std::size_t i = 0; i < second.keys.size(); ++i) {
    SNAKE40_REQUIRE(second.keys[i].down == reading.keys[i].down);
    SNAKE40_REQUIRE(samePress(second.keys[i].press, reading.keys[i].press));
  }

  // After a pause the reader reads plainly again.
  reader.read('a');
  TerminalKey key;
  SNAKE40_REQUIRE(reader.take(key) && samePress(key.press, KeyPress{'a', 0}));
  SNAKE40_REQUIRE(!reader.take(key));
  return 0;
}
