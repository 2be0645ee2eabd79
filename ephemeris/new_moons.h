// New moons from the corrected lunation formula, the prenatal new moon, solar eclipses visible at a
// place or anywhere on Earth, the eclipses around a moment, and the distance of a luminary.
//
// Moments are T, Julian centuries from JD 2415020.0 in universal time; angles in degrees, east
// longitudes and north latitudes positive, distances in AU. Every search is bounded and keeps its
// bound in the call, so any number of computations may run at once.
#pragma once

#include <cmath>
#include <cstdint>

#include "ephemeris/astronomical_kernel.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {

// Kilometres in one astronomical unit, the distance unit of the luminaries' apparent radii.
inline constexpr double AstronomicalUnitKm = 149587870.0;
// Two hours in centuries: a new moon this close to the moment asked for counts as at it.
inline constexpr double NewMoonTolerance = 2.2815423225e-06;
// Half-width of the window around a new moon that the place test samples: 1.45 hours.
inline constexpr double EclipseWindow = 1.45 * foundation::DAY / 24.0;

// The moment of the new moon of lunation offset k relative to T (k = 0 is the first lunation
// index above the one of T). The lunation index is 64-bit; a T whose index no 64-bit integer
// holds raises foundation::ConversionError.
double MeanNewMoon(std::int64_t k, double T);

// A moment near t0 at which the Sun and the Moon have the same geocentric longitude: two linear
// refinements over +-1 hour and +-12 minutes. Settings read: DeltaTMode, ApparentPositions.
double ExactNewMoon(double t0, const foundation::Settings& settings);

struct NewMoon {
  double Lon;  // the Moon's longitude at the new moon, [0, 360)
  double T;    // its moment
};

// The last new moon at or before T (or within NewMoonTolerance of it) among the four lunations
// around T. Both fields are kUndefined when none of them brackets T, which happens only before
// about 2450 BC (T below -43.4), where the lunation count drifts from the formula's mean lunation.
// That departs from falling back on T itself: the Moon's longitude at T would be no new moon.
NewMoon PrenatalNewMoon(double T, const foundation::Settings& settings);

// The Ascendant in [0, 360) at T for a place in decimal degrees.
double AscendantAt(double T, double latitude, double longitude);

// A solar eclipse of at least settings.EclipseMinPercent of the Sun's disc at the new moon
// new_moon_t: seen from the place (EclipseSearchMode 0) or from some point of a grid over the Earth
// (mode 1, the Moon made topocentric for each point); any other mode gives false.
bool SolarEclipseVisible(double new_moon_t, double latitude, double longitude, const foundation::Settings& settings);

// The number of lunations the eclipse search walks each way: 5000 for EclipseSearchMode 0, 200 for
// mode 1, 35 otherwise (no eclipse is visible in the other modes, so the walk finds nothing).
int EclipseSearchBound(std::uint8_t eclipse_search_mode);

struct EclipsesAround {
  double PreLon = foundation::kUndefined;   // the Moon's longitude at the last visible eclipse at or before T
  double PostLon = foundation::kUndefined;  // ... and at the first at or after T
  double PreT = foundation::kUndefined;
  double PostT = foundation::kUndefined;
};

// The visible solar eclipses before and after T, lunation by lunation within EclipseSearchBound;
// a side with none keeps its moment and longitude undefined.
EclipsesAround EclipsesAroundBirth(double T, double latitude, double longitude, const foundation::Settings& settings);

// The moments of EclipsesAroundBirth from any source of lunations: lunations.Mean(k) is the mean new moon
// of offset k, lunations.Visible(k, mean) whether it is a visible eclipse and lunations.Exact(k, mean) its
// refined moment. Every visible lunation the walk reaches is refined before it is compared with T, so the
// moments depend on these values alone, however far a refined moment lies from its mean one.
struct EclipseMoments {
  double PreT = foundation::kUndefined;
  double PostT = foundation::kUndefined;
};
template <class LunationSource>
EclipseMoments EclipseMomentsAround(double T, int bound, LunationSource& lunations) {
  EclipseMoments out;
  for (int k = 0; k >= -bound; --k) {
    const double mean = lunations.Mean(k);
    if (!std::isfinite(mean)) break;
    if (!lunations.Visible(k, mean)) continue;
    const double exact = lunations.Exact(k, mean);
    if (exact <= T) {
      out.PreT = exact;
      break;
    }
  }
  for (int k = -1; k <= bound; ++k) {
    const double mean = lunations.Mean(k);
    if (!std::isfinite(mean)) break;
    if (!lunations.Visible(k, mean)) continue;
    const double exact = lunations.Exact(k, mean);
    if (exact >= T) {
      out.PostT = exact;
      break;
    }
  }
  return out;
}

// The prenatal new moon (when new_moon) and the eclipses (when eclipses) around T, each as
// PrenatalNewMoon and EclipsesAroundBirth give them, computed together so that the lunations both
// refine are refined once. What is not asked for stays undefined.
struct Lunations {
  NewMoon Prenatal{foundation::kUndefined, foundation::kUndefined};
  EclipsesAround Eclipses;
};
Lunations LunationsAround(double T, double latitude, double longitude, bool new_moon, bool eclipses,
                          const foundation::Settings& settings);

// The topocentric place of one body at one moment T seen from many places: TopocentricEcliptic with
// what depends only on the moment, the body, the place's longitude or its latitude computed once, for
// the grid of the eclipse test. Gives the same values as TopocentricEcliptic, bit for bit.
class TopocentricPlaces {
 public:
  // The body at lon, lat (ecliptic of date, degrees) and dist AU; a zero distance raises
  // foundation::FloatError.
  TopocentricPlaces(double lon, double lat, double T, double dist);
  // What one east longitude (a grid column) and one latitude (a grid row) contribute.
  struct Column {
    double SinTheta, CosTheta;  // of the local sidereal angle
  };
  struct Row {
    double SinLat, CosLat;
  };
  Column ColumnAt(double geo_lon) const;
  static Row RowAt(double geo_lat);
  EclipticPoint At(const Row& row, const Column& column) const;

  // The body's direction from the place as an ecliptic vector, not normalised: the unit vector of the
  // geocentric place minus the sine of the horizontal parallax times the place's unit vector.
  struct Vector {
    double X, Y, Z;
  };
  Vector Direction(const Row& row, const Column& column) const;
  double SinParallax() const { return sp_; }

 private:
  SiderealClock clock_;
  double sp_;  // sine of the horizontal parallax
  double cos_lon_cos_lat_, cos_lat_sin_lon_, sin_lat_;
  double sin_eps_, cos_eps_;
};

// Bounds in degrees on the lunar series' latitude (the B of MoonPosition) at every ephemeris time within
// half_window centuries of t (ephemeris centuries from J2000, |t| <= 20), from the series' argument of
// latitude with its largest terms and the sums of the rest: what lets the eclipse search pass over a
// new moon without computing the Moon.
struct LatitudeInterval {
  double Lo, Hi;
};
LatitudeInterval MoonSeriesLatitudeBounds(double t, double half_window);

// The geocentric distance in AU at T of the Sun (body 0) or of the Moon (any other value).
double LuminaryDistance(std::uint8_t body, double T, const foundation::Settings& settings);

}  // namespace natalfit::ephemeris
