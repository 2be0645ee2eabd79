#include "ephemeris/chart_engine.h"

#include <algorithm>
#include <cmath>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/chart_positions.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::ChartRecord;
using foundation::kBodyCount;
using foundation::kUndefined;
using foundation::Settings;

namespace {

// How far below 0 rounding alone takes the radicand of the declination longitude (values near 1,
// a few units in the last place each).
constexpr double kRadicandRounding = 1e-12;

// Settles T or the civil fields by the date mode; `offset` is added to a T taken from the civil
// fields or to the T passed (t0) before the civil fields are derived from it.
void SettleMoment(ChartRecord& chart, std::uint8_t date_mode, double t0, double offset) {
  // The civil fields are not changed in this mode, so both passes start from the same birth data.
  // In the other mode they are rewritten from the shifted T. Any other mode leaves both as they
  // are.
  if (date_mode == kDateFromCivil) {
    chart.T = foundation::PersonToT(chart.Person) + offset;
  } else if (date_mode == kCivilFromDate) {
    chart.T = t0 + offset;
    foundation::TToPerson(chart.Person, chart.T);
  }
}

void ClearSecondInstant(ChartRecord& chart) {
  foundation::FillUndefined(chart.Lon2, chart.Sidereal2, chart.Draconic2, chart.DeclLon2, chart.Decl2, chart.Phase2);
}

}  // namespace

void CalculateChart(ChartRecord& chart, std::uint8_t date_mode, const Settings& settings) {
  SettleMoment(chart, date_mode, chart.T, 0.0);
  ComputeChartPositions(chart, settings);
  ClearSecondInstant(chart);
}

void CalculateChartWithMotion(ChartRecord& chart, std::uint8_t date_mode, std::uint8_t motion_mode,
                              const Settings& settings) {
  if (motion_mode == kOneInstant) {
    CalculateChart(chart, date_mode, settings);
    return;
  }
  if (motion_mode != kTwoInstants) return;

  const double t0 = chart.T;
  SettleMoment(chart, date_mode, t0, MotionStep);
  ComputeChartPositions(chart, settings, InstantResults::kMotionValues);
  const foundation::ObjectValues lon2 = chart.Lon;
  const foundation::ObjectValues decl2 = chart.Decl;
  const foundation::ObjectValues sidereal2 = chart.Sidereal;
  const foundation::ObjectValues draconic2 = chart.Draconic;
  const foundation::ObjectValues decl_lon2 = chart.DeclLon;
  const foundation::BodyValues phase2 = chart.Phase;

  SettleMoment(chart, date_mode, t0, 0.0);
  ComputeChartPositions(chart, settings);

  for (std::size_t b = 0; b < kBodyCount; ++b) {
    if (chart.ComputeFlags[b] == 0 || foundation::PointCycles[b].Kind == 10) continue;
    if (chart.Lon[b] == kUndefined || lon2[b] == kUndefined) continue;
    chart.Speed[b] = foundation::AngleDiff(chart.Lon[b], lon2[b]) * foundation::DAY / MotionStep;
  }
  chart.Lon2 = lon2;
  chart.Decl2 = decl2;
  chart.Sidereal2 = sidereal2;
  chart.Draconic2 = draconic2;
  chart.DeclLon2 = decl_lon2;
  chart.Phase2 = phase2;
}

namespace {

// eps, tan_eps and cos_eps: the obliquity of the moment, its tangent and its cosine.
double DeclinationLongitude(double eps, double tan_eps, double cos_eps, double ra, double decl) {
  const double alpha = foundation::ModReal(360, ra);
  if (decl > eps) {
    decl = 2.0 * eps - decl;
  } else if (decl < -eps) {
    decl = -2.0 * eps - decl;
  }
  const CosSin d = SinCosDeg(decl);
  const double s = d.s / tan_eps;
  const double cd = d.c;
  // At the obliquity itself rounding can leave the radicand a little below 0 and push the sine of
  // the longitude past 1; the point is then the solstice, 90 or 270. A radicand plainly below 0 (a
  // declination that one fold does not bring within the obliquity) is the square root's invalid
  // operation, which gives 0.
  const double radicand = cd * cd - s * s;
  if (radicand < -kRadicandRounding) return 0.0;
  const double c = std::sqrt(std::max(0.0, radicand));
  const double y = std::clamp(s / cos_eps, -1.0, 1.0);
  const double x = alpha > 90.0 && alpha < 270.0 ? -c : c;
  const double lon = foundation::ArcTan2Pos(y, x) * kRadToDeg;
  return std::isfinite(lon) ? foundation::ModReal(360, lon) : 0.0;
}

}  // namespace

double LongitudeOfDeclination(double T, double ra, double decl) {
  if (decl == kUndefined) return ra;
  if (!std::isfinite(T) || !std::isfinite(ra) || !std::isfinite(decl)) return 0.0;
  const double eps = Obliquity(T);
  return DeclinationLongitude(eps, foundation::Tangent(eps * kDegToRad), CosDeg(eps), ra, decl);
}

double LongitudeOfDeclination(const InstantAngles& angles, double ra, double decl) {
  if (decl == kUndefined) return ra;
  if (!std::isfinite(ra) || !std::isfinite(decl)) return 0.0;
  return DeclinationLongitude(angles.Eps, angles.TanEps, angles.CosEps, ra, decl);
}

}  // namespace natalfit::ephemeris
