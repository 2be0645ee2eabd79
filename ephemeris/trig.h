// Trigonometry in degrees and the small helpers of the analytical series. One implementation of each
// serves the whole ephemeris and every caller above it.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
// The series' own value of 2 pi (the lunar series uses kTwoPiMoon).
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kTwoPiMoon = 6.283185308;

// Arguments of this size (in radians) and more give 0, as the processor's own sine and cosine
// instructions refuse them.
inline constexpr double kLargestReducible = 9223372036854775808.0;  // 2^63

// Sine and cosine of an angle in degrees. A finite argument too large to reduce (|radians| >= 2^63)
// gives 0; a non-finite argument gives NaN, never a silent 0.
inline double SinDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return 0.0;
  return foundation::Sine(r);
}
inline double CosDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return 0.0;
  return foundation::Cosine(r);
}

// X - Trunc(X), plus 1 when that is negative: the fraction in [0, 1) of a count of revolutions.
inline double FracPositive(double x) {
  double f = x - std::trunc(x);
  if (f < 0.0) f += 1.0;
  // A tiny negative fraction rounds up to 1 when the 1 is added; it stands for 0.
  return f < 1.0 ? f : 0.0;
}

// 2 pi FracPositive(a + b t): an anomaly in radians from its revolutions a at t = 0 and b per century.
inline double Anomaly(double a, double b, double t) { return kTwoPi * FracPositive(a + b * t); }

// Cosine and sine of the sum of two angles from the cosines and sines of both.
struct CosSin {
  double c;
  double s;
};
// CosDeg and SinDeg of one angle at once, each bit for bit as those give it.
inline CosSin SinCosDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return {0.0, 0.0};
  const foundation::CosSinPair p = foundation::CosineSine(r);
  return {p.c, p.s};
}

// Sine and cosine of r radians for |r| <= kFastTrigRange, within kFastTrigError of the true values
// (and so of std::sin and std::cos, which lie within an ulp of them): for a test of a sign that holds
// when the value lies farther from 0 than its error, never for a value itself. The reduction by
// multiples of pi/2 in two parts is exact but for its last rounding (the first part has 33 bits, so n
// times it is exact, and r less that is exact by Sterbenz's lemma); the Taylor polynomials to the
// 15th and 14th power leave at most 5e-17 and 1.1e-15 on [-0.786, 0.786].
inline constexpr double kFastTrigRange = 100.0;
inline constexpr double kFastTrigError = 1e-12;
namespace detail {

// The reduction of r radians to [-pi/4, pi/4] in two parts and its quadrant n mod 4. Adding and
// taking away 1.5 2^52 rounds to the nearest integer n (|n| < 2^51), which then stands in the low
// bits of the sum.
struct Reduced {
  double y;
  std::uint64_t quadrant;
};
inline Reduced ReduceQuarterPi(double r) {
  constexpr double kTwoOverPi = 0.63661977236758134308;
  constexpr double kPiOver2Hi = 1.57079632673412561417e+00;
  constexpr double kPiOver2Lo = 6.07710050650619224932e-11;
  constexpr double kShifter = 0x1.8p52;
  const double shifted = r * kTwoOverPi + kShifter;
  const double n = shifted - kShifter;
  return {(r - n * kPiOver2Hi) - n * kPiOver2Lo, std::bit_cast<std::uint64_t>(shifted) & 3u};
}

inline CosSin Quadrant(std::uint64_t quadrant, double cy, double sy) {
  switch (quadrant) {
    case 0: return {cy, sy};
    case 1: return {-sy, cy};
    case 2: return {-cy, -sy};
    default: return {sy, -cy};
  }
}

}  // namespace detail

inline CosSin FastCosSin(double r) {
  const detail::Reduced red = detail::ReduceQuarterPi(r);
  const double y = red.y, y2 = y * y;
  const double sy =
      y + y * y2 *
              (-1.0 / 6.0 +
               y2 * (1.0 / 120.0 +
                     y2 * (-1.0 / 5040.0 +
                           y2 * (1.0 / 362880.0 +
                                 y2 * (-1.0 / 39916800.0 + y2 * (1.0 / 6227020800.0 - y2 * (1.0 / 1307674368000.0)))))));
  const double cy =
      1.0 + y2 * (-0.5 + y2 * (1.0 / 24.0 +
                               y2 * (-1.0 / 720.0 +
                                     y2 * (1.0 / 40320.0 + y2 * (-1.0 / 3628800.0 +
                                                                 y2 * (1.0 / 479001600.0 - y2 * (1.0 / 87178291200.0)))))));
  return detail::Quadrant(red.quadrant, cy, sy);
}

// The same reduction with the Taylor polynomials to the 7th and 8th power, which leave at most
// 3.2e-7 and 2.5e-8: within kRoughTrigError of the true values, for a first, cheaper test of a sign.
inline constexpr double kRoughTrigError = 1e-6;
inline CosSin RoughCosSin(double r) {
  const detail::Reduced red = detail::ReduceQuarterPi(r);
  const double y = red.y, y2 = y * y;
  const double sy = y + y * y2 * (-1.0 / 6.0 + y2 * (1.0 / 120.0 - y2 * (1.0 / 5040.0)));
  const double cy = 1.0 + y2 * (-0.5 + y2 * (1.0 / 24.0 + y2 * (-1.0 / 720.0 + y2 * (1.0 / 40320.0))));
  return detail::Quadrant(red.quadrant, cy, sy);
}

inline CosSin AddTheorem(double c1, double s1, double c2, double s2) {
  return {c1 * c2 - s1 * s2, s1 * c2 + c1 * s2};
}

// Arcsine in radians, [-pi/2, pi/2]; exactly 1 and -1 give +-pi/2. An argument outside [-1, 1] or a
// non-finite one raises foundation::FloatError.
double ArcSinRad(double x);
// Arccosine in radians, [0, pi]; 0 gives pi/2. Outside [-1, 1] raises foundation::FloatError.
double ArcCosRad(double x);

}  // namespace natalfit::ephemeris
