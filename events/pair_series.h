// Daily series of one value per pair of bodies, read from "Metrics.dat": records of two
// little-endian Int32 body numbers followed by 120000 little-endian Doubles, one per day at
// 0h UT from 1800-01-01.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace natalfit::events {

// 1800-01-01 0h UT in Julian centuries from JD 2415020.0.
inline constexpr double MetricsEpoch = -0.99995893224;
inline constexpr int kMetricsSamples = 120000;
inline constexpr std::size_t kMetricsRecordSize = 8 + 8 * static_cast<std::size_t>(kMetricsSamples);
inline constexpr const char* kMetricsFileName = "Metrics.dat";

struct PairSeriesRecord {
  std::int32_t A;
  std::int32_t B;
  std::vector<double> Samples;
};

class TPlanetary_T {
 public:
  TPlanetary_T();
  // Loads the file when it exists. An empty file counts as absent, a partial record at the end
  // and records whose bodies lie outside 0..9 are dropped; each of these leaves one warning.
  // A file that exists but cannot be read raises IoError naming it.
  explicit TPlanetary_T(const std::filesystem::path& fileName);

  // The interpolated value of the pair in either order at T; 1e10 when there is none.
  double PairSeriesValue(int a, int b, double t) const;

  int PairIndex[10][10];
  std::vector<PairSeriesRecord> Records;
  std::vector<std::string> Warnings;
};

// Straight line between the samples of the day holding T and the next day; 1e10 outside days
// 1..119998 (sample 0 is never used) and for T undefined or not finite.
double InterpolateDaily(std::span<const double> samples, double t);

// Loads the process-wide series once at start-up from "Metrics.dat" in the program directory
// (ProgramSubDir, which the setting NATALFIT_PROGRAM_DIR moves),
// writing its warnings to the log; later calls replace it. Not to be called while queries run.
void InitPlanetarySeries();
void InitPlanetarySeries(const std::filesystem::path& fileName);

// The process-wide series; empty until initialised.
const TPlanetary_T& PlanetarySeries();

}  // namespace natalfit::events
