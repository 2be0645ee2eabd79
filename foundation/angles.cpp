#include "foundation/angles.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "foundation/astro_tables.h"
#include "foundation/numeric.h"
#include "foundation/trig_kernels.h"

namespace natalfit::foundation {

std::int64_t IntPart(double x) {
  if (x >= 0) return Trunc64(x);
  const std::int64_t whole = Trunc64(x);
  // One less than -2^63 no 64-bit integer holds.
  if (whole == std::numeric_limits<std::int64_t>::min()) throw ConversionError("IntPart out of integer range");
  return whole - 1;
}

// Together with IntPart this still adds up to x: -2.25 splits into -3 and 0.75, and -2 into -3 and
// 1.
double FracPart(double x) { return x >= 0 ? Frac(x) : Frac(x) + 1; }

namespace {

// What ModReal needs of fmod(x, m) for a whole m >= 1, without fmod's bit-by-bit loop where
// |x| < 2^52: x less the whole part q of x / m times m. That is exact (q m is a whole number below
// 2^53; x, q m and their difference are multiples of x's last place, and the difference lies below
// 2 m <= |x| in size). Where x / m rounds across a whole number, q is one off and the remainder lies
// a turn from fmod's with the other sign, r - m or r + m, exactly; ModReal's steps below take either
// to the same value.
double Remainder(double x, double m) {
  if (!(std::fabs(x) < 0x1p52)) return std::fmod(x, m);
  return x - std::trunc(x / m) * m;
}

}  // namespace

double ModRealOutside(unsigned n, double x) {
  const double modulus = n;
  if (x > 0 && x < modulus) return x;
  // One turn below or above the range: fmod would give x itself or x - modulus (exact by Sterbenz's
  // lemma), so the steps below come out the same without it.
  if (x <= 0 && x > -modulus) {
    if (x == 0) return 0.0;  // also turns -0 into +0
    const double r = x + modulus;
    return r >= modulus ? 0.0 : r;
  }
  if (x >= modulus && x < 2 * modulus) {
    const double r = x - modulus;
    return r == 0 ? 0.0 : r;
  }
  if (n == 0) throw FloatError("ModReal: zero modulus");
  if (!std::isfinite(x)) throw FloatError("ModReal: non-finite value");
  // The remainder is exact, so this is the whole-part/fraction algorithm without its integer range limit.
  double r = Remainder(x, modulus);
  if (r == 0) return 0.0;  // also turns -0 into +0
  if (r < 0) r += modulus;
  // A tiny negative x lifts to modulus after rounding; it belongs to 0.
  if (r >= modulus) r = 0;
  return r;
}

std::uint8_t CycleStep(std::uint8_t value, std::uint8_t count, std::uint8_t direction) {
  if (direction == 1) return value == count ? 1 : static_cast<std::uint8_t>(value + 1);
  if (direction == 255) return value == 1 ? count : static_cast<std::uint8_t>(value - 1);
  return value;
}

double ArcTan2Pos(double y, double x) {
  constexpr double pi = std::numbers::pi;
  const double e = x == 0 ? pi / 2 : ArcTangentOfRatio(std::fabs(y), std::fabs(x));
  if (x > 0) return y >= 0 ? e : 2 * pi - e;
  return y >= 0 ? pi - e : pi + e;
}

int SignOf(double lon) {
  // Written as a negation so that NaN also goes to ModReal, which raises, instead of reaching the
  // integer cast.
  if (!(lon >= 0 && lon <= 360)) lon = ModReal(360, lon);
  const int s = static_cast<int>(lon / 30) + 1;
  return s == 13 ? 1 : s;
}

double Ayanamsa(double t, std::int32_t ayanamsa_index) {
  if (ayanamsa_index < 0 || ayanamsa_index >= kAyanamsaColumns) throw Error("ayanamsa index out of range");
  const auto c = static_cast<std::size_t>(ayanamsa_index);
  // The first bracketing row wins, so a moment on a row boundary takes that row's value: with the
  // moments strictly increasing, the row before the first moment at or after t.
  if (t >= AyanamsaTable.front().T && t <= AyanamsaTable.back().T) {
    const auto hi = std::lower_bound(AyanamsaTable.begin() + 1, AyanamsaTable.end(), t,
                                     [](const AyanamsaRow& row, double v) { return row.T < v; });
    const AyanamsaRow& lo = *(hi - 1);
    return Interpolate(lo.Values[c], hi->Values[c], lo.T, hi->T, t);
  }
  return t < AyanamsaTable.front().T ? AyanamsaTable.front().Values[c] : AyanamsaTable.back().Values[c];
}

double Ayanamsa(double t, const Settings& settings) { return Ayanamsa(t, settings.AyanamsaIndex); }

int SiderealSignOf(double lon, double t, std::int32_t ayanamsa_index) {
  return SignOf(ModReal(360, lon - Ayanamsa(t, ayanamsa_index)));
}

int SiderealSignOf(double lon, double t, const Settings& settings) {
  return SiderealSignOf(lon, t, settings.AyanamsaIndex);
}

double Interpolate(double y0, double y1, double x0, double x1, double x) {
  if (x1 == x0) return y0;
  const double r = y0 + (y1 - y0) * (x - x0) / (x1 - x0);
  return std::isfinite(r) ? r : y0;
}

std::int32_t InterpolateInt(std::int32_t a, std::int32_t b, double x0, double x1, double x) {
  if (x1 == x0) return a;
  // b is widened to double before the subtraction, so distant 32-bit values cannot overflow. A
  // step of 2.5 rounds to 2.
  const double step = std::nearbyint((x - x0) * (static_cast<double>(b) - a) / (x1 - x0));
  const double r = a + step;
  if (!std::isfinite(r) || r < std::numeric_limits<std::int32_t>::min() || r > std::numeric_limits<std::int32_t>::max()) {
    return a;
  }
  return static_cast<std::int32_t>(r);
}

double InterpolateToAngle(double y0, double y1, double x0, double x1, double x) {
  // Half way from 350 to 10 this computes 350 + 20 * 0.5 = 360, which ModReal brings to 0.
  return ModReal(360, y0 + AngleDiff(y0, y1) * CheckedDiv(x - x0, x1 - x0));
}

double InterpolateAngles(double y0, double y1, double x0, double x1, double x) {
  const double span = AngleDiff(x0, x1);
  if (span == 0) throw FloatError("InterpolateAngles: equal abscissas");
  return ModReal(360, y0 + AngleDiff(x0, x) * AngleDiff(y0, y1) / span);
}

double InterpolateFromAngle(double y0, double y1, double x0, double x1, double x) {
  // Must precede AngleDiff, which would raise on these values where y0 is the promised answer.
  if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(x)) return y0;
  const double span = AngleDiff(x0, x1);
  if (span == 0) return y0;
  const double r = y0 + AngleDiff(x0, x) * (y1 - y0) / span;
  return std::isfinite(r) ? r : y0;
}

double ClampReal(double lo, double hi, double x) {
  const double v = x < lo ? lo : x;
  return v > hi ? hi : v;
}

}  // namespace natalfit::foundation
