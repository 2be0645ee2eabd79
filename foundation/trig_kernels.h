// The engine's own sine, cosine and arctangent, inline: a chart takes several hundred of each, and
// the C library's come behind a call and a change of the rounding mode each. Each lies within one
// unit in the last place of the C library's, and within about 1e-16 of it absolutely where a sine or
// cosine passes through zero (tests/foundation/trig_kernels_test.cpp). They give the same bits on
// every machine and C library: the arithmetic is plain double (no fused multiply-add, which the
// build forbids the compiler to introduce), and nothing depends on the processor's mathematical
// instructions.
//
// The sine and cosine reduce the argument by the nearest multiple n of pi/2 in two parts (the first
// with 33 bits, so n times it is exact for |n| < 2^20, and the difference exact by Sterbenz's lemma),
// then take the minimax polynomials of degree 13 and 14 on [-pi/4, pi/4]. Arguments beyond
// kTrigKernelRange and non-finite ones go to the C library.
//
// The arctangent reduces |x| to [0, 7/16] by one of four exact anchors (atan 1/2, 1, 3/2 and infinity
// in two parts), then takes a minimax polynomial of degree 23 in odd powers.
#pragma once

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace natalfit::foundation {

struct CosSinPair {
  double c;
  double s;
};

// 2^20 pi / 2: the largest |radians| the two-part reduction takes exactly.
inline constexpr double kTrigKernelRange = 1647099.3291652855;

namespace trig_detail {

inline double SinKernel(double y) {
  constexpr double S1 = -1.66666666666666324348e-01;
  constexpr double S2 = 8.33333333332248946124e-03;
  constexpr double S3 = -1.98412698298579493134e-04;
  constexpr double S4 = 2.75573137070700676789e-06;
  constexpr double S5 = -2.50507602534068634195e-08;
  constexpr double S6 = 1.58969099521155010221e-10;
  const double z = y * y;
  const double v = z * y;
  const double r = S2 + z * (S3 + z * (S4 + z * (S5 + z * S6)));
  return y + v * (S1 + z * r);
}

inline double CosKernel(double y) {
  constexpr double C1 = 4.16666666666666019037e-02;
  constexpr double C2 = -1.38888888888741095749e-03;
  constexpr double C3 = 2.48015872894767294178e-05;
  constexpr double C4 = -2.75573143513906633035e-07;
  constexpr double C5 = 2.08757232129817482790e-09;
  constexpr double C6 = -1.13596475577881948265e-11;
  const double z = y * y;
  const double r = z * (C1 + z * (C2 + z * (C3 + z * (C4 + z * (C5 + z * C6)))));
  // 1 - z/2 rounded, with what its rounding lost added back before the small terms.
  const double hz = 0.5 * z;
  const double w = 1.0 - hz;
  return w + (((1.0 - w) - hz) + z * r);
}

struct Quarter {
  double y;
  unsigned quadrant;
};

// r less the nearest multiple n of pi/2 (|n| < 2^20), and n mod 4. Adding and taking away 1.5 2^52
// rounds r 2/pi to the nearest integer, which then stands in the low bits of the sum.
inline Quarter ReduceByQuarterTurns(double r) {
  constexpr double kTwoOverPi = 6.36619772367581382433e-01;
  constexpr double kPiOver2Hi = 1.57079632673412561417e+00;  // the first 33 bits of pi/2
  constexpr double kPiOver2Lo = 6.07710050650619224932e-11;  // pi/2 less that
  constexpr double kShifter = 0x1.8p52;
  const double shifted = r * kTwoOverPi + kShifter;
  const double n = shifted - kShifter;
  return {(r - n * kPiOver2Hi) - n * kPiOver2Lo, static_cast<unsigned>(std::bit_cast<std::uint64_t>(shifted) & 3u)};
}

}  // namespace trig_detail

inline bool InTrigKernelRange(double r) { return std::fabs(r) <= kTrigKernelRange; }

inline double Sine(double r) {
  if (!InTrigKernelRange(r)) return std::sin(r);
  if (std::fabs(r) < 0x1p-27) return r;  // sin r = r - r^3/6 rounds to r (and keeps the sign of a zero)
  const trig_detail::Quarter q = trig_detail::ReduceByQuarterTurns(r);
  switch (q.quadrant) {
    case 0: return trig_detail::SinKernel(q.y);
    case 1: return trig_detail::CosKernel(q.y);
    case 2: return -trig_detail::SinKernel(q.y);
    default: return -trig_detail::CosKernel(q.y);
  }
}

inline double Cosine(double r) {
  if (!InTrigKernelRange(r)) return std::cos(r);
  if (std::fabs(r) < 0x1p-27) return 1.0;  // 1 - r^2/2 rounds to 1
  const trig_detail::Quarter q = trig_detail::ReduceByQuarterTurns(r);
  switch (q.quadrant) {
    case 0: return trig_detail::CosKernel(q.y);
    case 1: return -trig_detail::SinKernel(q.y);
    case 2: return -trig_detail::CosKernel(q.y);
    default: return trig_detail::SinKernel(q.y);
  }
}

// Cosine and sine of one angle, each with the bits Cosine and Sine give it.
inline CosSinPair CosineSine(double r) {
  if (!InTrigKernelRange(r)) return {std::cos(r), std::sin(r)};
  if (std::fabs(r) < 0x1p-27) return {1.0, r};  // as Sine and Cosine
  const trig_detail::Quarter q = trig_detail::ReduceByQuarterTurns(r);
  const double s = trig_detail::SinKernel(q.y);
  const double c = trig_detail::CosKernel(q.y);
  switch (q.quadrant) {
    case 0: return {c, s};
    case 1: return {-s, c};
    case 2: return {-c, -s};
    default: return {s, -c};
  }
}

inline double Tangent(double r) {
  if (!InTrigKernelRange(r)) return std::tan(r);
  const CosSinPair p = CosineSine(r);
  return p.s / p.c;
}

namespace trig_detail {

// pi/2 in two parts: the arctangent's last anchor, and its value for the largest arguments.
inline constexpr double kHalfPiHi = 1.57079632679489655800e+00;
inline constexpr double kHalfPiLo = 6.12323399573676603587e-17;

// The arctangent's reduction taken on a ratio n / d rather than its quotient: the anchor from n
// against multiples of d, and the reduced argument from n and d with one division, where the
// quotient and then the reduction would take two.
inline double ArcTangentOfRatio(double n, double d) {
  constexpr double kAnchorHi[] = {4.63647609000806093515e-01, 7.85398163397448278999e-01,
                                  9.82793723247329054082e-01, kHalfPiHi};
  constexpr double kAnchorLo[] = {2.26987774529616870924e-17, 3.06161699786838301793e-17,
                                  1.39033110312309984516e-17, kHalfPiLo};
  constexpr double T0 = 3.33333333333329318027e-01, T1 = -1.99999999998764832476e-01,
                   T2 = 1.42857142725034663711e-01, T3 = -1.11111104054623557880e-01,
                   T4 = 9.09088713343650656196e-02, T5 = -7.69187620504482999495e-02,
                   T6 = 6.66107313738753120669e-02, T7 = -5.83357013379057348645e-02,
                   T8 = 4.97687799461593236017e-02, T9 = -3.65315727442169155270e-02,
                   T10 = 1.62858201153657823623e-02;
  int anchor = -1;
  double a = 0.0;
  if (n < 0.4375 * d) {
    a = n / d;
  } else if (n < 0.6875 * d) {
    anchor = 0;
    a = (2.0 * n - d) / (2.0 * d + n);
  } else if (n < 1.1875 * d) {
    anchor = 1;
    a = (n - d) / (n + d);
  } else if (n < 2.4375 * d) {
    anchor = 2;
    a = (n - 1.5 * d) / (d + 1.5 * n);
  } else {
    anchor = 3;
    a = -d / n;
  }
  const double z = a * a;
  const double w = z * z;
  const double s1 = z * (T0 + w * (T2 + w * (T4 + w * (T6 + w * (T8 + w * T10)))));
  const double s2 = w * (T1 + w * (T3 + w * (T5 + w * (T7 + w * T9))));
  if (anchor < 0) return a - a * (s1 + s2);
  const auto k = static_cast<std::size_t>(anchor);
  return kAnchorHi[k] - ((a * (s1 + s2) - kAnchorLo[k]) - a);
}

// Whether n and d lie where ArcTangentOfRatio takes them: finite, not negative, d or n above 0, and
// their ratio neither overflowing nor underflowing in the reduction (both within 2^+-500).
inline bool RatioInRange(double n, double d) {
  constexpr double kLow = 0x1p-500, kHigh = 0x1p500;
  return n >= 0.0 && d >= 0.0 && n <= kHigh && d <= kHigh && (n >= kLow || n == 0.0) && (d >= kLow || d == 0.0) &&
         (n > 0.0 || d > 0.0);
}

}  // namespace trig_detail

// atan x within about an ulp: the ratio's reduction with d = 1, whose anchors and reduced arguments
// are then those of x itself.
inline double ArcTangent(double x) {
  const double a = std::fabs(x);
  if (!(a < 0x1p66)) {
    if (std::isnan(x)) return x;
    return std::copysign(trig_detail::kHalfPiHi + trig_detail::kHalfPiLo, x);
  }
  if (a < 0x1p-27) return x;  // atan x = x - x^3/3 rounds to x
  return std::copysign(trig_detail::ArcTangentOfRatio(a, 1.0), x);
}

// atan(n / d) in [0, pi/2] for n >= 0 and d >= 0 not both 0, within about an ulp, with one division
// where atan of the quotient takes two; outside the common range, atan2 of the C library.
inline double ArcTangentOfRatio(double n, double d) {
  if (!trig_detail::RatioInRange(n, d)) return std::atan2(n, d);
  return trig_detail::ArcTangentOfRatio(n, d);
}

// The angle of (x, y) in (-pi, pi], as std::atan2; the signed zeros, infinities and NaN go to the C
// library.
inline double ArcTangent2(double y, double x) {
  const double ay = std::fabs(y), ax = std::fabs(x);
  if (!(y != 0.0 && x != 0.0 && trig_detail::RatioInRange(ay, ax))) return std::atan2(y, x);
  constexpr double kPi = 3.1415926535897931160e+00;
  constexpr double kPiLo = 1.2246467991473531772e-16;  // pi less kPi
  const double z = trig_detail::ArcTangentOfRatio(ay, ax);
  if (x > 0.0) return y > 0.0 ? z : -z;
  return y > 0.0 ? kPi - (z - kPiLo) : (z - kPiLo) - kPi;
}

}  // namespace natalfit::foundation
