#include "ephemeris/trig.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {

double SinDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return 0.0;
  return foundation::Sine(r);
}

double CosDeg(double x) {
  const double r = x * kDegToRad;
  if (std::isfinite(r) && std::fabs(r) >= kLargestReducible) return 0.0;
  return foundation::Cosine(r);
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
  return std::copysign(foundation::ArcTangentOfRatio(std::fabs(x), std::sqrt(1.0 - x * x)), x);
}

double ArcCosRad(double x) {
  if (x == 0.0) return std::asin(1.0);
  if (!(x >= -1.0 && x <= 1.0)) throw foundation::FloatError("arccosine argument outside [-1, 1]");
  return foundation::ArcTan2Pos(std::sqrt(1.0 - x * x), x);
}

}  // namespace natalfit::ephemeris
