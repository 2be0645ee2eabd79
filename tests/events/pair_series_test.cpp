/*
 * Builds metrics files byte by byte and checks how a TPlanetary_T loads them and answers for a
 * pair of bodies at a moment. Sample values follow a simple formula, so an interpolated answer can
 * be worked out by hand. The last test goes through the process-wide series, which
 * InitPlanetarySeries fills and PlanetarySeries hands out.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "events/pair_series.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "tests/events/ini_fixture.h"

namespace natalfit::events {
namespace {

using foundation::DAY;
using foundation::kUndefined;

// Writes the low byte first whatever the byte order of the host: 258 in four bytes becomes 02 01
// 00 00.
void PutLE(std::string& out, std::uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(v >> (8 * i) & 0xFF));
}

// One record: sample d of pair (a, b) is base + d / 1000.
std::string Record(std::int32_t a, std::int32_t b, double base) {
  // The two body numbers take 4 bytes each, followed by 8 bytes per sample. The cast to unsigned
  // keeps the bits of a negative number, which the test of bad bodies relies on.
  std::string r;
  r.reserve(kMetricsRecordSize);
  PutLE(r, static_cast<std::uint32_t>(a), 4);
  PutLE(r, static_cast<std::uint32_t>(b), 4);
  for (int d = 0; d < kMetricsSamples; ++d) PutLE(r, std::bit_cast<std::uint64_t>(base + d / 1000.0), 8);
  return r;
}

// The moment at which sample d stands; adding half a day asks for the mean of samples d and d + 1.
double DayStart(int d) { return MetricsEpoch + d * DAY; }

TEST(PairSeries, LooksUpEitherOrderAndInterpolates) {
  const TPlanetary_T s(testing::WriteFile("metrics", Record(2, 5, 100.0)));
  EXPECT_TRUE(s.Warnings.empty());
  ASSERT_EQ(s.Records.size(), 1u);
  const double t = DayStart(100) + 0.5 * DAY;
  EXPECT_NEAR(s.PairSeriesValue(2, 5, t), 100.1005, 1e-9);  // halfway between samples 100 and 101
  EXPECT_EQ(s.PairSeriesValue(5, 2, t), s.PairSeriesValue(2, 5, t));
  EXPECT_EQ(s.PairSeriesValue(2, 6, t), kUndefined);
  // Rounding may place this moment just before the day start, between samples 99 and 100, or just
  // after it. Both give about 100.1, hence a tolerance instead of equality.
  EXPECT_NEAR(s.PairSeriesValue(2, 5, DayStart(100)), 100.1, 1e-9);  // day start rounding: either neighbour side
}

TEST(PairSeries, RangeOfTheSeries) {
  const TPlanetary_T s(testing::WriteFile("metrics", Record(0, 1, 0.0)));
  // Day 0 gives no value although samples 0 and 1 surround the moment; the first usable day is 1.
  // At the far end day 119998 still has a following sample, 119999, and day 119999 has none. NaN
  // and huge times must come back undefined too.
  const struct {
    double T;
    bool Defined;
  } cases[] = {{DayStart(0) + 0.5 * DAY, false},     {DayStart(-5), false},
               {DayStart(1) + 0.5 * DAY, true},      {DayStart(119998) + 0.5 * DAY, true},
               {DayStart(119999) + 0.5 * DAY, false}, {kUndefined, false},
               {std::nan(""), false},                 {-1e300, false}};
  for (const auto& c : cases) EXPECT_EQ(s.PairSeriesValue(1, 0, c.T) != kUndefined, c.Defined) << c.T;
  EXPECT_NEAR(s.PairSeriesValue(0, 1, DayStart(119998) + 0.5 * DAY), 119.9985, 1e-9);
  EXPECT_EQ(s.PairSeriesValue(-1, 0, DayStart(50)), kUndefined);
  EXPECT_EQ(s.PairSeriesValue(0, 12, DayStart(50)), kUndefined);
}

TEST(PairSeries, LaterRecordOfAPairAnswers) {
  // Both records describe the same pair, so the answer comes from the second: 7 + 10.5 / 1000 =
  // 7.0105.
  const TPlanetary_T s(testing::WriteFile("metrics", Record(3, 4, 1.0) + Record(4, 3, 7.0)));
  ASSERT_EQ(s.Records.size(), 2u);
  EXPECT_NEAR(s.PairSeriesValue(3, 4, DayStart(10) + 0.5 * DAY), 7.0105, 1e-9);
}

TEST(PairSeries, BadRecordsAreSkippedWithOneWarningEach) {
  const std::string partial = Record(1, 2, 0.0).substr(0, 1000);
  // The cut record has to stand last, since records are found by their fixed size. Bodies 12 and
  // -3 are rejected, and those two records share one warning.
  const TPlanetary_T s(testing::WriteFile("metrics", Record(12, 1, 0.0) + Record(1, -3, 0.0) + Record(6, 7, 2.0) + partial));
  ASSERT_EQ(s.Records.size(), 1u);
  EXPECT_EQ(s.Warnings.size(), 2u);  // the partial record, the records with bad bodies
  EXPECT_NEAR(s.PairSeriesValue(7, 6, DayStart(1) + 0.5 * DAY), 2.0015, 1e-9);
  EXPECT_EQ(s.PairSeriesValue(1, 2, DayStart(1) + 0.5 * DAY), kUndefined);
}

TEST(PairSeries, MissingOrEmptyFileGivesAnEmptySeries) {
  const TPlanetary_T missing(testing::TempFile("absent"));
  EXPECT_TRUE(missing.Records.empty());
  // A missing file is a normal state and stays silent, while an empty one earns a warning.
  EXPECT_TRUE(missing.Warnings.empty());
  const TPlanetary_T empty(testing::WriteFile("metrics", ""));
  EXPECT_TRUE(empty.Records.empty());
  EXPECT_EQ(empty.Warnings.size(), 1u);
  EXPECT_EQ(empty.PairSeriesValue(0, 1, DayStart(10)), kUndefined);
}

TEST(PairSeries, UnreadableFileRaisesNamingIt) {
  // A directory exists but cannot be read as a file, which separates this error from the silent
  // missing file.
  const auto dir = testing::TempFile("metrics_dir");
  std::filesystem::create_directories(dir);
  try {
    const TPlanetary_T s(dir);
    FAIL() << "no error";
  } catch (const foundation::IoError& e) {
    EXPECT_NE(std::string(e.what()).find(dir.string()), std::string::npos);
  }
}

TEST(PairSeries, ProcessWideInstanceFromTheProgramDirectory) {
  const auto dir = testing::TempFile("program_dir");
  std::filesystem::create_directories(dir);
  {
    // The inner scope closes the stream, so the whole record is on disk before the series is
    // loaded.
    std::ofstream out(dir / kMetricsFileName, std::ios::binary);
    out << Record(8, 9, 5.0);
  }
  ::setenv("NATALFIT_PROGRAM_DIR", dir.c_str(), 1);
  InitPlanetarySeries();
  ::unsetenv("NATALFIT_PROGRAM_DIR");
  EXPECT_NEAR(PlanetarySeries().PairSeriesValue(9, 8, DayStart(2) + 0.5 * DAY), 5.0025, 1e-9);
  // A second call replaces the series, so the pair found above is gone.
  InitPlanetarySeries(testing::TempFile("absent"));
  EXPECT_EQ(PlanetarySeries().PairSeriesValue(9, 8, DayStart(2) + 0.5 * DAY), kUndefined);
}

}  // namespace
}  // namespace natalfit::events
