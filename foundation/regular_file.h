// Data files opened without ever blocking on them (see platform/files), with the failures raised
// as the library's IoError.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/files/regular_file.h"

namespace natalfit::foundation {

// As platform::files::OpenRegularFile; raises IoError with its message.
platform::files::FileDescriptor OpenRegularFile(const std::filesystem::path& file, std::string_view what);

// As platform::files::ReadRegularFile; raises IoError with its message.
std::string ReadRegularFile(const std::filesystem::path& file, std::string_view what);

}  // namespace natalfit::foundation
