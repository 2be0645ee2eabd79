/*
 * Converts a century count to a calendar date with whole-day arithmetic, splitting off the day
 * fraction first and adding it back to give the hours.
 */
#include "ephemeris/proleptic_calendar.h"

#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"

namespace natalfit::ephemeris {

using foundation::Frac;
using foundation::Int;

void TToCalendar(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day, double& hours,
                 double& packed_time) {
  // The extra 0.5 moves the day boundary from noon, where Julian days begin, to midnight.
  const double jd = T * 36525.0 + 2415020.0 + 0.5;
  const double z = Int(jd);
  const double f = Frac(jd);
  const double alpha = static_cast<double>(foundation::Trunc64((z - 1867216.25) / 36524.25));
  const double a = z + 1.0 + alpha - static_cast<double>(foundation::Trunc64(alpha / 4.0));
  const double b = a + 1524.0;
  const double c = static_cast<double>(foundation::Trunc64((b - 122.1) / 365.25));
  const double d = static_cast<double>(foundation::Trunc64(c * 365.25));
  // e numbers the months with March as 4, so January and February are 14 and 15 of the preceding
  // year. T = 1 gives c = 6715, e = 14 and day_fraction 1.5: 1 January 2000, 12 hours.
  const double e = static_cast<double>(foundation::Trunc64((b - d) / 30.6001));
  const double day_fraction = b - d - static_cast<double>(foundation::Trunc64(30.6001 * e)) + f;
  const double m = e < 13.5 ? e - 1.0 : e - 13.0;
  double y = m > 2.5 ? c - 4716.0 : c - 4715.0;
  if (y <= 0.0) y -= 1.0;
  year = foundation::CheckedToInt<std::int32_t>(y, "year");
  month = static_cast<std::int32_t>(m);
  day = foundation::Trunc(day_fraction);
  hours = Frac(day_fraction) * 24.0;
  packed_time = foundation::DecimalToDegMin(hours);
}

}  // namespace natalfit::ephemeris
