/*
 * Chooses the data directory on each call, preferring a non-empty environment value to the
 * build-time one, and ends it with a separator.
 */
#include "web/data_dir.h"

#include <cstdlib>

#include "foundation/host_program.h"

#ifndef NATALFIT_DATA_DIR
#error "NATALFIT_DATA_DIR must name the data directory"
#endif

namespace natalfit::web {

std::string FixedDataDir() {
  const char* configured = std::getenv(kDataDirVariable);
  return foundation::WithBackslash(configured != nullptr && *configured != '\0' ? configured : NATALFIT_DATA_DIR);
}

}  // namespace natalfit::web
