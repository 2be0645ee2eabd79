/*
 * Settles which directories the service reads its model and atlas from, and checks that the files
 * are usable before it starts. CheckDataDir looks for the model files in the given directory only,
 * then asks AtlasDir where the atlas is to be read, so the check and the form follow the same
 * rule. Faults come back as text, and an empty string means none was found.
 */
#include "web/data_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "foundation/host_program.h"
#include "web/main_form.h"

#ifndef NATALFIT_DATA_DIR
#error "NATALFIT_DATA_DIR must name the data directory"
#endif

namespace natalfit::web {
namespace {

constexpr const char* kIndexFile = "towns.ndx";
constexpr const char* kTownFile = "towns.nd";

}  // namespace

std::string FixedDataDir() {
  const char* configured = std::getenv(kDataDirVariable);
  return foundation::WithBackslash(configured != nullptr && *configured != '\0' ? configured : NATALFIT_DATA_DIR);
}

std::string AtlasDir(const std::string& dir) {
  struct stat st {};
  // Only ENOENT leads to the current directory. Another failure, such as EACCES, keeps `dir`, and
  // CheckFile then reports it.
  if (::stat((dir + kTownFile).c_str(), &st) != 0 && errno == ENOENT) return "";
  return dir;
}

namespace {

// The host's current directory as a text for messages.
std::string CurrentDirectory() {
  // The error_code form does not throw when the directory has been removed or cannot be read.
  std::error_code ec;
  const std::filesystem::path cwd = std::filesystem::current_path(ec);
  return ec ? std::string("(unknown)") : cwd.string();
}

// Empty when `dir` + name is a regular file that can be read; otherwise one line saying why not,
// `where` naming the directory for a missing file.
std::string CheckFile(const std::string& dir, const std::string& name, const std::string& where) {
  const std::string path = dir + name;
  const std::string shown = dir.empty() ? CurrentDirectory() + "/" + name : path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) return where + " has no " + name;
    return "cannot read " + shown + ": " + std::strerror(errno);
  }
  // stat follows symbolic links, so a link to a regular file passes while a directory or pipe is
  // refused.
  if (!S_ISREG(st.st_mode)) return shown + " is not a regular file";
  if (::access(path.c_str(), R_OK) != 0) return "cannot read " + shown + ": " + std::strerror(errno);
  return "";
}

}  // namespace

std::string CheckDataDir(const std::string& dir) {
  const std::string model = kModelName;
  for (const std::string& name : {model + kNetworkExtension, model + ".NN2"}) {
    if (std::string fault = CheckFile(dir, name, "the data directory " + dir); !fault.empty()) return fault;
  }
  const std::string atlas = AtlasDir(dir);
  // After the fallback the message names both places, as in "the data directory /d/ has no
  // towns.nd and the current directory /w has no towns.ndx". Both atlas files are sought in the
  // same place, so a towns.ndx alone in `dir` is not used.
  const std::string where = atlas.empty() ? "the data directory " + dir + " has no " + kTownFile +
                                                " and the current directory " + CurrentDirectory()
                                          : "the data directory " + dir;
  for (const std::string& name : {std::string(kIndexFile), std::string(kTownFile)}) {
    if (std::string fault = CheckFile(atlas, name, where); !fault.empty()) return fault;
  }
  return "";
}

}  // namespace natalfit::web
