// Midpoints, values at another moment, the fixed-obliquity conversions, weekdays, separations and
// the two interval scans.
#include <gtest/gtest.h>

#include "ephemeris/chart_engine.h"
#include "ephemeris/chart_helpers.h"
#include "foundation/chart_record.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::kUndefined;
using foundation::Settings;

TEST(ChartHelpers, Midpoints) {
  struct Case {
    int n;
    double a, b, expected;
  };
  const Case cases[] = {
      {1, 350, 10, 0},   {1, 10, 350, 0},   {1, 100, 200, 150}, {1, 200, 100, 150},
      {2, 350, 10, 0},   {3, 100, 200, 90}, {2, 300, 60, 0},    {1, 0, 180, 90},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(HarmonicMidpoint(c.n, c.a, c.b), c.expected, 1e-12) << c.n << " " << c.a << " " << c.b;  // degrees
    if (c.n == 1) {
      EXPECT_NEAR(Midpoint(c.a, c.b), c.expected, 1e-12);
    }
  }
}

TEST(ChartHelpers, ValueAtAnotherMomentEqualsTheFullChart) {
  Settings s;
  s.HouseSystem = foundation::hsKoch;
  const double t = foundation::DateToT(1984, 2, 29, 7.25);
  foundation::ChartRecord full;
  full.T = t;
  full.Person.Latitude = foundation::DecimalToDegMin(40.5);
  full.Person.Longitude = foundation::DecimalToDegMin(-74.25);
  foundation::SetComputeFlags(full, foundation::ComputablePoints, foundation::PointSet{});
  CalculateChart(full, kCivilFromDate, s);
  EXPECT_EQ(BodyValueAt(1, foundation::cvLon, t, -74.25, 40.5, s), full.Lon[1]);
  EXPECT_EQ(BodyValueAt(5, foundation::cvRA, t, -74.25, 40.5, s), full.RA[5]);
  EXPECT_EQ(BodyValueAt(27, foundation::cvLon, t, -74.25, 40.5, s), full.Lon[27]);  // the settings' house system
  EXPECT_EQ(BodySiderealLongitudeAt(6, t, -74.25, 40.5, s), full.Sidereal[6]);
  EXPECT_EQ(BodyValueAt(27, foundation::cvRA, t, -74.25, 40.5, s), kUndefined);  // no such value
  EXPECT_EQ(BodyValueAt(12, foundation::cvLon, t, -74.25, 40.5, s), kUndefined);  // no such object
}

TEST(ChartHelpers, FixedObliquityConversions) {
  EXPECT_NEAR(RightAscensionToLongitude(90), 90, 1e-12);  // degrees
  EXPECT_NEAR(RightAscensionToLongitude(0), 0, 1e-12);
  EXPECT_NEAR(LongitudeToRightAscension(270), 270, 1e-12);
  for (double lon = 5; lon < 360; lon += 35) {
    EXPECT_NEAR(RightAscensionToLongitude(LongitudeToRightAscension(lon)), lon, 1e-9) << lon;  // degrees
  }
  // 30 degrees of longitude have a right ascension of about 27.9 at this obliquity.
  EXPECT_NEAR(LongitudeToRightAscension(30), 27.9, 0.05);
}

TEST(ChartHelpers, IsoWeekday) {
  EXPECT_EQ(IsoWeekday(2006, 1, 1), 7);
  EXPECT_EQ(IsoWeekday(2000, 2, 29), 2);
  EXPECT_EQ(IsoWeekday(1970, 1, 1), 4);
  EXPECT_EQ(IsoWeekday(1582, 10, 15), 5);
  EXPECT_EQ(IsoWeekday(-1, 1, 1), 6);  // 1 BC, proleptic Gregorian
  EXPECT_THROW(IsoWeekday(2006, 2, 29), foundation::ConversionError);
  EXPECT_THROW(IsoWeekday(2006, 13, 1), foundation::ConversionError);
  EXPECT_THROW(IsoWeekday(2006, 4, 0), foundation::ConversionError);
  EXPECT_THROW(IsoWeekday(0, 1, 1), foundation::ConversionError);
}

TEST(ChartHelpers, AngularSeparation) {
  EXPECT_NEAR(AngularSeparation(0, 0), 0, 1e-12);  // degrees
  EXPECT_NEAR(AngularSeparation(90, 0), 90, 1e-12);
  EXPECT_NEAR(AngularSeparation(180, 0), 180, 1e-12);
  EXPECT_NEAR(AngularSeparation(-30, 0), 30, 1e-12);
  EXPECT_NEAR(AngularSeparation(0, 5), 5, 1e-12);
}

TEST(ChartHelpers, MinSeparationScan) {
  double min = -1;
  // Too far apart at the start: false at once, min untouched.
  EXPECT_FALSE(MinSeparationScan(min, 20, 0, 0.0, 1, 0, 1.0, 2, 10));
  EXPECT_EQ(min, -1);
  // Passing through conjunction halfway: the middle samples come within a tenth of a degree.
  EXPECT_TRUE(MinSeparationScan(min, -5, 0.5, 0.0, 5, 0.5, 1.0, 1, 10));
  EXPECT_NEAR(min, 0.5, 0.11);  // degrees
  // Both ends are samples: a minimum at the end is found.
  EXPECT_TRUE(MinSeparationScan(min, 8, 0, 0.0, 0.5, 0, 1.0, 1, 10));
  EXPECT_NEAR(min, 0.5, 1e-9);
  EXPECT_FALSE(MinSeparationScan(min, 8, 0, 0.0, 3, 0, 1.0, 1, 10));
  EXPECT_NEAR(min, 3, 1e-9);
  // A difference going from +179 to -179 moves two degrees, not through conjunction.
  EXPECT_FALSE(MinSeparationScan(min, 179, 0, 0.0, -179, 0, 1.0, 1, 200));
  EXPECT_GT(min, 178);
}

TEST(ChartHelpers, IntervalSupplementScan) {
  double min = -1;
  // Far from opposition at the start: false at once.
  EXPECT_FALSE(IntervalSupplementScan(min, 10, 100, 0, 0, 0.0, 11, 290, 0, 0, 1.0, 1, 10));
  EXPECT_EQ(min, -1);
  // P moves through the opposition point of Q.
  EXPECT_TRUE(IntervalSupplementScan(min, 176, 0, 0, 0, 0.0, 184, 0, 0, 0, 1.0, 1, 10));
  EXPECT_LT(min, 0.1);  // degrees
  // P crossing 0 degrees (358 -> 2) opposite Q at 175 moves four degrees: closest at the start.
  EXPECT_TRUE(IntervalSupplementScan(min, 358, 175, 0, 0, 0.0, 2, 175, 0, 0, 1.0, 4, 10));
  EXPECT_NEAR(min, 3, 1e-9);  // degrees
  EXPECT_FALSE(IntervalSupplementScan(min, 358, 175, 0, 0, 0.0, 2, 175, 0, 0, 1.0, 3, 10));
}

}  // namespace
}  // namespace natalfit::ephemeris
