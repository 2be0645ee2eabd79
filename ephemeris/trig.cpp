#include "ephemeris/trig.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {

namespace {

// The processor's sine and cosine refused arguments of this size; the result was 0.
constexpr double kLargestReducible = 9223372036854775808.0;  // 2^63

}  // namespace

double SinDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return 0.0;
  return std::sin(r);
}

double CosDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return 0.0;
  return std::cos(r);
}

CosSin SinCosDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return {0.0, 0.0};
  // The compiler takes both from one sincos, which gives the bits of sin and cos apart.
  return {std::cos(r), std::sin(r)};
}

CosSin FastCosSin(double r) {
  constexpr double kTwoOverPi = 0.63661977236758134308;
  constexpr double kPiOver2Hi = 1.57079632673412561417e+00;
  constexpr double kPiOver2Lo = 6.07710050650619224932e-11;
  const double n = std::nearbyint(r * kTwoOverPi);
  const double y = (r - n * kPiOver2Hi) - n * kPiOver2Lo;
  const double y2 = y * y;
  const double sy =
      y + y * y2 *
              (-1.0 / 6.0 +
               y2 * (1.0 / 120.0 +
                     y2 * (-1.0 / 5040.0 + y2 * (1.0 / 362880.0 + y2 * (-1.0 / 39916800.0 + y2 * (1.0 / 6227020800.0 - y2 / 1307674368000.0))))));
  const double cy =
      1.0 + y2 * (-0.5 + y2 * (1.0 / 24.0 +
                               y2 * (-1.0 / 720.0 +
                                     y2 * (1.0 / 40320.0 + y2 * (-1.0 / 3628800.0 +
                                                                 y2 * (1.0 / 479001600.0 - y2 / 87178291200.0))))));
  const double quadrant = n - 4.0 * std::floor(n * 0.25);
  if (quadrant == 0.0) return {cy, sy};
  if (quadrant == 1.0) return {-sy, cy};
  if (quadrant == 2.0) return {-cy, -sy};
  return {sy, -cy};
}

double FracPositive(double x) {
  double f = x - std::trunc(x);
  if (f < 0.0) f += 1.0;
  // A tiny negative fraction rounds up to 1 when the 1 is added; it stands for 0.
  return f < 1.0 ? f : 0.0;
}

double ArcSinRad(double x) {
  if (x == 1.0) return std::asin(1.0);
  if (x == -1.0) return -std::asin(1.0);
  if (!(x > -1.0 && x < 1.0)) throw foundation::FloatError("arcsine argument outside [-1, 1]");
  return std::atan(x / std::sqrt(1.0 - x * x));
}

double ArcCosRad(double x) {
  if (x == 0.0) return std::asin(1.0);
  if (!(x >= -1.0 && x <= 1.0)) throw foundation::FloatError("arccosine argument outside [-1, 1]");
  return foundation::ArcTan2Pos(std::sqrt(1.0 - x * x), x);
}

}  // namespace natalfit::ephemeris
