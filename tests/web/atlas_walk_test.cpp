// Every town of the bundled atlas through the form: what choosing a town fills in must be what
// "Calculate!" accepts, and read back as the offset and coordinates the atlas gave.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "atlas/towns.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "tests/fixtures/source_dir.h"
#include "web/form_fields.h"
#include "web/main_form.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
// GCC announces these two sanitizers with predefined macros, while Clang answers through
// __has_feature, so both ways have to lead to the same switch.
#define NATALFIT_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(undefined_behavior_sanitizer)
// The feature tests sit in an #if of their own because a preprocessor without __has_feature could
// not parse the call, even behind a defined() check on the same line.
#define NATALFIT_TEST_SANITIZED 1
#endif
#endif

namespace natalfit::web {
namespace {

// Under a sanitizer the walk takes every town of one in this many; the plain build takes all.
#ifdef NATALFIT_TEST_SANITIZED
constexpr std::size_t kTownStride = 13;
#else
// A stride of 1 also turns on the two coverage checks at the end of the test, which a sampled walk
// might fail by missing the few towns they need.
constexpr std::size_t kTownStride = 1;
#endif

// Month counts from 1 here and goes to DateToT as it stands; it is not a list index of the form.
struct TDate {
  int Year, Month, Day;
};

// Local mean time before any standard time, the first standard times, the summer times with
// 20 minutes (1916, 1934, 1937), war time, and today.
constexpr TDate kDates[] = {{1700, 6, 1}, {1800, 6, 1}, {1845, 6, 1}, {1880, 6, 1}, {1900, 6, 1}, {1916, 7, 1},
                            {1934, 6, 1}, {1937, 6, 1}, {1943, 7, 1}, {1970, 6, 1}, {2000, 6, 1}, {2026, 6, 1}};

// Seconds of time for the zone, seconds of arc for the coordinates.
double Seconds(double packed) { return foundation::DegMinToDecimal(packed) * 3600.0; }

// Each town-date takes one round trip: FindTown gives packed numbers, ShowCoordinate writes them
// into the form's text and side lists, ReadPlaceField reads those back, and the result is compared
// with what the atlas gave. Failures are counted rather than asserted inside the loops, so one bad
// town does not hide the rest.
TEST(FormAtlasWalk, EveryTownOnEveryDateReadsBackAsTheAtlasGaveIt) {
  const std::string data = (fixtures::SourceDir() / "data").string() + "/";
  atlas::T_Towns towns(data);
  TFormEnvironment env;
  env.DataDir = data;
  TformMain form(env);

  std::size_t town_count = 0;
  std::size_t walked = 0;
  std::size_t refused = 0;
  std::size_t misread = 0;
  std::size_t beyond_15_hours = 0;
  std::size_t seconds_of_60 = 0;
  std::set<std::string> refused_towns;
  std::map<int, std::size_t> refused_by_year;
  std::vector<std::string> examples;
  // Refusals and misreadings share these twelve places; the counters go on after the list is full.
  const auto note = [&](const std::string& what) {
    if (examples.size() < 12) examples.push_back(what);
  };

  for (int r = 0; r < static_cast<int>(towns.RegionNames.size()); ++r) {
    // The selections must go from region to country, since the country list and then the town
    // lines are read from what was selected last.
    towns.SelectRegion(r);
    for (int c = 0; c < static_cast<int>(towns.Countries.size()); ++c) {
      towns.SelectCountry(c);
      const std::string& key = towns.Countries[static_cast<std::size_t>(c)].Data->Value;
      EXPECT_FALSE(towns.TownLines.empty()) << key;
      // town_count runs on across countries and also advances for skipped towns, so a stride of 13
      // takes towns 0, 13, 26 and so on of the whole atlas, not the first town of every country.
      for (std::size_t i = 0; i < towns.TownLines.size(); ++i, ++town_count) {
        if (town_count % kTownStride != 0) continue;
        const std::string& line = towns.TownLines[i];
        for (const TDate& d : kDates) {
          // A line without '@' is named in full, because substr accepts npos as its length.
          const std::string where = key + " " + line.substr(0, line.find('@')) + " on " + std::to_string(d.Year) +
                                    "-" + std::to_string(d.Month) + "-" + std::to_string(d.Day);
          std::string name, marker;
          double latitude = 0.0, longitude = 0.0, zone = 0.0;
          atlas::TZoneKind kind = atlas::zkStandard;
          ++walked;
          if (!towns.FindTown(line, name, marker, foundation::DateToT(d.Year, d.Month, d.Day, 12.0), latitude,
                              longitude, zone, kind) ||
              foundation::IsUndefined(zone)) {
            // This refusal comes before anything is typed, so it is missing from refused_by_year,
            // and the yearly figures may add up to less than refused.
            ++refused;
            refused_towns.insert(key + " " + line);
            note(where + ": the atlas gives no place or no zone");
            continue;
          }
          form.ShowCoordinate(*form.IWEdit1, *form.IWComboBox12, latitude);
          form.ShowCoordinate(*form.IWEdit6, *form.IWComboBox13, longitude);
          form.ShowCoordinate(*form.IWEdit7, *form.IWComboBox14, zone);
          const std::string zone_text = form.IWEdit7->Text;
          if (std::fabs(Seconds(zone)) > 15 * 3600.0) ++beyond_15_hours;
          // The size check comes first because size() - 2 would wrap round on a shorter text and
          // make compare throw.
          if (zone_text.size() > 2 && zone_text.compare(zone_text.size() - 2, 2, "60") == 0) ++seconds_of_60;

          TProblems problems;
          const auto lat = ReadPlaceField(TPlaceField::Latitude, form.IWEdit1->Text, form.IWComboBox12->ItemIndex(),
                                          problems);
          const auto lon = ReadPlaceField(TPlaceField::Longitude, form.IWEdit6->Text,
                                          form.IWComboBox13->ItemIndex(), problems);
          const auto read_zone = ReadPlaceField(TPlaceField::Zone, zone_text, form.IWComboBox14->ItemIndex(), problems);
          // All three readings add to one list, so an empty list means that each of them holds a
          // value; the dereferences below depend on this check.
          if (!problems.empty()) {
            ++refused;
            ++refused_by_year[d.Year];
            refused_towns.insert(key + " " + line);
            note(where + ": zone " + zone_text + ": " + ProblemsMessage(problems));
            continue;
          }
          // Packed values cannot be subtracted directly: 2.0460 and 2.05 are the same offset but
          // differ as numbers. In seconds they agree, and one second of slack covers the rounding
          // to four decimals on the form.
          if (std::fabs(Seconds(*read_zone) - Seconds(zone)) > 1.0 ||
              std::fabs(Seconds(*lat) - Seconds(latitude)) > 1.0 ||
              std::fabs(Seconds(*lon) - Seconds(longitude)) > 1.0) {
            ++misread;
            note(where + ": zone " + zone_text + " read as " + std::to_string(*read_zone) + ", atlas " +
                 std::to_string(zone));
          }
        }
      }
    }
  }
  std::string shown;
  for (const std::string& e : examples) shown += "\n  " + e;
  EXPECT_EQ(refused, 0u) << "in " << refused_towns.size() << " towns, for example:" << shown;
  EXPECT_EQ(misread, 0u) << shown;
  // An atlas without towns would leave both failure counts at zero and pass unnoticed.
  EXPECT_GT(walked, 0u);
  if (kTownStride == 1) {
    // The walk met the zones that need the wider reading; without them it would prove little.
    EXPECT_GT(beyond_15_hours, 0u);
    EXPECT_GT(seconds_of_60, 0u);
  }
  RecordProperty("towns", static_cast<int>(town_count));
  RecordProperty("town_dates_walked", static_cast<int>(walked));
  RecordProperty("town_dates_refused", static_cast<int>(refused));
  RecordProperty("towns_refused", static_cast<int>(refused_towns.size()));
  RecordProperty("town_dates_beyond_15_hours", static_cast<int>(beyond_15_hours));
  RecordProperty("town_dates_with_seconds_of_60", static_cast<int>(seconds_of_60));
  std::cout << "walked " << walked << " town-dates of " << town_count << " towns; refused " << refused << " in "
            << refused_towns.size() << " towns; beyond 15 h " << beyond_15_hours << ", seconds of 60 "
            << seconds_of_60 << "\n";
  for (const auto& [year, n] : refused_by_year) std::cout << "  refused in " << year << ": " << n << "\n";
}

}  // namespace
}  // namespace natalfit::web
