/*
 * Reads one small INI file through the typed readers for integer lists, byte sets and floats, and
 * checks what each does with missing, empty and malformed values. The suite writes the file once
 * and shares one reader, which the tests only read from. Two further checks outside the fixture
 * cover paths that cannot be read.
 */
#include "foundation/spec_ini_file.h"

#include "foundation/numeric.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

namespace natalfit::foundation {
namespace {

namespace fs = std::filesystem;

class SpecIniFileTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    path_ = new fs::path(fs::temp_directory_path() / ("natalfit_spec_ini_" + std::to_string(::getpid()) + ".NN2"));
    // The stream closes at the end of this statement, before the reader opens the file. The ctrl
    // literal is split in two because a hex escape takes all the hex digits that follow, so the 4
    // would otherwise become part of it.
    std::ofstream(*path_, std::ios::binary) << "[Ev]\n"
                                               "list=7,,x 9\n"
                                               "one=7\n"
                                               "hex=$10 0x10 x10\n"
                                               "ctrl=3\x01" "4\n"
                                               "many=4 5 6\n"
                                               "set=0 5 300 x 207\n"
                                               "blankcomma= ,\n"
                                               "empty=\n"
                                               "negset=-1, 12\n"
                                               "comma=2,5\n"
                                               "dot=2.5 \n"
                                               "exp=1e3\n"
                                               "letters=abc\n"
                                               "twocommas=2,5,1\n";
    ini_ = new TSpecIniFile(*path_);
  }
  static void TearDownTestSuite() {
    delete ini_;
    fs::remove(*path_);
    delete path_;
  }
  // Static because the suite-level set-up and tear-down are static functions and have no fixture
  // object.
  static fs::path* path_;
  static TSpecIniFile* ini_;
};
fs::path* SpecIniFileTest::path_ = nullptr;
TSpecIniFile* SpecIniFileTest::ini_ = nullptr;

TEST_F(SpecIniFileTest, ReadIntegers) {
  const std::array<std::int32_t, 3> def = {1, 2, 3};
  struct Case { const char* key; std::array<std::int32_t, 3> want; };
  // In list, the double comma counts as one separator while x keeps its place and takes the
  // default: 7, 2, 9. A control character separates numbers too, so ctrl gives 3 and 4.
  for (const Case c : {Case{"list", {7, 2, 9}}, {"one", {7, 2, 3}}, {"absent", {1, 2, 3}}, {"empty", {1, 2, 3}},
                       {"hex", {16, 16, 16}}, {"ctrl", {3, 4, 3}}, {"letters", {1, 2, 3}}}) {
    // Starting from -5 shows that defaults are really written and not just left in place.
    std::array<std::int32_t, 3> values = {-5, -5, -5};
    ini_->ReadIntegers("EV", c.key, def, values);
    EXPECT_EQ(values, c.want) << c.key;
  }
}

TEST_F(SpecIniFileTest, ReadIntegersTouchesOnlyTheCommonLengthAndMayAlias) {
  // The default has two elements, so the 99 at the third place must stay although the file offers
  // a 6 for it.
  std::array<std::int32_t, 3> values = {0, 0, 99};
  const std::array<std::int32_t, 2> def = {1, 2};
  ini_->ReadIntegers("ev", "many", def, values);
  EXPECT_EQ(values, (std::array<std::int32_t, 3>{4, 5, 99}));

  // The same array is both default and destination; the 2 in the middle survives only if it is not
  // overwritten before it is used.
  std::array<std::int32_t, 3> same = {1, 2, 3};
  ini_->ReadIntegers("ev", "list", same, same);
  EXPECT_EQ(same, (std::array<std::int32_t, 3>{7, 2, 9}));
}

TEST_F(SpecIniFileTest, ReadByteSet) {
  const PointSet def{1, 2};
  struct Case { const char* key; PointSet want; };
  // Numbers outside 0 to 207 and words are dropped: 300, x and -1 leave no member. A value with
  // nothing usable but a comma gives the empty set, whereas an empty value gives the default.
  for (const Case& c : {Case{"set", {0, 5, 207}}, {"blankcomma", {}}, {"absent", def}, {"empty", def},
                        {"negset", {12}}}) {
    PointSet value{100};
    ini_->ReadByteSet("Ev", c.key, def, value);
    EXPECT_EQ(value, c.want) << c.key;
  }
}

TEST_F(SpecIniFileTest, ReadFloat) {
  struct Case { const char* key; double want; };
  // A comma is accepted as the decimal sign, so "2,5" is 2.5, but a second comma makes the whole
  // text invalid and the default -1 is returned.
  for (const Case c : {Case{"comma", 2.5}, {"dot", 2.5}, {"exp", 1000.0}, {"letters", -1.0}, {"absent", -1.0},
                       {"twocommas", -1.0}}) {
    double value = 42;
    EXPECT_EQ(ini_->ReadFloat("ev", c.key, -1.0, value), c.want) << c.key;  // exact: both sides parse the same text
    EXPECT_EQ(value, c.want) << c.key;
  }
}

// The reader's own error becomes the foundation's I/O error, still naming the file.
TEST(SpecIniFile, AnUnreadableFileRaisesTheIoErrorNamingIt) {
  const fs::path missing = fs::temp_directory_path() / "natalfit_no_such_dir" / "model.NN2";
  try {
    const TSpecIniFile ini(missing);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_NE(std::string(e.what()).find(missing.string()), std::string::npos) << e.what();
  }
  EXPECT_THROW(TSpecIniFile ini(fs::temp_directory_path()), IoError);  // a directory
}

}  // namespace
}  // namespace natalfit::foundation
