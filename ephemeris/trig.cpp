/*
 * Computes arcsine and arccosine through an arctangent of x and sqrt(1 - x * x), once special
 * values and the range are dealt with.
 */
#include "ephemeris/trig.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {

double ArcSinRad(double x) {
  if (x == 1.0) return std::asin(1.0);
  if (x == -1.0) return -std::asin(1.0);
  // The negated test also catches NaN, which fails both comparisons.
  if (!(x > -1.0 && x < 1.0)) throw foundation::FloatError("arcsine argument outside [-1, 1]");
  return std::copysign(foundation::ArcTangentOfRatio(std::fabs(x), std::sqrt(1.0 - x * x)), x);
}

double ArcCosRad(double x) {
  if (x == 0.0) return std::asin(1.0);
  if (!(x >= -1.0 && x <= 1.0)) throw foundation::FloatError("arccosine argument outside [-1, 1]");
  return foundation::ArcTan2Pos(std::sqrt(1.0 - x * x), x);
}

}  // namespace natalfit::ephemeris
