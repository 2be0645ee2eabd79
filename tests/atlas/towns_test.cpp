// The atlas object over small atlases written at run time: the index's quirks, country selection,
// town lines and bad data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "atlas/atlas_writer.h"
#include "atlas/towns.h"
#include "foundation/multi_file_writer.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "tests/fixtures/open_files.h"

namespace natalfit::atlas {
namespace {

namespace fs = std::filesystem;
using foundation::kUndefined;

// Angles and zones come back packed as degrees.minutes, so 40N43 is 40.43 and 74W0030 is -74.0030.
// The tolerance sits far below one packed second (0.0001), so a result that is one second off
// still fails.
constexpr double kPackedTolerance = 1e-9;

// Rules carry a date only, so tests ask at midday. The Berlin rows fix what that means: a change
// dated 03/29/1992 is not yet in force at noon that day, but is at noon on the 30th.
double Noon(int year, int month, int day) { return foundation::DateToT(year, month, day, 12.0); }

// Scratch directory that lives as long as the object. Its name joins suite, test and process id,
// so test processes running at the same time do not share files. It must be created while a test
// is running, because gtest has no current test info outside one.
class TempDir {
 public:
  TempDir() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    path_ = fs::temp_directory_path() / (std::string("natalfit_atlas_") + info->test_suite_name() + "_" +
                                         info->name() + "_" + std::to_string(::getpid()));
    // A killed run leaves its directory behind, and process ids are reused, so old content is
    // cleared before the directory is made.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // Binary mode keeps the bytes as given, including the single CRLF in kIndex. The temporary
  // stream closes at the end of the statement, so the text is in the file before a T_Towns opens
  // it.
  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
  }

 private:
  fs::path path_;
};

// The index with its quirks: a line before the first region, an empty line, an "[EUROPE]" line
// (so the next country stays in the region before it), a country line without '@', a key with no
// section and a CRLF line end.
const char* const kIndex =
    "Atlas index\n"
    "[North America]\n"
    "USA@US\r\n"
    "Nowhere Land@ZZ\n"
    "\n"
    "[EUROPE]\n"
    "Canada@CA\n"
    "[Asia]\n"
    "Russia@RU\n"
    "no at sign\n";

// Each entry is a country key and its raw lines. The US section mixes lines the reader drops
// (empty, starting with a control character, starting with the country header) with lines it
// keeps. XTIME2 stands before TIME2 on purpose: a lookup of "TIME2=" by substring meets XTIME2
// first. A new vector is built on each call, so a test may edit its copy.
std::vector<foundation::MultiFileSection> FixtureSections() {
  return {
      {"US",
       {"[$COUNTRY=US]",
        "New York 40N43 74W00@TIME1@*",
        "Phoenix 7W00 33N27 112W04@7W00ST@*",
        "Nowhere@x@*",
        "",
        "\x03 control 1N00 2E00@0E00ST@*",
        "[$COUNTRY=US] again 1N00 2E00@0E00ST@*",
        "Berlin 52N30 13E22@1E00ST,03/29/1992 1E00SZ,09/27/1992 1E00ST@Home",
        "[$TIME]",
        "After Time 1N00 2E00@0E00ST@*",
        "NYTIME1=5W00ST,04/07/1991 5W00SZ,10/27/1991 5W00ST",
        "XTIME2=3E00ST",
        "TIME2=4E00ST"}},
      {"CA", {"[$COUNTRY=CA]", "Toronto 43N39 79W23@5W00ST@*"}},
      {"RU", {"[$COUNTRY=RU]", "Moscow 55N4500 37E3500@3E00ST@*", "[$TIME]", ""}},
  };
}

class AtlasFixture : public ::testing::Test {
 protected:
  // Both files have to exist before T_Towns is built, since its constructor throws when one is
  // missing.
  void SetUp() override {
    dir_.Write("towns.ndx", kIndex);
    foundation::WriteMultiFile(dir_.path() / "towns.nd", FixtureSections());
    towns_ = std::make_unique<T_Towns>(dir_.path().string());
  }

  std::vector<std::string> CountryNames() const {
    std::vector<std::string> names;
    for (const auto& c : towns_->Countries) names.push_back(c.Name);
    return names;
  }

  // Declared before towns_, so it is destroyed after it: the atlas object goes first, then its
  // directory.
  TempDir dir_;
  std::unique_ptr<T_Towns> towns_;
};

// Checks how index lines are grouped. "Atlas index" has no region to belong to and is dropped,
// while "[EUROPE]" opens no region, so Canada lands in North America.
TEST_F(AtlasFixture, IndexGivesRegionsAndCountryLines) {
  ASSERT_EQ(towns_->RegionNames.size(), 2u);
  EXPECT_EQ(towns_->RegionNames[0].Name, "North America");
  EXPECT_EQ(towns_->RegionNames[1].Name, "Asia");
  // The empty line is kept as an entry. It therefore takes a country index, and Canada is number
  // 3, not 2.
  EXPECT_EQ(towns_->RegionNames[0].Data->CountryLines,
            (std::vector<std::string>{"USA@US", "Nowhere Land@ZZ", "", "Canada@CA"}));
  // The separator is added to a path given without one.
  EXPECT_EQ(towns_->Path(), dir_.path().string() + "/");

  towns_->SelectRegion(0);
  // SelectRegion splits each line at '@': the name goes to Name, the key to Data->Value. A line
  // without '@' becomes a name with an empty key.
  EXPECT_EQ(CountryNames(), (std::vector<std::string>{"USA", "Nowhere Land", "", "Canada"}));
  EXPECT_EQ(towns_->Countries[0].Data->Value, "US");
  EXPECT_EQ(towns_->Countries[2].Data->Value, "");
  towns_->SelectRegion(1);
  EXPECT_EQ(CountryNames(), (std::vector<std::string>{"Russia", "no at sign"}));
  EXPECT_EQ(towns_->Countries[1].Data->Value, "");
}

TEST_F(AtlasFixture, SelectCountryReadsTownsUpToTheTimeLine) {
  towns_->SelectRegion(0);
  towns_->SelectCountry(0);
  // Four lines remain of the eight between the header and "[$TIME]". "Nowhere@x@*" stays although
  // it has no coordinates; only FindTown rejects it.
  EXPECT_EQ(towns_->TownLines,
            (std::vector<std::string>{"New York 40N43 74W00@TIME1@*", "Phoenix 7W00 33N27 112W04@7W00ST@*",
                                      "Nowhere@x@*",
                                      "Berlin 52N30 13E22@1E00ST,03/29/1992 1E00SZ,09/27/1992 1E00ST@Home"}));
  // After "[$TIME]" each line is taken as it is, even one shaped like a town.
  EXPECT_EQ(towns_->TimeRules,
            (std::vector<std::string>{"After Time 1N00 2E00@0E00ST@*",
                                      "NYTIME1=5W00ST,04/07/1991 5W00SZ,10/27/1991 5W00ST", "XTIME2=3E00ST",
                                      "TIME2=4E00ST"}));

  // A section without "[$TIME]" is all town lines.
  towns_->SelectCountry(3);
  EXPECT_EQ(towns_->TownLines, (std::vector<std::string>{"Toronto 43N39 79W23@5W00ST@*"}));
  EXPECT_TRUE(towns_->TimeRules.empty());

  towns_->SelectRegion(1);
  towns_->SelectCountry(0);
  EXPECT_EQ(towns_->TownLines, (std::vector<std::string>{"Moscow 55N4500 37E3500@3E00ST@*"}));
  // An empty line is dropped among towns but kept among time rules.
  EXPECT_EQ(towns_->TimeRules, (std::vector<std::string>{""}));
}

TEST_F(AtlasFixture, CountriesWithoutSectionAndBadIndexesGiveEmptyLists) {
  towns_->SelectRegion(0);
  // Index 1 has a key with no section and 2 is the empty line. The others fall outside the four
  // countries, 0 to 3.
  for (const int index : {1, 2, -1, 4, 1000}) {
    // Filling the lists first matters: it shows that a failed selection clears them and does not
    // leave the previous country's towns.
    towns_->SelectCountry(0);
    towns_->SelectCountry(index);
    EXPECT_TRUE(towns_->TownLines.empty()) << index;
    EXPECT_TRUE(towns_->TimeRules.empty()) << index;
  }
  towns_->SelectRegion(1);
  towns_->SelectCountry(1);  // the line without '@': an empty key
  EXPECT_TRUE(towns_->TownLines.empty());
  towns_->SelectRegion(-1);
  EXPECT_TRUE(towns_->Countries.empty());
  towns_->SelectRegion(2);
  EXPECT_TRUE(towns_->Countries.empty());
}

TEST_F(AtlasFixture, FindTown) {
  // The TIME references in the table are looked up in the rules of the selected country, so the US
  // must be selected before FindTown is called.
  towns_->SelectRegion(0);
  towns_->SelectCountry(0);
  // Local mean time comes from the town's longitude, not from the hours written in the rule.
  // 74W0030 is 74.00833 degrees; divided by 15 that is 4.93389 hours, packed as -4.5602. The
  // rule's own 4W56 would give -4.56 and fail.
  const double mean_time = foundation::DecimalToDegMin(foundation::DegMinToDecimal(-74.0030) / 15.0);
  // Inputs first, then the expected outputs. A row with ok false still expects the name, so the
  // display name is filled in even when the coordinates cannot be read.
  struct Case {
    const char* line;
    double t;
    bool ok;
    const char* name;
    const char* marker;
    double lat, lon, zone;
    TZoneKind kind;
  };
  const double u = kUndefined;
  // SZ adds an hour to the zone written: 5W00SZ gives -4.0 and 1E00SZ gives 2.0. A zone word
  // before the coordinates, as in "Phoenix 7W00", stays in the name and serves as fallback when
  // the line has no rule or its TIME reference is not found. With neither, the town is still found
  // but its zone is kUndefined. The marker "*" is returned as an empty string.
  const Case cases[] = {
      {"Moscow 55N4500 37E3500", 0.0, true, "Moscow", "", 55.45, 37.35, u, zkStandard},
      {"New York 40N43 74W00@TIME1@*", Noon(1991, 1, 1), true, "New York", "", 40.43, -74.0, -5.0, zkStandard},
      {"New York 40N43 74W00@TIME1@*", Noon(1991, 6, 1), true, "New York", "", 40.43, -74.0, -4.0, zkSummer},
      {"New York 40N43 74W00@TIME1@*", Noon(1991, 12, 1), true, "New York", "", 40.43, -74.0, -5.0, zkStandard},
      {"Phoenix 7W00 33N27 112W04@7W00ST@*", 0.0, true, "Phoenix 7W00", "", 33.27, -112.04, -7.0, zkStandard},
      {"Phoenix 7W00 33N27 112W04", 0.0, true, "Phoenix 7W00", "", 33.27, -112.04, -7.0, zkStandard},
      {"Nowhere@x@*", 0.0, false, "Nowhere", "", u, u, u, zkStandard},
      {"Sz 1N00 2E00@5W00SZ@*", 0.0, true, "Sz", "", 1.0, 2.0, -4.0, zkSummer},
      {"Berlin 52N30 13E22@1E00ST,03/29/1992 1E00SZ,09/27/1992 1E00ST@Home", Noon(1992, 3, 29), true, "Berlin",
       "Home", 52.30, 13.22, 1.0, zkStandard},
      {"Berlin 52N30 13E22@1E00ST,03/29/1992 1E00SZ,09/27/1992 1E00ST@Home", Noon(1992, 3, 30), true, "Berlin",
       "Home", 52.30, 13.22, 2.0, zkSummer},
      {"Berlin 52N30 13E22@1E00ST,03/29/1992 1E00SZ,09/27/1992 1E00ST@Home", Noon(1992, 9, 28), true, "Berlin",
       "Home", 52.30, 13.22, 1.0, zkStandard},
      // "TIME 2" resolves through the first time line containing "TIME2=".
      {"Ref Town 1N00 2E00@TIME 2@*", 0.0, true, "Ref Town", "", 1.0, 2.0, 3.0, zkStandard},
      {"Lost Ref 1N00 2E00@TIME9@*", 0.0, true, "Lost Ref", "", 1.0, 2.0, u, zkStandard},
      {"Lost Ref 3W00 1N00 2E00@TIME9@*", 0.0, true, "Lost Ref 3W00", "", 1.0, 2.0, -3.0, zkStandard},
      {"Local 40N43 74W0030@4W56LM@*", 0.0, true, "Local", "", 40.43, -74.0030, mean_time, zkMeanLocalTime},
      // An empty zone field moves the marker into its place: the rule "*" cannot be read.
      {"Empty 1N00 2E00@@*", 0.0, true, "Empty", "", 1.0, 2.0, u, zkStandard},
      {"Broken 40N43 74W00@5W00ST,13/xx/1991 5W00SZ@*", 0.0, true, "Broken", "", 40.43, -74.0, u, zkStandard},
      // A rule that cannot be read overrides a readable zone word.
      {"Broken 3W00 40N43 74W00@garbage@*", 0.0, true, "Broken 3W00", "", 40.43, -74.0, u, zkStandard},
      {"Bad 40N4 74W00@5W00ST@*", 0.0, false, "Bad", "", u, u, u, zkStandard},
      {"Bad 40N43 74Q00@5W00ST@*", 0.0, false, "Bad", "", u, u, u, zkStandard},
      {"Two 40N43@5W00ST@*", 0.0, false, "Two 40N43", "", u, u, u, zkStandard},
      {"Padded 40N43 74W00      @5W00ST@mark", 0.0, true, "Padded", "mark", 40.43, -74.0, -5.0, zkStandard},
      {"", 0.0, false, "", "", u, u, u, zkStandard},
      {"@@@", 0.0, false, "", "", u, u, u, zkStandard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " at " + std::to_string(c.t));
    // No row expects "x" or zkAR, so a row passes only if FindTown writes these outputs, on
    // failure too.
    std::string name = "x";
    std::string marker = "x";
    double lat = 0, lon = 0, zone = 0;
    TZoneKind kind = zkAR;
    EXPECT_EQ(towns_->FindTown(c.line, name, marker, c.t, lat, lon, zone, kind), c.ok);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(marker, c.marker);
    EXPECT_NEAR(lat, c.lat, kPackedTolerance);
    EXPECT_NEAR(lon, c.lon, kPackedTolerance);
    EXPECT_NEAR(zone, c.zone, kPackedTolerance);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST_F(AtlasFixture, FindTownNeverRaisesOnAtlasText) {
  // Lines as a damaged or hostile atlas could hold them: each gives a result, never an exception.
  struct Case {
    // The two flags are independent. A town can be found with no usable zone, and the row of 1e308
    // values fails with a zone other than kUndefined, so callers must test the return value before
    // using the zone.
    const char* line;
    bool ok;
    bool zone_defined;
  };
  const Case cases[] = {
      {"Far 10N00 999999999999999999999@1E00LM@*", true, false},
      {"Far 10N00 -999999999999999999999@5W00ST,01/01/1900 1E00LM@*", true, false},
      {"Far 1e300 999999999999999999999,5@1E00LM@*", false, false},
      {"Far 10N00 99999999999999999@TIME1@*", true, false},
      {"Far 9999999999W00 10N00 20E00@@*", true, false},
      {"Far 10N00 20E00@1E00ST,99/99/2147483647 1E00SZ@*", true, true},
      {"Far 10N00 20E00@2147483647E2147483647ST,01/01/1900 -2147483648W99DZ@*", true, true},
      {"Far 10N00 20E00@,,,,@@@@", true, false},
      {"1e308 1e308 1e308@1e308@1e308", false, true},
      {"1E5 999999999999999999999 999999999999999999999@1E00LM@1e308", true, false},
      {"@@@", false, false},
      {"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    std::string name, marker;
    double lat = 0, lon = 0, zone = 0;
    TZoneKind kind = zkStandard;
    bool ok = false;
    // The date lies after the 01/01/1900 changes in the rows, so the extreme values behind them
    // are really evaluated. A throw ends the test at that row.
    ASSERT_NO_THROW(ok = towns_->FindTown(c.line, name, marker, Noon(1950, 1, 1), lat, lon, zone, kind));
    EXPECT_EQ(ok, c.ok);
    EXPECT_EQ(zone != foundation::kUndefined, c.zone_defined);
  }
}

TEST_F(AtlasFixture, LongFirstFieldIsCutTo100Characters) {
  // Only 100 of the 120 letters survive the cut, leaving one word and no coordinates. The call
  // fails but still returns the shortened name.
  const std::string name(120, 'a');
  std::string display, marker;
  double lat = 0, lon = 0, zone = 0;
  TZoneKind kind = zkStandard;
  // The coordinates lie beyond the first 100 characters, so they are not seen.
  EXPECT_FALSE(towns_->FindTown(name + " 1N00 2E00@0E00ST@*", display, marker, 0.0, lat, lon, zone, kind));
  EXPECT_EQ(display, std::string(100, 'a'));
  EXPECT_EQ(lat, kUndefined);
}

TEST_F(AtlasFixture, AtlasObjectsKeepNoDescriptorOpen) {
  // Counted after SetUp, so whatever towns_ holds is already part of the baseline.
  const std::size_t open_before = fixtures::OpenDescriptorCount();
  // One per web session: more of them than the common open-file limit of 1,024.
  std::vector<std::unique_ptr<T_Towns>> sessions;
  for (int i = 0; i < 1500; ++i) sessions.push_back(std::make_unique<T_Towns>(dir_.path().string()));
  EXPECT_EQ(fixtures::OpenDescriptorCount(), open_before);
  // Refers into sessions, so it must not be used after the clear() below. Selecting a country here
  // shows that an object holding no descriptor can still read towns, and the final count covers
  // that read too.
  T_Towns& last = *sessions.back();
  last.SelectRegion(1);
  last.SelectCountry(0);
  EXPECT_EQ(last.TownLines, (std::vector<std::string>{"Moscow 55N4500 37E3500@3E00ST@*"}));
  sessions.clear();
  EXPECT_EQ(fixtures::OpenDescriptorCount(), open_before);
}

// Both objects use the same path, so data shared between them cannot be keyed by path alone.
// towns_ makes its first selection after the rewrite, so its old answer does not come from lists
// filled earlier.
TEST_F(AtlasFixture, ChangedTownFileIsReadByNewAtlasObjects) {
  std::vector<foundation::MultiFileSection> sections = FixtureSections();
  sections.back().lines = {"[$COUNTRY=RU]", "Novosibirsk 55N02 82E55@7E00ST@*"};
  foundation::WriteMultiFile(dir_.path() / "towns.nd", sections);
  T_Towns fresh(dir_.path().string());
  fresh.SelectRegion(1);
  fresh.SelectCountry(0);
  EXPECT_EQ(fresh.TownLines, (std::vector<std::string>{"Novosibirsk 55N02 82E55@7E00ST@*"}));
  // An object made before the change reads the file as it was when it was made.
  towns_->SelectRegion(1);
  towns_->SelectCountry(0);
  EXPECT_EQ(towns_->TownLines, (std::vector<std::string>{"Moscow 55N4500 37E3500@3E00ST@*"}));
}

TEST(AtlasFiles, MissingFilesRaiseTheIoErrorNamingThem) {
  TempDir dir;
  try {
    T_Towns towns(dir.path().string());
    // Reached only if the constructor returns. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "no error";
  } catch (const foundation::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("towns.nd"), std::string::npos) << e.what();
  }
  // With the town file in place, only the index is missing, so the second error has to name it.
  // This path also ends in a slash, the other accepted form.
  foundation::WriteMultiFile(dir.path() / "towns.nd", FixtureSections());
  try {
    T_Towns towns(dir.path().string() + "/");
    FAIL() << "no error";
  } catch (const foundation::IoError& e) {
    EXPECT_NE(std::string(e.what()).find("towns.ndx"), std::string::npos) << e.what();
  }
}

TEST(AtlasFiles, EmptyPathOpensByBareName) {
  TempDir dir;
  dir.Write("towns.ndx", kIndex);
  foundation::WriteMultiFile(dir.path() / "towns.nd", FixtureSections());
  const fs::path before = fs::current_path();
  // The working directory belongs to the whole process. It is restored before the ASSERT, which
  // could leave the test early, and before TempDir deletes the directory. That is also why
  // construction is checked with EXPECT and not ASSERT.
  fs::current_path(dir.path());
  std::unique_ptr<T_Towns> towns;
  EXPECT_NO_THROW(towns = std::make_unique<T_Towns>(""));
  fs::current_path(before);
  ASSERT_TRUE(towns);
  // No slash is added to an empty path; "/" would point at the root directory.
  EXPECT_EQ(towns->Path(), "");
  EXPECT_EQ(towns->RegionNames.size(), 2u);
}

TEST(AtlasFiles, RegionNamesLoseTheirBracketsAndAreCutTo50) {
  TempDir dir;
  // Brackets are removed wherever they stand, so "[[Far] East]" becomes "Far East". The last two
  // regions have no countries and are still listed.
  dir.Write("towns.ndx", "[[Far] East]\nA@A\n[" + std::string(60, 'r') + "]\n[Europe West]\n");
  foundation::WriteMultiFile(dir.path() / "towns.nd", {{"A", {"[$COUNTRY=A]"}}});
  T_Towns towns(dir.path().string());
  ASSERT_EQ(towns.RegionNames.size(), 3u);
  EXPECT_EQ(towns.RegionNames[0].Name, "Far East");
  EXPECT_EQ(towns.RegionNames[1].Name, std::string(50, 'r'));
  EXPECT_EQ(towns.RegionNames[2].Name, "Europe West");  // the "EUROPE" test is case-sensitive
}

TEST(AtlasWriter, HostileAndCyrillicNamesReadBackUnchanged) {
  TempDir dir;
  // "Moskva" in code page 866 letters.
  const std::string cyrillic = "\x8C\xAE\xE1\xAA\xA2\xA0";
  const std::string hostile = "<script>alert(\"x\")</script> & 'q'";
  // Both countries share the key "HX" with identical lines, which the writer accepts. The same key
  // with different towns is refused, as the last check of the next test shows.
  const std::vector<AtlasRegion> regions = {
      {"Test <b>", {{hostile, "HX", {cyrillic + " 55N45 37E37@3E00ST@*", hostile + " 1N00 2E00@TIME1@*"},
                     {"TIME1=1E00ST"}}}},
      {"Second", {{"Again", "HX", {cyrillic + " 55N45 37E37@3E00ST@*", hostile + " 1N00 2E00@TIME1@*"},
                   {"TIME1=1E00ST"}}}},
  };
  WriteAtlas(dir.path(), regions);
  T_Towns towns(dir.path().string());
  ASSERT_EQ(towns.RegionNames.size(), 2u);
  EXPECT_EQ(towns.RegionNames[0].Name, "Test <b>");
  towns.SelectRegion(0);
  ASSERT_EQ(towns.Countries.size(), 1u);
  // Names come back as raw bytes, with no escaping added.
  EXPECT_EQ(towns.Countries[0].Name, hostile);
  towns.SelectCountry(0);
  // The first town starts with byte 0x8C, which is negative where char is signed. It must not be
  // taken for a control character, or the line would be dropped.
  ASSERT_EQ(towns.TownLines.size(), 2u);
  std::string name, marker;
  double lat = 0, lon = 0, zone = 0;
  TZoneKind kind = zkStandard;
  ASSERT_TRUE(towns.FindTown(towns.TownLines[0], name, marker, 0.0, lat, lon, zone, kind));
  EXPECT_EQ(name, cyrillic);
  EXPECT_NEAR(zone, 3.0, kPackedTolerance);
  // The name itself contains spaces, so the coordinates have to be taken from the end of the
  // field. TIME1 resolves through the rule stored with the country.
  ASSERT_TRUE(towns.FindTown(towns.TownLines[1], name, marker, 0.0, lat, lon, zone, kind));
  EXPECT_EQ(name, hostile);
  EXPECT_NEAR(zone, 1.0, kPackedTolerance);
}

TEST(AtlasWriter, RefusesWhatTheReaderWouldMisread) {
  // Builds an atlas of one region with one country and no time rules, so each check varies a
  // single part.
  auto region = [](std::string name, std::string country, std::string key, std::vector<std::string> towns) {
    return std::vector<AtlasRegion>{{std::move(name), {{std::move(country), std::move(key), std::move(towns), {}}}}};
  };
  // These mirror the reader: it strips brackets, opens no region for "EUROPE", cuts names at 50
  // characters, splits countries at '@' and ends an entry at a line break.
  EXPECT_THROW(RegionIndexText(region("[x]", "A", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region("EUROPE", "A", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region("", "A", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region(std::string(51, 'r'), "A", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region("R", "A@B", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region("R", "A[1]", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region("R", "A\nB", "A", {})), std::invalid_argument);
  EXPECT_THROW(RegionIndexText(region("R", "A", "", {})), std::invalid_argument);
  // Allowed because only the capital spelling is special to the reader.
  EXPECT_NO_THROW(RegionIndexText(region("Europe", "A", "A", {})));
  // The reader would drop an empty town line or one starting with a control character, and would
  // end the town list at "[$TIME]".
  EXPECT_THROW(TownFileSections(region("R", "A", "A", {""})), std::invalid_argument);
  EXPECT_THROW(TownFileSections(region("R", "A", "A", {"[$TIME]"})), std::invalid_argument);
  EXPECT_THROW(TownFileSections(region("R", "A", "A", {"\x02x 1N00 2E00"})), std::invalid_argument);
  std::vector<AtlasRegion> twice = region("R", "A", "A", {"a 1N00 2E00"});
  twice.push_back({"S", {{"A", "A", {"b 1N00 2E00"}, {}}}});
  EXPECT_THROW(TownFileSections(twice), std::invalid_argument);
}

}  // namespace
}  // namespace natalfit::atlas
