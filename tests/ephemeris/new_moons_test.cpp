// New moons, the prenatal new moon and solar eclipses.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/body_positions.h"
#include "ephemeris/new_moons.h"
#include "ephemeris/sun_moon_series.h"
#include "foundation/angles.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::DAY;
using foundation::DateToT;
using foundation::kUndefined;
using foundation::Settings;

constexpr double kMinute = DAY / 1440.0;

double Elongation(double T, const Settings& s) {
  return foundation::AngleDiff(SunChartPosition(T, s).Lon, MoonChartPosition(T, s).Lon);
}

// The mean new moon of the lunation nearest to T.
double NearestMeanNewMoon(double T) {
  double best = MeanNewMoon(-2, T);
  for (int k = -1; k <= 1; ++k) {
    const double m = MeanNewMoon(k, T);
    if (std::fabs(m - T) < std::fabs(best - T)) best = m;
  }
  return best;
}

struct PublishedNewMoon {
  int year, month, day;
  double hours;  // UT
};

// Published new-moon times, to the minute.
constexpr PublishedNewMoon kPublished[] = {
    {2000, 1, 6, 18 + 14 / 60.0},
    {1999, 8, 11, 11 + 8 / 60.0},
    {2024, 4, 8, 18 + 21 / 60.0},
    {2017, 8, 21, 18 + 30 / 60.0},
    {2024, 5, 8, 3 + 22 / 60.0},
};

TEST(NewMoons, PublishedTimesWithinThreeMinutes) {
  const Settings s;
  for (const PublishedNewMoon& p : kPublished) {
    SCOPED_TRACE(testing::Message() << p.year << "-" << p.month << "-" << p.day);
    const double t = DateToT(p.year, p.month, p.day, p.hours);
    EXPECT_NEAR(ExactNewMoon(NearestMeanNewMoon(t), s), t, 3 * kMinute);
    // Five days later the last new moon is found by bracketing, 90 minutes later within the tolerance.
    for (const double after : {5 * DAY, 1.5 * DAY / 24}) {
      const NewMoon nm = PrenatalNewMoon(t + after, s);
      EXPECT_NEAR(nm.T, t, 3 * kMinute);
      EXPECT_NEAR(foundation::AngleDiff(nm.Lon, SunChartPosition(nm.T, s).Lon), 0.0, 0.01);  // degrees
    }
  }
}

TEST(NewMoons, PrenatalNewMoonAtAndJustBeforeANewMoon) {
  const Settings s;
  const double exact = ExactNewMoon(NearestMeanNewMoon(DateToT(2000, 1, 6, 18.25)), s);
  EXPECT_EQ(PrenatalNewMoon(exact, s).T, exact);
  // An hour before the new moon it is still within the tolerance and counts as at it.
  EXPECT_EQ(PrenatalNewMoon(exact - DAY / 24, s).T, exact);
  // Three hours before, the previous lunation's new moon is the last one.
  EXPECT_NEAR(PrenatalNewMoon(exact - 3 * DAY / 24, s).T, exact - 29.53 * DAY, 0.6 * DAY);
}

TEST(NewMoons, NegativeTKeepsCountingWithoutAGap) {
  // Just before and just after 1900-01-00.5 the lunation index differs by one.
  const double before = MeanNewMoon(0, -1e-9);
  const double after = MeanNewMoon(0, 1e-9);
  EXPECT_NEAR((after - before) / DAY, 29.53, 0.5);  // days
  const double t = DateToT(1850, 6, 1, 0.0);
  EXPECT_NEAR((MeanNewMoon(0, t) - MeanNewMoon(-1, t)) / DAY, 29.53, 0.5);  // days
}

TEST(NewMoons, LunationIndexBeyondSixtyFourBitsRaises) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  EXPECT_THROW(MeanNewMoon(kMax, 1.0), foundation::ConversionError);
  EXPECT_THROW(MeanNewMoon(kMin, -1.0), foundation::ConversionError);
  // A moment whose own lunation count is the most negative 64-bit integer: the offsets before it
  // have no index.
  const double t = -std::ldexp(1.0, 63) / (12.3685 / (365.2558 * DAY));
  EXPECT_THROW(MeanNewMoon(-2, t), foundation::ConversionError);
  EXPECT_THROW(PrenatalNewMoon(t, Settings{}), foundation::ConversionError);
}

TEST(NewMoons, FarPastGivesARealNewMoonOrNone) {
  // Around 4000 BC the four lunations no longer always bracket the moment: the result is then
  // undefined, never the Moon of the moment itself.
  const Settings s;
  int defined = 0;
  for (int month = 1; month <= 12; ++month) {
    for (const int day : {3, 13, 23}) {
      const double t = DateToT(-4000, month, day, 12.0);
      const NewMoon nm = PrenatalNewMoon(t, s);
      if (nm.T == kUndefined) {
        EXPECT_EQ(nm.Lon, kUndefined);
        continue;
      }
      ++defined;
      EXPECT_LE(nm.T, t + NewMoonTolerance);
      EXPECT_GT(nm.T, t - 30 * DAY);
      EXPECT_NEAR(Elongation(nm.T, s), 0.0, 0.05);  // degrees
    }
  }
  EXPECT_GT(defined, 0);
}

// 2500 BC: the four lunations around the moment neither reach it within the tolerance nor bracket it.
// The Moon at the moment itself would be no new moon, so both fields stay undefined.
TEST(NewMoons, NoBracketingLunationGivesUndefinedNotTheMoonOfTheMoment) {
  const Settings s;
  const double t = DateToT(-2500, 7, 18, 12.0);
  ASSERT_LT(t, -43.4);
  std::vector<double> n;
  for (int k = -2; k <= 1; ++k) n.push_back(ExactNewMoon(MeanNewMoon(k, t), s));
  for (std::size_t i = 0; i < n.size(); ++i) {
    EXPECT_GE(std::fabs(t - n[i]), NewMoonTolerance) << i;
    if (i + 1 < n.size()) {
      EXPECT_FALSE(n[i] <= t && t < n[i + 1]) << i;
    }
  }
  EXPECT_GT(std::fabs(Elongation(t, s)), 1.0);  // degrees: the moment is no new moon
  const NewMoon nm = PrenatalNewMoon(t, s);
  EXPECT_EQ(nm.T, kUndefined);
  EXPECT_EQ(nm.Lon, kUndefined);
  // The chart's object 17 and the combined lunation search agree.
  const Lunations both = LunationsAround(t, 0.0, 0.0, true, false, s);
  EXPECT_EQ(both.Prenatal.T, kUndefined);
  EXPECT_EQ(both.Prenatal.Lon, kUndefined);
}

TEST(SolarEclipses, VisibleAnywhereAtHalfTheDisc) {
  Settings s;
  s.EclipseSearchMode = 1;
  s.EclipseMinPercent = 50;
  struct Case {
    int year, month, day;
    double hours;
    bool visible;
  };
  const Case cases[] = {
      {1999, 8, 11, 11.1, true},  // total, Europe and Asia
      {2017, 8, 21, 18.5, true},  // total, the Americas: found through the reflected grid
      {2024, 4, 8, 18.35, true},  // total, North America
      {2024, 5, 8, 3.4, false},   // no eclipse
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day);
    const double mean = NearestMeanNewMoon(DateToT(c.year, c.month, c.day, c.hours));
    EXPECT_EQ(SolarEclipseVisible(mean, 0.0, 0.0, s), c.visible);
  }
}

TEST(SolarEclipses, FinerGridsFromNinetyFivePercent) {
  // The total eclipse of 2016-03-09: the coarse grid finds no point with 94 % of the disc covered, the
  // finer one of the 95 % threshold finds one, though that threshold is stricter.
  Settings s;
  s.EclipseSearchMode = 1;
  const double mean = NearestMeanNewMoon(DateToT(2016, 3, 9, 1.9));
  s.EclipseMinPercent = 94;
  EXPECT_FALSE(SolarEclipseVisible(mean, 0.0, 0.0, s));
  s.EclipseMinPercent = 95;
  EXPECT_TRUE(SolarEclipseVisible(mean, 0.0, 0.0, s));
}

TEST(SolarEclipses, VisibleAtThePlace) {
  Settings s;
  s.EclipseSearchMode = 0;
  s.EclipseMinPercent = 50;
  struct Case {
    int year, month, day;
    double hours, lat, lon;
    bool visible;
  };
  const Case cases[] = {
      {1999, 8, 11, 11.1, 48.14, 11.58, true},     // Munich, near the central line
      {1999, 8, 11, 11.1, -33.87, 151.21, false},  // Sydney: night
      {2024, 4, 8, 18.35, 32.78, -96.80, true},    // Dallas, total
      {2024, 4, 8, 18.35, 51.51, -0.13, false},    // London: a small partial at sunset at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " at " << c.lat << ", " << c.lon);
    const double mean = NearestMeanNewMoon(DateToT(c.year, c.month, c.day, c.hours));
    EXPECT_EQ(SolarEclipseVisible(mean, c.lat, c.lon, s), c.visible);
  }
}

TEST(SolarEclipses, OtherModesSeeNothing) {
  Settings s;
  s.EclipseSearchMode = 2;
  const double mean = NearestMeanNewMoon(DateToT(1999, 8, 11, 11.1));
  EXPECT_FALSE(SolarEclipseVisible(mean, 48.14, 11.58, s));
  EXPECT_EQ(EclipseSearchBound(0), 5000);
  EXPECT_EQ(EclipseSearchBound(1), 200);
  EXPECT_EQ(EclipseSearchBound(7), 35);
  const EclipsesAround e = EclipsesAroundBirth(DateToT(1999, 6, 1, 0.0), 48.14, 11.58, s);
  EXPECT_EQ(e.PreT, kUndefined);
  EXPECT_EQ(e.PreLon, kUndefined);
  EXPECT_EQ(e.PostT, kUndefined);
  EXPECT_EQ(e.PostLon, kUndefined);
}

TEST(SolarEclipses, AroundABirth) {
  Settings s;
  s.EclipseSearchMode = 1;
  const double birth = DateToT(1999, 6, 1, 0.0);
  const EclipsesAround e = EclipsesAroundBirth(birth, 48.14, 11.58, s);
  // Before: the annular eclipse of 1999-02-16 06:39 UT (new moon); after: the total one of 1999-08-11.
  EXPECT_NEAR(e.PreT, DateToT(1999, 2, 16, 6 + 39 / 60.0), 5 * kMinute);
  EXPECT_NEAR(e.PostT, DateToT(1999, 8, 11, 11 + 8 / 60.0), 5 * kMinute);
  EXPECT_EQ(e.PreLon, MoonChartPosition(e.PreT, s).Lon);
  EXPECT_EQ(e.PostLon, MoonChartPosition(e.PostT, s).Lon);
  // A birth at the moment of an eclipse has it on both sides.
  const EclipsesAround at = EclipsesAroundBirth(e.PostT, 0.0, 0.0, s);
  EXPECT_EQ(at.PreT, e.PostT);
  EXPECT_EQ(at.PostT, e.PostT);
}

// Lunations with planted moments: a refined new moon may lie more than a day from its mean one, on the
// other side of the birth, as no real lunation near the present does. The walk must still find the
// first visible lunation whose refined moment lies on its side (or at the birth itself).
struct PlantedLunation {
  int K;
  double MeanDays, ExactDays;  // after the birth
};
struct PlantedLunations {
  double T;
  std::vector<PlantedLunation> visible;
  const PlantedLunation* Find(int k) const {
    for (const PlantedLunation& l : visible) {
      if (l.K == k) return &l;
    }
    return nullptr;
  }
  double Mean(int k) const {
    const PlantedLunation* l = Find(k);
    return T + (l ? l->MeanDays : 29.5 * k + 10.0) * DAY;
  }
  bool Visible(int k, double) const { return Find(k) != nullptr; }
  double Exact(int k, double mean) const {
    const PlantedLunation* l = Find(k);
    return l ? T + l->ExactDays * DAY : mean;
  }
};

TEST(SolarEclipses, WalkRefinesEveryVisibleLunationItReaches) {
  const double T = 0.99;
  const double none = 1e10 / DAY;  // days that stand for an undefined moment
  struct Case {
    const char* what;
    std::vector<PlantedLunation> visible;
    int bound;
    double pre_days, post_days;
  };
  const Case cases[] = {
      {"mean 1.5 days after the birth, refined 0.5 days before it",
       {{0, 1.5, -0.5}, {-1, -28.0, -28.0}, {1, 31.0, 31.0}}, 200, -0.5, 31.0},
      {"mean 1.5 days before the birth, refined 0.5 days after it",
       {{-2, -30.0, -30.0}, {-1, -1.5, 0.5}, {0, 28.0, 28.0}}, 200, -30.0, 0.5},
      {"mean 3 days after, refined at the birth itself: both sides", {{0, 3.0, 0.0}}, 200, 0.0, 0.0},
      {"mean 3 days before, refined at the birth itself: both sides", {{-1, -3.0, 0.0}}, 200, 0.0, 0.0},
      {"the mean on the right side, refined past the birth: the next one",
       {{-1, -0.5, 0.5}, {-3, -60.0, -60.0}, {2, 58.0, 58.0}}, 200, -60.0, 0.5},
      {"a visible lunation beyond the bound is not reached", {{-3, -60.0, -60.0}, {4, 118.0, 118.0}}, 2, none, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PlantedLunations source{T, c.visible};
    const EclipseMoments m = EclipseMomentsAround(T, c.bound, source);
    EXPECT_EQ(m.PreT, c.pre_days == none ? kUndefined : T + c.pre_days * DAY);
    EXPECT_EQ(m.PostT, c.post_days == none ? kUndefined : T + c.post_days * DAY);
  }
}

TEST(NewMoons, AscendantAtTheEquatorAndTheLuminaryDistances) {
  const double t = DateToT(2000, 3, 20, 12.0);
  // At the equator the Ascendant lies 90 degrees of right ascension east of the local sidereal angle.
  for (const double lon : {0.0, 45.0, 200.0}) {
    const double asc = AscendantAt(t, 0.0, lon);
    const double armc = 15.0 * SiderealTime(t, lon);
    const double eps = Obliquity(t);
    const double ra = std::atan2(std::sin(asc * foundation::DegToRad) * std::cos(eps * foundation::DegToRad),
                                 std::cos(asc * foundation::DegToRad)) *
                      foundation::RadToDeg;
    EXPECT_NEAR(foundation::AngleDiff(armc + 90.0, ra), 0.0, 1e-9);  // degrees
  }
  const Settings s;
  EXPECT_EQ(LuminaryDistance(0, t, s), SunChartPosition(t, s).Dist);
  EXPECT_EQ(LuminaryDistance(1, t, s), MoonChartPosition(t, s).Dist);
  EXPECT_EQ(LuminaryDistance(7, t, s), MoonChartPosition(t, s).Dist);
}

}  // namespace
}  // namespace natalfit::ephemeris

namespace natalfit::ephemeris {
namespace {

TEST(SolarEclipses, GridPlacesEqualTheTopocentricCorrection) {
  const double t = DateToT(2024, 4, 8, 18.3);
  const MoonChartResult moon = MoonChartPosition(t, Settings{});
  const TopocentricPlaces places(moon.Lon, moon.Lat, t, moon.Dist);
  for (double lon = -180; lon < 180; lon += 13.7) {
    const TopocentricPlaces::Column column = places.ColumnAt(lon);
    for (double lat = -90; lat <= 90; lat += 7.3) {
      const EclipticPoint a = places.At(TopocentricPlaces::RowAt(lat), column);
      const EclipticPoint b = TopocentricEcliptic(moon.Lon, moon.Lat, lat, lon, t, moon.Dist);
      ASSERT_EQ(a.Lon, b.Lon) << lat << " " << lon;  // exact: the same operations in the same order
      ASSERT_EQ(a.Lat, b.Lat) << lat << " " << lon;
    }
  }
}

}  // namespace
}  // namespace natalfit::ephemeris

namespace natalfit::ephemeris {
namespace {

// The eclipse search passes over a new moon on these bounds alone, so they must hold wherever it uses
// them; a bound too wide would pass over nothing.
TEST(SolarEclipses, LatitudeBoundsHoldTheLunarSeries) {
  for (const double window : {0.0, EclipseWindow}) {
    for (double t = -20.0; t <= 20.0; t += 0.000731) {
      const LatitudeInterval b = MoonSeriesLatitudeBounds(t, window);
      ASSERT_LT(b.Hi - b.Lo, 0.8) << t;  // degrees
      for (const double dt : {-window, -window / 3, 0.0, window / 2, window}) {
        const double lat = MoonPosition(t + dt).B;
        ASSERT_GE(lat, b.Lo) << t << " " << dt;
        ASSERT_LE(lat, b.Hi) << t << " " << dt;
      }
    }
  }
}

// The lunation searches take the Sun and the Moon from routines that share or skip work; every value
// they give must be the chart routines' own, for both delta-T modes and both reductions.
TEST(SolarEclipses, SharedLuminaryRoutinesEqualTheChartRoutines) {
  for (const std::uint8_t delta_t : {0, 1}) {
    for (const std::uint8_t apparent : {0, 1}) {
      Settings s;
      s.DeltaTMode = delta_t;
      s.ApparentPositions = apparent;
      for (double t = -9.0; t < 11.0; t += 0.0137) {
        SCOPED_TRACE(testing::Message() << "T " << t << ", delta-T " << int{delta_t} << ", apparent " << int{apparent});
        const SunChartResult sun = SunChartPosition(t, s);
        const MoonChartResult moon = MoonChartPosition(t, s);
        const LuminaryPlaces both = LuminariesChartPosition(t, s);
        const LuminaryLongitudes lons = LuminaryLongitudesAt(t, s);
        ASSERT_EQ(both.SunLon, sun.Lon);
        ASSERT_EQ(both.SunLat, sun.Lat);
        ASSERT_EQ(both.SunDist, sun.Dist);
        ASSERT_EQ(both.MoonLon, moon.Lon);
        ASSERT_EQ(both.MoonLat, moon.Lat);
        ASSERT_EQ(both.MoonDist, moon.Dist);
        ASSERT_EQ(lons.Sun, sun.Lon);
        ASSERT_EQ(lons.Moon, moon.Lon);
        ASSERT_EQ(MoonLongitudeAt(t, s), moon.Lon);
      }
    }
  }
}

}  // namespace
}  // namespace natalfit::ephemeris
