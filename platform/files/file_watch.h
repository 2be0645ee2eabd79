// Telling with one cheap system call whether a few files may have changed since they were looked at.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/files/regular_file.h"

namespace natalfit::platform::files {

// Watches files named by absolute paths for anything that could make those names open other
// contents than when they were last looked at: a write to a file, a change of its attributes or of
// its links, an entry made, removed, renamed or changed on any directory the path is resolved
// through (every symbolic link followed, as opening the file follows it), and a mount or unmount.
// `Quiet` asks the kernel once (one poll of two descriptors) whether any of that happened since.
// A write through a shared mapping of a file is reported when the writer closes the file.
//
// The caller arms the watch, then looks at the files (their status, their contents), then confirms
// the arming: from then on `Quiet` is true for that arming until something concerning the files is
// reported. A change while the files are looked at is reported too, since the watch stood before
// it. `Quiet` answers for one arming, named by the number `Arm` gave, so that what a caller learnt
// from the files before an arming is never vouched for by a later one. Arming and confirming are
// for one thread at a time (the caller keeps them in order); `Quiet` may be asked from any thread
// at any time.
//
// An arming that could not see every such change does not watch (`Arm` is false, `Quiet` never
// true), so that the caller looks at the files itself: a relative path (it follows the working
// directory, whose change nothing reports), a path that does not resolve, a file or directory on a
// file system whose changes may come from elsewhere than this kernel (a network or user-space one),
// and a kernel that refuses the watch (its limits reached).
//
// Closing a watch's descriptor can wait on the kernel for milliseconds, so a watch is kept and armed
// again rather than replaced.
class FileWatch {
 public:
  explicit FileWatch(std::vector<std::string> files);
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Drops whatever was watched and watches the files as they resolve now, and gives the arming's
  // number; `Quiet` is false until `Confirm`. 0 when the files cannot be watched (see above).
  std::uint64_t Arm();
  // The files were looked at since the last `Arm`: `Quiet` holds from now on, if that arming watches.
  void Confirm();
  // Whether the last arming watches the files.
  bool Watching() const;

  // True while `arming` is the last arming, confirmed, and nothing that concerns the files was
  // reported since; once false, false for that arming.
  bool Quiet(std::uint64_t arming);

 private:
  // The entries of one watched directory that a path goes through; other entries' changes there
  // do not concern the files.
  struct Directory {
    int Watch = -1;
    std::vector<std::string> Entries;
  };

  bool Watch(const std::string& file);
  bool WatchDirectory(const std::string& dir, const std::string& entry);
  bool WatchFile(const std::string& path);
  Directory* DirectoryOf(int watch);
  void Unwatch();
  // Reads the events that woke the poll; false when any of them concerns the files.
  bool OnlyUnrelatedEvents();

  const std::vector<std::string> files_;
  FileDescriptor notify_;
  FileDescriptor mounts_;

  mutable std::mutex mutex_;
  std::vector<Directory> directories_;
  std::vector<int> watches_;  // every watch the last arming added
  std::uint64_t armings_ = 0;
  bool watching_ = false;
  bool confirmed_ = false;
};

}  // namespace natalfit::platform::files
