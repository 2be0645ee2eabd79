#include "platform/files/file_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace natalfit::platform::files {
namespace {

namespace fs = std::filesystem;

void WriteText(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A fresh directory holding real/data/m.NN1 and m.NN2, "current" -> real, and "hop" -> "link" ->
// real (two links on the way).
fs::path Layout() {
  static std::atomic<int> counter{0};
  const fs::path dir =
      fs::path(::testing::TempDir()) / ("file_watch_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  fs::remove_all(dir);
  fs::create_directories(dir / "real" / "data");
  WriteText(dir / "real" / "data" / "m.NN1", "network");
  WriteText(dir / "real" / "data" / "m.NN2", "events");
  fs::create_directory_symlink("real", dir / "current");
  fs::create_directory_symlink("real", dir / "link");
  fs::create_directory_symlink(dir / "link", dir / "hop");
  return dir;
}

// Points the link `at` to `target` in one step, as a deployment switches a release.
void Repoint(const fs::path& at, const fs::path& target) {
  const fs::path fresh = at.string() + ".new";
  fs::create_directory_symlink(target, fresh);
  fs::rename(fresh, at);
}

// A second release beside real, with the same files.
void CopyRelease(const fs::path& dir) {
  fs::create_directories(dir / "real2" / "data");
  WriteText(dir / "real2" / "data" / "m.NN1", "network");
  WriteText(dir / "real2" / "data" / "m.NN2", "events");
}

// A second release made beside real, and the link `link` of the layout pointed to it.
std::function<void(const fs::path&)> SwitchToSecondRelease(const char* link) {
  return [link](const fs::path& d) {
    CopyRelease(d);
    Repoint(d / link, "real2");
  };
}

struct Change {
  const char* name;
  const char* watched;  // in the layout, the file watched beside <same dir>/m.NN2
  std::function<void(const fs::path&)> make;
  bool quiet;  // what Quiet says after it
};

const Change kChanges[] = {
    {"nothing", "real/data/m.NN1", [](const fs::path&) {}, true},
    {"the file written", "real/data/m.NN1",
     [](const fs::path& d) { std::ofstream(d / "real/data/m.NN1", std::ios::app) << "more"; }, false},
    {"the second file written", "real/data/m.NN1",
     [](const fs::path& d) { WriteText(d / "real/data/m.NN2", "other"); }, false},
    {"its mode changed", "real/data/m.NN1",
     [](const fs::path& d) { fs::permissions(d / "real/data/m.NN1", fs::perms::owner_read); }, false},
    {"another file renamed over it", "real/data/m.NN1",
     [](const fs::path& d) {
       WriteText(d / "real/data/new", "network");
       fs::rename(d / "real/data/new", d / "real/data/m.NN1");
     },
     false},
    {"removed", "real/data/m.NN1", [](const fs::path& d) { fs::remove(d / "real/data/m.NN1"); }, false},
    {"its directory renamed", "real/data/m.NN1",
     [](const fs::path& d) { fs::rename(d / "real/data", d / "real/data.old"); }, false},
    {"the directory above renamed and another put in its place", "real/data/m.NN1",
     [](const fs::path& d) {
       CopyRelease(d);
       fs::rename(d / "real", d / "real.old");
       fs::rename(d / "real2", d / "real");
     },
     false},
    {"the link on the way pointed elsewhere", "current/data/m.NN1", SwitchToSecondRelease("current"), false},
    {"the directory the link leads to renamed", "current/data/m.NN1",
     [](const fs::path& d) { fs::rename(d / "real", d / "real.old"); }, false},
    {"the second link of two pointed elsewhere", "hop/data/m.NN1", SwitchToSecondRelease("link"), false},
    {"the file's entry there changed through a link", "hop/data/m.NN1",
     [](const fs::path& d) { fs::remove(d / "real/data/m.NN2"); }, false},
    // Changes beside the files and the path to them do not concern them.
    {"other entries made, renamed and removed beside the files", "real/data/m.NN1",
     [](const fs::path& d) {
       WriteText(d / "real/data/other", "x");
       std::ofstream(d / "real/data/other", std::ios::app) << "y";
       fs::rename(d / "real/data/other", d / "real/data/another");
       fs::permissions(d / "real/data/another", fs::perms::owner_read);
       fs::remove(d / "real/data/another");
       fs::create_directory(d / "beside");
       fs::remove(d / "beside");
     },
     true},
    {"a link not on the way pointed elsewhere", "current/data/m.NN1", SwitchToSecondRelease("link"), true},
    {"the files read", "real/data/m.NN1",
     [](const fs::path& d) {
       std::string text;
       std::ifstream(d / "real/data/m.NN1") >> text;
       std::ifstream(d / "real/data/m.NN2") >> text;
     },
     true},
};

TEST(FileWatch, EveryChangeThatConcernsTheFilesIsReported) {
  for (const Change& change : kChanges) {
    const fs::path dir = Layout();
    const fs::path watched = dir / change.watched;
    const std::vector<std::string> files{watched.string(), (watched.parent_path() / "m.NN2").string()};
    FileWatch watch(files);
    ASSERT_TRUE(watch.Watching()) << change.name;
    EXPECT_TRUE(watch.Quiet()) << change.name;
    change.make(dir);
    EXPECT_EQ(watch.Quiet(), change.quiet) << change.name;
    EXPECT_EQ(watch.Quiet(), change.quiet) << change.name << ", asked again";
    fs::permissions(dir, fs::perms::owner_all);
    fs::remove_all(dir);
  }
}

// Once something was reported it stays so, whatever comes after.
TEST(FileWatch, AReportedChangeStaysReported) {
  const fs::path dir = Layout();
  const std::vector<std::string> files{(dir / "real/data/m.NN1").string()};
  FileWatch watch(files);
  ASSERT_TRUE(watch.Quiet());
  WriteText(dir / "real/data/m.NN1", "network");
  EXPECT_FALSE(watch.Quiet());
  WriteText(dir / "real/data/other", "x");  // unrelated, read with the rest
  EXPECT_FALSE(watch.Quiet());
  fs::remove_all(dir);
}

// What a watch cannot follow is left to the caller: no watch, never quiet.
TEST(FileWatch, NoWatchWhereChangesCouldGoUnseen) {
  const fs::path dir = Layout();
  fs::create_directory_symlink(dir / "loop2", dir / "loop1");
  fs::create_directory_symlink(dir / "loop1", dir / "loop2");
  const struct {
    const char* name;
    std::vector<std::string> files;
  } cases[] = {
      {"no file", {}},
      {"a relative path", {"real/data/m.NN1"}},
      {"a missing file", {(dir / "real/data/gone").string()}},
      {"one of two missing", {(dir / "real/data/m.NN1").string(), (dir / "real/gone/m.NN2").string()}},
      {"a directory", {(dir / "real/data").string()}},
      {"a path through a file", {(dir / "real/data/m.NN1/x").string()}},
      {"links in a loop", {(dir / "loop1/m.NN1").string()}},
      {"a file system not known to change only here", {"/proc/version"}},
  };
  for (const auto& c : cases) {
    FileWatch watch(c.files);
    EXPECT_FALSE(watch.Watching()) << c.name;
    EXPECT_FALSE(watch.Quiet()) << c.name;
  }
  fs::remove_all(dir);
}

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A model cache keeps a watch that is not set up for as long as its files; it holds no descriptor.
TEST(FileWatch, AWatchNotSetUpHoldsNoDescriptor) {
  const fs::path dir = Layout();
  const std::vector<std::string> missing{(dir / "real/data/gone").string()};
  const std::size_t before = OpenDescriptors();
  std::vector<std::unique_ptr<FileWatch>> kept;
  for (int i = 0; i < 20; ++i) kept.push_back(std::make_unique<FileWatch>(missing));
  EXPECT_FALSE(kept.front()->Watching());
  EXPECT_EQ(OpenDescriptors(), before);
  fs::remove_all(dir);
}

// Dots on the way are resolved as opening the file resolves them: ".." after a link leads out of
// the directory the link points to.
TEST(FileWatch, DotsOnTheWayAreFollowedAsTheKernelDoes) {
  const fs::path dir = Layout();
  fs::create_directories(dir / "real" / "sub");
  fs::create_directory_symlink(dir / "real" / "sub", dir / "deep");
  const std::vector<std::string> files{(dir / "deep" / ".." / "." / "data" / "m.NN1").string()};
  FileWatch watch(files);
  ASSERT_TRUE(watch.Watching());
  fs::rename(dir / "real" / "data", dir / "real" / "data.old");
  EXPECT_FALSE(watch.Quiet());
  fs::remove_all(dir);
}

}  // namespace
}  // namespace natalfit::platform::files
