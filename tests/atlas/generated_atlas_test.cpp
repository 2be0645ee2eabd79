// The atlas generated from the time-zone database: the generator's reading of zone histories, and
// the committed atlas in data/ checked against the C library's own zone data.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/atlas_writer.h"
#include "atlas/towns.h"
#include "foundation/multi_file_writer.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/text.h"
#include "foundation/time_scale.h"
#include "tools/atlas_data/atlas_model.h"
#include "tools/atlas_data/zoneinfo.h"

namespace natalfit::atlas {
namespace {

namespace fs = std::filesystem;
using tools::ZoneHistory;
using tools::ZoneState;
using foundation::WordAt;

const fs::path kZoneinfo = "/usr/share/zoneinfo";

fs::path SourceDir() {
  const char* dir = std::getenv("NATALFIT_SOURCE_DIR");
  return dir != nullptr ? fs::path(dir) : fs::path(NATALFIT_FALLBACK_SOURCE_DIR);
}

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::int64_t Utc(int year, int month, int day, int hour, int minute) {
  std::tm tm{};
  tm.tm_year = year - 1900;
  tm.tm_mon = month - 1;
  tm.tm_mday = day;
  tm.tm_hour = hour;
  tm.tm_min = minute;
  return static_cast<std::int64_t>(::timegm(&tm));
}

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
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, -74.0)),
            "4W56LM,11/18/1883 5W00ST,03/30/1918 5W00SZ,10/26/1918 5W00ST,02/08/1942 5W00SZ,"
            "09/29/1945 5W00ST,03/31/1950 5W00DZ,08/31/1950 5W30SZ,12/31/1950 6W00ST,04/30/1952 5W00SZ");
}

TEST(RulePeriodsOf, ChangesAtOrBeforeLocalNoonAreDatedTheDayBefore) {
  ZoneHistory h;
  h.Initial = {3600, false, "CET"};
  h.Transitions = {
      {Utc(1992, 3, 29, 1, 0), {7200, true, "CEST"}},    // 02:00 local: noon of the 29th is summer time
      {Utc(1992, 6, 1, 23, 30), {3600, false, "CET"}},   // 00:30 on 2 June in the time before it
      {Utc(1992, 7, 1, 11, 0), {7200, true, "CEST"}},    // 12:00 local exactly
      {Utc(1992, 9, 27, 11, 1), {3600, false, "CET"}},   // 13:01 local: noon of the 27th is still summer
  };
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, 15.0)),
            "1E00ST,03/28/1992 1E00SZ,06/01/1992 1E00ST,06/30/1992 1E00SZ,09/27/1992 1E00ST");
}

TEST(RulePeriodsOf, AChangeUndoneBeforeNoonIsNotWritten) {
  ZoneHistory h;
  h.Initial = {3600, false, "CET"};
  // In force from 13:00 on the 10th to 09:00 on the 11th: never at a noon.
  h.Transitions = {{Utc(1992, 5, 10, 12, 0), {7200, true, "CEST"}}, {Utc(1992, 5, 11, 7, 0), {3600, false, "CET"}},
                   {Utc(1992, 5, 20, 20, 0), {7200, true, "CEST"}}};
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, 15.0)), "1E00ST,05/20/1992 1E00SZ");
}

TEST(RulePeriodsOf, MeanTimeAcrossTheDateLineIsWrittenAsStandardTime) {
  ZoneHistory h;
  h.Initial = {50424, false, "LMT"};  // +14:00:24 at 149 W: the Asian side of the date line
  h.Transitions = {{Utc(1867, 10, 19, 0, 0), {-35976, false, "LMT"}}, {Utc(1900, 8, 20, 22, 0), {-36000, false, "AST"}}};
  EXPECT_EQ(ZoneRuleText(tools::RulePeriodsOf(h, -149.9)), "14E00ST,10/19/1867 10W00LM,08/20/1900 10W00ST");
}

TEST(AtlasData, WordsAndNames) {
  EXPECT_NEAR(tools::LongitudeDegrees("-0740023"), -(74 + 23 / 3600.0), 1e-12);
  EXPECT_NEAR(tools::LongitudeDegrees("+00131"), 1 + 31 / 60.0, 1e-12);
  EXPECT_EQ(tools::LatitudeWord("+4042"), "40N42");
  EXPECT_EQ(tools::LatitudeWord("-084800"), "8S4800");
  EXPECT_EQ(tools::LongitudeWord("-0740023"), "74W0023");
  EXPECT_EQ(tools::LongitudeWord("+00131"), "1E31");
  EXPECT_EQ(tools::TownNameOf("America/Argentina/Buenos_Aires"), "Buenos Aires");
  EXPECT_EQ(tools::AsciiName("C\xC3\xB4te d'Ivoire"), "Cote d'Ivoire");
  EXPECT_EQ(tools::AsciiName("\xC3\x85land Islands"), "Aland Islands");
  EXPECT_THROW(tools::AsciiName("\xE2\x82\xAC"), foundation::FormatError);
}

class ZoneinfoFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() / (std::string("natalfit_zoneinfo_") + info->name() + "_" +
                                        std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "Europe");
  }
  void TearDown() override { fs::remove_all(dir_); }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

TEST_F(ZoneinfoFixture, SharedHistoriesBecomeTimeLines) {
  Write("zone.tab", "# comment\nXX\t+0100+00200\tEurope/Aaa\nXX\t+0200+00300\tEurope/Bbb\n"
                    "XX\t+030405-0040506\tEurope/Ccc\nYY\t-0100-00200\tEurope/Ddd\n");
  Write("iso3166.tab", "XX\tTestland\nYY\tOtherland\n");
  for (const char* zone : {"Europe/Aaa", "Europe/Bbb", "Europe/Ddd"}) fs::copy_file(kZoneinfo / "Etc/UTC", dir_ / zone);
  fs::copy_file(kZoneinfo / "Europe/Berlin", dir_ / "Europe/Ccc");

  const auto regions = tools::BuildAtlas(dir_);
  ASSERT_EQ(regions.size(), 1u);
  EXPECT_EQ(regions[0].Name, "Europe");
  ASSERT_EQ(regions[0].Countries.size(), 2u);
  const AtlasCountry& xx = regions[0].Countries[1];
  EXPECT_EQ(xx.Name, "Testland");
  ASSERT_EQ(xx.TownLines.size(), 3u);
  EXPECT_EQ(xx.TownLines[0], "Aaa 1N00 2E00@TIME1@*");
  EXPECT_EQ(xx.TownLines[1], "Bbb 2N00 3E00@TIME1@*");
  EXPECT_EQ(xx.TownLines[2].substr(0, 18), "Ccc 3N0405 4W0506@");
  EXPECT_NE(xx.TownLines[2].find("LM,"), std::string::npos);
  EXPECT_EQ(xx.TimeLines, (std::vector<std::string>{"TIME1=0E00ST"}));
  EXPECT_EQ(regions[0].Countries[0].TownLines, (std::vector<std::string>{"Ddd 1S00 2W00@0E00ST@*"}));

  WriteAtlas(dir_, regions);
  T_Towns towns(dir_.string());
  towns.SelectRegion(0);
  towns.SelectCountry(1);
  std::string name, marker;
  double lat = 0, lon = 0, zone = 0;
  TZoneKind kind = zkAR;
  ASSERT_TRUE(towns.FindTown(towns.TownLines[1], name, marker, 0.0, lat, lon, zone, kind));
  EXPECT_EQ(name, "Bbb");
  EXPECT_EQ(zone, 0.0);
  EXPECT_EQ(kind, zkStandard);
}

TEST_F(ZoneinfoFixture, BadDatabaseFilesAreNamed) {
  Write("zone.tab", "XX\tnonsense\tEurope/Aaa\n");
  Write("iso3166.tab", "XX\tTestland\n");
  EXPECT_THROW(tools::BuildAtlas(dir_), foundation::FormatError);
  Write("zone.tab", "XX\t+0100+00200\tEurope/Aaa\n");
  Write("Europe/Aaa", "TZif2 truncated");
  try {
    tools::BuildAtlas(dir_);
    FAIL() << "no error";
  } catch (const foundation::FormatError& e) {
    EXPECT_NE(std::string(e.what()).find("Europe/Aaa"), std::string::npos) << e.what();
  }
  Write("zone.tab", "XX\t+0100+00200\tEurope/Missing\n");
  EXPECT_THROW(tools::BuildAtlas(dir_), foundation::IoError);
}

TEST(GeneratedAtlas, GenerationIsDeterministicAndMatchesTheCommittedFiles) {
  const auto first = tools::BuildAtlas(kZoneinfo);
  const auto second = tools::BuildAtlas(kZoneinfo);
  const std::string index = RegionIndexText(first);
  const std::string town_file = foundation::MultiFileText(TownFileSections(first));
  EXPECT_EQ(index, RegionIndexText(second));
  EXPECT_EQ(town_file, foundation::MultiFileText(TownFileSections(second)));

  const std::string readme = ReadAll(SourceDir() / "data" / "README.md");
  const std::string tzdata = ReadAll(kZoneinfo / "tzdata.zi");
  const std::string version = tzdata.substr(0, tzdata.find('\n'));  // "# version 2025b"
  const std::string name = version.substr(version.rfind(' ') + 1);
  if (name.empty() || readme.find("Generated from tzdata version: " + name + "\n") == std::string::npos) {
    GTEST_SKIP() << "this machine's tzdata (" << version << ") is not the one the atlas was generated from";
  }
  EXPECT_EQ(index, ReadAll(SourceDir() / "data" / "towns.ndx"));
  EXPECT_EQ(town_file, ReadAll(SourceDir() / "data" / "towns.nd"));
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
  tm.tm_isdst = -1;
  const std::time_t t = std::mktime(&tm);
  std::tm local{};
  ::localtime_r(&t, &local);
  return {local.tm_gmtoff, local.tm_isdst > 0, local.tm_zone != nullptr ? local.tm_zone : ""};
}

class ScopedTz {
 public:
  ScopedTz() {
    const char* tz = std::getenv("TZ");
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
  void Set(const std::string& zone) {
    ::setenv("TZ", (":" + zone).c_str(), 1);
    ::tzset();
  }

 private:
  bool had_ = false;
  std::string old_;
};

TEST(GeneratedAtlas, AgreesWithTheCLibraryAtNoonAwayFromChangeDays) {
  // Our atlas writes offsets to the minute; the database has a few with seconds.
  constexpr double kHourTolerance = 0.5 / 60.0 + 1e-9;
  constexpr double kMeanTimeTolerance = 25.0 / 60.0;

  std::map<std::pair<std::string, std::string>, tools::ZoneTabEntry> zone_of;  // (country, town) -> zone
  for (const auto& z : tools::ReadZoneTab(kZoneinfo / "zone.tab")) zone_of[{z.Country, tools::TownNameOf(z.Zone)}] = z;

  T_Towns towns((SourceDir() / "data").string());
  ScopedTz tz;
  std::uint32_t seed = 12345;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  int towns_seen = 0;  // every one of them must be a zone of zone.tab
  int checked = 0;
  int mean_time_checked = 0;
  for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
    towns.SelectRegion(r);
    for (int c = 0; c < static_cast<int>(towns.Countries.size()); ++c) {
      const std::string key = towns.Countries[static_cast<std::size_t>(c)].Data->Value;
      towns.SelectCountry(c);
      ASSERT_FALSE(towns.TownLines.empty()) << key;
      for (const std::string& line : towns.TownLines) {
        ++towns_seen;
        std::string name, marker;
        double lat = 0, lon = 0, zone = 0;
        TZoneKind kind = zkStandard;
        ASSERT_TRUE(towns.FindTown(line, name, marker, 0.0, lat, lon, zone, kind)) << line;
        const auto found = zone_of.find({key, name});
        ASSERT_NE(found, zone_of.end()) << key << " " << name;
        const tools::ZoneTabEntry& entry = found->second;
        double expected_lat = 0, expected_lon = 0;
        ASSERT_TRUE(T_Towns::ParseCoordinate(tools::LatitudeWord(entry.Latitude), expected_lat));
        ASSERT_TRUE(T_Towns::ParseCoordinate(tools::LongitudeWord(entry.Longitude), expected_lon));
        EXPECT_EQ(lat, expected_lat) << line;
        EXPECT_EQ(lon, expected_lon) << line;

        tz.Set(entry.Zone);
        for (int k = 0; k < 2; ++k) {
          const int year = 1850 + static_cast<int>(next(175));  // 1850..2024: settled history
          const int month = 1 + static_cast<int>(next(12));
          const int day = 2 + static_cast<int>(next(26));
          const LibcZone before = LibcAtNoon(year, month, day - 1);
          const LibcZone at = LibcAtNoon(year, month, day);
          const LibcZone after = LibcAtNoon(year, month, day + 1);
          if (before.offset != at.offset || after.offset != at.offset) continue;
          SCOPED_TRACE(entry.Zone + " " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                       std::to_string(day));
          ASSERT_TRUE(towns.FindTown(line, name, marker, foundation::DateToT(year, month, day, 12.0), lat, lon,
                                     zone, kind));
          ASSERT_NE(zone, foundation::kUndefined);
          if (at.name == "LMT" && kind != zkStandard) {
            // Our mean time is the town's own; the database's is that of the town its zone is named
            // after, for a few zones a neighbouring one up to 20 minutes of time away. Mean time
            // across the date line is written as standard time and checked as such.
            EXPECT_EQ(kind, zkMeanLocalTime);
            EXPECT_NEAR(foundation::DegMinToDecimal(zone), at.offset / 3600.0, kMeanTimeTolerance);
            ++mean_time_checked;
            continue;
          }
          EXPECT_NEAR(foundation::DegMinToDecimal(zone), at.offset / 3600.0, kHourTolerance);
          if (kind == zkSummer || kind == zkDoubleSummer) {
            EXPECT_TRUE(at.dst);
          }
          ++checked;
        }
      }
    }
  }
  EXPECT_GT(towns_seen, 400);
  EXPECT_GE(checked, 300);  // the check must not pass for want of pairs
  EXPECT_GE(mean_time_checked, 20);
  RecordProperty("pairs_checked", checked);
  RecordProperty("mean_time_pairs_checked", mean_time_checked);
}


// Every bundled town with the zone it was generated from.
struct BundledTown {
  std::string Key;
  std::string Line;  // with its zone field replaced by the rule it refers to
  std::string Zone;
};

std::vector<BundledTown> BundledTowns(T_Towns& towns) {
  std::map<std::pair<std::string, std::string>, std::string> zone_of;  // (country, town) -> zone
  for (const auto& z : tools::ReadZoneTab(kZoneinfo / "zone.tab")) zone_of[{z.Country, tools::TownNameOf(z.Zone)}] = z.Zone;
  std::vector<BundledTown> all;
  for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
    towns.SelectRegion(r);
    for (int c = 0; c < static_cast<int>(towns.Countries.size()); ++c) {
      const std::string key = towns.Countries[static_cast<std::size_t>(c)].Data->Value;
      towns.SelectCountry(c);
      for (const std::string& line : towns.TownLines) {
        const std::string first = line.substr(0, line.find('@'));
        const auto found = zone_of.find({key, TownDisplayName(first)});
        std::string rule;
        towns.ResolveZoneRule(WordAt(2, line, foundation::CharSet{'@'}), rule);
        all.push_back({key, first + '@' + rule + "@*", found == zone_of.end() ? "" : found->second});
      }
    }
  }
  return all;
}

TEST(GeneratedAtlas, AgreesWithTheCLibraryAroundEveryChange) {
  constexpr double kHourTolerance = 0.5 / 60.0 + 1e-9;
  T_Towns towns((SourceDir() / "data").string());
  ScopedTz tz;
  // Towns of one country that refer to one history share it: one of them stands for all.
  std::map<std::pair<std::string, std::string>, const BundledTown*> histories;
  const std::vector<BundledTown> all = BundledTowns(towns);
  for (const BundledTown& town : all) {
    ASSERT_FALSE(town.Zone.empty()) << town.Line;
    const std::string field = WordAt(2, town.Line, foundation::CharSet{'@'});
    histories.emplace(std::make_pair(town.Key + "/" + town.Zone, field), &town);
  }
  int checked = 0;
  for (const auto& [id, town] : histories) {
    tz.Set(town->Zone);
    const ZoneHistory history = tools::ReadZoneFile(kZoneinfo / town->Zone);
    std::int32_t before = history.Initial.UtOffset;
    for (const tools::ZoneTransition& change : history.Transitions) {
      const std::int64_t local = change.At + before;
      before = change.State.UtOffset;
      const std::int64_t day = (local >= 0 ? local : local - 86399) / 86400;
      int year = 0, month = 0, date = 0;
      tools::CivilFromDays(day, year, month, date);
      if (year < 1900) continue;
      if (year > tools::kLastRuleYear) break;
      for (std::int64_t d = day - 1; d <= day + 1; ++d) {
        tools::CivilFromDays(d, year, month, date);
        const LibcZone expected = LibcAtNoon(year, month, date);
        if (expected.name == "LMT") continue;  // mean time is the town's own: checked elsewhere
        SCOPED_TRACE(town->Zone + " " + std::to_string(year) + "-" + std::to_string(month) + "-" +
                     std::to_string(date) + ": " + town->Line);
        std::string name, marker;
        double lat = 0, lon = 0, zone = 0;
        TZoneKind kind = zkStandard;
        ASSERT_TRUE(towns.FindTown(town->Line, name, marker, foundation::DateToT(year, month, date, 12.0), lat,
                                   lon, zone, kind));
        ASSERT_NE(zone, foundation::kUndefined);
        EXPECT_NEAR(foundation::DegMinToDecimal(zone), expected.offset / 3600.0, kHourTolerance);
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 10000);  // the check must not pass for want of pairs
  RecordProperty("change_day_pairs_checked", checked);
}


// The zone of a bundled town at noon of a date, found by country key and display name.
std::optional<double> BundledZoneAtNoon(const std::string& key, const std::string& town, int year, int month,
                                        int day) {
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
        if (towns.FindTown(line, name, marker, foundation::DateToT(year, month, day, 12.0), lat, lon, zone, kind) &&
            name == town) {
          return zone;
        }
      }
    }
  }
  return std::nullopt;
}

TEST(GeneratedAtlas, ChangeDaysGiveTheZoneInForceAtNoon) {
  struct Case {
    const char* key;
    const char* town;
    int year, month, day;
    double zone;  // packed H.MM
  };
  const Case cases[] = {
      {"DE", "Berlin", 1980, 4, 5, 1.0},     {"DE", "Berlin", 1980, 4, 6, 2.0},  // summer time from 02:00
      {"DE", "Berlin", 1980, 9, 27, 2.0},    {"DE", "Berlin", 1980, 9, 28, 1.0},
      {"US", "New York", 1991, 4, 7, -4.0},  {"US", "New York", 1991, 10, 27, -5.0},
      {"AU", "Sydney", 2019, 10, 6, 11.0},   {"AU", "Sydney", 2019, 4, 7, 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.town) + " " + std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                 std::to_string(c.day));
    const auto zone = BundledZoneAtNoon(c.key, c.town, c.year, c.month, c.day);
    ASSERT_TRUE(zone.has_value());
    EXPECT_NEAR(*zone, c.zone, 1e-9);
  }
}

}  // namespace
}  // namespace natalfit::atlas
