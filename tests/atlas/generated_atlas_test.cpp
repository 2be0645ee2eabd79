// The atlas generated from the time-zone database: the generator's reading of zone histories, and
// the committed atlas in data/ checked against the C library's own zone data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "atlas/atlas_writer.h"
#include "atlas/towns.h"
#include "foundation/multi_file_writer.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/text.h"
#include "foundation/time_scale.h"
#include "tests/fixtures/source_dir.h"
#include "tools/atlas_data/atlas_model.h"
#include "tools/atlas_data/zoneinfo.h"

namespace natalfit::atlas {
namespace {

namespace fs = std::filesystem;
using tools::ZoneHistory;
using tools::ZoneState;
using foundation::WordAt;

// The compiled zone files of the machine the tests run on. The fixtures copy single files from
// here, and the committed atlas is compared with what the C library makes of them.
const fs::path kZoneinfo = "/usr/share/zoneinfo";

using fixtures::SourceDir;

// Reads in binary, so that comparisons with the committed files are byte for byte. A file that
// cannot be opened gives an empty string, which the caller sees as a mismatch.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Seconds since 1970 of a UTC date. timegm ignores the TZ variable, which matters because
// LibcCheck changes it while the tests run.
std::int64_t Utc(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return static_cast<std::int64_t>(::timegm(&tm));
}

// A zone history becomes periods, each introduced by the date on which the one before it ends. The
// date follows local noon: the change of 17:00 UTC on 18 November 1883 falls at 12:03:58 in the
// old offset of -17762 seconds, so it is dated that day, while the one of 31 March 1918 falls at
// 02:00 and is dated the 30th.
TEST(RulePeriodsOf, KindsDatesAndMerges) {
  ZoneHistory h;
  h.Initial = {-17762, false, "LMT"};
  h.Transitions = {
      {Utc(1883, 11, 18, 17, 0), {-18000, false, "EST"}},
      {Utc(1918, 3, 31, 7, 0), {-14400, true, "EDT"}},
      {Utc(1918, 10, 27, 6, 0), {-18000, false, "EST"}},
      {Utc(1942, 2, 9, 7, 0), {-14400, true, "EWT"}},
      {Utc(1945, 8, 14, 23, 0), {-14400, true, "EPT"}},  // a new name only: no change in the rule
      {Utc(1945, 9, 30, 6, 0), {-18000, false, "EST"}},
      {Utc(1950, 4, 1, 2, 0), {-10800, true, "EDDT"}},   // two hours ahead of standard time
      {Utc(1950, 9, 1, 1, 0), {-16200, true, "X"}},      // half an hour ahead
      {Utc(1951, 1, 1, 5, 0), {-21600, true, "Y"}},      // "daylight saving" behind standard time
      {Utc(1952, 5, 1, 12, 0), {-18000, false, "EST"}},
      {Utc(1952, 5, 1, 15, 0), {-14400, true, "EDT"}},   // a second change on the same local day
      {Utc(2038, 3, 14, 7, 0), {-14400, true, "EDT"}},   // beyond the last year written
  };
  // Summer time is written as the standard offset plus a mark for the step: -10800 is 5W00 with
  // two hours (DZ), -16200 is 5W30 with one hour (SZ). The two changes of 1 May 1952 fall at 06:00
  // and 10:00 local time, both before noon, so just the second one is written, dated 30 April.
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, -74.0)),
            "4W56LM,11/18/1883 5W00ST,03/30/1918 5W00SZ,10/26/1918 5W00ST,02/08/1942 5W00SZ,"
            "09/29/1945 5W00ST,03/31/1950 5W00DZ,08/31/1950 5W30SZ,12/31/1950 6W00ST,04/30/1952 5W00SZ");
}

// Local time here means the time kept before the change, so a change to summer time is read in
// winter time and the reverse.
TEST(RulePeriodsOf, ChangesAtOrBeforeLocalNoonAreDatedTheDayBefore) {
  ZoneHistory h;
  h.Initial = {3600, false, "CET"};
  h.Transitions = {
      {Utc(1992, 3, 29, 1, 0), {7200, true, "CEST"}},    // 02:00 local: noon of the 29th is summer time
      {Utc(1992, 6, 1, 23, 30), {3600, false, "CET"}},   // 00:30 on 2 June in the time before it
      {Utc(1992, 7, 1, 11, 0), {7200, true, "CEST"}},    // 12:00 local exactly
      {Utc(1992, 9, 27, 11, 1), {3600, false, "CET"}},   // 13:01 local: noon of the 27th is still summer
  };
  // Each date is the last day whose noon still kept the old rule. The change at exactly 12:00 on 1
  // July counts for that noon and is dated 30 June; the one at 13:01 on 27 September keeps its own
  // date.
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, 15.0)),
            "1E00ST,03/28/1992 1E00SZ,06/01/1992 1E00ST,06/30/1992 1E00SZ,09/27/1992 1E00ST");
}

TEST(RulePeriodsOf, AChangeUndoneBeforeNoonIsNotWritten) {
  ZoneHistory h;
  h.Initial = {3600, false, "CET"};
  // In force from 13:00 on the 10th to 09:00 on the 11th: never at a noon.
  h.Transitions = {{Utc(1992, 5, 10, 12, 0), {7200, true, "CEST"}}, {Utc(1992, 5, 11, 7, 0), {3600, false, "CET"}},
                   {Utc(1992, 5, 20, 20, 0), {7200, true, "CEST"}}};
  // Both changes of the short period would be dated 10 May. With that period dropped, the time
  // before and after it is the same and forms one entry, and the next date is the evening change
  // of 20 May.
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, 15.0)), "1E00ST,05/20/1992 1E00SZ");
}

// A mark of local mean time lets the reader work out the offset from the town's longitude. At
// 149.9 W that gives about -10 hours, so an offset of +14 hours cannot be written that way and
// needs its own figure.
TEST(RulePeriodsOf, MeanTimeAcrossTheDateLineIsWrittenAsStandardTime) {
  ZoneHistory h;
  h.Initial = {50424, false, "LMT"};  // +14:00:24 at 149 W: the Asian side of the date line
  h.Transitions = {{Utc(1867, 10, 19, 0, 0), {-35976, false, "LMT"}}, {Utc(1900, 8, 20, 22, 0), {-36000, false, "AST"}}};
  // The last change shows how close to noon the rule works: 22:00 UTC less 9:59:36 is 12:00:24,
  // still after noon, so it is dated 20 August itself.
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, -149.9)), "14E00ST,10/19/1867 10W00LM,08/20/1900 10W00ST");
}

// The words of zone.tab carry a sign and then degrees, minutes and perhaps seconds without
// separators: -0740023 is 74 degrees, 0 minutes and 23 seconds west. The atlas puts the hemisphere
// letter in place of the sign, after the degrees.
TEST(AtlasData, WordsAndNames) {
  EXPECT_NEAR(tools::LongitudeDegrees("-0740023"), -(74 + 23 / 3600.0), 1e-12);
  EXPECT_NEAR(tools::LongitudeDegrees("+00131"), 1 + 31 / 60.0, 1e-12);
  EXPECT_EQ(tools::LatitudeWord("+4042"), "40N42");
  // The leading zero of the degrees goes, but seconds that were given stay, even when they are 00.
  EXPECT_EQ(tools::LatitudeWord("-084800"), "8S4800");
  EXPECT_EQ(tools::LongitudeWord("-0740023"), "74W0023");
  EXPECT_EQ(tools::LongitudeWord("+00131"), "1E31");
  EXPECT_EQ(tools::TownNameOf("America/Argentina/Buenos_Aires"), "Buenos Aires");
  EXPECT_EQ(tools::AsciiName("C\xC3\xB4te d'Ivoire"), "Cote d'Ivoire");
  EXPECT_EQ(tools::AsciiName("\xC3\x85land Islands"), "Aland Islands");
  // The euro sign has no ASCII spelling here, and the name is refused rather than shortened
  // without notice.
  EXPECT_THROW(tools::AsciiName("\xE2\x82\xAC"), foundation::FormatError);
  // Decimal degrees are rounded to whole seconds: 0.50884 degrees is 30 minutes and 31.8 seconds,
  // written 3032. This form carries the seconds even when they are zero.
  EXPECT_EQ(tools::CoordinateWordOf(45.50884, 'N', 'S'), "45N3032");
  EXPECT_EQ(tools::CoordinateWordOf(-73.58781, 'E', 'W'), "73W3516");
  EXPECT_EQ(tools::CoordinateWordOf(59.999999, 'N', 'S'), "60N0000");  // the seconds carry
  EXPECT_EQ(tools::CoordinateWordOf(-0.0001, 'E', 'W'), "0E0000");     // no "west" of nothing
  EXPECT_EQ(tools::CoordinateWordOf(-180.0, 'E', 'W'), "180W0000");
}

// Gives each test a small zone database of its own to build an atlas from. The directory is named
// after the test and the process, so tests running side by side do not share one.
class ZoneinfoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("natalfit_zoneinfo_") + info->name() + "_" +
                                        std::to_string(::getpid()));
    // A run that was broken off may have left a directory of the same name behind.
    fs::remove_all(dir_);
    // Europe is the one zone directory made here. A test with zones elsewhere must create their
    // directories before it copies files into them.
    fs::create_directories(dir_ / "Europe");
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Replaces the file if it exists. The stream is a temporary, so the text is flushed and the file
  // closed before the next statement reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

// Aaa and Bbb are given the same zone file in one country, so their rules move to a shared time
// line and the towns refer to it. Ccc and Ddd have no partner in their countries and carry their
// rules in the town line itself.
TEST_F(ZoneinfoFixture, SharedHistoriesBecomeTimeLines) {
  Write("zone.tab", "# comment\nXX\t+0100+00200\tEurope/Aaa\nXX\t+0200+00300\tEurope/Bbb\n"
                    "XX\t+030405-0040506\tEurope/Ccc\nYY\t-0100-00200\tEurope/Ddd\n");
  Write("iso3166.tab", "XX\tTestland\nYY\tOtherland\n");
  for (const char* zone : {"Europe/Aaa", "Europe/Bbb", "Europe/Ddd"}) fs::copy_file(kZoneinfo / "Etc/UTC", dir_ / zone);
  fs::copy_file(kZoneinfo / "Europe/Berlin", dir_ / "Europe/Ccc");

  const auto regions = tools::BuildAtlas(dir_, {}).Regions;
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].Name, "Europe");
  ASSERT_EQ(regions[0].Countries.size(), 2u);
  // Countries come in order of name, so Otherland is 0 and Testland 1.
  const AtlasCountry& xx = regions[0].Countries[1];
  EXPECT_EQ(xx.Name, "Testland");
  ASSERT_EQ(xx.TownLines.size(), 3u);
  EXPECT_EQ(xx.TownLines[0], "Aaa 1N00 2E00@TIME1@*");
  EXPECT_EQ(xx.TownLines[1], "Bbb 2N00 3E00@TIME1@*");
  // The first 18 characters are the name, the coordinates and the separator. The rules of Berlin
  // that follow depend on the installed zone data and are not spelled out.
  EXPECT_EQ(xx.TownLines[2].substr(0, 18), "Ccc 3N0405 4W0506@");
  // The history of Berlin begins with local mean time, so some LM period must be there.
  EXPECT_NE(xx.TownLines[2].find("LM,"), std::string::npos);
  EXPECT_EQ(xx.TimeLines, (std::vector<std::string>{"TIME1=0E00ST"}));
  EXPECT_EQ(regions[0].Countries[0].TownLines, (std::vector<std::string>{"Ddd 1S00 2W00@0E00ST@*"}));

  // Now the way back: the files are written and read by T_Towns, the atlas's own reader. The
  // region must be selected before the country, and the country before its town lines are used.
  WriteAtlas(dir_, regions);
  T_Towns towns(dir_.string());
  towns.SelectRegion(0);
  towns.SelectCountry(1);
  std::string name, marker;
  double lat = 0, lon = 0, zone = 0;
  // Starts at another kind than the one expected, so that the check below fails if FindTown leaves
  // it alone.
  TZoneKind kind = zkAR;
  // The line of Bbb holds just a reference to TIME1, so this also shows that the shared time line
  // was written and found again.
  ASSERT_TRUE(towns.FindTown(towns.TownLines[1], name, marker, 0.0, lat, lon, zone, kind));
  EXPECT_EQ(name, "Bbb");
  EXPECT_EQ(zone, 0.0);
  EXPECT_EQ(kind, zkStandard);
}

// Bad content is a FormatError and a file that is not there an IoError. Three failures are tried
// in turn: coordinates, a cut-off zone file and an absent one.
TEST_F(ZoneinfoFixture, BadDatabaseFilesAreNamed) {
  Write("zone.tab", "XX\tnonsense\tEurope/Aaa\n");
  Write("iso3166.tab", "XX\tTestland\n");
  EXPECT_THROW(tools::BuildAtlas(dir_, {}), foundation::FormatError);
  // Good coordinates again, so that the next error can come from the zone file alone.
  Write("zone.tab", "XX\t+0100+00200\tEurope/Aaa\n");
  Write("Europe/Aaa", "TZif2 truncated");
  try {
    tools::BuildAtlas(dir_, {});
    FAIL() << "no error";
  } catch (const foundation::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Europe/Aaa"), std::string::npos) << e.what();
  }
  Write("zone.tab", "XX\t+0100+00200\tEurope/Missing\n");
  EXPECT_THROW(tools::BuildAtlas(dir_, {}), foundation::IoError);
}

// The town list adds to the towns of zone.tab, and this test fixes how the two are merged: which
// duplicates are dropped, when a name gets its division, and which zone a town takes when its own
// is empty or unknown.
TEST_F(ZoneinfoFixture, ListedTownsAreNamedByDivisionAndTakeTheirZone) {
  Write("zone.tab", "XX\t+0100+00200\tEurope/Aaa\nXX\t+0500+00600\tEurope/Ccc\n");
  Write("iso3166.tab", "XX\tTestland\n");
  fs::copy_file(kZoneinfo / "Etc/UTC", dir_ / "Europe/Aaa");
  fs::copy_file(kZoneinfo / "Europe/Berlin", dir_ / "Europe/Ccc");
  const std::vector<tools::ListedTown> listed = {
      {"XX", "AAA", "North", 1.2, 2.1, 500000, true, "Europe/Aaa"},  // zone.tab's Aaa: listed once
      {"XX", "Twin", "North", 1.5, 2.5, 20000, false, "Europe/Aaa"},
      {"XX", "Twin", "South", -1.5, -2.5, 30000, false, "Europe/Ccc"},
      {"XX", "Twin", "Twin", 3.0, 3.0, 40000, false, "Europe/Aaa"},  // the seat of its division
      {"XX", "Same", "East", 4.0, 5.0, 16000, false, "Europe/Aaa"},
      {"XX", "Same", "East", 4.5, 5.5, 26000, false, "Europe/Aaa"},  // the one kept
      {"XX", "Offshore", "", 4.9, 5.9, 15000, false, ""},             // nearest: Ccc
      {"XX", "Unknown", "", 1.1, 2.2, 15000, false, "Europe/Nowhere"},  // nearest: Aaa
      {"XK", "Prishtina", "", 42.67, 21.17, 160000, true, "Europe/Ccc"},
  };
  // XK stands in neither file of the fixture, yet the country must come out as Kosovo.
  const tools::GeneratedAtlas atlas = tools::BuildAtlas(dir_, listed);
  ASSERT_EQ(atlas.Regions.size(), 1u);
  ASSERT_EQ(atlas.Regions[0].Countries.size(), 2u);
  const AtlasCountry& kosovo = atlas.Regions[0].Countries[0];
  EXPECT_EQ(kosovo.Name, "Kosovo");
  EXPECT_EQ(kosovo.Key, "XK");
  const AtlasCountry& xx = atlas.Regions[0].Countries[1];
  std::vector<std::string> firsts;
  // What stands before '@' is the name with the coordinates, the same text as FirstField of a
  // generated town.
  for (const std::string& line : xx.TownLines) firsts.push_back(line.substr(0, line.find('@')));
  // The digits show where a town came from: AAA has the list's 1.2 degrees as 1N1200 and replaces
  // zone.tab's Aaa, while Ccc keeps 5N00 from zone.tab. Same stands at 4N3000, the row with 26000.
  // Two of the Twins get their division, and the one in the division Twin keeps the bare name.
  EXPECT_EQ(firsts, (std::vector<std::string>{"AAA 1N1200 2E0600", "Ccc 5N00 6E00", "Offshore 4N5400 5E5400",
                                              "Same 4N3000 5E3000", "Twin 3N0000 3E0000", "Twin, North 1N3000 2E3000",
                                              "Twin, South 1S3000 2W3000", "Unknown 1N0600 2E1200"}));
  std::map<std::string, std::string> zone_of;
  for (const tools::GeneratedTown& t : atlas.Towns) zone_of[t.FirstField] = t.Zone;
  // Offshore at 4.9, 5.9 lies by Ccc at 5, 6, and Unknown at 1.1, 2.2 by Aaa at 1, 2.
  EXPECT_EQ(zone_of["Offshore 4N5400 5E5400"], "Europe/Ccc");
  EXPECT_EQ(zone_of["Unknown 1N0600 2E1200"], "Europe/Aaa");
  EXPECT_EQ(zone_of["Twin, South 1S3000 2W3000"], "Europe/Ccc");
  // Towns of one zone share one time line.
  EXPECT_EQ(xx.TownLines[0].substr(xx.TownLines[0].find('@')), "@TIME1@*");
  // Entry 7 is Unknown, which shares the line of Aaa although that zone was found by distance.
  EXPECT_EQ(xx.TownLines[7].substr(xx.TownLines[7].find('@')), "@TIME1@*");
  // Ccc shares its history with Offshore and with Twin in the south, so it too gets a time line,
  // the second in the order of the towns.
  EXPECT_EQ(xx.TownLines[1].substr(xx.TownLines[1].find('@')), "@TIME2@*");

  // A country code without a name anywhere is an error and does not give a nameless country.
  EXPECT_THROW(tools::BuildAtlas(dir_, {{"QQ", "Nowhere", "", 1.0, 2.0, 20000, false, "Europe/Aaa"}}),
               foundation::FormatError);
}

TEST_F(ZoneinfoFixture, MalformedTownListLinesAreNamed) {
  const char* lines[] = {
      "XX\tName\tDiv\t1.0\t2.0\t100\t0",                   // a field short
      "xx\tName\tDiv\t1.0\t2.0\t100\t0\tEurope/Aaa",       // country code
      "XX\tNa@me\tDiv\t1.0\t2.0\t100\t0\tEurope/Aaa",      // the field separator of the atlas
      "XX\tN\xC3\xA4me\tDiv\t1.0\t2.0\t100\t0\tEurope/Aaa",  // not ASCII
      "XX\tName\tDiv\t91.0\t2.0\t100\t0\tEurope/Aaa",      // latitude
      "XX\tName\tDiv\t1.0\t2.0x\t100\t0\tEurope/Aaa",      // longitude
      "XX\tName\tDiv\t1.0\t2.0\t100\t2\tEurope/Aaa",       // capital flag
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Write("towns.tsv", std::string("# header\nXX\tGood\t\t1.0\t2.0\t100\t1\tEurope/Aaa\n") + line + "\n");
    try {
      tools::ReadTownList(dir_ / "towns.tsv");
      // FAIL leaves the test function, so the lines after the first one wrongly accepted are not
      // tried.
      FAIL() << "no error";
    } catch (const foundation::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
  }
  // The good line by itself has an empty division and a western longitude, and both must be
  // accepted.
  Write("towns.tsv", "# header\nXX\tGood\t\t1.0\t-2.5\t100\t1\tEurope/Aaa\n");
  const auto towns = tools::ReadTownList(dir_ / "towns.tsv");
  ASSERT_EQ(towns.size(), 1u);
  EXPECT_EQ(towns[0].Longitude, -2.5);
  EXPECT_TRUE(towns[0].Capital);
  EXPECT_THROW(tools::ReadTownList(dir_ / "missing.tsv"), foundation::IoError);
}

// Builds one set of zones with and without a country list, to show what the list decides (name and
// continent) and which exceptions the generator makes on top of it.
TEST_F(ZoneinfoFixture, CountriesAreNamedAndPlacedByTheCountryList) {
  Write("zone.tab",
        "IS\t+6409-02151\tAtlantic/Reykjavik\nGB\t+513030-0000731\tEurope/London\nRU\t+554521+0373704\tEurope/Moscow\n"
        "FJ\t-1808+17825\tPacific/Fiji\nAU\t-3352+15113\tAustralia/Sydney\nTL\t-0833+12535\tAsia/Dili\n"
        "VG\t+1827-06437\tAmerica/Tortola\nVI\t+1821-06456\tAmerica/St_Thomas\nBR\t-2332-04637\tAmerica/Sao_Paulo\n");
  Write("iso3166.tab", "IS\tIceland\nGB\tBritain (UK)\nRU\tRussia\nFJ\tFiji\nAU\tAustralia\nTL\tEast Timor\n"
                       "VG\tVirgin Islands (UK)\nVI\tVirgin Islands (US)\nBR\tBrazil\n");
  for (const char* dir : {"Atlantic", "Pacific", "Australia", "Asia", "America"}) fs::create_directories(dir_ / dir);
  for (const char* zone : {"Atlantic/Reykjavik", "Europe/London", "Europe/Moscow", "Pacific/Fiji", "Australia/Sydney",
                           "Asia/Dili", "America/Tortola", "America/St_Thomas", "America/Sao_Paulo"}) {
    // Every zone gets the same history, as this test looks at names and places alone.
    fs::copy_file(kZoneinfo / "Etc/UTC", dir_ / zone);
  }
  const std::vector<tools::ListedCountry> countries = {
      {"IS", "EU", "Iceland"},           {"GB", "EU", "United Kingdom"},
      {"RU", "AS", "Russia"},            // placed in Europe by the generator
      {"FJ", "OC", "Fiji"},              {"AU", "OC", "Australia"},
      {"TL", "OC", "East Timor"},        // named Timor-Leste by the generator
      {"VG", "NA", "Virgin Islands (British)"}, {"VI", "NA", "Virgin Islands (U.S.)"},  // alike when cut
      {"BR", "SA", "Brazil"},            {"ZZ", "AF", "Unused"},
  };
  // One line of text per country, so that a single comparison covers region, order, name and key.
  auto layout = [](const std::vector<AtlasRegion>& regions) {
    std::vector<std::string> lines;
    for (const AtlasRegion& r : regions) {
      for (const AtlasCountry& c : r.Countries) lines.push_back(r.Name + ": " + c.Name + "@" + c.Key);
    }
    return lines;
  };
  // The list outweighs the zone's own directory: Iceland's zone is Atlantic, but EU puts it under
  // Europe. NA and SA both lead to America, and OC to Australia or the Pacific Ocean. ZZ has no
  // town, so it is left out without an error.
  EXPECT_EQ(layout(tools::BuildAtlas(dir_, {}, countries).Regions),
            (std::vector<std::string>{"America: Brazil@BR", "America: UK Virgin Islands@VG",
                                      "America: US Virgin Islands@VI", "Asia: Timor-Leste@TL",
                                      "Australia: Australia@AU", "Europe: Iceland@IS", "Europe: Russia@RU",
                                      "Europe: United Kingdom@GB", "Pacific Ocean: Fiji@FJ"}));
  // Without a country list: the names of iso3166.tab and the continents of the zones, the alike
  // names of the Virgin Islands again in their shorter forms.
  EXPECT_EQ(layout(tools::BuildAtlas(dir_, {}).Regions),
            (std::vector<std::string>{"America: Brazil@BR", "America: UK Virgin Islands@VG",
                                      "America: US Virgin Islands@VI", "Asia: East Timor@TL",
                                      "Atlantic Ocean: Iceland@IS", "Australia: Australia@AU",
                                      "Europe: Britain (UK)@GB", "Europe: Russia@RU", "Pacific Ocean: Fiji@FJ"}));

  // A country of the atlas missing from the list.
  std::vector<tools::ListedCountry> without_gb = countries;
  // The reverse of ZZ: GB has a town but no entry now, and that is an error.
  std::erase_if(without_gb, [](const tools::ListedCountry& c) { return c.Code == "GB"; });
  try {
    tools::BuildAtlas(dir_, {}, without_gb);
    FAIL() << "no error";
  } catch (const foundation::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("GB"), std::string::npos) << e.what();
  }
  // Names alike in the Country list that have no shorter form, and a shorter form alike with
  // another name: both named in the error.
  const std::vector<std::pair<std::string, std::string>> alike = {
      {"Republic of the North", "Republic of the South"}, {"US Virgin Islands", "Virgin Islands (U.S.)"}};
  for (const auto& [first, second] : alike) {
    SCOPED_TRACE(first + " / " + second);
    std::vector<tools::ListedCountry> renamed = countries;
    for (tools::ListedCountry& c : renamed) {
      // NA moves Iceland to America, beside Brazil, so that the two names meet in one region.
      if (c.Code == "IS") c = {"IS", "NA", first};
      if (c.Code == "BR") c.Name = second;
    }
    try {
      tools::BuildAtlas(dir_, {}, renamed);
      FAIL() << "no error";
    } catch (const foundation::FormatError& e) {
      // The message must give the name in quotes and the region, so that the entry can be found in
      // the list.
      EXPECT_NE(std::string(e.what()).find("'" + first + "'"), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("America"), std::string::npos) << e.what();
    }
  }
  // Names alike only in letter case are alike on the page too.
  std::vector<tools::ListedCountry> cased = countries;
  // SA puts Iceland under America too, where BRAZIL meets Brazil.
  cased[0] = {"IS", "SA", "BRAZIL"};
  EXPECT_THROW(tools::BuildAtlas(dir_, {}, cased), foundation::FormatError);
}

// The same arrangement as for the town list: the bad line is the third, after a header and a good
// one.
TEST_F(ZoneinfoFixture, MalformedCountryListLinesAreNamed) {
  const char* lines[] = {
      "XX\tEU",                      // a field short
      "XX\tEU\tName\tmore",          // a field too many
      "xx\tEU\tName",                // country code
      "XYZ\tEU\tName",               // country code
      "YY\tEU\tOther",               // listed twice (the good line holds YY)
      "XX\tEurope\tName",            // continent
      "XX\tEU\t",                    // no name
      "XX\tEU\tNa@me",               // the index's field separator
      "XX\tEU\t[Name]",              // a region line of the index
      "XX\tEU\tNEW EUROPE",          // a line the index reader skips
      "XX\tEU\tN\xC3\xA4me",         // not ASCII
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    Write("countries.tsv", std::string("# header\nYY\tOC\tGoodland\n") + line + "\n");
    try {
      tools::ReadCountryList(dir_ / "countries.tsv");
      FAIL() << "no error";
    } catch (const foundation::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("line 3"), std::string::npos) << e.what();
    }
  }
  // Apostrophes, blanks and round brackets are allowed in a name, unlike the characters refused
  // above. The entries keep the order of the file.
  Write("countries.tsv", "# header\nYY\tOC\tGoodland\nXX\tSA\tCote d'Ivoire (test)\n");
  const auto countries = tools::ReadCountryList(dir_ / "countries.tsv");
  ASSERT_EQ(countries.size(), 2u);
  EXPECT_EQ(countries[1].Code, "XX");
  EXPECT_EQ(countries[1].Continent, "SA");
  EXPECT_EQ(countries[1].Name, "Cote d'Ivoire (test)");
  EXPECT_THROW(tools::ReadCountryList(dir_ / "missing.tsv"), foundation::IoError);
}

const fs::path kTownList = fs::path("tools") / "atlas_data" / "towns" / "towns.tsv";
const fs::path kCountryList = fs::path("tools") / "atlas_data" / "towns" / "countries.tsv";

// The lists come from the source tree but the zone files from this machine, so the result matches
// the committed atlas just where the tzdata versions agree; CommittedGeneration checks that first.
tools::GeneratedAtlas GenerateFromTheCommittedLists() {
  return tools::BuildAtlas(kZoneinfo, tools::ReadTownList(SourceDir() / kTownList),
                           tools::ReadCountryList(SourceDir() / kCountryList));
}

// The committed atlas as generated on this machine, or nullopt (with the reason) when this machine's
// tzdata is not the version the committed atlas was generated from.
const tools::GeneratedAtlas* CommittedGeneration(std::string& why_not) {
  // Built on the first call and kept to the end of the program, so the tests share one generation
  // and the pointer returned stays valid.
  static const std::optional<tools::GeneratedAtlas> atlas = []() -> std::optional<tools::GeneratedAtlas> {
    const std::string readme = ReadAll(SourceDir() / "data" / "README.md");
    const std::string version = tools::TzdataVersion(kZoneinfo);
    // The line end belongs to the search: without it, a version that is the beginning of a longer
    // one would match too. An empty version would match an empty entry and is refused first.
    if (version.empty() || readme.find("Generated from tzdata version: " + version + "\n") == std::string::npos) {
      return std::nullopt;
    }
    return GenerateFromTheCommittedLists();
  }();
  // Filled in outside the initializer, which runs once, so that each test that skips gets the
  // reason.
  if (!atlas) why_not = "this machine's tzdata (" + tools::TzdataVersion(kZoneinfo) +
                        ") is not the one the committed atlas was generated from";
  return atlas ? &*atlas : nullptr;
}

TEST(GeneratedAtlas, GenerationIsDeterministicAndMatchesTheCommittedFiles) {
  std::string why_not;
  const tools::GeneratedAtlas* first = CommittedGeneration(why_not);
  if (first == nullptr) GTEST_SKIP() << why_not;
  // A fresh generation and not the shared one, so that anything depending on chance or on memory
  // order would show as a difference.
  const tools::GeneratedAtlas second = GenerateFromTheCommittedLists();
  const std::string index = RegionIndexText(first->Regions);
  const std::string town_file = foundation::MultiFileText(TownFileSections(first->Regions));
  EXPECT_EQ(index, RegionIndexText(second.Regions));
  EXPECT_EQ(town_file, foundation::MultiFileText(TownFileSections(second.Regions)));
  // When the two comparisons above hold and these fail, data/ is out of step with the lists or
  // with the generator.
  EXPECT_EQ(index, ReadAll(SourceDir() / "data" / "towns.ndx"));
  EXPECT_EQ(town_file, ReadAll(SourceDir() / "data" / "towns.nd"));
  // Two generations that lost most of their towns would still equal each other.
  EXPECT_GE(first->Towns.size(), 20000u);
}

// The committed index as the page reads it: where a visitor looks for a country, and what the
// Country list shows of its name.
TEST(GeneratedAtlas, CountriesStandUnderTheirContinentsAndNoTwoLookAlike) {
  // Reads the committed files alone, so this test needs no matching tzdata and does not skip.
  T_Towns towns((SourceDir() / "data").string());
  std::map<std::string, std::pair<std::string, std::string>> place_of;  // key -> region, name
  for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
    const std::string region = towns.RegionNames[static_cast<std::size_t>(r)].Name;
    towns.SelectRegion(r);
    // Begun anew for each region: names that look alike are a clash just within one region's list.
    std::map<std::string, std::string> shown;  // as the list shows it, case aside -> name
    for (const auto& country : towns.Countries) {
      // Names are compared as cut to the list's width, so two that differ only beyond the cut
      // count as the same.
      const std::string cut = foundation::ShortenWithDots(country.Name, tools::kCountryListWidth);
      std::string key;
      // tolower is undefined for negative values, which a plain char may hold.
      for (const char c : cut) key += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const auto [other, added] = shown.emplace(key, country.Name);
      EXPECT_TRUE(added) << region << ": '" << country.Name << "' and '" << other->second << "' both show as '"
                         << cut << "'";
      // place_of spans the regions, so a country that stands under two of them fails here.
      EXPECT_TRUE(place_of.emplace(country.Data->Value, std::pair{region, country.Name}).second)
          << country.Data->Value << " listed twice";
    }
  }
  // An exact count, so that a country lost or gained is noticed even if it is not among the
  // examples below.
  EXPECT_EQ(place_of.size(), 248u);
  const std::vector<std::tuple<const char*, const char*, const char*>> expected = {
      {"IS", "Europe", "Iceland"},
      {"GB", "Europe", "United Kingdom"},
      {"BA", "Europe", "Bosnia and Herzegovina"},
      {"CZ", "Europe", "Czechia"},
      {"RU", "Europe", "Russia"},
      {"SJ", "Europe", "Svalbard and Jan Mayen"},
      {"CY", "Europe", "Cyprus"},
      {"XK", "Europe", "Kosovo"},
      {"TR", "Asia", "Turkiye"},
      {"TL", "Asia", "Timor-Leste"},
      {"MV", "Asia", "Maldives"},
      {"MG", "Africa", "Madagascar"},
      {"CV", "Africa", "Cabo Verde"},
      {"CI", "Africa", "Cote d'Ivoire"},
      {"BM", "America", "Bermuda"},
      {"US", "America", "United States"},
      {"VG", "America", "British Virgin Islands"},
      {"VI", "America", "U.S. Virgin Islands"},
      {"AU", "Australia", "Australia"},
      {"NZ", "Pacific Ocean", "New Zealand"},
      {"FJ", "Pacific Ocean", "Fiji"},
      {"AQ", "Antarctica", "Antarctica"},
  };
  for (const auto& [key, region, name] : expected) {
    SCOPED_TRACE(key);
    // Must come before the look-up, as operator[] would add an empty entry for an absent key.
    ASSERT_TRUE(place_of.count(key));
    EXPECT_EQ(place_of[key], (std::pair<std::string, std::string>{region, name}));
  }
}

// The C library's offset (seconds east) and name at local noon of a date in the zone set by TZ.
struct LibcZone {
  long offset;
  bool dst;
  std::string name;
};

LibcZone LibcAtNoon(int year, int month, int day) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = 12;
  // Lets the library decide whether summer time was in force; 0 or 1 would make it read the noon
  // in that time and could move the hour.
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  std::tm local{};
  ::localtime_r(&t, &local);
  // The name is copied, because tm_zone points into data of the library that may change with the
  // next zone.
  return {local.tm_gmtoff, local.tm_isdst > 0, local.tm_zone != nullptr ? local.tm_zone : ""};
}

// Changes the TZ variable for the C library and puts the old state back when destroyed. The
// variable belongs to the whole process, so code relying on local time must not run in another
// thread meanwhile.
class ScopedTz {
 public:
  ScopedTz() {
    const char* tz = std::getenv("TZ");
    // A variable that was not set differs from an empty one, so the destructor removes it instead
    // of writing an empty value.
    had_ = tz != nullptr;
    if (had_) old_ = tz;
  }
  ~ScopedTz() {
    if (had_) {
      ::setenv("TZ", old_.c_str(), 1);
    } else {
      ::unsetenv("TZ");
    }
    ::tzset();
  }
  // The leading colon has the C library take the rest as the name of a zone file. tzset must
  // follow, as localtime_r need not look at the variable again.
  void Set(const std::string& zone) {
    ::setenv("TZ", (":" + zone).c_str(), 1);
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

// Checks bundled towns' zones at local noon of dates against the C library.
class LibcCheck {
 public:
  // Compares one town at noon of a civil date from 1900 to the last year written.
  void Check(T_Towns& towns, const std::string& line, const std::string& zone_name, int year, int month, int day) {
    // CheckAround may step over either end of the range; such a date is passed over and not
    // counted in checked().
    if (year < 1900 || year > tools::kLastRuleYear) return;
    // Loading a zone is needed just when the name changes, and towns checked in a row often share
    // one.
    if (zone_name != current_) {
      tz_.Set(zone_name);
      current_ = zone_name;
    }
    const LibcZone expected = LibcAtNoon(year, month, day);
    SCOPED_TRACE(zone_name + " " + std::to_string(year) + "-" + std::to_string(month) + "-" + std::to_string(day) +
                 ": " + line);
    std::string name, marker;
    double lat = 0, lon = 0, zone = 0;
    TZoneKind kind = zkStandard;
    // Noon is the moment compared because the atlas dates its changes by local noon. A failed
    // ASSERT returns from Check, so the pair is not counted.
    ASSERT_TRUE(towns.FindTown(line, name, marker, foundation::DateToT(year, month, day, 12.0), lat, lon, zone, kind));
    ASSERT_NE(zone, foundation::kUndefined);
    // Where the library says LMT but the atlas has a written offset, as across the date line, the
    // other branch compares the offsets. Mean time in the atlas under another library name fails
    // there.
    if (expected.name == "LMT" && kind == zkMeanLocalTime) {
      // Mean time is the town's own: its longitude (packed D.MMSS) in hours over 15.
      EXPECT_NEAR(foundation::DegMinToDecimal(zone), foundation::DegMinToDecimal(lon) / 15.0, kSecond);
      ++mean_time_;
    } else {
      EXPECT_NE(kind, zkMeanLocalTime);
      // Offsets are written to the minute; the database has a few old ones with seconds.
      const double hours = foundation::DegMinToDecimal(zone);
      // Half a minute in hours, about 0.00833, with a little room for rounding. An offset of
      // 4:56:02 written as 4W56 is 2 seconds off and passes.
      constexpr double kHalfMinute = 0.5 / 60.0 + 1e-9;
      // Where the clock was set back across noon (Kanton, 1937: twelve hours), that noon came twice,
      // and the C library reads it in one of the two offsets: the atlas's must then be the other.
      if (std::fabs(hours - expected.offset / 3600.0) > kHalfMinute && NoonCameIn(year, month, day, hours)) {
        // An atlas offset that is merely wrong does not get here: NoonCameIn asks that the zone
        // really kept it at a noon of that date.
        ++noon_twice_;
      } else {
        EXPECT_NEAR(hours, expected.offset / 3600.0, kHalfMinute);
      }
    }
    ++checked_;
  }
  // The local date (in the time before it) of every change of a zone from 1900 to the last year
  // written, as day numbers.
  static std::vector<std::int64_t> ChangeDays(const std::string& zone) {
    std::vector<std::int64_t> days;
    const ZoneHistory history = tools::ReadZoneFile(kZoneinfo / zone);
    std::int32_t before = history.Initial.UtOffset;
    for (const tools::ZoneTransition& change : history.Transitions) {
      // A change is dated in the offset that ends with it, as in the atlas, so `before` must be
      // moved on after this line and not earlier.
      const std::int64_t local = change.At + before;
      before = change.State.UtOffset;
      // Rounds down for moments before 1970: -1 becomes -86400 / 86400 = day -1, where plain
      // division would give day 0.
      const std::int64_t day = (local >= 0 ? local : local - 86399) / 86400;
      int year = 0, month = 0, date = 0;
      tools::CivilFromDays(day, year, month, date);
      // Stopping here relies on the changes being in order of time; those before 1900 are passed
      // over, as later ones may count.
      if (year > tools::kLastRuleYear) break;
      if (year >= 1900) days.push_back(day);
    }
    return days;
  }
  void CheckAround(T_Towns& towns, const std::string& line, const std::string& zone, std::int64_t day) {
    // A change before noon shows on its own day and one after noon on the next, so three days take
    // in the old and the new rule in both cases.
    for (std::int64_t d = day - 1; d <= day + 1; ++d) {
      int year = 0, month = 0, date = 0;
      tools::CivilFromDays(d, year, month, date);
      Check(towns, line, zone, year, month, date);
    }
  }
  // Whether noon of a date, read in an offset (hours east), was a moment when the zone set by TZ
  // kept that offset.
  static bool NoonCameIn(int year, int month, int day, double hours) {
    // Noon read as UTC less the offset is the moment itself: for 2 hours east, 10:00 UTC.
    const std::time_t at = static_cast<std::time_t>(Utc(year, month, day, 12, 0) - std::llround(hours * 3600.0));
    std::tm local{};
    ::localtime_r(&at, &local);
    // The atlas keeps whole minutes, hence the 30 seconds allowed. The clock must also read 12:00
    // on that very date.
    return std::labs(local.tm_gmtoff - std::lround(hours * 3600.0)) <= 30 && local.tm_mday == day &&
           local.tm_hour == 12 && local.tm_min == 0;
  }
  int checked() const { return checked_; }
  int noon_twice() const { return noon_twice_; }
  int mean_time() const { return mean_time_; }

 private:
  // One second in hours, with a little room for rounding: both the longitude and the zone are
  // packed to whole seconds.
  static constexpr double kSecond = 1.0 / 3600.0 + 1e-9;
  ScopedTz tz_;
  std::string current_;
  int checked_ = 0;
  int mean_time_ = 0;
  int noon_twice_ = 0;
};

// Walks the committed atlas country by country, giving each town line with its generated record.
template <typename OnTown>
void ForEachBundledTown(T_Towns& towns, const tools::GeneratedAtlas& atlas, OnTown on_town) {
  // Holds pointers into atlas.Towns, so the atlas must stay unchanged during the walk. Key and
  // first field together identify a town, as one name may occur in several countries.
  std::map<std::pair<std::string, std::string>, const tools::GeneratedTown*> generated;
  for (const tools::GeneratedTown& t : atlas.Towns) generated[{t.Key, t.FirstField}] = &t;
  for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
    towns.SelectRegion(r);
    for (int c = 0; c < static_cast<int>(towns.Countries.size()); ++c) {
      const std::string key = towns.Countries[static_cast<std::size_t>(c)].Data->Value;
      towns.SelectCountry(c);
      ASSERT_FALSE(towns.TownLines.empty()) << key;
      for (const std::string& line : towns.TownLines) {
        const auto found = generated.find({key, line.substr(0, line.find('@'))});
        // A line of data/ without a generated record ends the walk. ASSERT returns from this
        // function alone, which is why it must return void.
        ASSERT_NE(found, generated.end()) << key << ": " << line;
        on_town(key, line, *found->second);
      }
    }
  }
}

// Compares with the C library on the days around each change of each zone in use, which is where a
// wrongly dated rule would show.
TEST(GeneratedAtlas, AgreesWithTheCLibraryAroundEveryChangeOfEveryHistory) {
  std::string why_not;
  const tools::GeneratedAtlas* atlas = CommittedGeneration(why_not);
  if (atlas == nullptr) GTEST_SKIP() << why_not;
  T_Towns towns((SourceDir() / "data").string());
  LibcCheck check;
  // Towns of one country that refer to one history share it: the first of them stands for all.
  std::set<std::pair<std::string, std::string>> seen;
  std::map<std::string, std::vector<std::int64_t>> change_days;
  ForEachBundledTown(towns, *atlas, [&](const std::string& key, const std::string& line, const tools::GeneratedTown& t) {
    // The second field is the rule text or the name of a shared time line.
    const std::string field = WordAt(2, line, foundation::CharSet{'@'});
    // The zone belongs to the key as well: two zones whose rules are written alike must still each
    // be compared with their own library data.
    if (!seen.insert({key + "/" + t.Zone, field}).second) return;
    // Reads each zone file once, however many countries use the zone.
    auto [days, added] = change_days.try_emplace(t.Zone);
    if (added) days->second = LibcCheck::ChangeDays(t.Zone);
    for (const std::int64_t day : days->second) check.CheckAround(towns, line, t.Zone, day);
  });
  EXPECT_GE(check.checked(), 50000);  // the check must not pass for want of pairs
  RecordProperty("change_day_pairs_checked", check.checked());
}

// The test above takes one town per history; this one samples single towns at random dates, so
// that a town given the wrong zone can be found.
TEST(GeneratedAtlas, AgreesWithTheCLibraryForTownsOfEveryCountry) {
  std::string why_not;
  const tools::GeneratedAtlas* atlas = CommittedGeneration(why_not);
  if (atlas == nullptr) GTEST_SKIP() << why_not;
  std::map<std::string, std::string> capital_zone;
  for (const tools::GeneratedTown& t : atlas->Towns) {
    // emplace keeps the first entry, so a country with several capitals goes by the first one
    // listed.
    if (t.Capital) capital_zone.emplace(t.Key, t.Zone);
  }
  T_Towns towns((SourceDir() / "data").string());
  LibcCheck check;
  // A fixed start, so that a failure comes again when the test is repeated.
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    // The multiplication is meant to wrap at 32 bits. The lowest eight bits are dropped because in
    // such a generator they repeat after few steps.
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  std::map<std::string, std::vector<std::int64_t>> change_days;
  std::map<std::string, int> sampled, sampled_apart;
  int apart_checked = 0;
  std::set<std::string> countries;
  ForEachBundledTown(towns, *atlas, [&](const std::string& key, const std::string& line, const tools::GeneratedTown& t) {
    const auto capital = capital_zone.find(key);
    // A country without a listed capital has no town counted as apart.
    const bool apart = capital != capital_zone.end() && capital->second != t.Zone;
    // The first towns of every country, then one in 40; towns away from the capital's zone more often.
    int& count = apart ? sampled_apart[key] : sampled[key];
    // The first four towns of either group are taken without a draw; after them a draw of 0 out of
    // 10 or 40 lets a town in.
    if (count >= 4 && next(apart ? 10 : 40) != 0) return;
    ++count;
    countries.insert(key);
    const int before = check.checked();
    for (int k = 0; k < 3; ++k) {
      // Years run from 1900 to 2037, and days stop at 28, so each date exists in every month.
      check.Check(towns, line, t.Zone, 1900 + static_cast<int>(next(138)), 1 + static_cast<int>(next(12)),
                  1 + static_cast<int>(next(28)));
    }
    auto [days, added] = change_days.try_emplace(t.Zone);
    if (added) days->second = LibcCheck::ChangeDays(t.Zone);
    // A zone without changes in the range has no day to pick, and next(0) would divide by zero.
    if (!days->second.empty()) check.CheckAround(towns, line, t.Zone, days->second[next(days->second.size())]);
    // Counts what Check really compared, since dates out of range add nothing.
    if (apart) apart_checked += check.checked() - before;
  });
  // Lower bounds for the sample, so that the test cannot pass with whole countries, towns away
  // from the capital or mean time left out.
  EXPECT_GE(countries.size(), 240u);
  EXPECT_GE(check.checked(), 3000);
  EXPECT_GE(apart_checked, 300);
  EXPECT_GE(check.mean_time(), 20);
  RecordProperty("pairs_checked", check.checked());
  RecordProperty("pairs_away_from_the_capitals_zone", apart_checked);
  RecordProperty("mean_time_pairs_checked", check.mean_time());
  RecordProperty("pairs_whose_noon_came_twice", check.noon_twice());
}

// The zone of a bundled town at noon of a date, found by country key and display name.
std::optional<double> BundledZoneAtNoon(const std::string& key, const std::string& town, int year, int month,
                                        int day) {
  // Loads the atlas anew on each call, which keeps the cases independent of any earlier selection.
  T_Towns towns((SourceDir() / "data").string());
  for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
    towns.SelectRegion(r);
    for (int c = 0; c < static_cast<int>(towns.Countries.size()); ++c) {
      if (towns.Countries[static_cast<std::size_t>(c)].Data->Value != key) continue;
      towns.SelectCountry(c);
      for (const std::string& line : towns.TownLines) {
        std::string name, marker;
        double lat = 0, lon = 0, zone = 0;
        TZoneKind kind = zkStandard;
        // FindTown fills in the name, so it must run before the comparison. The first match wins,
        // and the zone is returned packed as H.MM.
        if (towns.FindTown(line, name, marker, foundation::DateToT(year, month, day, 12.0), lat, lon, zone, kind) &&
            name == town) {
          return zone;
        }
      }
    }
  }
  return std::nullopt;
}

// Fixed dates with known answers, read from the committed files without the C library or the
// generator, so this test runs whatever tzdata the machine has.
TEST(GeneratedAtlas, TownsAndChangeDaysGiveTheZoneInForceAtNoon) {
  struct Case {
    const char* key;
    const char* town;
    int year, month, day;
    double zone;  // packed H.MM
  };
  // The pairs of dates sit on either side of a change or on its day: a change in the early morning
  // already holds at that day's noon. In packed form 5.30 is five hours and thirty minutes, not
  // 5.3 hours.
  const Case cases[] = {
      {"DE", "Berlin", 1980, 4, 5, 1.0},     {"DE", "Berlin", 1980, 4, 6, 2.0},  // summer time from 02:00
      {"DE", "Berlin", 1980, 9, 27, 2.0},    {"DE", "Berlin", 1980, 9, 28, 1.0},
      {"DE", "Berlin", 1947, 6, 1, 3.0},     // double summer time
      {"US", "New York", 1991, 4, 7, -4.0},  {"US", "New York", 1991, 10, 27, -5.0},
      {"AU", "Sydney", 2019, 10, 6, 11.0},   {"AU", "Sydney", 2019, 4, 7, 10.0},
      {"CA", "Montreal", 2020, 1, 15, -5.0}, {"CA", "Montreal", 2020, 7, 15, -4.0},
      {"CA", "Ottawa", 2020, 7, 15, -4.0},   {"DE", "Munich", 2020, 7, 15, 2.0},
      {"US", "Springfield, IL", 2020, 1, 15, -6.0}, {"US", "Springfield, MA", 2020, 1, 15, -5.0},
      {"US", "Phoenix", 2020, 7, 15, -7.0},  {"IN", "Mumbai", 2020, 7, 15, 5.30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.town) + " " + std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    const auto zone = BundledZoneAtNoon(c.key, c.town, c.year, c.month, c.day);
    // Ends the test when a town is not found, as the value is read in the next line.
    ASSERT_TRUE(zone.has_value());
    EXPECT_NEAR(*zone, c.zone, 1e-9);
  }
}

}  // namespace
}  // namespace natalfit::atlas
