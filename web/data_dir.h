// Where the service finds its model and its atlas.
#pragma once

#include <string>

namespace natalfit::web {

// The environment variable that, when set and not empty, replaces the data directory fixed at
// build time (for a deployment that keeps its data elsewhere).
inline constexpr const char* kDataDirVariable = "NATALFIT_DATA_DIR";

// The data directory with a trailing '/'.
std::string FixedDataDir();

// What the service cannot start without: the model's two files and the two atlas files in
// `dir` (with its trailing '/'), each a regular file that can be read. Empty when all are;
// otherwise one line naming the first that is missing or unreadable. Nothing is opened, so a
// pipe or a device put in a file's place cannot block.
std::string CheckDataDir(const std::string& dir);

}  // namespace natalfit::web
