// Where the service finds its model and its atlas.
#pragma once

#include <string>

namespace natalfit::web {

// The environment variable that, when set and not empty, replaces the data directory fixed at
// build time (for a deployment that keeps its data elsewhere).
inline constexpr const char* kDataDirVariable = "NATALFIT_DATA_DIR";

// The data directory with a trailing '/'.
std::string FixedDataDir();

}  // namespace natalfit::web
