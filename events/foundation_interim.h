// Foundation names the event records use, gathered in one place.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/chart_objects.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/point_set.h"
#include "foundation/real48.h"
#include "foundation/settings.h"
#include "foundation/spec_ini_file.h"
#include "foundation/text.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::ChartRecord;
using foundation::CharSet;
using foundation::CountPoints;
using foundation::CuspsDefinedValues;
using foundation::DAY;
using foundation::Interpolate;
using foundation::kDefaultSettings;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;
using foundation::Real48;
using foundation::Real48ToDouble;
using foundation::RealToStrAuto;
using foundation::Settings;
using foundation::SignOf;
using foundation::StrToLongTrimmed;
using foundation::StrToRealAnySep;
using foundation::TSpecIniFile;
using foundation::WordAt;

using ChartValues = std::span<const double, foundation::kChartObjectCount>;

// ---- interim: aspect points and houses of points ------------------------------------------------
inline std::uint8_t RemapPoint(int mode, int n) {
  // Modes other than 1 pass the number through, reduced to eight bits by the cast, so 256 comes
  // back as 0.
  if (mode != 1) return static_cast<std::uint8_t>(n);
  // The bound keeps the table index within 0..59. The answer 255 means that the point has no
  // counterpart, and RemapPointSet leaves such members out.
  if (n < 0 || n > 59) return 255;
  return foundation::PointNumberMap[static_cast<std::size_t>(n)];
}
inline PointSet RemapPointSet(int mode, const PointSet& src) {
  PointSet r;
  for (int i = 0; i <= 200; ++i) {
    if (!src.Contains(i)) continue;
    const std::uint8_t m = RemapPoint(mode, i);
    if (m != 255) r.Include(m);
  }
  return r;
}
inline int HouseOfValues(ChartValues v, double lon, const Settings& settings) {
  // A non-zero membership mode gives 0, the same answer as when no house holds the longitude.
  if (settings.HouseMembershipMode != 0) return 0;
  const double x = ModReal(360, lon);
  for (int i = 1; i <= 12; ++i) {
    // House 12 ends at the cusp of house 1, so slots 29 and 18 bound it. A longitude that fits two
    // houses goes to the lower number.
    const int j = i == 12 ? 1 : i + 1;
    if (foundation::IsBetween(v[static_cast<std::size_t>(17 + i)], x, v[static_cast<std::size_t>(17 + j)])) return i;
  }
  return 0;
}
inline PointSet HouseRulers(int house, ChartValues v) {
  // The caller keeps house within 1..12, which selects slots 18..29.
  const double x = v[static_cast<std::size_t>(17 + house)];
  // This test must precede ModReal, which would turn the undefined value 1e10 into an ordinary 280
  // degrees and so yield rulers.
  if (x == kUndefined) return PointSet{};
  return foundation::RulerSets[static_cast<std::size_t>(SignOf(ModReal(360, x)))];
}

}  // namespace natalfit::events
