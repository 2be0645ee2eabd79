#include "web/data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "foundation/host_program.h"
#include "web/main_form.h"

#ifndef NATALFIT_DATA_DIR
#error "NATALFIT_DATA_DIR must name the data directory"
#endif

namespace natalfit::web {

std::string FixedDataDir() {
  const char* configured = std::getenv(kDataDirVariable);
  return foundation::WithBackslash(configured != nullptr && *configured != '\0' ? configured : NATALFIT_DATA_DIR);
}

std::string CheckDataDir(const std::string& dir) {
  const std::string model = kModelName;
  const std::string files[] = {model + kNetworkExtension, model + ".NN2", "towns.ndx", "towns.nd"};
  for (const std::string& name : files) {
    const std::string path = dir + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
      if (errno == ENOENT) return "the data directory " + dir + " has no " + name;
      return "cannot read " + path + ": " + std::strerror(errno);
    }
    if (!S_ISREG(st.st_mode)) return path + " is not a regular file";
    if (::access(path.c_str(), R_OK) != 0) return "cannot read " + path + ": " + std::strerror(errno);
  }
  return "";
}

}  // namespace natalfit::web
