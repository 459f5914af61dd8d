// record_file.h -- the file a recording goes into, written in whole lines
//
// Lines are kept in a fixed buffer and written with one system call at a
// time; on a full disk the file is cut back to its last whole line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "script/script_writer.h"

namespace snake40 {

// The file a recording goes into.
class RecordFile final : public replay::LineSink {
 public:
  RecordFile() = default;
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Checks that the file can be written before the game starts, changing
  // nothing: a file there is opened as it stands, a new name is looked for
  // in its folder. A FIFO or a socket is refused, a device such as /dev/full
  // is not. False (with why) when it cannot be written.
  bool check(const char* path);
  // Once the game starts: empties the file checked, or creates it.
  bool begin();
  // Both at once.
  bool open(const char* path) { return check(path) && begin(); }
  const char* path() const { return path_; }
  // What went wrong, for a message: the system's words for errorNumber, or
  // what kind of file the path names.
  const char* why() const;

  // One whole line, kept in the buffer until the next flush.
  void line(std::string_view text) override;

  // Writes the whole lines built so far. On a failure (a full disk) the file
  // is cut back to its last whole line and closed, and nothing more is kept.
  void flush();
  // Flushes and closes the file.
  void close();

  bool failed() const { return failed_; }
  int errorNumber() const { return errorNumber_; }
  // Bytes written to the file so far.
  std::int64_t written() const { return written_; }

 private:
  void stop(int errorNumber);
  bool refuse(int errorNumber, const char* kind = nullptr);
  bool takeOpened(int fd);

  static constexpr std::size_t bufferRoom = 2 * replay::ScriptWriter::lineRoom;
  const char* path_ = "";
  int fd_ = -1;
  bool failed_ = false;
  int errorNumber_ = 0;
  const char* notAFile_ = nullptr;  // the kind of thing the path names, when not a file to write
  bool regular_ = false;            // a regular file, which begin() empties
  std::int64_t written_ = 0;
  char buffer_[bufferRoom] = {};
  std::size_t length_ = 0;  // bytes of whole lines in the buffer
};

}  // namespace snake40
