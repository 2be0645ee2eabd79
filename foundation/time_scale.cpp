#include "foundation/time_scale.h"

#include <cmath>

#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"

namespace natalfit::foundation {
namespace {

constexpr double DAYsPerCentury = 36525.0;
constexpr double kEpochJd = 2415020.0;
// Date key (year x 10000 + month x 100 + day) of the first Gregorian day.
constexpr std::int64_t kGregorianStartKey = 15821015;

}  // namespace

double DateToT(std::int32_t year, std::int32_t month, std::int32_t day, double hours) {
  const std::int64_t y = year < 0 ? std::int64_t{year} + 1 : year;
  const double day_fraction = hours / 24.0;

  double yy = static_cast<double>(y);
  double mm = month;
  if (month <= 2) {
    yy -= 1;
    mm += 12;
  }
  const double a = yy >= 0 ? std::trunc(yy * 365.25) : std::trunc(yy * 365.25 - 0.75);
  // The whole-day parts are exact in double; the fraction is added last so that it keeps its
  // precision relative to the epoch rather than to JD 0.
  double days = a + std::trunc((mm + 1) * 30.6001) + day + (1720994.5 - kEpochJd);

  // Gregorian from key + hours/24 >= 15821015, compared exactly. Departs from a strict "later than
  // 1582-10-15 0:00": that would convert the one instant 1582-10-15 0:00 with the Julian rule, ten
  // days after the moments on either side of it. From that instant on the Gregorian rule applies,
  // so the time line has no jump.
  const std::int64_t key = y * 10000 + std::int64_t{month} * 100 + day;
  const std::int64_t days_to_switch = kGregorianStartKey - key;
  if (hours >= 24.0 * static_cast<double>(days_to_switch)) {
    const double centuries = std::trunc(yy / 100);
    days += 2 - centuries + std::trunc(centuries / 4);
  }
  return (days + day_fraction) / DAYsPerCentury;
}

CalendarFields TToCalendarFields(double t) {
  if (IsUndefined(t)) return {1, 1, 1, 0};
  // JD + 0.5 split into whole days and the fraction, both relative to the epoch for precision.
  const double shifted = t * DAYsPerCentury + 0.5;
  const double whole = std::floor(shifted);
  const double f = shifted - whole;
  const double z = whole + kEpochJd;

  double a = z;
  if (z >= 2299161) {
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    a = z + 1 + alpha - std::floor(alpha / 4);
  }
  const double b = a + 1524;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(c * 365.25);
  const double e = std::floor((b - d) / 30.6001);
  const double m = e < 13.5 ? e - 1 : e - 13;
  double y = m > 2.5 ? c - 4716 : c - 4715;
  if (y <= 0) y -= 1;
  return {y, CheckedToInt<std::int32_t>(m, "month"), CheckedToInt<std::int32_t>(b - d - std::floor(30.6001 * e), "day"),
          f * 24};
}

void TToDate(double t, std::int32_t& year, std::int32_t& month, std::int32_t& day, double& hours,
             double& packed_time) {
  const CalendarFields fields = TToCalendarFields(t);
  year = CheckedToInt<std::int32_t>(fields.Year, "year");
  month = fields.Month;
  day = fields.Day;
  hours = fields.Hours;
  packed_time = DecimalToDegMin(hours);
}

double DeltaT(double t) {
  const double year = RoundHalfEven(t * 100) + 1900;
  if (year > 1900 && year < 1981) {
    const double exact_year = t * 100 + 1900;
    for (std::size_t k = 0; k + 1 < DeltaTTable.size(); ++k) {
      const DeltaTRow& lo = DeltaTTable[k];
      const DeltaTRow& hi = DeltaTTable[k + 1];
      if (lo.Year <= year && year < hi.Year) {
        const double s = (exact_year - lo.Year) * (double{hi.Seconds} - double{lo.Seconds}) / (hi.Year - lo.Year) +
                         double{lo.Seconds};
        return s * SECOND;
      }
    }
  }
  return (0.41 + 1.2053 * t + 0.4992 * t * t) * DAY / 1440 - 29 * SECOND;
}

double ApplyDeltaT(double t, std::uint8_t delta_t_mode) { return delta_t_mode == 0 ? t : t + DeltaT(t); }

double ApplyDeltaT(double t, const Settings& settings) { return ApplyDeltaT(t, settings.DeltaTMode); }

double PersonToT(const PersonRecord& person) {
  return DateToT(person.Year, person.Month, person.Day, DegMinToDecimal(person.Time)) -
         DegMinToDecimal(person.Zone) * DAY / 24;
}

void TToPerson(PersonRecord& person, double t) {
  std::int32_t year = 0, month = 0, day = 0;
  double hours = 0, packed_time = 0;
  // The undefined moment stays undefined rather than being shifted into a meaningless year.
  const double local = IsUndefined(t) ? t : t + DegMinToDecimal(person.Zone) * DAY / 24;
  TToDate(local, year, month, day, hours, packed_time);
  person.Year = year;
  person.Month = month;
  person.Day = day;
  person.Time = packed_time;
}

}  // namespace natalfit::foundation
