// record_file.cpp -- a recording's file: checked first, opened late, written in whole lines
#include "devices/recorder/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace snake40 {

RecordFile::~RecordFile() {
  close();
}

bool RecordFile::refuse(int errorNumber, const char* kind) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  failed_ = true;
  errorNumber_ = errorNumber;
  notAFile_ = kind;
  return false;
}

bool RecordFile::takeOpened(int fd) {
  if (fd < 0) return refuse(errno);
  fd_ = fd;
  struct stat status {};
  if (::fstat(fd_, &status) != 0) return refuse(errno);
  // Opening a FIFO would wait for a reader; one found here was opened without waiting.
  if (S_ISFIFO(status.st_mode)) return refuse(0, "a FIFO, not a file");
  if (S_ISSOCK(status.st_mode)) return refuse(0, "a socket, not a file");
  regular_ = S_ISREG(status.st_mode);
  const int flags = ::fcntl(fd_, F_GETFL);
  if (flags < 0 || ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK) != 0) return refuse(errno);
  return true;
}

bool RecordFile::check(const char* path) {
  path_ = path;
  if (*path == '\0') return refuse(ENOENT);
  struct stat status {};
  if (::stat(path, &status) == 0) {
    if (S_ISFIFO(status.st_mode)) return refuse(0, "a FIFO, not a file");
    if (S_ISSOCK(status.st_mode)) return refuse(0, "a socket, not a file");
    // Opened as it stands: a game that never starts leaves it as it was.
    return takeOpened(::open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  }
  if (errno != ENOENT) return refuse(errno);
  // A new name is created only once the game starts: its folder must take it.
  const char* slash = std::strrchr(path, '/');
  const std::string folder = slash == nullptr ? "."
                             : slash == path  ? "/"
                                              : std::string(path, slash);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return refuse(errno);
  return true;
}

bool RecordFile::begin() {
  if (failed_) return false;
  if (fd_ >= 0) return !regular_ || ::ftruncate(fd_, 0) == 0 || refuse(errno);
  return takeOpened(
      ::open(path_, O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666));
}

const char* RecordFile::why() const {
  return notAFile_ != nullptr ? notAFile_ : std::strerror(errorNumber_);
}

void RecordFile::line(std::string_view text) {
  if (bufferRoom - length_ < text.size() + 1) flush();
  std::memcpy(buffer_ + length_, text.data(), text.size());
  length_ += text.size();
  buffer_[length_++] = '\n';
}

void RecordFile::flush() {
  std::size_t done = 0;
  while (done < length_ && fd_ >= 0) {
    const ssize_t wrote = ::write(fd_, buffer_ + done, length_ - done);
    if (wrote > 0) {
      done += static_cast<std::size_t>(wrote);
      written_ += wrote;
    } else if (wrote < 0 && errno == EINTR) {
      continue;
    } else {
      // What got out ends in a piece of a line: the file goes back to the
      // last whole one, which a cut never needs room for.
      const int failure = wrote < 0 ? errno : ENOSPC;
      std::size_t whole = done;
      while (whole > 0 && buffer_[whole - 1] != '\n') --whole;
      if (whole < done && ftruncate(fd_, written_ - static_cast<std::int64_t>(done - whole)) == 0)
        written_ -= static_cast<std::int64_t>(done - whole);
      stop(failure);
    }
  }
  length_ = 0;  // written, or given up with the file
}

void RecordFile::close() {
  if (fd_ < 0) return;
  flush();
  if (fd_ >= 0 && ::close(fd_) != 0 && !failed_) {
    failed_ = true;
    errorNumber_ = errno;
  }
  fd_ = -1;
}

void RecordFile::stop(int errorNumber) {
  if (!failed_) {
    failed_ = true;
    errorNumber_ = errorNumber;
  }
  ::close(fd_);
  fd_ = -1;
}

}  // namespace snake40
