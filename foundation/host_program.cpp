/*
 * Locates the program's directory, from an environment variable or else from the running
 * executable's link under /proc, and builds directory paths below it.
 */
#include "foundation/host_program.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace natalfit::foundation {
namespace {

std::string ProgramDir() {
  if (const char* dir = std::getenv(kProgramDirVariable); dir != nullptr && *dir != '\0') return dir;
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return exe.parent_path().string();
}

}  // namespace

std::string WithBackslash(std::string_view s) {
  std::string out(s);
  if (out.empty()) return out;
  const char last = out.back();
  if (last != '/' && last != '\\' && last != ':') out.push_back('/');
  return out;
}

std::string ProgramSubDir(std::string_view sub) {
  // The inner call separates the directory from sub and the outer one closes the result; with an
  // empty sub the outer call adds nothing.
  return WithBackslash(WithBackslash(ProgramDir()) + std::string(sub));
}

void BroadcastToForms(int /*msg*/, int /*wparam*/, int /*lparam*/) {}

}  // namespace natalfit::foundation
