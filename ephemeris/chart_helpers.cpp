/*
 * Answers small questions about charts in two ways. A body's value at another moment comes from a
 * temporary chart that runs through the whole chart computation, while midpoints, conversions,
 * weekdays and separations are plain arithmetic on the arguments. Both scans build on
 * AngularSeparation: they test the two ends of the interval first, then sample it evenly and keep
 * the closest value. The functions here hold no state of their own between calls.
 */
#include "ephemeris/chart_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "ephemeris/chart_engine.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::AngleDiff;
using foundation::ArcTan2Pos;
using foundation::ModReal;

namespace {

constexpr int kScanSamples = 50;

// A chart of the call's own with only obj flagged, for the moment T in universal time at the place.
foundation::ChartRecord ChartAt(std::uint8_t obj, double T, double lon, double lat,
                                const foundation::Settings& settings) {
  foundation::ChartRecord chart;
  chart.ComputeFlags.fill(0);
  // An obj beyond the table raises no flag: the chart is still computed, and nothing is written
  // past the array.
  if (obj < foundation::kChartObjectCount) chart.ComputeFlags[obj] = 1;
  chart.T = T;
  chart.Person.Longitude = foundation::DecimalToDegMin(lon);
  chart.Person.Latitude = foundation::DecimalToDegMin(lat);
  chart.Person.Zone = 0.0;
  CalculateChart(chart, kCivilFromDate, settings);
  return chart;
}

// The moment of scan sample i (1..50): t1 and t2 themselves at the ends.
double SampleTime(int i, double t1, double t2) { return t1 + (t2 - t1) * (i - 1) / (kScanSamples - 1); }

// An angle between its values at t1 and t2 along the shorter arc; the value at t1 when t1 = t2.
double ShortArc(double y1, double y2, double t1, double t2, double t) {
  if (t1 == t2) return y1;
  return foundation::InterpolateToAngle(y1, y2, t1, t2, t);
}

double OppositionSeparation(double lon_p, double lon_q, double lat_p, double lat_q) {
  return AngularSeparation(AngleDiff(lon_p, lon_q), AngleDiff(lat_p, lat_q));
}

bool IsLeapYear(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

}  // namespace

double Midpoint(double a, double b) {
  const double m = (a + b) / 2.0;
  // The plain mean can land on the far side of the circle. For 350 and 20 it is 185, which is 165
  // away from 350, so half a turn is added and 365 reduces to 5.
  return foundation::AngleDist(m - a) > 90.0 ? ModReal(360, m + 180.0) : m;
}

double HarmonicMidpoint(int n, double a, double b) {
  const double m = Midpoint(a, b);
  // For 80 and 120 with n = 4 the midpoint 100 becomes 400, reduced to 40.
  return n == 1 ? m : ModReal(360, n * m);
}

double BodyValueAt(std::uint8_t obj, std::uint8_t kind, double T, double lon, double lat,
                   const foundation::Settings& settings) {
  const foundation::ChartRecord chart = ChartAt(obj, T, lon, lat, settings);
  return foundation::ChartValue(chart, kind, obj);
}

double BodySiderealLongitudeAt(std::uint8_t obj, double T, double lon, double lat,
                               const foundation::Settings& settings) {
  const foundation::ChartRecord chart = ChartAt(obj, T, lon, lat, settings);
  return obj < foundation::kChartObjectCount ? chart.Sidereal[obj] : foundation::kUndefined;
}

double RightAscensionToLongitude(double ra) {
  const double a = ra * kDegToRad;
  // The cosine of the obliquity is positive, so scaling by it changes no sign and the result stays
  // in the quadrant of ra: 90 gives 90.
  return ModReal(
      360, ArcTan2Pos(foundation::Sine(a), foundation::Cosine(a) * foundation::Cosine(FixedObliquity)) * kRadToDeg);
}

double LongitudeToRightAscension(double lon) {
  const double l = lon * kDegToRad;
  // Here the factor goes to the sine instead, which undoes the conversion above.
  return ModReal(
      360, ArcTan2Pos(foundation::Sine(l) * foundation::Cosine(FixedObliquity), foundation::Cosine(l)) * kRadToDeg);
}

int IsoWeekday(std::int32_t year, std::int32_t month, std::int32_t day) {
  if (year == 0) throw foundation::ConversionError("there is no year 0");
  // Civil years to astronomical ones: 1 BC is year 0.
  const std::int64_t y = year < 0 ? static_cast<std::int64_t>(year) + 1 : year;
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) throw foundation::ConversionError("no month " + std::to_string(month));
  // The leap test takes the astronomical year, so 29 February of year -1 (y = 0) exists.
  const int days = kDays[month - 1] + (month == 2 && IsLeapYear(y) ? 1 : 0);
  if (day < 1 || day > days) {
    throw foundation::ConversionError("no day " + std::to_string(day) + " in month " + std::to_string(month));
  }
  // Days from 1970-01-01 (a Thursday) in the proleptic Gregorian calendar.
  const std::int64_t ym = month <= 2 ? y - 1 : y;
  // Years are counted from March, which puts a leap day at the very end of its year. Subtracting
  // 399 makes the division round down for negative years: ym = -1 gives era -1 and yoe 399.
  const std::int64_t era = (ym >= 0 ? ym : ym - 399) / 400;
  const std::int64_t yoe = ym - era * 400;
  const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1970-01-01, ym is 1969, era 4, yoe 369, doy 306 and doe 135080, so the sum is 584388 +
  // 135080 - 719468 = 0.
  const std::int64_t days_since_epoch = era * 146097 + doe - 719468;
  // Days before 1970 leave a negative remainder, which the 7 lifts; the 3 places day 0 on
  // Thursday. Day -1 gives 9 % 7 = 2, a Wednesday.
  const std::int64_t weekday = ((days_since_epoch % 7) + 7 + 3) % 7;  // 0 Monday
  return static_cast<int>(weekday) + 1;
}

double AngularSeparation(double dlon, double dlat) {
  // x is the cosine of the separation. Rounding can push x * x slightly above 1, and without the
  // clamp the square root would be NaN. The sine passed on is not negative, which keeps the angle
  // within half a turn.
  const double x = CosDeg(dlon) * CosDeg(dlat);
  return ModReal(360, ArcTan2Pos(std::sqrt(std::max(0.0, 1.0 - x * x)), x) * kRadToDeg);
}

bool MinSeparationScan(double& min, double a1, double b1, double t1, double a2, double b2, double t2, double limit,
                       double bound) {
  // On this early return min keeps whatever the caller had in it.
  if (std::fabs(AngularSeparation(a1, b1)) > bound || std::fabs(AngularSeparation(a2, b2)) > bound) return false;
  // Starting from bound caps the result: if no sample comes closer, bound itself is compared with
  // limit.
  min = bound;
  for (int i = 1; i <= kScanSamples; ++i) {
    const double t = SampleTime(i, t1, t2);
    const double s = AngularSeparation(ShortArc(a1, a2, t1, t2, t), foundation::Interpolate(b1, b2, t1, t2, t));
    if (s < min) min = s;
  }
  return min < limit;
}

bool IntervalSupplementScan(double& min, double lon_p1, double lon_q1, double lat_p1, double lat_q1, double t1,
                            double lon_p2, double lon_q2, double lat_p2, double lat_q2, double t2, double limit,
                            double bound) {
  // With a bound of 5, a separation of 170 at either end fails, because 175 > 170.
  if (180.0 - bound > std::fabs(OppositionSeparation(lon_p1, lon_q1, lat_p1, lat_q1)) ||
      180.0 - bound > std::fabs(OppositionSeparation(lon_p2, lon_q2, lat_p2, lat_q2))) {
    return false;
  }
  min = bound;
  for (int i = 1; i <= kScanSamples; ++i) {
    const double t = SampleTime(i, t1, t2);
    const double s = OppositionSeparation(
        ShortArc(lon_p1, lon_p2, t1, t2, t), ShortArc(lon_q1, lon_q2, t1, t2, t),
        foundation::Interpolate(lat_p1, lat_p2, t1, t2, t), foundation::Interpolate(lat_q1, lat_q2, t1, t2, t));
    // With min at 5, a separation of 177 passes 175 and lowers min to 3.
    if (180.0 - min < s) min = 180.0 - s;
  }
  return min < limit;
}

}  // namespace natalfit::ephemeris
