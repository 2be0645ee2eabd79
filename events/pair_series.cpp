/*
 * Loads daily samples for pairs of bodies and gives interpolated values for a moment. The
 * constructor decodes the file's records and enters each pair in an index, through which
 * PairSeriesValue finds the samples for InterpolateDaily. The process-wide instance starts empty
 * and is replaced whole, without a lock, so a reference from PlanetarySeries does not outlive the
 * next load.
 */
#include "events/pair_series.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iostream>
#include <memory>

#include "events/foundation_names.h"
#include "foundation/host_program.h"
#include "foundation/regular_file.h"

namespace natalfit::events {

namespace {

// Builds the number from the highest byte down, so the host's byte order does not matter: bytes 34
// 12 (hex) give 1234 (hex).
std::uint64_t LittleEndian(const unsigned char* p, int bytes) {
  std::uint64_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

std::unique_ptr<TPlanetary_T>& Instance() {
  static std::unique_ptr<TPlanetary_T> instance = std::make_unique<TPlanetary_T>();
  return instance;
}

}  // namespace

TPlanetary_T::TPlanetary_T() {
  // Minus one marks a pair without a series, because 0 is a valid position in Records.
  for (auto& row : PairIndex) std::fill(std::begin(row), std::end(row), -1);
}

TPlanetary_T::TPlanetary_T(const std::filesystem::path& fileName) : TPlanetary_T() {
  std::error_code ec;
  if (!std::filesystem::exists(fileName, ec)) return;
  const std::string name = fileName.string();

  // A pipe or a device in its place is refused without waiting on it.
  const std::string bytes = foundation::ReadRegularFile(fileName, "pair series file");
  const std::vector<unsigned char> data(bytes.begin(), bytes.end());

  if (data.empty()) {
    Warnings.push_back(name + ": empty file, no pair series loaded");
    return;
  }
  const std::size_t whole = data.size() / kMetricsRecordSize;
  if (data.size() % kMetricsRecordSize != 0) {
    Warnings.push_back(name + ": partial record of " + std::to_string(data.size() % kMetricsRecordSize) +
                       " bytes at the end ignored");
  }
  int skipped = 0;
  for (std::size_t r = 0; r < whole; ++r) {
    const unsigned char* p = data.data() + r * kMetricsRecordSize;
    const auto a = static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(p, 4)));
    const auto b = static_cast<std::int32_t>(static_cast<std::uint32_t>(LittleEndian(p + 4, 4)));
    // These numbers become subscripts of the 10 by 10 index, so they must be checked before use.
    if (a < 0 || a > 9 || b < 0 || b > 9) {
      ++skipped;
      continue;
    }
    PairSeriesRecord rec{a, b, std::vector<double>(kMetricsSamples)};
    for (int d = 0; d < kMetricsSamples; ++d) {
      rec.Samples[d] = std::bit_cast<double>(LittleEndian(p + 8 + 8 * static_cast<std::size_t>(d), 8));
    }
    const int index = static_cast<int>(Records.size());
    Records.push_back(std::move(rec));
    // Both orders point to the same record. If a pair occurs twice, the later record takes the
    // index and the earlier one stays in Records unreached by lookups.
    PairIndex[a][b] = index;
    PairIndex[b][a] = index;
  }
  if (skipped > 0) {
    Warnings.push_back(name + ": " + std::to_string(skipped) + " record(s) with body numbers outside 0..9 skipped");
  }
}

double TPlanetary_T::PairSeriesValue(int a, int b, double t) const {
  if (a < 0 || a > 9 || b < 0 || b > 9) return kUndefined;
  const int i = PairIndex[std::min(a, b)][std::max(a, b)];
  if (i < 0) return kUndefined;
  return InterpolateDaily(Records[static_cast<std::size_t>(i)].Samples, t);
}

double InterpolateDaily(std::span<const double> samples, double t) {
  const double q = (t - MetricsEpoch) / DAY;
  // The range test comes first, in double, so that no out-of-range value reaches an integer.
  if (!(q >= 1.0 && q < static_cast<double>(kMetricsSamples - 1))) return kUndefined;
  // The cut to an integer picks the day: q = 10.25 uses samples 10 and 11, a quarter of the way
  // along.
  const auto d = static_cast<std::size_t>(q);
  if (d + 1 >= samples.size()) return kUndefined;
  return Interpolate(samples[d], samples[d + 1], MetricsEpoch + static_cast<double>(d) * DAY,
                     MetricsEpoch + static_cast<double>(d + 1) * DAY, t);
}

void InitPlanetarySeries() { InitPlanetarySeries(std::filesystem::path(foundation::ProgramSubDir("")) / kMetricsFileName); }

void InitPlanetarySeries(const std::filesystem::path& fileName) {
  // The new series is complete before the swap, so an exception while reading leaves the old one
  // in place.
  auto series = std::make_unique<TPlanetary_T>(fileName);
  for (const std::string& w : series->Warnings) std::clog << "warning: " << w << '\n';
  Instance() = std::move(series);
}

const TPlanetary_T& PlanetarySeries() { return *Instance(); }

}  // namespace natalfit::events
