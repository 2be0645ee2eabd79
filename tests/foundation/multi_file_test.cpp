/*
 * Drives a reader for sectioned text files whose lines are stored scrambled, together with the
 * writer that produces them. A test stores text in a temporary file, opens a TMultiFile on it,
 * moves to a section by key with SeekSection and then takes lines until EndOfSection; before a
 * successful seek there is no section to read. Some tests write the header by hand so that it can
 * hold malformed entries, while others pass sections through MultiFileText and compare what comes
 * back. The scramble tests check the byte transformation on its own, and the last test lists input
 * that the writer refuses.
 */
#include "foundation/multi_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/multi_file_writer.h"
#include "foundation/numeric.h"
#include "tests/fixtures/open_files.h"

namespace natalfit::foundation {
namespace {

namespace fs = std::filesystem;

// Stored text in a file of the temporary directory, unique per test and process.
class TempFile {
 public:
  // Construct this only inside a running test, since the test's own name goes into the path. The
  // stream is a temporary, so the bytes are flushed and the file closed before the constructor
  // returns. Binary mode keeps CR and LF exactly as given. Two live objects in one test would
  // share a path.
  explicit TempFile(const std::string& stored) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / (std::string("natalfit_") + info->test_suite_name() + "_" + info->name() +
                                         "_" + std::to_string(::getpid()) + ".nd");
    std::ofstream(path_, std::ios::binary) << stored;
  }
  ~TempFile() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Reads from the current position, so a seek has to come first. The limit stops the loop if
// EndOfSection never turns true; a caller expecting more than 100 lines must raise it, or the
// result is cut short.
std::vector<std::string> ReadSection(TMultiFile& file, std::size_t limit = 100) {
  std::vector<std::string> lines;
  std::string line;
  while (!file.EndOfSection() && lines.size() < limit) {
    file.ReadLine(line);
    lines.push_back(line);
  }
  return lines;
}

using Lines = std::vector<std::string>;

// Line numbers are those of the whole file, header included.
const Lines kFixture = {
    "AB@10@14",           // 0
    "A@14@16",            // 1
    "E@16@16",            // 2
    "dropped [$ inside",  // 3
    "BIG@16@2147483647",  // 4
    "BAD@1y@3",           // 5
    "BAD2@3@zz",          // 6
    "NEG@-5@2",           // 7
    "[$COUNTRY=first",    // 8
    "line9",              // 9
    "s10", "s11", "s12", "s13", "a14", "a15", "last16", "last17"};

TEST(MultiFile, SeeksSectionsOfTheFixture) {
  const TempFile fixture(ScrambledText(kFixture));
  TMultiFile file(fixture.path());
  EXPECT_TRUE(file.EndOfSection()) << "before any seek";

  struct Case { const char* key; bool found; Lines want; };
  const Case cases[] = {
      {"AB", true, {"s10", "s11", "s12", "s13"}},
      {"A", true, {"a14", "a15"}},  // the '@' keeps "A" from matching "AB"
      {"E", true, {}},
      {"BIG", true, {"last16", "last17"}},  // the end of the file ends the section
      {"NEG", true, {"AB@10@14", "A@14@16"}},
      {"ZZ", false, {}},
      {"", false, {}},
      {"dropped [$ inside", false, {}},
      {"AB", true, {"s10", "s11", "s12", "s13"}},  // seeking back
  };
  // All cases share one object, so a seek must work from wherever the previous read stopped,
  // including backwards and after a key that was not found.
  for (const Case& c : cases) {
    EXPECT_EQ(file.SeekSection(c.key), c.found) << c.key;
    EXPECT_EQ(ReadSection(file), c.want) << c.key;
  }
}

TEST(MultiFile, NonIntegerHeaderFieldRaisesAndLeavesAnEmptySection) {
  const TempFile fixture(ScrambledText(kFixture));
  TMultiFile file(fixture.path());
  for (const char* key : {"BAD", "BAD2"}) {
    // The successful seek first selects a section with lines in it, so the check after the throw
    // proves that the failed seek dropped it. BAD has a malformed first number and BAD2 a
    // malformed second one.
    ASSERT_TRUE(file.SeekSection("AB"));
    EXPECT_THROW(file.SeekSection(key), ConversionError) << key;
    EXPECT_TRUE(file.EndOfSection()) << key;
  }
}

TEST(MultiFile, FileWithoutIndexEndIsAllHeader) {
  const TempFile fixture(ScrambledText({"K@1@3", "x", "y"}));
  TMultiFile file(fixture.path());
  ASSERT_TRUE(file.SeekSection("K"));
  EXPECT_EQ(ReadSection(file), (Lines{"x", "y"}));
}

TEST(MultiFile, WrittenFileReadsBackWithLfAndCrlf) {
  std::vector<MultiFileSection> sections;
  for (int s = 0; s < 5; ++s) {
    MultiFileSection section{"KEY" + std::to_string(s), {}};
    // The header ends at a line starting with "[$", so the first stored section has to supply one;
    // the writer refuses a section list whose only line lacks it.
    if (s == 0) section.lines.push_back("[$COUNTRY=KEY0");
    // Long lines run past the key's period and past 255 characters.
    for (int n = 0; n < 150; ++n) section.lines.push_back(std::to_string(s) + ":" + std::string(n * 2, 'a' + n % 26));
    sections.push_back(section);
  }
  sections.push_back({"EMPTY", {}});
  std::string lf = MultiFileText(sections);
  std::string crlf;
  // Works on the stored bytes, after scrambling. That is valid because a scrambled line holds no
  // LF, so each LF found here is a real line end.
  for (const char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  for (const std::string& stored : {lf, crlf}) {
    const TempFile fixture(stored);
    TMultiFile file(fixture.path());
    for (int i : {3, 0, 4, 5, 1, 2}) {  // out of order, across the seek checkpoints
      const MultiFileSection& s = sections[i];
      ASSERT_TRUE(file.SeekSection(s.key));
      // KEY0 has 151 lines and the other filled sections 150, more than the default limit of
      // ReadSection.
      EXPECT_EQ(ReadSection(file, 1000), s.lines) << s.key;
    }
  }
}

TEST(MultiFile, MissingFileRaisesIoErrorNamingIt) {
  // The parent directory does not exist either, so the open has to fail, and it has to fail in the
  // constructor because nothing else is called.
  const fs::path missing = fs::temp_directory_path() / "natalfit_no_such_dir" / "towns.nd";
  try {
    TMultiFile file(missing);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
}

TEST(MultiFile, ObjectsOnOneFileKeepNoDescriptorOpen) {
  const TempFile fixture(ScrambledText(kFixture));
  // Counted after the fixture is written and closed, so the difference measured later comes from
  // the TMultiFile objects alone.
  const std::size_t open_before = fixtures::OpenDescriptorCount();
  // More objects than the common open-file limit of 1,024.
  std::vector<std::unique_ptr<TMultiFile>> files;
  for (int i = 0; i < 1500; ++i) files.push_back(std::make_unique<TMultiFile>(fixture.path()));
  EXPECT_EQ(fixtures::OpenDescriptorCount(), open_before);
  // The first and the last object must still seek and read although neither holds a descriptor.
  for (const std::size_t i : {std::size_t{0}, files.size() - 1}) {
    ASSERT_TRUE(files[i]->SeekSection("A"));
    EXPECT_EQ(ReadSection(*files[i]), (Lines{"a14", "a15"})) << i;
  }
  files.clear();
  EXPECT_EQ(fixtures::OpenDescriptorCount(), open_before);
}

TEST(MultiFile, ChangedFileIsReadAgainWhileOpenObjectsKeepWhatTheyRead) {
  const TempFile fixture(ScrambledText(kFixture));
  TMultiFile before(fixture.path());
  // Rewrites the same path, so content remembered by path alone would give the second object stale
  // lines. The first object still returns a14 and a15 afterwards, which means it took the text in
  // before this point.
  std::ofstream(fixture.path(), std::ios::binary | std::ios::trunc)
      << ScrambledText({"A@2@4", "[$COUNTRY=changed", "new2", "new3"});
  TMultiFile after(fixture.path());
  ASSERT_TRUE(after.SeekSection("A"));
  EXPECT_EQ(ReadSection(after), (Lines{"new2", "new3"}));
  EXPECT_FALSE(after.SeekSection("AB"));
  ASSERT_TRUE(before.SeekSection("A"));
  EXPECT_EQ(ReadSection(before), (Lines{"a14", "a15"}));
}

TEST(MultiFileScramble, IsItsOwnInverseAndKeepsPrefixes) {
  std::string plain;
  // The factor 37 is odd, so 256 successive values of i produce each byte value once; 600 bytes
  // run through them more than twice.
  for (int i = 0; i < 600; ++i) plain += static_cast<char>((i * 37 + 11) % 256);
  const std::string stored = ScrambleLine(plain);
  EXPECT_NE(stored, plain);
  EXPECT_EQ(TMultiFile::DescrambleLine(stored), plain);
  // Each stored byte depends on its own value and position but not on the line's length, so
  // scrambling a cut line equals cutting the scrambled line.
  for (const std::size_t n : {0, 1, 22, 23, 24, 255, 256, 599}) {
    EXPECT_EQ(ScrambleLine(plain.substr(0, n)), stored.substr(0, n)) << n;
  }
}

TEST(MultiFileScramble, NoAtlasByteEverStoresALineEndOrCtrlZ) {
  // The key repeats with its own length, so these positions stand for every position.
  for (std::size_t p = 1; p <= kMultiFileScrambleKey.size(); ++p) {
    for (int b = 0; b < 256; ++b) {
      if (b >= 0xC0 && b <= 0xDF) continue;  // code page 866 box drawing: not in the atlas alphabet
      const int s = b ^ ScrambleKeyByte(p);
      EXPECT_TRUE(s != '\n' && s != '\r' && s != 0x1A) << "byte " << b << " at position " << p;
    }
  }
  // Supports the loop bound above: one key length further on, the key byte is the same.
  EXPECT_EQ(ScrambleKeyByte(1), ScrambleKeyByte(1 + kMultiFileScrambleKey.size()));
}

TEST(MultiFileWriter, RefusesWhatWouldNotReadBack) {
  // Scrambling is an XOR, so this character stored at position 1 becomes ('\n' ^ k) ^ k = '\n' and
  // would split the line when read.
  const std::string to_lf(1, static_cast<char>('\n' ^ ScrambleKeyByte(1)));
  // Each entry breaks one rule, in this order: an empty key, the separator '@' inside a key, a key
  // used twice, a key that would end the header early, no line that ends the header, a raw LF in a
  // line, a CR at the end of a line, and a character that scrambles to LF.
  const std::vector<std::vector<MultiFileSection>> bad = {
      {{"", {"[$x"}}},
      {{"A@B", {"[$x"}}},
      {{"A", {"[$x"}}, {"A", {}}},
      {{"[$A", {"[$x"}}},
      {{"A", {"no index end"}}},
      {{"A", {"[$x", "two\nlines"}}},
      {{"A", {"[$x", "cr\r"}}},
      {{"A", {"[$x", to_lf}}},
  };
  for (std::size_t i = 0; i < bad.size(); ++i) {
    EXPECT_THROW(MultiFileText(bad[i]), std::invalid_argument) << i;
  }
  // With no content lines at all, no "[$" line is needed, as the whole file is header.
  EXPECT_NO_THROW(MultiFileText({{"A", {}}}));
}

}  // namespace
}  // namespace natalfit::foundation
