// pc_keys_test.cpp -- the one PC keyboard table: names and presses both ways
#include "platform/pc_keys.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

namespace snake40 {
namespace {

// Checks that the key table can be searched by name and by press without ambiguity. Modifiers
// leave the loop early, so they may share a press and only their names must be unique. For the
// other keys, addresses are compared, so both lookups must return the table's own entry.
TEST(PcKeys, NamesAndPressesAreEachOnceInTheTable) {
  std::set<std::string> names;
  std::set<std::pair<int, int>> presses;
  for (const PcKey& key : pcKeys) {
    EXPECT_TRUE(names.insert(std::string(key.name)).second) << key.name;
    if (key.modifierAlone) continue;
    EXPECT_TRUE(presses.insert({key.press.character, key.press.scanCode}).second) << key.name;
    EXPECT_EQ(findPcKey(key.press), &key) << key.name;
    EXPECT_EQ(findPcKey(key.name), &key) << key.name;
  }
}

// Comparing whole sets fails on a missing name as well as on an extra one, so a new table key
// marked scripted must be added here too.
TEST(PcKeys, TheScriptsNamesAreTheReplayFormatsAndNoMore) {
  const std::set<std::string> contract = {
      "up",    "down", "left", "right", "space", "enter",     "esc",        "backspace",
      "tab",   "home", "end",  "ins",   "del",   "ctrl-left", "ctrl-right", "ctrl-end",
      "shift", "ctrl", "alt",  "f1",    "f2",    "f3",        "f4",         "f5",
      "f6",    "f7",   "f8",   "f9",    "f10"};
  std::set<std::string> scripted;
  for (const PcKey& key : pcKeys)
    if (key.scripted) scripted.insert(std::string(key.name));
  EXPECT_EQ(scripted, contract);
}

// Keys without a character carry 0 and are told apart by scan code alone. An ordinary letter has
// no entry, so its lookup gives null.
TEST(PcKeys, ThePressesTheBiosGave) {
  const std::pair<const char*, KeyPress> known[] = {
      {"up", {0, 0x48}},     {"left", {0, 0x4B}}, {"ctrl-left", {0, 0x73}}, {"ctrl-end", {0, 0x75}},
      {"ins", {0, 0x52}},    {"f1", {0, 0x3B}},   {"f10", {0, 0x44}},       {"enter", {13, 0x1C}},
      {"space", {32, 0x39}}, {"esc", {27, 0x01}}, {"pgup", {0, 0x49}},      {"f12", {0, 0x86}},
  };
  for (const auto& [name, press] : known) {
    const PcKey* key = findPcKey(name);
    ASSERT_NE(key, nullptr) << name;
    EXPECT_EQ(key->press, press) << name;
  }
  EXPECT_EQ(findPcKey("pause"), nullptr);  // the machine's key, never the buffer's
  EXPECT_EQ(findPcKey(KeyPress{'a', 0x1E}), nullptr);
  EXPECT_TRUE(isTypedCharacter(' '));
  EXPECT_TRUE(isTypedCharacter(0xA4));  // д
  EXPECT_FALSE(isTypedCharacter(27));
}

}  // namespace
}  // namespace snake40
