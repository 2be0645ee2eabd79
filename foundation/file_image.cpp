#include "foundation/file_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <map>
#include <mutex>
#include <new>
#include <system_error>

#include "foundation/numeric.h"
#include "foundation/regular_file.h"

namespace natalfit::foundation {
namespace {

// What tells one version of a file from another: a file replaced by another one has another
// inode, one rewritten in place a new size or new times.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{};
  timespec changed{};

  explicit FileStamp(const struct stat& st)
      : device(st.st_dev), inode(st.st_ino), size(st.st_size), modified(st.st_mtim), changed(st.st_ctim) {}
  bool operator==(const FileStamp& o) const {
    return device == o.device && inode == o.inode && size == o.size && modified.tv_sec == o.modified.tv_sec &&
           modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
           changed.tv_nsec == o.changed.tv_nsec;
  }
};

bool ReadAll(int fd, std::size_t size_hint, std::string& bytes) {
  // One byte more than expected, so that a file that has grown meanwhile is read to its end too.
  bytes.resize(size_hint + 1);
  std::size_t got = 0;
  for (;;) {
    if (got == bytes.size()) bytes.resize(std::max<std::size_t>(4096, 2 * bytes.size()));
    const ssize_t n = ::read(fd, bytes.data() + got, bytes.size() - got);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  bytes.resize(got);
  return true;
}

struct CacheEntry {
  FileStamp stamp;
  std::weak_ptr<const TFileImage> image;
};

struct Cache {
  std::mutex mutex;
  std::map<std::string, CacheEntry> entries;  // by canonical path
};

// Never destroyed, so that objects destroyed at exit may still ask for images; in static storage,
// not on the heap, so that once released it owns no memory that an unloaded library would lose.
Cache& TheCache() {
  alignas(Cache) static unsigned char storage[sizeof(Cache)];
  static Cache* const cache = ::new (storage) Cache;
  return *cache;
}

std::string CacheKey(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path key = std::filesystem::canonical(file, ec);
  if (ec) key = std::filesystem::absolute(file, ec).lexically_normal();
  if (ec) key = file.lexically_normal();
  return key.string();
}

}  // namespace

TFileImage::TFileImage(std::string bytes) : bytes_(std::move(bytes)) {
  line_starts_.reserve(static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n')) + 2);
  std::size_t start = 0;
  while (start < bytes_.size()) {
    line_starts_.push_back(start);
    const std::size_t lf = bytes_.find('\n', start);
    start = lf == std::string::npos ? bytes_.size() + 1 : lf + 1;
  }
  line_starts_.push_back(start);
}

std::string_view TFileImage::Line(std::size_t i) const {
  return std::string_view(bytes_).substr(line_starts_[i], line_starts_[i + 1] - 1 - line_starts_[i]);
}

std::shared_ptr<const TFileImage> SharedFileImage(const std::filesystem::path& file, std::string_view what) {
  const auto failure = [&](const char* verb) {
    return IoError(std::string("cannot ") + verb + " " + std::string(what) + " '" + file.string() + "'");
  };
  const platform::files::FileDescriptor fd = OpenRegularFile(file, what);
  struct stat st {};
  if (::fstat(fd.Get(), &st) != 0) throw failure("read");
  std::string bytes;
  const FileStamp stamp(st);
  const std::string key = CacheKey(file);

  Cache& cache = TheCache();
  // The file is read under the lock: a burst of callers waits for one read instead of each
  // reading its own copy.
  const std::lock_guard<std::mutex> lock(cache.mutex);
  auto it = cache.entries.find(key);
  if (it != cache.entries.end() && it->second.stamp == stamp) {
    if (std::shared_ptr<const TFileImage> image = it->second.image.lock()) return image;
  }
  if (!ReadAll(fd.Get(), static_cast<std::size_t>(st.st_size), bytes)) throw failure("read");
  auto image = std::make_shared<const TFileImage>(std::move(bytes));
  struct stat after {};
  // Written to while it was read: what was read may be neither version, so it is not shared.
  if (::fstat(fd.Get(), &after) != 0 || !(FileStamp(after) == stamp)) return image;
  if (it == cache.entries.end()) {
    std::erase_if(cache.entries, [](const auto& entry) { return entry.second.image.expired(); });
    it = cache.entries.emplace(key, CacheEntry{stamp, {}}).first;
  }
  it->second = CacheEntry{stamp, image};
  return image;
}

void ReleaseSharedFileImages() {
  Cache& cache = TheCache();
  std::map<std::string, CacheEntry> entries;
  {
    const std::lock_guard<std::mutex> lock(cache.mutex);
    entries.swap(cache.entries);
  }
}

}  // namespace natalfit::foundation
