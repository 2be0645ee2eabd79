// Where the service finds its model and its atlas.
#pragma once

#include <string>

namespace natalfit::web {

// The environment variable that, when set and not empty, replaces the data directory fixed at
// build time (for a deployment that keeps its data elsewhere).
inline constexpr const char* kDataDirVariable = "NATALFIT_DATA_DIR";

// The data directory with a trailing '/'.
std::string FixedDataDir();

// The directory the form reads the atlas from: `dir` (the data directory, with its trailing '/')
// when it holds "towns.nd", else "", which opens the atlas files by bare name in the host
// process's current directory. A "towns.nd" that is there but cannot be looked at keeps `dir`,
// so that its fault is reported rather than passed over.
std::string AtlasDir(const std::string& dir);

// What the service cannot start without: the model's two files in `dir` (with its trailing '/'),
// and the two atlas files where the form will read them (AtlasDir), each a regular file that can
// be read. Empty when all are; otherwise one line naming the first that is missing or
// unreadable, and the directories looked in. Nothing is opened, so a pipe or a device put in a
// file's place cannot block.
std::string CheckDataDir(const std::string& dir);

}  // namespace natalfit::web
