/*
 * Checks how a path gets its closing separator and how the program directory is found, from an
 * environment variable if set and otherwise from the running executable.
 */
#include "foundation/host_program.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace natalfit::foundation {
namespace {

TEST(HostProgram, WithBackslash) {
  EXPECT_EQ(WithBackslash(""), "");
  // An empty path or one ending in a colon gets no separator.
  EXPECT_EQ(WithBackslash("C:"), "C:");
  EXPECT_EQ(WithBackslash("/srv/x/"), "/srv/x/");
  EXPECT_EQ(WithBackslash("/srv/x"), "/srv/x/");
}

TEST(HostProgram, SubDirOfTheExecutableOrTheOverride) {
  ::unsetenv(kProgramDirVariable);
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ProgramSubDir(""), exe.parent_path().string() + "/");
  ::setenv(kProgramDirVariable, "/tmp/natalfit-dir", 1);
  // The same call now answers differently, so the variable must be looked up again on each call.
  EXPECT_EQ(ProgramSubDir(""), "/tmp/natalfit-dir/");
  EXPECT_EQ(ProgramSubDir("data"), "/tmp/natalfit-dir/data/");
  ::unsetenv(kProgramDirVariable);
}

}  // namespace
}  // namespace natalfit::foundation
