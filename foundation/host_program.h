// The host program's environment: the directory of its executable (where "Metrics.dat" and
// "Portfolio.pdl" live) and the desktop's form messages, which the service has none of.
#pragma once

#include <string>
#include <string_view>

namespace natalfit::foundation {

// The environment variable that, when set and not empty, replaces the executable's directory
// (for tests, and for deployments whose binary directory is read-only).
inline constexpr const char* kProgramDirVariable = "NATALFIT_PROGRAM_DIR";

// s with a trailing '/' added, unless s is empty or already ends in '/', '\' or ':'.
std::string WithBackslash(std::string_view s);

// The host executable's directory with a trailing '/', followed by sub with a trailing '/'.
// ProgramSubDir("") is the directory itself. Paths are not cut to a short string's length.
std::string ProgramSubDir(std::string_view sub);

// Sends a message to every form of the desktop application; the service has no forms, so this
// does nothing.
void BroadcastToForms(int msg, int wparam, int lparam);

}  // namespace natalfit::foundation
