// The numeric kernel of the astrological code: reduction modulo a whole number, distances and
// signed differences of longitudes, arcs, the positive arctangent, zodiac signs and the
// interpolations. Angles are degrees unless said otherwise. A difference of exactly 180 degrees
// counts as "ahead".
#pragma once

#include <cstdint>
#include <utility>

#include "foundation/settings.h"

namespace natalfit::foundation {

// The whole part used by ModReal: Trunc(x) for x >= 0, Trunc(x) - 1 for x < 0 (so a negative
// whole number n gives n - 1). |x| beyond the 64-bit range raises ConversionError.
std::int64_t IntPart(double x);

// The fraction that goes with IntPart: Frac(x) for x >= 0, Frac(x) + 1 in (0, 1] for x < 0.
double FracPart(double x);

// ModReal for an x outside (0, n).
double ModRealOutside(unsigned n, double x);

// x reduced into [0, n); every whole multiple of n, negative ones included, gives 0.
// n = 0 or a non-finite x raises FloatError. Inline for the common x already inside.
inline double ModReal(unsigned n, double x) {
  if (x > 0 && x < static_cast<double>(n)) return x;
  return ModRealOutside(n, x);
}

// a is at most 180 degrees ahead of b.
inline bool IsAhead(double a, double b) { return ModReal(360, a - b) <= 180; }

// x folded into [0, 180].
inline double AngleDist(double x) {
  const double a = ModReal(360, x);
  return a > 180 ? 360 - a : a;
}

// The signed difference b - a in (-180, 180]: AngleDiff(10, 350) = -20, a half circle is +180.
// The one reduction of b - a gives both the distance and the direction.
inline double AngleDiff(double a, double b) {
  const double m = ModReal(360, b - a);
  const double d = m > 180 ? 360 - m : m;
  return m <= 180 ? d : -d;
}

// The shorter arc between a and b (in either order): from start, span degrees ahead. The reduction
// that tells the order is the span when a and b stay as they are.
struct ShorterArc {
  double start;
  double span;
};
inline ShorterArc ShorterArcOf(double a, double b) {
  double span = ModReal(360, b - a);
  if (!(span <= 180)) {
    std::swap(a, b);
    span = ModReal(360, b - a);
  }
  return {a, span};
}

// x lies on the arc, ends included.
inline bool OnArc(const ShorterArc& arc, double x) { return ModReal(360, x - arc.start) <= arc.span; }

// x lies on the shorter arc between a and b, ends included (a and b may come in either order).
inline bool IsBetween(double a, double x, double b) { return OnArc(ShorterArcOf(a, b), x); }

// The next (direction 1) or previous (direction 255) index in the cycle 1..count; any other
// direction leaves value unchanged.
std::uint8_t CycleStep(std::uint8_t value, std::uint8_t count, std::uint8_t direction);

// The angle of the point (x, y) in radians in [0, 2 pi); x = 0 gives pi/2 for y >= 0 (the
// origin included) and 3 pi/2 for y < 0.
double ArcTan2Pos(double y, double x);

// Sign 1 (Aries) .. 12 (Pisces) of a longitude; 360 falls in Aries. A longitude outside
// [0, 360] is reduced first.
int SignOf(double lon);

// The ayanamsa in degrees of sidereal zodiac `ayanamsa_index` (column 0..17 of AyanamsaTable)
// at moment t: linear between the table's rows, held at the end values outside them.
// An index outside 0..17 raises Error.
double Ayanamsa(double t, std::int32_t ayanamsa_index);
double Ayanamsa(double t, const Settings& settings);

// Sign 1..12 of a tropical longitude in the sidereal zodiac `ayanamsa_index` at moment t.
int SiderealSignOf(double lon, double t, std::int32_t ayanamsa_index);
int SiderealSignOf(double lon, double t, const Settings& settings);

// y0 + (y1 - y0)(x - x0)/(x1 - x0); y0 when x1 = x0 or the arithmetic gives no finite value.
double Interpolate(double y0, double y1, double x0, double x1, double x);

// a + Round((x - x0)(b - a)/(x1 - x0)), halves to even; a when x1 = x0 or the result is not a
// finite 32-bit value.
std::int32_t InterpolateInt(std::int32_t a, std::int32_t b, double x0, double x1, double x);

// An angle interpolated along the shorter arc from y0 to y1 over a linear abscissa, in [0, 360).
// x1 = x0 or a non-finite result raises FloatError.
double InterpolateToAngle(double y0, double y1, double x0, double x1, double x);

// An angle interpolated over an angular abscissa, both along the shorter arcs, in [0, 360).
// x0 = x1 (as angles) or a non-finite result raises FloatError.
double InterpolateAngles(double y0, double y1, double x0, double x1, double x);

// A linear value interpolated over an angular abscissa; y0 when x0 = x1 (as angles) or the
// arithmetic gives no finite value.
double InterpolateFromAngle(double y0, double y1, double x0, double x1, double x);

// lo when x < lo, then hi when the value exceeds hi (so lo > hi gives hi), else x.
double ClampReal(double lo, double hi, double x);

}  // namespace natalfit::foundation
