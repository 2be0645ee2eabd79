// Trigonometry in degrees and the small helpers of the analytical series. One implementation of each
// serves the whole ephemeris and every caller above it.
#pragma once

namespace natalfit::ephemeris {

inline constexpr double kDegToRad = 0.017453292519943295;
inline constexpr double kRadToDeg = 57.29577951308232;
// The series' own value of 2 pi (the lunar series uses kTwoPiMoon).
inline constexpr double kTwoPi = 6.283185307;
inline constexpr double kTwoPiMoon = 6.283185308;

// Sine and cosine of an angle in degrees. A finite argument too large to reduce (|radians| >= 2^63)
// gives 0; a non-finite argument gives NaN, never a silent 0.
double SinDeg(double x);
double CosDeg(double x);

// X - Trunc(X), plus 1 when that is negative: the fraction in [0, 1) of a count of revolutions.
double FracPositive(double x);

// 2 pi FracPositive(a + b t): an anomaly in radians from its revolutions a at t = 0 and b per century.
inline double Anomaly(double a, double b, double t) { return kTwoPi * FracPositive(a + b * t); }

// Cosine and sine of the sum of two angles from the cosines and sines of both.
struct CosSin {
  double c;
  double s;
};
// CosDeg and SinDeg of one angle at once, each bit for bit as those give it.
CosSin SinCosDeg(double x);

// Sine and cosine of r radians for |r| <= kFastTrigRange, within kFastTrigError of the true values
// (and so of std::sin and std::cos, which lie within an ulp of them): for a test of a sign that holds
// when the value lies farther from 0 than its error, never for a value itself. The reduction by
// multiples of pi/2 in two parts is exact but for its last rounding (the first part has 33 bits, so n
// times it is exact, and r less that is exact by Sterbenz's lemma); the Taylor polynomials to the
// 15th and 14th power leave at most 5e-17 and 1.1e-15 on [-0.786, 0.786].
inline constexpr double kFastTrigRange = 100.0;
inline constexpr double kFastTrigError = 1e-12;
CosSin FastCosSin(double r);

inline CosSin AddTheorem(double c1, double s1, double c2, double s2) {
  return {c1 * c2 - s1 * s2, s1 * c2 + c1 * s2};
}

// Arcsine in radians, [-pi/2, pi/2]; exactly 1 and -1 give +-pi/2. An argument outside [-1, 1] or a
// non-finite one raises foundation::FloatError.
double ArcSinRad(double x);
// Arccosine in radians, [0, pi]; 0 gives pi/2. Outside [-1, 1] raises foundation::FloatError.
double ArcCosRad(double x);

}  // namespace natalfit::ephemeris
