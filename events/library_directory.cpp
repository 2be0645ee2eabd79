/*
 * Resolves the directory on each call: the environment comes first, then the link to the running
 * executable, with the working directory as the last resort.
 */
#include "events/library_directory.h"

#include <cstdlib>
#include <system_error>

namespace natalfit::events {

std::filesystem::path LibraryDirectory() {
  if (const char* dir = std::getenv(kLibraryDirectoryVariable); dir != nullptr && *dir != '\0') {
    return std::filesystem::path(dir);
  }
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return std::filesystem::current_path(ec);
  return exe.parent_path();
}

}  // namespace natalfit::events
