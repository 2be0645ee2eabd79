// Every value of 1,000 whole charts, with the demonstration model's event flags and score for each
// birth, against tests/fixtures/golden_charts.txt.gz: the flags and scores bit for bit, the values
// within kSlotTolerance (see tests/fixtures/golden_charts.h
// for the births, the line format and how to write the file again: only after a change that is meant
// to move these results).
//
// NATALFIT_GOLDEN_BIRTHS=n checks only the first n births (for slow instrumented builds).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/person_record.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "neural/natal_scoring.h"
#include "platform/random/random.h"
#include "tests/fixtures/golden_charts.h"
#include "tests/fixtures/source_dir.h"
#include "web/form_fields.h"
#include "web/natal_scorer.h"

namespace natalfit::web {
namespace {

// The recorded values were taken with the C library's sine, cosine and arctangent; the engine's own
// lie within about an ulp of those, and the series, rotations and searches carry such differences
// into the last bits of a value. What the service shows rests on the flags and scores, which must
// keep their bits; a value may move by rounding, never by more than this (degrees, degrees a day,
// AU; days for a moment).
constexpr double kSlotTolerance = 1e-9;

using fixtures::GoldenBirth;
using fixtures::GoldenPacked;
using fixtures::GoldenRow;

std::filesystem::path ModelPath() { return fixtures::SourceDir() / "data" / "Vodex7-krt352m.NN1"; }
std::filesystem::path FixturePath() { return fixtures::SourceDir() / "tests" / "fixtures" / "golden_charts.txt.gz"; }

foundation::PackedBirthRecord Record(const GoldenBirth& b) {
  foundation::PackedBirthRecord r;
  r.Year = static_cast<std::int16_t>(b.Year);
  r.Month = static_cast<std::int16_t>(b.Month);
  r.Day = static_cast<std::int16_t>(b.Day);
  r.Time = b.Hour + b.Minute / 100.0;
  r.Zone = GoldenPacked(b.ZoneMinutes);
  r.Latitude = GoldenPacked(b.LatMinutes);
  r.Longitude = GoldenPacked(b.LonMinutes);
  return r;
}

// The service's settings for the birth's latitude, with the birth's house system and correction.
foundation::Settings BirthSettings(const GoldenBirth& b) {
  foundation::Settings s = RequestSettings(GoldenPacked(b.LatMinutes));
  s.HouseSystem = static_cast<foundation::THouseSystem>(b.HouseSystem);
  s.TopocentricCorrection = static_cast<std::uint8_t>(b.Topocentric);
  return s;
}

GoldenRow Compute(const GoldenBirth& b, const neural::TSingleNeuro& model) {
  GoldenRow row;
  row.Birth = b;
  const foundation::PackedBirthRecord record = Record(b);
  const foundation::Settings settings = BirthSettings(b);

  foundation::ChartRecord chart;
  foundation::PackedBirthToPerson(record, chart.Person);
  foundation::SetComputeFlags(chart, foundation::ComputablePoints, foundation::PointSet{});
  ephemeris::CalculateChartWithMotion(chart, ephemeris::kDateFromCivil,
                                      b.Motion != 0 ? ephemeris::kTwoInstants : ephemeris::kOneInstant, settings);
  row.Slots = fixtures::ChartSlots(chart);

  neural::TNatalPerson person(record, foundation::kUndefined, 0.0, 0.0);
  person.Evaluate(model.Events, settings);
  row.Flags = person.Flags;
  return row;
}

// The network draws its input noise from the process-wide generator, so each score is taken alone,
// from the generator seeded with the birth's number.
double Score(std::size_t i, const GoldenBirth& b) {
  platform::random::Seed(platform::random::kDefaultSeed + i);
  return ScoreNatalRecord(ModelPath().string(), Record(b), BirthSettings(b));
}

// Computes the charts and flags of every birth on all cores (at most 8), as the engine keeps no
// shared state, then the scores one after the other.
std::vector<GoldenRow> ComputeAll(const std::vector<GoldenBirth>& births) {
  std::vector<GoldenRow> out(births.size());
  std::atomic<std::size_t> next{0};
  const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
  std::vector<std::thread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      const neural::TSingleNeuro model(ModelPath());
      for (std::size_t i = next++; i < births.size(); i = next++) out[i] = Compute(births[i], model);
    });
  }
  for (std::thread& t : pool) t.join();
  for (std::size_t i = 0; i < births.size(); ++i) out[i].Score = Score(i, births[i]);
  return out;
}

std::string Describe(const GoldenBirth& b) {
  return std::to_string(b.Year) + "-" + std::to_string(b.Month) + "-" + std::to_string(b.Day) + " " +
         std::to_string(b.Hour) + ":" + std::to_string(b.Minute) + " zone " + std::to_string(b.ZoneMinutes) +
         "' at " + std::to_string(b.LatMinutes) + "', " + std::to_string(b.LonMinutes) + "', system " +
         std::to_string(b.HouseSystem) + ", correction " + std::to_string(b.Topocentric) + ", motion " + std::to_string(b.Motion);
}

TEST(GoldenChartFixture, EveryBirthGivesTheRecordedBits) {
  const std::vector<GoldenBirth> births = fixtures::GoldenBirths();
  if (const char* record = std::getenv("NATALFIT_RECORD_GOLDEN_CHARTS")) {
    std::vector<std::string> lines;
    for (const GoldenRow& r : ComputeAll(births)) lines.push_back(fixtures::GoldenLine(r));
    const std::string header =
        "# year month day hour minute zone latitude longitude (signed minutes) house-system correction motion;\n"
        "# score; event flags; chart slots (see tests/fixtures/golden_charts.h)\n";
    ASSERT_TRUE(fixtures::WriteGoldenLines(record, header, lines)) << "cannot write " << record;
    GTEST_SKIP() << "recorded " << lines.size() << " births to " << record;
  }

  const std::vector<std::string> lines = fixtures::ReadGoldenLines(FixturePath());
  ASSERT_EQ(lines.size(), births.size()) << FixturePath();
  std::size_t count = births.size();
  if (const char* limit = std::getenv("NATALFIT_GOLDEN_BIRTHS")) {
    count = std::min(count, static_cast<std::size_t>(std::max(1, std::atoi(limit))));
  }
  const std::vector<GoldenRow> rows =
      ComputeAll(std::vector<GoldenBirth>(births.begin(), births.begin() + static_cast<std::ptrdiff_t>(count)));

  // The flags and scores must keep their bits; a slot may move by rounding within kSlotTolerance of its
  // unit (see ChartSlotDifference), and a slot undefined on one side only is always a difference.
  struct Largest {
    double difference = 0.0;
    std::size_t birth = 0, slot = 0;
  };
  std::array<Largest, 3> largest{};
  std::size_t moved = 0;
  int mismatches = 0;
  const auto report = [&](std::size_t i, const std::string& what) {
    if (++mismatches <= 20) ADD_FAILURE() << "birth " << i << " (" << Describe(births[i]) << "): " << what;
  };
  for (std::size_t i = 0; i < count; ++i) {
    const GoldenRow& got = rows[i];
    GoldenRow want;
    if (!fixtures::ParseGoldenLine(lines[i], got.Flags.size(), want)) {
      report(i, "the recorded line is malformed");
      continue;
    }
    // The file's births are the generator's: a changed generator cannot silently test other births.
    ASSERT_EQ(want.Birth, births[i]) << "birth " << i << " of the file is not the generator's";
    if (std::bit_cast<std::uint64_t>(got.Score) != std::bit_cast<std::uint64_t>(want.Score)) {
      report(i, "score " + fixtures::BitText(got.Score) + ", recorded " + fixtures::BitText(want.Score));
    }
    for (std::size_t e = 0; e < got.Flags.size(); ++e) {
      if (got.Flags[e] != want.Flags[e]) report(i, "event " + std::to_string(e + 1) + " flag " + std::to_string(got.Flags[e]));
    }
    ASSERT_EQ(got.Slots.size(), want.Slots.size()) << "birth " << i;
    for (std::size_t k = 0; k < got.Slots.size(); ++k) {
      const double d = fixtures::ChartSlotDifference(k, got.Slots[k], want.Slots[k]);
      if (d > 0.0) ++moved;
      Largest& worst = largest[static_cast<std::size_t>(fixtures::ChartSlotKind(k))];
      if (d > worst.difference) worst = {d, i, k};
      if (d <= kSlotTolerance) continue;
      report(i, fixtures::ChartSlotName(k) + " is " + fixtures::BitText(got.Slots[k]) + ", recorded " +
                    fixtures::BitText(want.Slots[k]));
    }
  }
  static constexpr const char* kKinds[] = {"angle (degrees)", "moment (days)", "other (its unit)"};
  std::printf("%zu of the slots differ from the recorded bits\n", moved);
  for (std::size_t kind = 0; kind < largest.size(); ++kind) {
    const Largest& w = largest[kind];
    if (w.difference == 0.0) continue;
    std::printf("largest difference of an %s slot: %.3g, %s of birth %zu\n", kKinds[kind], w.difference,
                fixtures::ChartSlotName(w.slot).c_str(), w.birth);
  }
  EXPECT_EQ(mismatches, 0) << "values differ from the recorded ones";
}

}  // namespace
}  // namespace natalfit::web
