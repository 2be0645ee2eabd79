#include "platform/files/file_watch.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>

namespace natalfit::platform::files {
namespace {

// What happens to a watched file that can change what it holds or which file its name opens.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
// In a directory on the way: its entries made, removed, renamed or changed in their attributes
// (reported with the entry's name), and the directory itself changed, moved or removed.
constexpr std::uint32_t kDirectoryEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// As the kernel's own path walk allows.
constexpr int kMaxLinks = 40;

// File systems that change only through this kernel, which reports every change to a watch.
bool LocalFileSystem(const std::string& path) {
  struct statfs fs {};
  if (::statfs(path.c_str(), &fs) != 0) return false;
  switch (static_cast<std::uint32_t>(fs.f_type)) {
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case F2FS_SUPER_MAGIC:
    case OVERLAYFS_SUPER_MAGIC: return true;
    default: return false;
  }
}

// The names of a path's parts, in order; "" for none.
std::deque<std::string> Parts(std::string_view path) {
  std::deque<std::string> parts;
  std::size_t at = 0;
  while (at < path.size()) {
    const std::size_t end = std::min(path.find('/', at), path.size());
    if (end > at) parts.emplace_back(path.substr(at, end - at));
    at = end + 1;
  }
  return parts;
}

std::string Join(const std::string& dir, const std::string& entry) {
  return dir == "/" ? "/" + entry : dir + "/" + entry;
}

std::string Parent(const std::string& dir) {
  const std::size_t slash = dir.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : dir.substr(0, slash);
}

}  // namespace

FileWatch::FileWatch(std::vector<std::string> files) : files_(std::move(files)) {
  if (files_.empty()) return;
  for (const std::string& file : files_) {
    if (file.empty() || file.front() != '/') return;
  }
  mounts_ = FileDescriptor(::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC));
  notify_ = FileDescriptor(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (mounts_.Get() < 0 || notify_.Get() < 0) {
    notify_ = FileDescriptor();
    mounts_ = FileDescriptor();
  }
}

std::uint64_t FileWatch::Arm() {
  const std::lock_guard lock(mutex_);
  ++armings_;
  confirmed_ = false;
  watching_ = false;
  if (notify_.Get() < 0) return 0;
  Unwatch();
  // What the last arming saw is done with: its events (the removed watches' among them) and a
  // mount change not yet polled. The mount table first and each directory before its entry is
  // read, so that whatever changes after a step was looked at is reported.
  pollfd mounts = {mounts_.Get(), POLLPRI, 0};
  (void)::poll(&mounts, 1, 0);
  alignas(inotify_event) char buffer[4096];
  while (::read(notify_.Get(), buffer, sizeof buffer) > 0) {
  }
  for (const std::string& file : files_) {
    if (!Watch(file)) {
      Unwatch();
      return 0;
    }
  }
  watching_ = true;
  return armings_;
}

void FileWatch::Confirm() {
  const std::lock_guard lock(mutex_);
  confirmed_ = watching_;
}

bool FileWatch::Watching() const {
  const std::lock_guard lock(mutex_);
  return watching_;
}

void FileWatch::Unwatch() {
  for (const int watch : watches_) ::inotify_rm_watch(notify_.Get(), watch);
  watches_.clear();
  directories_.clear();
}

// Resolves `file` as opening it would, a part at a time, watching every directory in which an
// entry is looked up (by a path free of symbolic links, so that the watch is on that directory),
// then the file it comes to.
bool FileWatch::Watch(const std::string& file) {
  std::deque<std::string> parts = Parts(file);
  if (parts.empty()) return false;
  std::string dir = "/";
  int links = 0;
  while (!parts.empty()) {
    const std::string part = std::move(parts.front());
    parts.pop_front();
    if (part == ".") continue;
    if (part == "..") {
      // The directory's own move or removal is reported by its watch, and its entry in the parent
      // was watched on the way in.
      dir = Parent(dir);
      continue;
    }
    if (!WatchDirectory(dir, part)) return false;
    const std::string path = Join(dir, part);
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      if (++links > kMaxLinks) return false;
      std::string target(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 256) + 1, '\0');
      const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<std::size_t>(n) >= target.size()) return false;
      target.resize(static_cast<std::size_t>(n));
      std::deque<std::string> more = Parts(target);
      parts.insert(parts.begin(), more.begin(), more.end());
      if (target.front() == '/') dir = "/";
      continue;
    }
    if (!parts.empty() && !S_ISDIR(st.st_mode)) return false;
    if (parts.empty()) return S_ISREG(st.st_mode) && WatchFile(path);
    dir = path;
  }
  return false;  // the path ends in "." or "..": a directory, not a file
}

// The file's events come with no entry name, so that every one of them is reported.
bool FileWatch::WatchFile(const std::string& path) {
  if (!LocalFileSystem(path)) return false;
  const int watch = ::inotify_add_watch(notify_.Get(), path.c_str(), kFileEvents | IN_DONT_FOLLOW);
  if (watch < 0) return false;
  if (std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) watches_.push_back(watch);
  return true;
}

bool FileWatch::WatchDirectory(const std::string& dir, const std::string& entry) {
  if (!LocalFileSystem(dir)) return false;
  const int watch = ::inotify_add_watch(notify_.Get(), dir.c_str(), kDirectoryEvents | IN_DONT_FOLLOW);
  if (watch < 0) return false;
  if (std::find(watches_.begin(), watches_.end(), watch) == watches_.end()) watches_.push_back(watch);
  // One directory reached on several ways is one watch.
  Directory* watched = DirectoryOf(watch);
  if (watched == nullptr) watched = &directories_.emplace_back(Directory{watch, {}});
  if (std::find(watched->Entries.begin(), watched->Entries.end(), entry) == watched->Entries.end()) {
    watched->Entries.push_back(entry);
  }
  return true;
}

FileWatch::Directory* FileWatch::DirectoryOf(int watch) {
  const auto it =
      std::find_if(directories_.begin(), directories_.end(), [watch](const Directory& d) { return d.Watch == watch; });
  return it == directories_.end() ? nullptr : &*it;
}

bool FileWatch::Quiet(std::uint64_t arming) {
  const std::lock_guard lock(mutex_);
  if (!confirmed_ || arming != armings_) return false;
  // The mount table reports a change once, to the first poll after it: under the lock, and
  // remembered, every caller after it sees it.
  pollfd fds[2] = {{notify_.Get(), POLLIN, 0}, {mounts_.Get(), POLLPRI, 0}};
  int ready;
  do {
    ready = ::poll(fds, 2, 0);
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return true;
  if (ready < 0 || fds[1].revents != 0 || (fds[0].revents & ~POLLIN) != 0 || !OnlyUnrelatedEvents()) {
    confirmed_ = false;
  }
  return confirmed_;
}

bool FileWatch::OnlyUnrelatedEvents() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(notify_.Get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno == EAGAIN;
    if (n == 0) return false;
    for (std::size_t at = 0; at < static_cast<std::size_t>(n);) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      const char* name = buffer + at + sizeof event;
      at += sizeof event + event.len;
      if ((event.mask & IN_Q_OVERFLOW) != 0 || event.len == 0) return false;
      const Directory* dir = DirectoryOf(event.wd);
      if (dir == nullptr) return false;
      const std::string_view entry(name, ::strnlen(name, event.len));
      if (std::find(dir->Entries.begin(), dir->Entries.end(), entry) != dir->Entries.end()) return false;
    }
  }
}

}  // namespace natalfit::platform::files
