// Telling with one cheap system call whether a few files may have changed since they were looked at.
#pragma once

#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "platform/files/regular_file.h"

namespace natalfit::platform::files {

// Watches files named by absolute paths for anything that could make those names open other
// contents than when the watch was set up: a write to a file, a change of its attributes or of its
// links, an entry made, removed, renamed or changed on any directory the path is resolved through
// (every symbolic link followed, as opening the file follows it), and a mount or unmount. `Quiet`
// asks the kernel once (one poll of two descriptors) whether any of that happened since.
//
// A watch that could not see every such change is not set up (`Watching` is false, `Quiet` never
// true), so that the caller looks at the files itself: a relative path (it follows the working
// directory, whose change nothing reports), a path that does not resolve, a file or directory on a
// file system whose changes may come from elsewhere than this kernel (a network or user-space one),
// and a kernel that refuses the watch (its limits reached).
class FileWatch {
 public:
  explicit FileWatch(std::span<const std::string> files);
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  bool Watching() const { return watching_; }

  // True while nothing that concerns the files happened since the watch was set up; once false,
  // false for good. Safe to call from several threads at once.
  bool Quiet();

 private:
  // The entries of one watched directory that a path goes through; other entries' changes there
  // do not concern the files.
  struct Directory {
    int Watch = -1;
    std::vector<std::string> Entries;
  };

  bool Watch(const std::string& file);
  bool WatchDirectory(const std::string& dir, const std::string& entry);
  Directory* DirectoryOf(int watch);
  // Reads the events that woke the poll; false when any of them concerns the files.
  bool OnlyUnrelatedEvents();

  FileDescriptor notify_;
  FileDescriptor mounts_;
  std::vector<Directory> directories_;
  bool watching_ = false;

  std::mutex mutex_;
  bool reported_ = false;
};

}  // namespace natalfit::platform::files
