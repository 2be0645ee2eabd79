/*
 * Both functions forward to their namesakes in platform::files and rethrow a FileError as IoError
 * with the same message; an exception of another type passes through unchanged.
 */
#include "foundation/regular_file.h"

#include "foundation/numeric.h"

namespace natalfit::foundation {

platform::files::FileDescriptor OpenRegularFile(const std::filesystem::path& file, std::string_view what) {
  try {
    return platform::files::OpenRegularFile(file, what);
  } catch (const platform::files::FileError& e) {
    throw IoError(e.what());
  }
}

std::string ReadRegularFile(const std::filesystem::path& file, std::string_view what) {
  try {
    return platform::files::ReadRegularFile(file, what);
  } catch (const platform::files::FileError& e) {
    throw IoError(e.what());
  }
}

}  // namespace natalfit::foundation
