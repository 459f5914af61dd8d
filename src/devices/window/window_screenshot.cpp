// window_screenshot.cpp -- the screenshot key: the picture as the window shows it, as a PNG
#include "devices/window/window_screenshot.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/environment.h"
#include "png/png_file.h"

namespace snake40 {

namespace {

// How long the title says what became of a screenshot.
constexpr int titleWordMs = 3000;
// How often a wait looks whether the writer is done: it takes a few frames.
constexpr int writerLookMs = 10;
// Screenshots taken in one second, each its own file.
constexpr int attemptsInASecond = 100;

bool isFolder(const std::string& path) {
  struct stat status {};
  return !path.empty() && ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// The value of a line's double-quoted setting with the shell's backslashes
// taken off, or false when the line is not one.
bool quotedValue(std::string_view line, std::string_view name, std::string& value) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line.substr(start, name.size()) != name) return false;
  line.remove_prefix(start + name.size());
  if (line.size() < 2 || line[0] != '=' || line[1] != '"') return false;
  value.clear();
  for (std::size_t i = 2; i < line.size(); ++i) {
    if (line[i] == '"') return true;
    if (line[i] == '\\' && i + 1 < line.size()) ++i;
    value += line[i];
  }
  return false;  // no closing quote
}

// Home's place in a path is shown as ~, as the shell shows it.
std::string shortPath(const std::string& path) {
  const char* home = environmentValue("HOME");
  if (home == nullptr) return path;
  const std::string prefix = std::string(home) + "/";
  return path.compare(0, prefix.size(), prefix) == 0 ? "~/" + path.substr(prefix.size()) : path;
}

}  // namespace

std::string picturesDirNamed(std::string_view userDirs, std::string_view home) {
  std::string named;
  while (!userDirs.empty()) {
    const std::size_t end = userDirs.find('\n');
    const std::string_view line = userDirs.substr(0, end);
    userDirs.remove_prefix(end == std::string_view::npos ? userDirs.size() : end + 1);
    std::string value;
    if (!quotedValue(line, "XDG_PICTURES_DIR", value)) continue;
    // The file's rule: a path from $HOME or an absolute one; the last line wins.
    if (value == "$HOME" || value.rfind("$HOME/", 0) == 0)
      named = std::string(home) + value.substr(5);
    else if (!value.empty() && value[0] == '/')
      named = value;
  }
  while (named.size() > 1 && named.back() == '/') named.pop_back();
  return named;
}

std::string screenshotFolder() {
  const char* home = environmentValue("HOME");
  if (home == nullptr) return "";
  const char* configHome = environmentValue("XDG_CONFIG_HOME");
  const std::string config = configHome != nullptr ? configHome : std::string(home) + "/.config";
  std::ifstream file(config + "/user-dirs.dirs");
  if (file) {
    std::ostringstream text;
    text << file.rdbuf();
    std::string named = picturesDirNamed(text.str(), home);
    if (isFolder(named)) return named;
  }
  return home;
}

std::string screenshotName(const std::tm& local, int attempt) {
  char name[64];
  std::snprintf(name, sizeof name, "snake40-%04d-%02d-%02d-%02d-%02d-%02d", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  std::string file = name;
  if (attempt > 1) file += "-" + std::to_string(attempt);
  return file + ".png";
}

bool writeScreenshot(const std::string& folder, const std::tm& local,
                     const std::vector<std::uint8_t>& rgb, int width, int height, std::string& path,
                     std::string& why) {
  if (folder.empty()) {
    why = "no home folder (HOME is not set)";
    return false;
  }
  if (width <= 0 || height <= 0 ||
      rgb.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    why = "the window shows no picture";
    return false;
  }
  std::vector<std::uint8_t> png;
  if (!encodePng(rgb.data(), width, height, png, why)) return false;
  // The name is taken by creating the file: a file already there stays as it is.
  int out = -1;
  for (int attempt = 1; attempt <= attemptsInASecond && out < 0; ++attempt) {
    path = folder + "/" + screenshotName(local, attempt);
    out = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (out < 0 && errno != EEXIST) break;
  }
  if (out < 0) {
    why = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  std::size_t done = 0;
  int error = 0;
  while (done < png.size()) {
    const ssize_t wrote = ::write(out, png.data() + done, png.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) {
      error = wrote < 0 ? errno : EIO;
      break;
    }
    done += static_cast<std::size_t>(wrote);
  }
  if (::close(out) != 0 && error == 0) error = errno;
  if (error != 0) {
    why = "cannot write " + path + ": " + std::strerror(error);
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

ScreenshotKey::~ScreenshotKey() {
  if (writer_.joinable()) writer_.join();
}

void ScreenshotKey::press(std::vector<std::uint8_t> rgb, int width, int height) {
  if (writer_.joinable()) return;
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &local_);
  rgb_ = std::move(rgb);
  width_ = width;
  height_ = height;
  written_ = false;
  writer_ = std::thread([this] { write(); });
}

void ScreenshotKey::write() {
  path_.clear();
  why_.clear();
  ok_ = writeScreenshot(screenshotFolder(), local_, rgb_, width_, height_, path_, why_);
  written_ = true;
}

const std::string* ScreenshotKey::title(std::int64_t nowMs) {
  if (writer_.joinable() && written_) {
    writer_.join();
    rgb_ = {};
    // One line whatever the reason says.
    std::string said =
        ok_ ? "snake40 — снимок: " + shortPath(path_) : "snake40 — снимок не записан: " + why_;
    for (char& c : said)
      if (c == '\n' || c == '\r') c = ' ';
    title_ = std::move(said);
    titleEndMs_ = nowMs + titleWordMs;
  }
  return nowMs < titleEndMs_ ? &title_ : nullptr;
}

int ScreenshotKey::msUntilChange(std::int64_t nowMs) const {
  if (writer_.joinable()) return writerLookMs;
  return nowMs < titleEndMs_ ? static_cast<int>(titleEndMs_ - nowMs) : -1;
}

}  // namespace snake40
