// script_test.cpp -- what a png line means to each reader of scripts
#include "script/script.h"

#include <gtest/gtest.h>

#include <string>

namespace snake40::replay {
namespace {

struct PngCase {
  PngLines pngLines;
  bool wellFormed;
  const char* error;
};

// The replay writes pictures only with --png-dir; the game's --play never does.
TEST(ScriptPngLines, EachReaderSaysWhatAPngLineMeansToIt) {
  const PngCase cases[] = {
      {PngLines::allowed, true, ""},
      {PngLines::refused, false,
       "line 2: a png line needs a folder for the pictures: --png-dir DIR"},
      {PngLines::playback, false,
       "line 2: png lines are not played: --play has no folder for the pictures"},
  };
  for (const PngCase& c : cases) {
    Script script;
    std::string error;
    EXPECT_EQ(parseScript("start\npng shot\nframes 1\n", script, error, c.pngLines), c.wellFormed)
        << c.error;
    EXPECT_EQ(error, c.error);
    if (c.wellFormed) {
      ASSERT_EQ(script.lines.size(), 3u);
      EXPECT_EQ(script.textOf(script.lines[1]), "shot");
    }
  }
}

}  // namespace
}  // namespace snake40::replay
