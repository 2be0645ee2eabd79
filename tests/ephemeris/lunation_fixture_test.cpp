// The lunation objects of the chart (the eclipses before and after birth with their moments, and the
// prenatal new moon) for 1,000 births from 1800 to 2100 at latitudes up to 66 degrees, both eclipse
// search modes and both grid sizes, equal to the values in data/lunations.txt within rounding.
//
// The file was written by this test from an implementation that computed every sample of every
// search in full, with the C library's sine, cosine and arctangent. The engine's own lie within about
// an ulp of those, and a search carries that into the last bits of what it finds: a longitude may
// differ from its recording by at most kTolerance degree and a moment by kTolerance day, where a
// search that stopped at another sample, or an eclipse taken or refused otherwise, would differ by
// far more. Any faster search must stay within that. To write it again (only after a change
// that is meant to move these results):
//
//   NATALFIT_RECORD_LUNATIONS=tests/ephemeris/data/lunations.txt
//     build/tests/ephemeris/test_ephemeris --gtest_filter='LunationFixture.*'
//
// NATALFIT_LUNATION_BIRTHS=n checks only the first n births (for slow instrumented builds).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "tests/fixtures/bit_text.h"
#include "tests/fixtures/split_mix.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::ChartRecord;
using foundation::kUndefined;

constexpr int kBirths = 1000;
constexpr double kTolerance = 1e-9;
// One birth is written as the minute since the first moment, the packed latitude and the packed
// longitude, so that the file states its births exactly and briefly.
constexpr std::int64_t kMinutes = std::int64_t{300} * 36525 / 100 * 1440;  // 1800-2100

struct Birth {
  std::int64_t Minute = 0;
  int LatMinutes = 0;  // signed arc minutes, packed as D.MM
  int LonMinutes = 0;
};

struct Search {
  std::uint8_t Mode;
  std::uint8_t MinPercent;
};
constexpr std::array<Search, 4> kSearches = {{{0, 50}, {0, 95}, {1, 50}, {1, 95}}};

// The prenatal new moon, then per search the longitude and moment of the eclipse before and after.
constexpr std::size_t kValues = 1 + 4 * kSearches.size();
using Values = std::array<double, kValues>;

std::vector<Birth> GeneratedBirths() {
  fixtures::SplitMix64 g(20261231);
  std::vector<Birth> births(kBirths);
  for (Birth& b : births) {
    b.Minute = g.Below(kMinutes);
    b.LatMinutes = static_cast<int>(g.Below(2 * 66 * 60 + 1)) - 66 * 60;
    b.LonMinutes = static_cast<int>(g.Below(2 * 180 * 60)) - 180 * 60;
  }
  return births;
}

double Packed(int arc_minutes) {
  const int a = std::abs(arc_minutes);
  const double packed = a / 60 + (a % 60) / 100.0;
  return arc_minutes < 0 ? -packed : packed;
}

double BirthT(const Birth& b) {
  static const double first = foundation::DateToT(1800, 1, 1, 0.0);
  return first + static_cast<double>(b.Minute) / (1440.0 * 36525.0);
}

Values Compute(const Birth& b) {
  Values v{};
  foundation::PointSet flags;
  for (const int i : {15, 16, 17}) flags.Include(i);
  for (std::size_t s = 0; s < kSearches.size(); ++s) {
    foundation::Settings settings;
    settings.EclipseSearchMode = kSearches[s].Mode;
    settings.EclipseMinPercent = kSearches[s].MinPercent;
    ChartRecord chart;
    chart.Person.Latitude = Packed(b.LatMinutes);
    chart.Person.Longitude = Packed(b.LonMinutes);
    foundation::SetComputeFlags(chart, flags, foundation::PointSet{});
    chart.T = BirthT(b);
    CalculateChart(chart, kCivilFromDate, settings);
    if (s == 0) v[0] = chart.Lon[17];
    v[1 + 4 * s] = chart.Lon[15];
    v[2 + 4 * s] = chart.PrenatalEclipseT;
    v[3 + 4 * s] = chart.Lon[16];
    v[4 + 4 * s] = chart.PostnatalEclipseT;
  }
  return v;
}

// Computes every birth on all cores; the engine keeps no shared state.
std::vector<Values> ComputeAll(const std::vector<Birth>& births) {
  std::vector<Values> out(births.size());
  std::atomic<std::size_t> next{0};
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < births.size(); i = next++) out[i] = Compute(births[i]);
    });
  }
  for (std::thread& t : pool) t.join();
  return out;
}

std::filesystem::path FixturePath() {
  const char* root = std::getenv("NATALFIT_SOURCE_DIR");
  return std::filesystem::path(root ? root : ".") / "tests/ephemeris/data/lunations.txt";
}

struct Recorded {
  Birth birth;
  Values values;
};

std::vector<Recorded> ReadFixture(const std::filesystem::path& path) {
  std::ifstream in(path);
  if (!in) ADD_FAILURE() << "cannot read " << path;
  std::vector<Recorded> rows;
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Recorded r;
    words >> r.birth.Minute >> r.birth.LatMinutes >> r.birth.LonMinutes;
    bool ok = static_cast<bool>(words);
    for (double& x : r.values) {
      std::string word;
      ok = ok && static_cast<bool>(words >> word) && fixtures::ParseBitText(word, x);
    }
    if (!ok) {
      ADD_FAILURE() << path << " line " << number << " is malformed";
      return {};
    }
    rows.push_back(r);
  }
  return rows;
}

void WriteFixture(const std::filesystem::path& path, const std::vector<Birth>& births,
                  const std::vector<Values>& values) {
  std::ofstream out(path);
  out << "# minute since 1800-01-01 0:00 UT, latitude and east longitude in signed arc minutes;\n"
         "# then as 64-bit patterns (\"-\" undefined): object 17; and for the searches mode 0 at 50 %,\n"
         "# mode 0 at 95 %, mode 1 at 50 %, mode 1 at 95 %: object 15, PrenatalEclipseT, object 16,\n"
         "# PostnatalEclipseT\n";
  for (std::size_t i = 0; i < births.size(); ++i) {
    out << births[i].Minute << ' ' << births[i].LatMinutes << ' ' << births[i].LonMinutes;
    for (const double x : values[i]) out << ' ' << fixtures::BitText(x);
    out << '\n';
  }
  ASSERT_TRUE(out.good()) << "cannot write " << path;
}

// Values 2 and 4 of each search are moments (Julian centuries); the others are longitudes.
bool IsMoment(std::size_t k) { return k > 0 && (k - 1) % 2 == 1; }

std::string Describe(std::size_t k) {
  if (k == 0) return "object 17";
  const Search& s = kSearches[(k - 1) / 4];
  static constexpr const char* kNames[] = {"object 15", "PrenatalEclipseT", "object 16", "PostnatalEclipseT"};
  return std::string(kNames[(k - 1) % 4]) + " (mode " + std::to_string(s.Mode) + ", " +
         std::to_string(s.MinPercent) + " %)";
}

TEST(LunationFixture, EveryBirthGivesTheRecordedBits) {
  if (const char* record = std::getenv("NATALFIT_RECORD_LUNATIONS")) {
    const std::vector<Birth> births = GeneratedBirths();
    WriteFixture(record, births, ComputeAll(births));
    GTEST_SKIP() << "recorded " << births.size() << " births to " << record;
  }

  std::vector<Recorded> rows = ReadFixture(FixturePath());
  ASSERT_EQ(rows.size(), static_cast<std::size_t>(kBirths));
  // The file's births are the generator's: a changed generator cannot silently test other births.
  const std::vector<Birth> generated = GeneratedBirths();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    ASSERT_EQ(rows[i].birth.Minute, generated[i].Minute) << "birth " << i;
    ASSERT_EQ(rows[i].birth.LatMinutes, generated[i].LatMinutes) << "birth " << i;
    ASSERT_EQ(rows[i].birth.LonMinutes, generated[i].LonMinutes) << "birth " << i;
  }
  if (const char* limit = std::getenv("NATALFIT_LUNATION_BIRTHS")) {
    rows.resize(std::min(rows.size(), static_cast<std::size_t>(std::max(1, std::atoi(limit)))));
  }

  std::vector<Birth> births;
  for (const Recorded& r : rows) births.push_back(r.birth);
  const std::vector<Values> values = ComputeAll(births);
  int mismatches = 0;
  std::size_t moved = 0;
  double largest[2] = {0.0, 0.0};  // degrees, days
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t k = 0; k < kValues; ++k) {
      const double want = rows[i].values[k], got = values[i][k];
      if (std::bit_cast<std::uint64_t>(want) == std::bit_cast<std::uint64_t>(got)) continue;
      ++moved;
      const bool moment = IsMoment(k);
      const bool comparable = want != kUndefined && got != kUndefined && std::isfinite(want) && std::isfinite(got);
      const double d = !comparable ? std::numeric_limits<double>::infinity()
                       : moment    ? std::fabs(got - want) / foundation::DAY
                                   : std::fabs(std::remainder(got - want, 360.0));
      largest[moment ? 1 : 0] = std::max(largest[moment ? 1 : 0], d);
      if (d <= kTolerance) continue;
      if (++mismatches <= 20) {
        ADD_FAILURE() << "birth " << i << " (minute " << births[i].Minute << ", " << births[i].LatMinutes << "', "
                      << births[i].LonMinutes << "'): " << Describe(k) << " is " << fixtures::BitText(values[i][k])
                      << ", recorded " << fixtures::BitText(rows[i].values[k]);
      }
    }
  }
  std::printf("%zu values differ from the recorded bits; largest difference %.3g degree, %.3g day\n", moved,
              largest[0], largest[1]);
  EXPECT_EQ(mismatches, 0) << "values differ from the recorded ones";
}

}  // namespace
}  // namespace natalfit::ephemeris
