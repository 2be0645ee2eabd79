// Opening a data file without ever blocking on it. A pipe or a device put in a data file's place
// would block open() or read() until something writes to it, and would hold up a request and the
// service's stop with it: such a file is refused before anything is read.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

namespace natalfit::platform::files {

// A data file that cannot be opened or read, or is not a regular file; the message names it.
class FileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An open file descriptor, closed when it goes.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd = -1) : fd_(fd) {}
  ~FileDescriptor();
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }

 private:
  int fd_;
};

// Opens `file` for reading. Raises FileError "cannot open <what> '<file>'" when it cannot be
// opened and "<what> '<file>' is not a regular file" for a directory, pipe, socket or device.
// The open itself never waits (it is non-blocking; reads from the returned descriptor block as
// usual).
FileDescriptor OpenRegularFile(const std::filesystem::path& file, std::string_view what);

// The whole contents of the regular file `file` (as OpenRegularFile; FileError "cannot read ..."
// when reading fails).
std::string ReadRegularFile(const std::filesystem::path& file, std::string_view what);

}  // namespace natalfit::platform::files
