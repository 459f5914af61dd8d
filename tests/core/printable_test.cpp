// printable_test.cpp -- texts from outside quoted in one line, with nothing for the terminal to
// obey
#include "platform/printable.h"

#include <gtest/gtest.h>

namespace snake40 {
namespace {

TEST(Printable, ControlCharactersEscapedLettersKept) {
  struct Case {
    std::string_view text, expect;
  };
  const Case cases[] = {
      {"xterm-256color", "xterm-256color"},
      {"a\nb", "a\\nb"},
      {"\x1b]0;pwned\a", "\\e]0;pwned\\x07"},
      {"tab\there\r", "tab\\there\\r"},
      {"del\x7f", "del\\x7f"},
      {"/home/\xd0\xb4\xd0\xb0/game.script", "/home/\xd0\xb4\xd0\xb0/game.script"},
      {"csi \xc2\x9b"
       "2J",
       "csi \\xc2\\x9b2J"},  // C1 CSI written as UTF-8
      {"raw \x9b"
       "2J \xff",
       "raw \\x9b2J \\xff"},      // bytes that are no UTF-8
      {"cut \xd0", "cut \\xd0"},  // a sequence cut short
      {"back\\slash", "back\\slash"},
      {std::string_view("nul\0end", 7), "nul\\x00end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(printable(c.text), c.expect);
  }
}

}  // namespace
}  // namespace snake40
