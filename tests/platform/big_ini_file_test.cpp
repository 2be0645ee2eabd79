/*
 * Writes small INI texts to a temporary file, loads them with TBigIniFile and checks what its read
 * methods return. TempIni holds the file for the length of a test and deletes it at the end. A
 * missing key or a value that does not parse gives back the caller's default, whereas a file that
 * cannot be read throws from the constructor.
 */
#include "platform/ini/big_ini_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace natalfit::platform::ini {
namespace {

namespace fs = std::filesystem;

// A file in the temporary directory, unique per test and process, removed afterwards.
class TempIni {
 public:
  explicit TempIni(const std::string& text) {
    // Needs a running test, since current_test_info is null outside one. Two objects in the same
    // test would share one path.
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() /
            (std::string("natalfit_") + info->test_suite_name() + "_" + info->name() + "_" +
             std::to_string(::getpid()) + ".ini");
    // Binary mode keeps \r\n and control bytes as written. The unnamed stream closes at the end of
    // the statement, so the text is in the file before a reader opens it.
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TempIni() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

TEST(BigIniFile, ReadsTheDialect) {
  const TempIni file(
      "Stray=before any section\n"
      "; a comment line\n"
      "[Options]\n"
      "  NObjMod  =  1  \n"
      "Groups=1;-10;\n"
      "Formula=a=b=c\n"
      "Quoted=\"kept\"\n"
      "Ctrl=\x01x\x02\n"
      "   ; indented comment=1\n"
      "NoEqualsSign\n"
      "Twice=first\n"
      "twice=second\n"
      "[ Event1 ]\n"
      "Empty=\n");
  const TBigIniFile ini(file.path());
  struct Case { const char* section; const char* key; const char* want; };
  for (const Case c : {Case{"Options", "NObjMod", "1"},
                       {"OPTIONS", "nobjmod", "1"},
                       {"options", "Groups", "1;-10;"},
                       {"Options", "Formula", "a=b=c"},
                       {"Options", "Quoted", "\"kept\""},
                       {"Options", "Ctrl", "\x01x\x02"},
                       {"Options", "Twice", "first"},
                       {"Options", "; indented comment", "<def>"},
                       {"Options", "NoEqualsSign", "<def>"},
                       {"Options", "Stray", "<def>"},
                       {"Event1", "Empty", ""},
                       {"Event1", "Groups", "<def>"},
                       {"Missing", "Groups", "<def>"}}) {
    // The default "<def>" separates a missing key from an empty value, which comes back as "".
    // Names match in either case, the first "=" ends the key, and the first of two equal keys
    // wins, so Twice gives "first".
    EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>"), c.want) << c.section << "/" << c.key;
  }
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"Options", "Event1"}));
}

TEST(BigIniFile, ListsSectionsInFileOrderAndLooksUpTheFirstOccurrence) {
  const TempIni file("[B]\r\nk=1\r\n[a]\r\nk=2\r\n[c]\r\n[A]\r\nk=3\r\nj=4\r\n");
  const TBigIniFile ini(file.path());
  EXPECT_EQ(ini.ReadSections(), (std::vector<std::string>{"B", "a", "c", "A"}));
  EXPECT_EQ(ini.ReadString("A", "k", ""), "2");
  // The key j stands in the second section of that name, and lookup uses the first, so the default
  // comes back.
  EXPECT_EQ(ini.ReadString("a", "j", "none"), "none");
  EXPECT_EQ(ini.ReadString("b", "K", ""), "1");  // CRLF leaves no CR in the value
}

TEST(BigIniFile, ReadsIntegersAndBooleans) {
  const TempIni file(
      "[S]\n"
      "dec=42\nneg=-17\nplus=+5\ndollar=$1F\nhex=0x1f\nHEX=0XFF\nmin=-2147483648\nmax=2147483647\n"
      "over=2147483648\nbig=$100000000\nbarex=x1F\nword=abc\nfloat=1.5\ninner=1 2\nsign=-\nempty=\n"
      "zero=0\n");
  const TBigIniFile ini(file.path());
  struct Case { const char* key; std::int32_t want; };
  // HEX gives 31, not 255, because it matches the earlier key hex. The value 2147483648 is one
  // above the 32-bit maximum and gives the default, as do words, fractions and an empty value.
  for (const Case c : {Case{"dec", 42}, {"neg", -17}, {"plus", 5}, {"dollar", 31}, {"hex", 31}, {"HEX", 31},
                       {"min", INT32_MIN}, {"max", INT32_MAX}, {"over", -99}, {"big", -99}, {"barex", -99},
                       {"word", -99}, {"float", -99}, {"inner", -99}, {"sign", -99}, {"empty", -99},
                       {"absent", -99}}) {
    EXPECT_EQ(ini.ReadInteger("s", c.key, -99), c.want) << c.key;
  }
  EXPECT_TRUE(ini.ReadBool("S", "dec", false));
  EXPECT_FALSE(ini.ReadBool("S", "zero", true));
  // The same word, which is no number, returns true here and false below, following the default.
  EXPECT_TRUE(ini.ReadBool("S", "word", true));
  EXPECT_FALSE(ini.ReadBool("S", "word", false));
  EXPECT_TRUE(ini.ReadBool("S", "absent", true));
}

TEST(BigIniFile, EmptyFileHasNoSections) {
  const TempIni file("");
  const TBigIniFile ini(file.path());
  EXPECT_TRUE(ini.ReadSections().empty());
  EXPECT_EQ(ini.ReadString("a", "b", "d"), "d");
}

TEST(BigIniFile, UnreadableFileRaisesIoErrorNamingIt) {
  const fs::path missing = fs::temp_directory_path() / "natalfit_no_such_dir" / "model.NN2";
  try {
    const TBigIniFile ini(missing);
    FAIL() << "no error";
  } catch (const IniReadError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  // On Linux a directory can be opened for reading and fails at the first read, so checking the
  // open alone would miss this case.
  EXPECT_THROW(TBigIniFile ini(fs::temp_directory_path()), IniReadError);  // a directory
}

}  // namespace
}  // namespace natalfit::platform::ini
