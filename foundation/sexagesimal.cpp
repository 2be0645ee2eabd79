#include "foundation/sexagesimal.h"

#include <cmath>

#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

// |x| in units of 0.0001, halves to even, with its sign split off. The product and its rounding
// are formed in extended precision, where the boundaries of the conversion lie: 0.00005 (a double
// a little above the half) gives one unit.
std::int64_t TenThousandths(double x, double& sign) {
  // The double product lies within |p| 2^-53 of the exact one and the extended product within
  // |p| 2^-64, so both round to the same integer unless p lies within |p| 2^-52 of a half: then,
  // and for a non-finite p or one of 2^52 or more (the test fails), the extended path decides.
  const double p = x * 10000.0;
  const double r = std::nearbyint(p);
  if (std::fabs(std::fabs(p - r) - 0.5) > std::fabs(p) * 0x1p-52) {
    sign = r < 0 ? -1.0 : 1.0;
    return CheckedToInt<std::int64_t>(std::fabs(r), "D.MMSS value");
  }
  const long double product = std::nearbyint(static_cast<long double>(x) * 10000.0L);
  sign = product < 0 ? -1.0 : 1.0;
  // The magnitude is converted, so -2^63 is refused with the positive values no integer holds.
  return CheckedToInt<std::int64_t>(std::fabs(product), "D.MMSS value");
}

}  // namespace

double DegMinToDecimal(double x) {
  double sign = 1.0;
  const std::int64_t n = TenThousandths(x, sign);
  const double d = static_cast<double>(n / 10000);
  const double m = static_cast<double>(n / 100 % 100);
  const double s = static_cast<double>(n % 100);
  return sign * (d + m / 60.0 + s / 3600.0);
}

double DecimalToDegMin(double x) {
  double sign = 1.0;
  const std::int64_t n = TenThousandths(x, sign);
  // The fraction of n / 10000 in exact integer steps: r ten-thousandths of a unit.
  const std::int64_t whole = n / 10000;
  const std::int64_t r = n % 10000;
  const std::int64_t minutes = 60 * r / 10000;
  // Remaining seconds 3600 r / 10000 - 60 M = (36 r - 6000 M) / 100, to the nearest, halves to even.
  const std::int64_t hundredths = 36 * r - 6000 * minutes;
  std::int64_t seconds = hundredths / 100;
  const std::int64_t rest = hundredths % 100;
  if (rest > 50 || (rest == 50 && seconds % 2 == 1)) ++seconds;
  return sign * (static_cast<double>(whole) + static_cast<double>(minutes) / 100.0 +
                 static_cast<double>(seconds) / 10000.0);
}

void HourTo12(double hours, std::uint8_t& pm, double& h) {
  if (hours >= 12) {
    pm = 1;
    h = hours - 12;
  } else {
    pm = 0;
    h = hours;
  }
  if (TwelveHourClock && h < 1) h += 12;
}

double HourTo24(std::uint8_t pm, double h) {
  if (TwelveHourClock && h >= 12) h -= 12;
  return pm == 1 ? h + 12 : h;
}

}  // namespace natalfit::foundation
