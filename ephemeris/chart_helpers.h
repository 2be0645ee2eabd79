// Small computations around charts for the event engine: midpoints and their harmonics, one value of
// one object at another moment and place, longitude and right ascension with a fixed obliquity, the
// weekday of a date, the angular separation of two bodies, and two scans over an interval of time for
// the closest approach of two bodies to each other or to opposition. Angles in degrees, moments in
// Julian centuries from JD 2415020.0 (universal time).
#pragma once

#include <cstdint>

#include "foundation/settings.h"

namespace natalfit::ephemeris {

// 23.44578375 degrees: the obliquity of the longitude and right-ascension conversions.
inline constexpr double FixedObliquity = 0.4092061221480831;  // radians

// The midpoint of a and b on the shorter arc (not reduced when the plain mean is on it).
double Midpoint(double a, double b);
// n times the midpoint, reduced into [0, 360); for n = 1 the midpoint itself.
double HarmonicMidpoint(int n, double a, double b);

// The value of kind `kind` (a foundation::TChartValueKind) of chart object obj at moment T for the
// place lon, lat (decimal degrees, east and north positive), from a chart of this call's own with
// only obj flagged, computed with `settings`. kUndefined where the chart holds no such value.
double BodyValueAt(std::uint8_t obj, std::uint8_t kind, double T, double lon, double lat,
                   const foundation::Settings& settings);
// The sidereal longitude of obj from such a chart.
double BodySiderealLongitudeAt(std::uint8_t obj, double T, double lon, double lat,
                               const foundation::Settings& settings);

// The ecliptic longitude [0, 360) of the ecliptic point with right ascension ra, and the reverse.
double RightAscensionToLongitude(double ra);
double LongitudeToRightAscension(double lon);

// 1 Monday .. 7 Sunday of a Gregorian date (civil years, -1 is 1 BC). A date that does not exist
// raises foundation::ConversionError.
int IsoWeekday(std::int32_t year, std::int32_t month, std::int32_t day);

// The separation [0, 180] of two places that differ by dlon in longitude and dlat in latitude.
double AngularSeparation(double dlon, double dlat);

// a (a longitude difference) and b (a latitude difference) of two bodies known at t1 and t2: false
// at once when the separation at either end exceeds bound; otherwise min is the smallest separation
// (at most bound) of 50 samples from t1 to t2, both ends included, and the result is min < limit.
// The longitude difference is interpolated along the shorter arc, the latitude one linearly.
bool MinSeparationScan(double& min, double a1, double b1, double t1, double a2, double b2, double t2, double limit,
                       double bound);

// The same for the closeness to opposition, 180 minus the separation, of two bodies P and Q with
// their longitudes and latitudes known at t1 and t2: false at once when either end is farther than
// bound from opposition; otherwise min is the smallest distance from opposition (at most bound) of
// the 50 samples and the result is min < limit. Longitudes are interpolated along the shorter arc,
// so a body crossing 0 degrees moves a little, not round the circle.
bool IntervalSupplementScan(double& min, double lon_p1, double lon_q1, double lat_p1, double lat_q1, double t1,
                            double lon_p2, double lon_q2, double lat_p2, double lat_q2, double t2, double limit,
                            double bound);

}  // namespace natalfit::ephemeris
