/*
 * Pure functions without shared state that turn sampled angles into reduced values, moments and
 * strengths. The angle functions choose by coordinate kind between reduction into one circle and
 * plain arithmetic. The time estimators fit a line, parabola or cubic to samples and return a
 * moment, or for PerfectionTime a fraction of a step. Unusable input shows up differently from
 * function to function: as no value, kUndefined, the first moment, zero, or a FloatError from
 * OrbWeight.
 */
#include "events/evaluator_helpers.h"

#include <cmath>
#include <numbers>

#include "ephemeris/chart_helpers.h"
#include "foundation/angles.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::DegToRad;
using foundation::FloatError;
using foundation::kUndefined;
using foundation::ModReal;

namespace {

bool AllFinite(std::initializer_list<double> xs) {
  for (double x : xs) {
    if (!std::isfinite(x)) return false;
  }
  return true;
}

// The same three kinds that ScaledAngle multiplies without reducing; the two lists must agree, or
// scaled and combined values would follow different rules.
bool IsUnreducedKind(std::uint8_t kind) { return kind == ckLatitude || kind == ckDeclination || kind == ckHelioLatitude; }

}  // namespace

// Harmonic 3 takes longitude 130 to 390 and so to 30, but latitude -5 to -15, whose sign survives.
std::optional<double> ScaledAngle(std::uint8_t harmonic, std::uint8_t kind, double x) {
  switch (kind) {
    case ckLongitude:
    case ckRightAscension:
    case ckHelioLongitude:
    case ckPhaseAngle:
    case ckHousePosition:
    case ckDeclLongitude:
      return ModReal(360, harmonic * x);
    case ckSpaceAngle:
      return x;
    case ckLatitude:
    case ckDeclination:
    case ckHelioLatitude:
      return harmonic * x;
    default:
      return std::nullopt;
  }
}

bool BetweenLinear(double p, double q, double r) { return (p - q) * (r - q) <= 0; }

double SinNorm(double x) { return std::sin(DegToRad * ModReal(360, x * 180 / std::numbers::pi)); }
double CosNorm(double x) { return std::cos(DegToRad * ModReal(360, x * 180 / std::numbers::pi)); }
double Cube(double x) { return x * x * x; }
double CosDeg(double x) { return std::cos(DegToRad * x); }

// For longitudes 10 and 350, op -1 gives 20 rather than -340, and op 1 gives 0 where the plain
// mean would be 180.
std::optional<double> CombineValues(std::uint8_t kind, int op, double x, double y) {
  if (op == -1) return IsUnreducedKind(kind) ? x - y : ModReal(360, x - y);
  if (op == 1) return IsUnreducedKind(kind) ? (x + y) / 2 : ephemeris::Midpoint(x, y);
  return std::nullopt;
}

// Zero counts as positive, so the result is never 0.
double UnitSign(double x) { return x >= 0 ? 1.0 : -1.0; }

double AngleOrSupplement(double a, double b, double angle) {
  return std::fabs(AngleDiff(a, b)) >= angle ? 180 - angle : angle;
}

long double QuantisedFraction(long double x0, long double x1, long double x) {
  long double f = 0;
  if (x1 != x0) {
    f = (x - x0) / (x1 - x0);
    if (!std::isfinite(f)) f = 0;
  }
  // From 10 to 20, x = 13 lies at 0.3 and returns 0.5, while x = 17 returns 1.
  if (f == 0) return 0;
  return f <= 0.5L ? 0.5L : 1.0L;
}

double CrossingTime(double t0, double v0, double t1, double v1, double target) {
  if (!AllFinite({t0, v0, t1, v1, target})) return t0;
  // Both differences are measured from v0, so a move across 0 degrees needs no special case: from
  // 350 to 10, target 0 is passed halfway.
  return foundation::Interpolate(t0, t1, 0, AngleDiff(v0, v1), AngleDiff(v0, target));
}

double ParabolaExtremumTime(double t0, double y0, double t1, double y1, double /*t2*/, double y2) {
  // In steps u = (t - t0) / (t1 - t0) the curve is y0 + b*u + a*u^2, stationary at u = -b / (2a).
  // Samples 0, 1, 0 give a = -1, b = 2 and u = 1, the middle sample.
  const double b = -1.5 * y0 + 2 * y1 - 0.5 * y2;
  const double a = 0.5 * y0 - y1 + 0.5 * y2;
  if (a == 0 || !AllFinite({t0, t1, a, b})) return kUndefined;
  const double r = t0 - (t1 - t0) * b / (2 * a);
  return std::isfinite(r) ? r : kUndefined;
}

double CubicInflectionTime(double t0, double y0, double t1, double y1, double /*t2*/, double y2, double /*t3*/,
                           double y3) {
  // Here b is the coefficient of u^2 and c three times that of u^3, so the second derivative 2b +
  // 2c*u vanishes at u = -b / c. Samples -1, 0, 1, 8 give b = -3, c = 3 and u = 1.
  const double b = y0 - 2.5 * y1 + 2 * y2 - 0.5 * y3;
  const double c = 3 * (-0.1666666666666 * y0 + 0.5 * y1 - 0.5 * y2 + 0.1666666666666 * y3);
  if (c == 0 || !AllFinite({t0, t1, b, c})) return kUndefined;
  const double r = t0 - (t1 - t0) * b / c;
  return std::isfinite(r) ? r : kUndefined;
}

double PerfectionTime(double a0, double a1, double m0, double m1) {
  if (!AllFinite({a0, a1, m0, m1})) return kUndefined;
  const double f = foundation::InterpolateFromAngle(0, 1, AngleDiff(a0, m0), AngleDiff(a1, m1), 0);
  if (f >= 0) return f;
  // Degrees by which the separation changes in one step, so a full turn takes 360 / relative
  // steps: with f = -2 and 12 degrees a step, the next perfection falls at 28.
  const double relative = std::fabs(AngleDiff(ModReal(360, a0 - m0), ModReal(360, a1 - m1)));
  if (relative == 0) return kUndefined;
  const double r = f + 360 / relative;
  return std::isfinite(r) ? r : kUndefined;
}

double OrbWeight(std::uint8_t curve, double orb, double center, double width, double value,
                 const foundation::Settings& settings) {
  if (!AllFinite({orb, center, width, value})) throw FloatError("orb weight of a non-finite value");
  const double dev = center == kUndefined ? std::fabs(value) : std::fabs(value - center);
  // A negative orb ends here too, since dev is at least 0; past the zero check below, orb is
  // positive and u lies between 0 and 1.
  if (dev > orb) return 0;
  // A zero orb admits only the exact hit; its deviation ratio 0/0 has no value.
  if (orb <= 0) return 1;
  const double u = dev / orb;
  constexpr double pi = std::numbers::pi;
  switch (curve) {
    case 0:
      return 1 - u;
    case 1:
      return (std::cos(pi * u) + 1) / 2;
    case 2: {
      const double g = std::exp(-(width * u) * (width * u));
      if (settings.OrbGaussNormalised == 0) return g;
      // At the edge of the orb g equals e, so subtracting e and dividing by 1 - e makes the curve
      // fall from 1 at the centre to 0 at the edge.
      const double e = std::exp(-width * width);
      return foundation::CheckedDiv(g - e, 1 - e);
    }
    case 3: {
      const double c = std::cos(pi * u);
      // The root needs the absolute value because c turns negative beyond u = 0.5, and UnitSign
      // puts the sign back. At u = 1/3, c = 0.5 gives about 0.85, where curve 1 gives 0.75.
      return (UnitSign(c) * std::sqrt(std::fabs(c)) + 1) / 2;
    }
    case 4: {
      const double wu2 = (width * u) * (width * u);
      return std::exp(-wu2) * (1 - wu2);
    }
    case 5:
      return 1.0;
    default:
      return 0;
  }
}

}  // namespace natalfit::events
