/*
 * Turns a body's place relative to the Sun into a cycle angle and an eighth of that cycle. A
 * planet's angle comes from the triangle Sun, inner body, outer body; the Moon's is a plain
 * difference of longitudes. ChartPhases stores only the angle, so the chart's places must be
 * filled in first.
 */
#include "ephemeris/phases.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {

using foundation::kUndefined;
using foundation::ModReal;

int PhaseOfBody(std::uint8_t body, double& angle, double /*t*/, double lon, double helio_lon, double helio_lat,
                double helio_dist, double sun_lon, double earth_helio_lon, double earth_dist) {
  angle = kUndefined;
  double phase = 0.0;
  if (body == foundation::obMoon) {
    if (lon == kUndefined || sun_lon == kUndefined) return -1;
    phase = lon - sun_lon;
  } else if (body >= foundation::obMercury && body <= foundation::obPluto) {
    if (helio_lon == kUndefined || helio_dist == kUndefined || earth_helio_lon == kUndefined ||
        earth_dist == kUndefined) {
      return -1;
    }
    // (l1, r1) is the body nearer the Sun; r the planet's distance projected on the ecliptic.
    double l1 = helio_lon, r1 = helio_dist * CosDeg(helio_lat);
    double l2 = earth_helio_lon, r2 = earth_dist;
    // From Mars outward the Earth is the inner body. The angle at the outer body then faces the
    // shorter side and stays below 90 degrees, where the arcsine is unambiguous.
    if (body >= foundation::obMars) {
      std::swap(l1, l2);
      std::swap(r1, r2);
    }
    const double d = ModReal(360, l1 - l2);
    const CosSin cs = SinCosDeg(d);
    const double rho = std::sqrt(r1 * r1 + r2 * r2 - 2.0 * r1 * r2 * cs.c);
    // The sine of the angle at the outer body; rounding can carry it just past 1.
    const double s = std::clamp(foundation::CheckedDiv(cs.s * r1, rho), -1.0, 1.0);
    // With r1 = 1, r2 = 1.5 and d = 90, rho is 1.803, s is 0.555 and the phase 90 + 33.7 = 123.7,
    // in sector 3.
    phase = d + ArcSinRad(s) * kRadToDeg;
  } else {
    return -1;
  }
  angle = ModReal(360, phase);
  return std::min(foundation::Trunc(angle / 45.0) + 1, 8);
}

void ChartPhases(foundation::ChartRecord& chart) {
  chart.Phase[0] = 0.0;
  for (std::uint8_t b = 1; b < foundation::kBodyCount; ++b) {
    chart.Phase[b] = kUndefined;
    if (b != foundation::obMoon && chart.Helio[b] == kUndefined) continue;
    double angle = kUndefined;
    // Slot 0 holds the Sun in Lon but the Earth in Helio and HelioDist.
    const int number = PhaseOfBody(b, angle, chart.T, chart.Lon[b], chart.Helio[b], chart.HelioLat[b],
                                   chart.HelioDist[b], chart.Lon[0], chart.Helio[0], chart.HelioDist[0]);
    if (number != -1) chart.Phase[b] = angle;
  }
}

}  // namespace natalfit::ephemeris
