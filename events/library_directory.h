// The directory of the computing library's own files ("Metrics.dat", "Portfolio.pdl").
#pragma once

#include <filesystem>

namespace natalfit::events {

// The setting that moves the library directory, for tests and deployment.
inline constexpr const char* kLibraryDirectoryVariable = "NATALFIT_LIBRARY_DIR";

// The directory named by NATALFIT_LIBRARY_DIR when it is set and not empty; otherwise the
// directory of the host process's executable.
std::filesystem::path LibraryDirectory();

}  // namespace natalfit::events
