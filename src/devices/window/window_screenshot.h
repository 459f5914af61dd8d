// window_screenshot.h -- the screenshot key: the picture as the window shows it, as a PNG
//
// F12 (and Print Screen where the desktop leaves it to the window) writes the
// window's scaled picture into the pictures folder, named by the date and
// time, and the title says so for a moment. The key is the window's own: the
// game never sees it. The PNG is encoded and written on a thread of its own,
// so that no frame waits for the encoder or the disk.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace snake40 {

// The folder a user-dirs.dirs file names for pictures (its XDG_PICTURES_DIR
// line, "$HOME/..." or an absolute path), with $HOME expanded; empty when it
// names none.
std::string picturesDirNamed(std::string_view userDirs, std::string_view home);

// Where screenshots go: the pictures folder that $XDG_CONFIG_HOME/user-dirs.dirs
// (~/.config/user-dirs.dirs without it) names, where that folder is there,
// else the home folder; empty when there is no home.
std::string screenshotFolder();

// snake40-2026-12-26-02-40-41.png for a screenshot taken at that local time;
// attempt 2 and on (another in the same second) adds -2, -3...
std::string screenshotName(const std::tm& local, int attempt);

// Writes the PNG of a width x height RGB image into a new file of the folder,
// named by the time; a file already there is never replaced. On success path
// is the file's; on failure why says why in one line, and no file is left.
bool writeScreenshot(const std::string& folder, const std::tm& local,
                     const std::vector<std::uint8_t>& rgb, int width, int height, std::string& path,
                     std::string& why);

// The key's side of the window: one screenshot written at a time, on its
// thread, and the title's word on it for a moment once it is written.
class ScreenshotKey {
 public:
  ScreenshotKey() = default;
  ~ScreenshotKey();
  ScreenshotKey(const ScreenshotKey&) = delete;
  ScreenshotKey& operator=(const ScreenshotKey&) = delete;

  // The key went down with the picture as shown (width x height RGB, empty
  // when the window shows none). A press while one is being written is let go.
  void press(std::vector<std::uint8_t> rgb, int width, int height);
  // Called at every look of a wait: takes the end of a write. The title to
  // show over the window's own, or null when none is due now.
  const std::string* title(std::int64_t nowMs);
  // The milliseconds until the title above changes (a write ends, the word
  // goes), or -1 when nothing is due.
  int msUntilChange(std::int64_t nowMs) const;

 private:
  void write();

  std::thread writer_;
  std::atomic<bool> written_{false};  // the writer's work is done
  std::vector<std::uint8_t> rgb_;
  int width_ = 0;
  int height_ = 0;
  std::tm local_{};
  bool ok_ = false;
  std::string path_;
  std::string why_;
  // What the title says, and until when.
  std::string title_;
  std::int64_t titleEndMs_ = 0;
};

}  // namespace snake40
