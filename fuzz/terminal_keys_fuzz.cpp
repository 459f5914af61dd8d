// terminal_keys_fuzz.cpp -- whatever the terminal library hands over becomes presses or nothing
//
// The input is a run of reads of the wide-character key call: its return code
// and the character or key code, in any order and amount, with the key codes
// the device found at start. Every press must be one the PC keyboard could
// give, and the queue must keep its room of 15 and its order.
#include <curses.h>
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <deque>

#include "checks.h"
#include "devices/terminal/terminal_keys.h"
#include "platform/cp866.h"
#include "platform/pc_keys.h"

namespace snake40::fuzz {
namespace {

// The extended keys the game and the line editor know: the arrows, Home, End,
// Ins, Del, Ctrl with Left, Right and End, F1 to F10.
bool isKnownScanCode(std::uint8_t scanCode) {
  for (int known : {72, 80, 75, 77, 71, 79, 82, 83, 115, 116, 117})
    if (scanCode == known) return true;
  return scanCode >= 59 && scanCode <= 68;
}

// The keys with a character and a scan code: Enter, Backspace, Tab, Esc, Space.
bool isControlKey(KeyPress press) {
  const KeyPress controls[] = {pcKey::enter, pcKey::backspace, pcKey::tab, pcKey::esc,
                               pcKey::space};
  for (KeyPress control : controls)
    if (press.character == control.character && press.scanCode == control.scanCode) return true;
  return false;
}

int readResult(FuzzedDataProvider& input) {
  switch (input.ConsumeIntegralInRange(0, 7)) {
    case 0:
    case 1:
    case 2:
      return OK;
    case 3:
    case 4:
    case 5:
      return KEY_CODE_YES;
    case 6:
      return ERR;
    default:
      return input.ConsumeIntegral<int>();
  }
}

std::uint32_t readValue(FuzzedDataProvider& input, int result) {
  switch (input.ConsumeIntegralInRange(0, 5)) {
    case 0:
      return input.ConsumeIntegral<std::uint32_t>();
    case 1:
      return input.ConsumeIntegralInRange<std::uint32_t>(0, 127);
    case 2:
      return input.ConsumeIntegralInRange<std::uint32_t>(0x80, 0x2FFF);
    case 3:
      return input.ConsumeIntegralInRange<std::uint32_t>(0x10000, 0x110000);
    case 4:
      // The range where the library puts its key codes, resize and mouse included.
      return input.ConsumeIntegralInRange<std::uint32_t>(KEY_MIN, KEY_MAX + 64);
    default:
      return result == KEY_CODE_YES ? KEY_RESIZE : 0xFFFFFFFFu;
  }
}

}  // namespace
}  // namespace snake40::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace snake40;
  using namespace snake40::fuzz;
  FuzzedDataProvider input(data, size);
  // Codes found at start: usually in the library's range, sometimes absent or odd.
  TerminalKeyCodes codes;
  int* fields[] = {&codes.ctrlLeft, &codes.ctrlRight, &codes.ctrlEnd};
  for (int* field : fields)
    *field = input.ConsumeBool() ? input.ConsumeIntegralInRange(KEY_MAX, KEY_MAX + 64)
                                 : input.ConsumeIntegral<int>();

  KeyQueue queue;
  std::deque<KeyPress> model;  // what the queue must hold, in order
  while (input.remaining_bytes() > 0) {
    const int result = readResult(input);
    const std::uint32_t value = readValue(input, result);
    const std::optional<KeyPress> press = translateTerminalKey(result, value, codes);
    // The same read always gives the same press.
    const std::optional<KeyPress> again = translateTerminalKey(result, value, codes);
    SNAKE40_REQUIRE(press.has_value() == again.has_value());
    if (!press) {
      // Nothing read, or nothing the game has a key for; an arrow is always known.
      SNAKE40_REQUIRE(!(result == KEY_CODE_YES && value == static_cast<std::uint32_t>(KEY_UP)));
      SNAKE40_REQUIRE(!(result == OK && value >= 'a' && value <= 'z'));
    } else {
      SNAKE40_REQUIRE(press->character == again->character && press->scanCode == again->scanCode);
      SNAKE40_REQUIRE(result == OK || result == KEY_CODE_YES);
      if (press->character == 0) {
        SNAKE40_REQUIRE(isKnownScanCode(press->scanCode));
        SNAKE40_REQUIRE(result == KEY_CODE_YES);
      } else if (press->scanCode != 0) {
        SNAKE40_REQUIRE(isControlKey(*press));
      } else {
        // A typed character: its code page 866 byte, whose glyph is that character.
        SNAKE40_REQUIRE(result == OK);
        SNAKE40_REQUIRE(press->character > 32);
        SNAKE40_REQUIRE(cp866ToUnicode(press->character) == static_cast<char32_t>(value));
      }
      const bool stored = pushKey(queue, *press);
      SNAKE40_REQUIRE(stored == (model.size() < keyQueueRoom));
      if (stored) model.push_back(*press);
    }
    SNAKE40_REQUIRE(queue.count == static_cast<int>(model.size()));
    // Now and then the game takes a few presses: the oldest come out first.
    if (input.ConsumeIntegralInRange(0, 7) == 0) {
      for (int n = input.ConsumeIntegralInRange(0, 4); n > 0; --n) {
        KeyPress taken;
        const bool got = popKey(queue, taken);
        SNAKE40_REQUIRE(got == !model.empty());
        if (!got) break;
        SNAKE40_REQUIRE(taken.character == model.front().character &&
                        taken.scanCode == model.front().scanCode);
        model.pop_front();
      }
    }
  }
  return 0;
}
