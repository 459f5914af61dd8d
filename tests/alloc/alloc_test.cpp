// alloc_test.cpp -- no heap allocation while the game runs
//
// The real program, runProgram, plays 10,000 frames of busy games on the busy
// device, the made-up player round a square: keys streamed in, the clock going on, crates, rounds,
// bullets, bombs, prizes and effects, every list at its room once a game, the snake at its room of
// 200, several game overs answered "д" and a last "н". From the end of the first frame to the
// program's end nothing may be allocated.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "alloc/allocation_count.h"
#include "alloc/busy_device.h"
#include "devices/recorder/recording_device.h"
#include "game/game.h"
#include "platform/font.h"

namespace snake40::alloc {
namespace {

long allocationsWhilePlaying = -1;

void armCounter() {
  startCounting();
}
void readCounter() {
  allocationsWhilePlaying = stopCounting();
}

TEST(NoAllocationWhilePlaying, TenThousandBusyFramesAllocateNothing) {
  const Font font = loadConsoleFont(defaultFontPath);
  BusyDevice device(10000, armCounter, readCounter);
  int status = -1;
  try {
    status = runProgram(device, font);
  } catch (const RunEnded& ended) {
    stopCounting();
    FAIL() << "the run ended early with status " << ended.exitStatus;
  }
  if (allocationsWhilePlaying != 0) reportAllocations();

  EXPECT_EQ(allocationsWhilePlaying, 0) << "heap allocations after the first frame";
  EXPECT_EQ(status, 0);
  const BusyFigures& seen = device.figures();
  std::printf(
      "%ld frames, %d games over, %ld bombs gone, %ld rounds picked up, %ld prizes gone, "
      "%d beeps\n",
      seen.frames, seen.gamesOver, seen.bombsGone, seen.roundsPickedUp, seen.prizesGone,
      seen.beeps);
  EXPECT_TRUE(seen.closed);
  EXPECT_FALSE(seen.answerRanOut);
  // The run was as busy as it is meant to be.
  EXPECT_GE(seen.frames, 10000);
  EXPECT_GE(seen.gamesOver, 5);
  EXPECT_TRUE(seen.sawRedo);
  EXPECT_EQ(seen.longestSnake, 200);
  EXPECT_EQ(seen.mostBananas, 100);
  EXPECT_EQ(seen.mostBombs, 100);
  EXPECT_EQ(seen.mostBullets, 20);
  EXPECT_EQ(seen.mostCrates, 30);
  EXPECT_EQ(seen.mostPrizes, 30);
  EXPECT_EQ(seen.mostEffects, 20);
  EXPECT_GT(seen.bombsGone, 0);
  EXPECT_GT(seen.roundsPickedUp, 0);
  EXPECT_GT(seen.prizesGone, 0);
  EXPECT_GT(seen.beeps, 0);  // Up in the line editor
  EXPECT_GT(seen.realClockReads, seen.frames);
}

// The same run written down as it is played: the recording's lines, its
// writes to the file and its clock readings allocate nothing either.
TEST(NoAllocationWhilePlaying, ARecordedRunAllocatesNothing) {
  const Font font = loadConsoleFont(defaultFontPath);
  const std::string path =
      testing::TempDir() + "snake40-alloc-" + std::to_string(getpid()) + ".script";
  RecordFile file;
  ASSERT_TRUE(file.open(path.c_str()));
  BusyDevice device(10000, armCounter, readCounter);
  allocationsWhilePlaying = -1;
  int status = -1;
  try {
    RecordingDevice recorder(device, file, "snake40 alloc test");
    status = runProgram(recorder, font);
  } catch (const RunEnded& ended) {
    stopCounting();
    FAIL() << "the run ended early with status " << ended.exitStatus;
  }
  if (allocationsWhilePlaying != 0) reportAllocations();
  file.close();
  const long written = file.written();
  std::remove(path.c_str());

  EXPECT_EQ(allocationsWhilePlaying, 0) << "heap allocations after the first frame";
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(file.failed());
  EXPECT_GE(device.figures().frames, 10000);
  // The busy run turns every five frames: a press line of 8 bytes or more each.
  EXPECT_GT(written, 10000 / 5 * 8);
  std::printf("%ld frames recorded in %ld bytes\n", device.figures().frames, written);
}

}  // namespace
}  // namespace snake40::alloc
