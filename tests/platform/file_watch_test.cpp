#include "platform/files/file_watch.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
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

// Arms the watch and confirms the arming at once (nothing is looked at in between); 0 when the
// watch does not watch.
std::uint64_t Armed(FileWatch& watch) {
  const std::uint64_t arming = watch.Arm();
  watch.Confirm();
  return arming;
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
    FileWatch watch({watched.string(), (watched.parent_path() / "m.NN2").string()});
    const std::uint64_t arming = Armed(watch);
    ASSERT_NE(arming, 0u) << change.name;
    EXPECT_TRUE(watch.Quiet(arming)) << change.name;
    change.make(dir);
    EXPECT_EQ(watch.Quiet(arming), change.quiet) << change.name;
    EXPECT_EQ(watch.Quiet(arming), change.quiet) << change.name << ", asked again";
    fs::remove_all(dir);
  }
}

// Once something was reported it stays so, whatever comes after, for that arming. Armed again the
// watch watches the files as they resolve then, and no longer those they resolved to; it answers
// for the new arming only.
TEST(FileWatch, ArmedAgainItWatchesWhatThePathsNameThen) {
  const fs::path dir = Layout();
  FileWatch watch({(dir / "current/data/m.NN1").string()});
  const std::uint64_t first = Armed(watch);
  ASSERT_NE(first, 0u);
  ASSERT_TRUE(watch.Quiet(first));
  SwitchToSecondRelease("current")(dir);
  EXPECT_FALSE(watch.Quiet(first));
  WriteText(dir / "real/data/other", "x");  // unrelated, read with the rest
  EXPECT_FALSE(watch.Quiet(first));

  const std::uint64_t second = Armed(watch);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(watch.Quiet(second));
  EXPECT_FALSE(watch.Quiet(first));
  WriteText(dir / "real/data/m.NN1", "the release left");
  EXPECT_TRUE(watch.Quiet(second));
  WriteText(dir / "real2/data/m.NN1", "the release now");
  EXPECT_FALSE(watch.Quiet(second));
  fs::remove_all(dir);
}

// Quiet only from the confirmation on; a change between arming and confirming is reported.
TEST(FileWatch, QuietOnlyOnceConfirmedAndForChangesFromTheArmingOn) {
  const fs::path dir = Layout();
  FileWatch watch({(dir / "real/data/m.NN1").string()});
  const std::uint64_t first = watch.Arm();
  ASSERT_NE(first, 0u);
  EXPECT_FALSE(watch.Quiet(first));
  WriteText(dir / "real/data/m.NN1", "written while looked at");
  watch.Confirm();
  EXPECT_FALSE(watch.Quiet(first));
  const std::uint64_t second = Armed(watch);
  ASSERT_NE(second, 0u);
  EXPECT_TRUE(watch.Quiet(second));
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
    EXPECT_EQ(watch.Arm(), 0u) << c.name;
    watch.Confirm();
    EXPECT_FALSE(watch.Watching()) << c.name;
    EXPECT_FALSE(watch.Quiet(0)) << c.name;
    EXPECT_FALSE(watch.Quiet(1)) << c.name;
  }
  fs::remove_all(dir);
}

// The kernel's watches of this process (every inotify descriptor's marks).
std::size_t KernelWatches() {
  std::size_t marks = 0;
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    if (fs::read_symlink(entry.path(), ec).string() != "anon_inode:inotify") continue;
    std::ifstream info("/proc/self/fdinfo/" + entry.path().filename().string());
    for (std::string line; std::getline(info, line);) marks += line.rfind("inotify wd:", 0) == 0 ? 1 : 0;
  }
  return marks;
}

// Arming drops what the arming before watched, and an arming that fails leaves nothing watched.
TEST(FileWatch, ArmingAgainKeepsNoWatchOfTheArmingBefore) {
  const fs::path dir = Layout();
  const std::size_t before = KernelWatches();
  FileWatch watch({(dir / "current/data/m.NN1").string(), (dir / "current/data/m.NN2").string()});
  ASSERT_NE(watch.Arm(), 0u);
  const std::size_t once = KernelWatches() - before;
  EXPECT_GE(once, 5u);  // the directories on the way, the link's directory and the two files
  for (int i = 0; i < 10; ++i) ASSERT_NE(watch.Arm(), 0u);
  EXPECT_EQ(KernelWatches() - before, once);
  fs::remove(dir / "real/data/m.NN2");
  EXPECT_EQ(watch.Arm(), 0u);
  EXPECT_EQ(KernelWatches(), before);
  fs::remove_all(dir);
}

std::size_t OpenDescriptors() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

// A watch that can never watch (a relative path follows the working directory) holds no
// descriptor, however often it is armed: a cache keeps it as long as the path.
TEST(FileWatch, AWatchThatCannotWatchHoldsNoDescriptor) {
  const std::size_t before = OpenDescriptors();
  std::vector<std::unique_ptr<FileWatch>> kept;
  for (int i = 0; i < 20; ++i) {
    kept.push_back(std::make_unique<FileWatch>(std::vector<std::string>{"data/m.NN1", "data/m.NN2"}));
    EXPECT_EQ(kept.back()->Arm(), 0u);
  }
  EXPECT_EQ(OpenDescriptors(), before);
}

// Dots on the way are resolved as opening the file resolves them: ".." after a link leads out of
// the directory the link points to.
TEST(FileWatch, DotsOnTheWayAreFollowedAsTheKernelDoes) {
  const fs::path dir = Layout();
  fs::create_directories(dir / "real" / "sub");
  fs::create_directory_symlink(dir / "real" / "sub", dir / "deep");
  FileWatch watch({(dir / "deep" / ".." / "." / "data" / "m.NN1").string()});
  const std::uint64_t arming = Armed(watch);
  ASSERT_NE(arming, 0u);
  EXPECT_TRUE(watch.Quiet(arming));
  fs::rename(dir / "real" / "data", dir / "real" / "data.old");
  EXPECT_FALSE(watch.Quiet(arming));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace natalfit::platform::files
