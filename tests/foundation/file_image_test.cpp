/*
 * Exercises the shared image cache with real files, covering line splitting, sharing, threads,
 * change detection, release and errors. The fixture gives a test its own empty directory, and the
 * tests then alter files there between calls of SharedFileImage. Images are compared as shared
 * pointers, so equality means the very same object and not merely equal bytes. Tests keep earlier
 * images in variables because a live object's address cannot be reused, which is what makes the
 * inequality checks on pointers meaningful.
 */
#include "foundation/file_image.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "foundation/numeric.h"
#include "tests/fixtures/open_files.h"

namespace natalfit::foundation {
namespace {

namespace fs = std::filesystem;
using Image = std::shared_ptr<const TFileImage>;

class FileImageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Test name and process id together keep parallel runs apart. The remove_all that follows
    // clears what an aborted run with the same id may have left.
    dir_ = fs::temp_directory_path() /
           (std::string("natalfit_image_") + info->name() + "_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    file_ = dir_ / "data.txt";
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const fs::path& file, const std::string& bytes) {
    // The stream is a temporary, so it is flushed and closed at the end of this statement. Callers
    // rely on that: the next call sees the whole file, and descriptor counts taken afterwards do
    // not include it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
  static std::vector<std::string> Lines(const TFileImage& image) {
    std::vector<std::string> lines;
    // Each line is copied into a string, so the result may outlive the image.
    for (std::size_t i = 0; i < image.LineCount(); ++i) lines.emplace_back(image.Line(i));
    return lines;
  }

  fs::path dir_;
  fs::path file_;
};

TEST_F(FileImageTest, LinesEndAtLfAsGetlineSplitsThem) {
  struct Case { std::string bytes; std::vector<std::string> lines; };
  // LF ends a line rather than separating two: "a\n" gives one line, not an extra empty one, and
  // "\n" gives one empty line. The NUL case passes its length explicitly, since a plain literal
  // would stop at the zero byte.
  const Case cases[] = {
      {"", {}},
      {"\n", {""}},
      {"a", {"a"}},
      {"a\n", {"a"}},
      {"a\nbc", {"a", "bc"}},
      {"\n\nx\n", {"", "", "x"}},
      {"x\r\ny\r\n", {"x\r", "y\r"}},  // CR belongs to the line
      {std::string("n\0ul\n", 5), {std::string("n\0ul", 4)}},
  };
  for (const Case& c : cases) {
    const TFileImage image(c.bytes);
    EXPECT_EQ(image.Bytes(), c.bytes);
    EXPECT_EQ(Lines(image), c.lines) << testing::PrintToString(c.bytes);
  }
}

TEST_F(FileImageTest, CallersOfOneFileShareOneImageAndNoDescriptor) {
  Write(file_, "one\ntwo\n");
  // Counted after Write has closed its stream, so a later difference can come only from the calls
  // in between. All images stay alive in the vector while the second count is taken.
  const std::size_t open_before = fixtures::OpenDescriptorCount();
  std::vector<Image> images;
  for (int i = 0; i < 2000; ++i) images.push_back(SharedFileImage(file_, "test file"));
  EXPECT_EQ(fixtures::OpenDescriptorCount(), open_before);
  for (const Image& image : images) EXPECT_EQ(image, images.front());
  EXPECT_EQ(Lines(*images.front()), (std::vector<std::string>{"one", "two"}));

  // Other spellings of the same file find the same image.
  fs::create_symlink(file_, dir_ / "link.txt");
  EXPECT_EQ(SharedFileImage(dir_ / "link.txt", "test file"), images.front());
  EXPECT_EQ(SharedFileImage(dir_ / "." / "data.txt", "test file"), images.front());
}

TEST_F(FileImageTest, ThreadsAskingAtOnceGetTheSameImage) {
  Write(file_, "shared\n");
  // Taken before the threads start, this image is the reference for all of them and stays alive
  // for the whole run.
  const Image held = SharedFileImage(file_, "test file");
  std::vector<std::vector<Image>> got(8);
  std::vector<std::thread> threads;
  for (auto& mine : got) {
    // Each thread appends to its own inner vector, so no lock is needed. The outer vector has its
    // 8 elements from the start and never grows, which keeps the captured references valid.
    threads.emplace_back([&mine, this] {
      for (int i = 0; i < 200; ++i) mine.push_back(SharedFileImage(file_, "test file"));
    });
  }
  for (std::thread& t : threads) t.join();
  for (const auto& mine : got) {
    for (const Image& image : mine) ASSERT_EQ(image, held);
  }
}

TEST_F(FileImageTest, ChangedFileIsReadAgainAndHeldImagesKeepTheOldBytes) {
  // Explicit times, so that the file system's timestamp granularity plays no part.
  const auto base = fs::file_time_type::clock::now() - std::chrono::hours(1);
  struct Case {
    const char* what;
    void (*change)(const fs::path& file, const fs::path& dir, fs::file_time_type base);
  };
  // Each case gives away the change by a different sign: 14 bytes instead of 6, a time one second
  // later, or another file moved under the same name with size and time unchanged.
  const Case cases[] = {
      {"other size, same time",
       [](const fs::path& file, const fs::path&, fs::file_time_type t) {
         Write(file, "after, longer\n");
         // Writing sets the time to now, so the old time must be put back after the write.
         fs::last_write_time(file, t);
       }},
      {"same size, later time",
       [](const fs::path& file, const fs::path&, fs::file_time_type t) {
         Write(file, "after\n");
         fs::last_write_time(file, t + std::chrono::seconds(1));
       }},
      {"replaced by a file of the same size and time",
       [](const fs::path& file, const fs::path& dir, fs::file_time_type t) {
         Write(dir / "new.txt", "after\n");
         fs::last_write_time(dir / "new.txt", t);
         fs::rename(dir / "new.txt", file);
       }},
  };
  for (const Case& c : cases) {
    // Every round starts again from 6 bytes at the base time. This reset is itself a change after
    // the previous case, and the assertion on the old bytes checks that it was noticed.
    Write(file_, "befor\n");
    fs::last_write_time(file_, base);
    const Image old_image = SharedFileImage(file_, "test file");
    ASSERT_EQ(old_image->Bytes(), "befor\n");
    c.change(file_, dir_, base);
    const Image new_image = SharedFileImage(file_, "test file");
    EXPECT_NE(new_image, old_image) << c.what;
    // Only the first five bytes are compared, because the first case writes a longer text than the
    // others.
    EXPECT_EQ(new_image->Bytes().substr(0, 5), "after") << c.what;
    EXPECT_EQ(old_image->Bytes(), "befor\n") << c.what;
    EXPECT_EQ(SharedFileImage(file_, "test file"), new_image) << c.what;
  }
}

TEST_F(FileImageTest, ReleasedCacheKeepsHeldImagesAndReadsAgain) {
  Write(file_, "one\n");
  const Image held = SharedFileImage(file_, "test file");
  // The test still owns the first image, so its bytes must survive the release.
  ReleaseSharedFileImages();
  EXPECT_EQ(Lines(*held), (std::vector<std::string>{"one"}));
  const Image fresh = SharedFileImage(file_, "test file");
  EXPECT_NE(fresh, held);  // the cache no longer knew the held image
  EXPECT_EQ(Lines(*fresh), (std::vector<std::string>{"one"}));
  EXPECT_EQ(SharedFileImage(file_, "test file"), fresh);  // and caches again
}

TEST_F(FileImageTest, FileThatCannotBeReadRaisesIoErrorNamingIt) {
  struct Case { fs::path file; std::string message; };
  const Case cases[] = {
      {dir_ / "missing" / "towns.nd", "cannot open test file '" + (dir_ / "missing" / "towns.nd").string() + "'"},
      {dir_, "test file '" + dir_.string() + "' is not a regular file"},
      // A pipe without a writer: opening it for reading would wait for one.
      {dir_ / "pipe", "test file '" + (dir_ / "pipe").string() + "' is not a regular file"},
  };
  // The table above holds only paths, so the pipe may be created after it, but it must exist
  // before the loop reaches its case.
  ASSERT_EQ(::mkfifo((dir_ / "pipe").c_str(), 0600), 0);
  const std::size_t open_before = fixtures::OpenDescriptorCount();
  for (const Case& c : cases) {
    try {
      SharedFileImage(c.file, "test file");
      // ADD_FAILURE records the problem without leaving the test, so the remaining cases still
      // run.
      ADD_FAILURE() << "no error for " << c.file;
    } catch (const IoError& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_EQ(fixtures::OpenDescriptorCount(), open_before);
}

}  // namespace
}  // namespace natalfit::foundation
