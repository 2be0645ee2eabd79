/*
 * Decides whether two positions form an aspect: the set-based searches walk AspectTable in row
 * order and hand each row's angle to AspectHit, which picks the test by that value, while the
 * day-chart check stands apart.
 */
#include "foundation/aspect_tests.h"

#include <algorithm>
#include <cmath>

#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/houses_of_points.h"
#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

// NaN compares false everywhere below, so a non-finite input gives false: a test that cannot be
// computed does not hold. Only ModReal needs finite arguments.
bool WithinAngle(double angle, double orb, double a, double b) {
  if (!std::isfinite(a) || !std::isfinite(b)) return false;
  const double g = ModReal(360, a - b);
  // An angle can match on either side of the circle: for angle 90, a = 10 and b = 100 give g =
  // 270, which misses 90 by 180 but 360 - 90 by 0.
  return std::min(std::fabs(g - angle), std::fabs(g - 360 + angle)) < orb;
}

}  // namespace

bool IsDayChart(const ChartRecord& chart, const Settings& settings) {
  return HouseOf(chart, chart.Lon[obSun], settings) >= 7;
}

bool AspectHit(double angle, double orb, double p, double q, double antiscia_orb) {
  if (p == kUndefined || q == kUndefined) return false;
  if (angle < 500) return WithinAngle(angle, orb, p, q);
  // Mirroring turns this into a conjunction test that ignores orb: p = 200 gives -20, reduced to
  // 340.
  if (angle == kAngleAntiscion) return std::isfinite(p) && WithinAngle(0, antiscia_orb, ModReal(360, 180 - p), q);
  if (angle == kAngleContraAntiscion) return std::isfinite(p) && WithinAngle(0, antiscia_orb, ModReal(360, -p), q);
  if (angle == kAngleParallel) return std::fabs(p - q) < ParallelOrb;
  if (angle == kAngleContraParallel) return std::fabs(p + q) < ParallelOrb;
  return false;
}

bool HasAspect(const PointSet& aspects, double orb, double p, double q) {
  for (int r = 1; r <= AspectCount; ++r) {
    if (aspects.Contains(r) && AspectHit(AspectTable[static_cast<std::size_t>(r)].Angle, orb, p, q, 1.0)) return true;
  }
  return false;
}

std::uint8_t FindAspect(const PointSet& aspects, double orb, double p, double q) {
  // The lowest matching row wins, not the closest: at separation 70 with orb 11, row 2 (60) beats
  // row 10 (72).
  for (int r = 1; r <= AspectCount; ++r) {
    if (r == 22 || r == 23) continue;
    if (aspects.Contains(r) && AspectHit(AspectTable[static_cast<std::size_t>(r)].Angle, orb, p, q, orb)) {
      return static_cast<std::uint8_t>(r);
    }
  }
  return 0;
}

}  // namespace natalfit::foundation
