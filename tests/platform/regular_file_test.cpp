/*
 * Checks that regular files are read byte for byte and that anything else is refused with an exact
 * message. Each test works in a scratch directory that the fixture creates beforehand and removes
 * afterwards.
 */
#include "platform/files/regular_file.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace natalfit::platform::files {
namespace {

namespace fs = std::filesystem;

class RegularFileTest : public ::testing::Test {
 protected:
  // The process id keeps test processes running at the same time out of each other's directory;
  // the removal clears leftovers from an earlier run that had the same id.
  RegularFileTest() : dir_(fs::temp_directory_path() / ("natalfit_regular_" + std::to_string(::getpid()))) {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~RegularFileTest() override { fs::remove_all(dir_); }

  fs::path dir_;
};

TEST_F(RegularFileTest, ReadsARegularFileWhole) {
  // The explicit length 5 keeps the leading null byte, which would otherwise end the literal at
  // once. The file is 100005 bytes, so stopping at the null would lose the tail.
  const std::string bytes = std::string(100000, 'x') + std::string("\0tail", 5);
  std::ofstream(dir_ / "data", std::ios::binary) << bytes;
  EXPECT_EQ(ReadRegularFile(dir_ / "data", "data file"), bytes);
  std::ofstream(dir_ / "empty", std::ios::binary).flush();
  EXPECT_EQ(ReadRegularFile(dir_ / "empty", "data file"), "");
  // Reads from the descriptor block as usual again.
  const FileDescriptor fd = OpenRegularFile(dir_ / "data", "data file");
  EXPECT_EQ(::fcntl(fd.Get(), F_GETFL) & O_NONBLOCK, 0);
}

TEST_F(RegularFileTest, RefusesWhatIsNotARegularFileWithoutWaitingOnIt) {
  // A pipe without a writer would block a plain open until someone writes to it.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  fs::create_directory(dir_ / "directory");
  struct Case {
    fs::path file;
    std::string message;
  };
  // The device can be opened without trouble, so only a check of the file type can refuse it. The
  // missing file expects the other message, for a failed open.
  const Case cases[] = {
      {dir_ / "pipe", "data file '" + (dir_ / "pipe").string() + "' is not a regular file"},
      {dir_ / "directory", "data file '" + (dir_ / "directory").string() + "' is not a regular file"},
      {"/dev/null", "data file '/dev/null' is not a regular file"},
      {dir_ / "missing", "cannot open data file '" + (dir_ / "missing").string() + "'"},
  };
  for (const Case& c : cases) {
    try {
      ReadRegularFile(c.file, "data file");
      // This failure is not fatal, so the remaining cases still run.
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const FileError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
    EXPECT_THROW(OpenRegularFile(c.file, "data file"), FileError) << c.file;
  }
}

}  // namespace
}  // namespace natalfit::platform::files
