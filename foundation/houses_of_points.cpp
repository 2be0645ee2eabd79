/*
 * Places longitudes among a chart's twelve house cusps and derives rulers, dignities and
 * intercepted signs from signs and houses. One template does the house search through a cusp
 * accessor, so double and Real48 arrays follow the same rules, and HouseOf adds the test for
 * defined cusps in front of it. Dignities by sign and by house share one lookup that takes a
 * number from 1 to 12.
 */
#include "foundation/houses_of_points.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/chart_record.h"
#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

constexpr std::size_t CuspSlot(int house) { return static_cast<std::size_t>(obCusp1 + house - 1); }

// The rule of SignOf, Trunc(x / 30) + 1 with 13 made 1, on an unreduced x: values outside
// [0, 360] give numbers outside 1..12 (the undefined value among them), and a value beyond the
// integer range or not finite gives 0.
int RawSignOf(double x) {
  // Written as a negated comparison so that NaN is caught too. The limit keeps the cast to int
  // defined: 6e10 / 30 is 2e9, below the largest 32-bit value.
  if (!(std::fabs(x) < 6e10)) return 0;
  const int s = static_cast<int>(x / 30.0) + 1;
  return s == 13 ? 1 : s;
}

bool IsSign(int s) { return s >= 1 && s <= 12; }

template <typename Cusp>
int HouseOfCusps(Cusp cusp, double lon, const Settings& settings) {
  // The undefined value is not refused: it is reduced like any longitude, as trained models saw it.
  if (!std::isfinite(lon)) return 0;
  switch (settings.HouseMembershipMode) {
    case 0: {
      const double x = ModReal(360, lon);
      for (int i = 1; i <= 12; ++i) {
        const double a = cusp(i);
        const double b = cusp(CycleStep(i, 12, 1));
        // A house with a non-finite cusp at either end is skipped and the search goes on. House 12
        // ends at cusp 1.
        if (std::isfinite(a) && std::isfinite(b) && IsBetween(a, x, b)) return i;
      }
      return 0;
    }
    case 1: {
      const int s = RawSignOf(ModReal(360, lon));
      for (int i = 1; i <= 12; ++i) {
        // The cusp is not reduced, unlike lon: a cusp of 1e10 gives 333333334 and matches no sign,
        // where reducing it would put it in a real one.
        if (RawSignOf(cusp(i)) == s) return i;
      }
      return 0;
    }
    default:
      return 0;
  }
}

int DignityBySign(int point, int s) {
  // Turns away house 0, meaning no house found, before s is used as an index. The sets are read at
  // s itself, not at s - 1.
  if (s < 1 || s > 12) return -1;
  const auto i = static_cast<std::size_t>(s);
  if (FallSets[i].Contains(point)) return 3;
  if (DetrimentSets[i].Contains(point)) return 2;
  if (ExaltationSets[i].Contains(point)) return 1;
  if (RulerSets[i].Contains(point)) return 0;
  return -1;
}

}  // namespace

int HouseOfValues(ChartValues values, double lon, const Settings& settings) {
  return HouseOfCusps([&](int i) { return values[CuspSlot(i)]; }, lon, settings);
}

int HouseOfReal48(ChartValuesReal48 values, double lon, const Settings& settings) {
  return HouseOfCusps([&](int i) { return Real48ToDouble(values[CuspSlot(i)]); }, lon, settings);
}

int HouseOf(const ChartRecord& chart, double lon, const Settings& settings) {
  if (!CuspsDefined(chart)) return 0;
  return HouseOfValues(chart.Lon, lon, settings);
}

double LonToHouseSpace(const ChartRecord& chart, double lon) {
  const ChartValues cusps = chart.Lon;
  if (cusps[CuspSlot(1)] == kUndefined || !std::isfinite(lon)) return kUndefined;
  const double x = ModReal(360, lon);
  const int s = RawSignOf(x);
  const int n = s == 12 ? 1 : s + 1;
  // For x = 45, s is 2 and n is 3; 45 is halfway from 30 to 60, so the result is halfway from cusp
  // 2 to cusp 3. For sign 12 the far end is 0 degrees and cusp 1.
  return static_cast<double>(
      InterpolateAngles(cusps[CuspSlot(s)], cusps[CuspSlot(n)], 30.0 * (s - 1), 30.0 * (n - 1), x));
}

bool HasInterceptedSign(ChartValues values, int house) {
  if (house < 1 || house > 12) return false;
  const double here = values[CuspSlot(house)];
  const double next = values[CuspSlot(house == 12 ? 1 : house + 1)];
  if (here == kUndefined || next == kUndefined) return false;
  const int a = RawSignOf(here);
  const int b = RawSignOf(next);
  if (!IsSign(a) || !IsSign(b)) return false;
  // Cusps at 25 and 65 are in signs 1 and 3, so sign 2 is intercepted; cusps at 25 and 35 are in
  // neighbouring signs and leave none between.
  return b != a && b != CycleStep(a, 12, 1);
}

PointSet HouseRulers(int house, ChartValues values) {
  if (house < 1 || house > 12) return {};
  const double x = values[CuspSlot(house)];
  if (x == kUndefined || !std::isfinite(x)) return {};
  // Reducing x first keeps the index into RulerSets within 1..12.
  return RulerSets[static_cast<std::size_t>(RawSignOf(ModReal(360, x)))];
}

bool SignWithoutCusp(ChartValues values, double lon) {
  // All cusps must be defined, because an undefined one matches no sign and could make an occupied
  // sign look empty.
  if (!CuspsDefinedValues(values) || !std::isfinite(lon)) return false;
  const int s = RawSignOf(ModReal(360, lon));
  for (int i = 1; i <= 12; ++i) {
    if (RawSignOf(values[CuspSlot(i)]) == s) return false;
  }
  return true;
}

// lon is used without reduction: 400 gives sign 14 and therefore -1.
int EssentialDignity(int point, double lon) { return DignityBySign(point, RawSignOf(lon)); }

int HouseDignity(int point, ChartValues values, double lon, const Settings& settings) {
  return DignityBySign(point, HouseOfValues(values, lon, settings));
}

}  // namespace natalfit::foundation
