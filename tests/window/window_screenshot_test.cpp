// window_screenshot_test.cpp -- where the screenshot key writes, and that it replaces nothing
#include "devices/window/window_screenshot.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace snake40 {
namespace {

// The userDirs field is the text of the settings file itself, not a path to it; an empty expected
// value means that no folder was found.
struct FolderCase {
  const char* name;
  const char* userDirs;
  const char* expected;
};

// $HOME becomes the home given, an escaped quote loses its backslash and a slash at the end is
// dropped, so "/srv/shots/" gives "/srv/shots". A value must be quoted and absolute, or the answer
// is empty.
TEST(PicturesDirNamed, ReadsTheLineAsTheShellWould) {
  const FolderCase cases[] = {
      {"from home", "XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
      {"among others, with comments",
       "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
       "XDG_PICTURES_DIR=\"$HOME/Изображения\"\nXDG_VIDEOS_DIR=\"$HOME/Videos\"\n",
       "/home/p/Изображения"},
      {"absolute", "XDG_PICTURES_DIR=\"/srv/shots/\"", "/srv/shots"},
      {"a quote escaped", "XDG_PICTURES_DIR=\"$HOME/my \\\"shots\\\"\"\n", "/home/p/my \"shots\""},
      {"home itself", "XDG_PICTURES_DIR=\"$HOME/\"\n", "/home/p"},
      {"the last line wins", "XDG_PICTURES_DIR=\"$HOME/a\"\nXDG_PICTURES_DIR=\"$HOME/b\"\n",
       "/home/p/b"},
      {"indented", "  XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", "/home/p/Pictures"},
      {"relative: not allowed", "XDG_PICTURES_DIR=\"Pictures\"\n", ""},
      {"unquoted", "XDG_PICTURES_DIR=$HOME/Pictures\n", ""},
      {"no closing quote", "XDG_PICTURES_DIR=\"$HOME/Pictures\n", ""},
      {"another variable's name begins so", "XDG_PICTURES_DIRS=\"$HOME/x\"\n", ""},
      {"commented out", "# XDG_PICTURES_DIR=\"$HOME/Pictures\"\n", ""},
      {"none", "", ""},
  };
  for (const FolderCase& c : cases)
    EXPECT_EQ(picturesDirNamed(c.userDirs, "/home/p"), c.expected) << c.name;
}

// tm counts years from 1900 and months from 0, so month 0 must print as 01. Number 1 adds no
// suffix; number 2 adds "-2".
TEST(ScreenshotName, SaysTheDateAndTime) {
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mon = 0;
  local.tm_mday = 5;
  local.tm_hour = 7;
  local.tm_min = 3;
  local.tm_sec = 9;
  EXPECT_EQ(screenshotName(local, 1), "snake40-2026-01-05-07-03-09.png");
  EXPECT_EQ(screenshotName(local, 2), "snake40-2026-01-05-07-03-09-2.png");
}

// Reads the bytes unchanged; a file that cannot be opened gives an empty string.
std::string fileText(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

// A screenshot in the same second as another gets a name of its own; one
// that cannot be written says why and leaves nothing.
TEST(WriteScreenshot, ReplacesNoFileAndLeavesNoneWhenItFails) {
  // mkdtemp writes the folder's real name over the X's, so this has to be a writable array.
  char folderTemplate[] = "/tmp/snake40-screenshot-XXXXXX";
  const std::string folder = mkdtemp(folderTemplate);
  std::tm local{};
  local.tm_year = 2026 - 1900;
  local.tm_mday = 1;
  const std::string first = folder + "/" + screenshotName(local, 1);
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // screenshot finds its name taken.
  std::ofstream(first) << "kept";
  // Three bytes for each pixel of a picture 4 wide and 3 high: 36 in all.
  const std::vector<std::uint8_t> rgb(4 * 3 * 3, 0x55);

  std::string path, why;
  // ASSERT, because the checks after it read the path that only a successful write provides.
  ASSERT_TRUE(writeScreenshot(folder, local, rgb, 4, 3, path, why)) << why;
  EXPECT_EQ(path, folder + "/" + screenshotName(local, 2));
  EXPECT_EQ(fileText(first), "kept");
  // A PNG file begins with a byte that is not text, then the letters PNG, hence the start at 1.
  EXPECT_EQ(fileText(path).substr(1, 3), "PNG");

  const std::string missing = folder + "/missing";
  EXPECT_FALSE(writeScreenshot(missing, local, rgb, 4, 3, path, why));
  EXPECT_EQ(why, "cannot write " + missing + "/" + screenshotName(local, 1) +
                     ": No such file or directory");
  EXPECT_FALSE(writeScreenshot(folder, local, {}, 0, 0, path, why));
  EXPECT_EQ(why, "the window shows no picture");
  EXPECT_FALSE(writeScreenshot("", local, rgb, 4, 3, path, why));

  // Only the two files expected are removed. rmdir refuses a folder that still holds something, so
  // its success shows that the failed writes left nothing there.
  std::remove(first.c_str());
  std::remove((folder + "/" + screenshotName(local, 2)).c_str());
  ASSERT_EQ(rmdir(folder.c_str()), 0) << "a file was left behind";
}

}  // namespace
}  // namespace snake40
