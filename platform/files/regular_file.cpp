/*
 * Opens data files by checking the type on the descriptor itself, then reads them whole; the
 * descriptor's owner closes it on every path, including when a FileError is thrown midway.
 */
#include "platform/files/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace natalfit::platform::files {

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) ::close(fd_);
}

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    // The descriptor held so far is closed before the new one is taken; other is then set to -1 so
    // that its destructor does not close the same number again.
    if (fd_ >= 0) ::close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

FileDescriptor OpenRegularFile(const std::filesystem::path& file, std::string_view what) {
  const std::string name = std::string(what) + " '" + file.string() + "'";
  // Checked on the open descriptor, not by name beforehand: the file may be replaced in between.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (fd.Get() < 0) throw FileError("cannot open " + name);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw FileError("cannot read " + name + ": " + std::strerror(errno));
  if (!S_ISREG(st.st_mode)) throw FileError(name + " is not a regular file");
  // F_SETFL replaces the whole set of status flags, so the current ones are read first and only
  // O_NONBLOCK, needed just for the open, is taken out.
  const int flags = ::fcntl(fd.Get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.Get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw FileError("cannot read " + name + ": " + std::strerror(errno));
  }
  return fd;
}

std::string ReadRegularFile(const std::filesystem::path& file, std::string_view what) {
  const FileDescriptor fd = OpenRegularFile(file, what);
  struct stat st {};
  std::string bytes;
  // The size only saves reallocations: the loop reads until read gives 0, so a file that grows
  // meanwhile or reports size 0 is still read to its end, and an empty one gives "".
  if (::fstat(fd.Get(), &st) == 0 && st.st_size > 0) bytes.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError("cannot read " + std::string(what) + " '" + file.string() + "': " + std::strerror(errno));
    }
    if (n == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(n));
  }
  return bytes;
}

}  // namespace natalfit::platform::files
