// Phase angles and phase numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/phases.h"
#include "ephemeris/trig.h"
#include "foundation/chart_record.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {
namespace {

using foundation::kUndefined;

TEST(Phases, MoonElongation) {
  struct Case {
    double moon, sun, angle;
    int number;
  };
  const Case cases[] = {
      {0.0, 0.0, 0.0, 1},      {110.0, 10.0, 100.0, 3}, {90.0, 0.0, 90.0, 3},  {180.0, 0.0, 180.0, 5},
      {270.0, 0.0, 270.0, 7},  {44.999, 0.0, 44.999, 1}, {45.0, 0.0, 45.0, 2},  {5.0, 5.1, 359.9, 8},
      {350.0, 0.0, 350.0, 8},  {0.0, 10.0, 350.0, 8},
  };
  for (const Case& c : cases) {
    double angle = 0.0;
    EXPECT_EQ(PhaseOfBody(1, angle, 0.0, c.moon, kUndefined, kUndefined, kUndefined, c.sun, kUndefined, kUndefined),
              c.number)
        << c.moon << " " << c.sun;
    EXPECT_NEAR(angle, c.angle, 1e-9);  // degrees
  }
  double angle = 0.0;
  EXPECT_EQ(PhaseOfBody(1, angle, 0.0, kUndefined, 0, 0, 0, 10.0, 0, 0), -1);
  EXPECT_EQ(angle, kUndefined);
  EXPECT_EQ(PhaseOfBody(0, angle, 0.0, 10.0, 10.0, 0, 1, 10.0, 0, 1), -1);
  EXPECT_EQ(PhaseOfBody(10, angle, 0.0, 10.0, 10.0, 0, 1, 10.0, 0, 1), -1);
  // A planet's phase needs its heliocentric longitude and distance and the Earth's; its latitude is
  // taken as it stands.
  EXPECT_EQ(PhaseOfBody(5, angle, 0.0, 0.0, 180.0, kUndefined, 5.2, 0.0, 0.0, 1.0), 5);
  EXPECT_NEAR(angle, 180.0, 1e-9);  // degrees: the planet at conjunction whatever its distance
}

// Earth at heliocentric longitude 0 and 1 AU; the planets placed by their heliocentric coordinates.
TEST(Phases, PlanetsAtConjunctionQuadratureAndElongation) {
  struct Case {
    int body;
    double x, y;  // heliocentric ecliptic position, AU
    double angle;
    int number;
  };
  const double venus_r = 0.723;
  const double venus_theta = std::acos(venus_r) * kRadToDeg;  // greatest elongation: right angle at Venus
  const Case cases[] = {
      {5, 5.2, 0.0, 0.0, 1},     // outer planet at opposition
      {5, -5.2, 0.0, 180.0, 5},  // at conjunction
      {4, 1.0, -1.5, 90.0, 3},   // quadratures: the Earth-planet line square to the Earth-Sun line
      {4, 1.0, 1.5, 270.0, 7},
      {3, venus_r, 0.0, 0.0, 1},  // inner planet at inferior conjunction
      {3, -venus_r, 0.0, 180.0, 5},
      {3, venus_r * std::cos(venus_theta * kDegToRad), venus_r * std::sin(venus_theta * kDegToRad), 90.0, 3},
      {2, 0.387 * std::cos(-std::acos(0.387)), 0.387 * std::sin(-std::acos(0.387)), 270.0, 7},
  };
  for (const Case& c : cases) {
    const double lon = std::atan2(c.y, c.x) * kRadToDeg;
    const double dist = std::hypot(c.x, c.y);
    double angle = 0.0;
    EXPECT_EQ(PhaseOfBody(static_cast<std::uint8_t>(c.body), angle, 0.0, 0.0, lon, 0.0, dist, 180.0, 0.0, 1.0),
              c.number)
        << c.body << " " << c.x << " " << c.y;
    EXPECT_NEAR(std::fabs(std::remainder(angle - c.angle, 360.0)), 0.0, 1e-6) << c.body;  // degrees
  }
  // The latitude shortens the projected distance: a planet 60 degrees above the ecliptic at 2 AU
  // stands where one in the ecliptic at 1 AU does, which puts the Earth and the planet together.
  double angle = 0.0;
  EXPECT_THROW(PhaseOfBody(4, angle, 0.0, 0.0, 0.0, 60.0, 2.0, 180.0, 0.0, 1.0), foundation::FloatError);
}

TEST(Phases, ChartPhases) {
  foundation::ChartRecord chart;
  chart.Lon[0] = 100.0;
  chart.Helio[0] = 280.0;
  chart.HelioDist[0] = 1.0;
  chart.Lon[1] = 190.0;  // the Moon needs no heliocentric values
  chart.Helio[5] = 280.0;
  chart.HelioLat[5] = 0.0;
  chart.HelioDist[5] = 5.2;
  chart.Helio[6] = 10.0;
  chart.HelioLat[6] = 1.0;
  chart.HelioDist[6] = kUndefined;
  chart.Phase[7] = 12.0;  // Helio[7] undefined: the old value goes
  ChartPhases(chart);
  EXPECT_EQ(chart.Phase[0], 0.0);
  EXPECT_NEAR(chart.Phase[1], 90.0, 1e-12);
  EXPECT_NEAR(chart.Phase[5], 0.0, 1e-12);
  EXPECT_EQ(chart.Phase[6], kUndefined);
  EXPECT_EQ(chart.Phase[7], kUndefined);
  EXPECT_EQ(chart.Phase[2], kUndefined);
}

}  // namespace
}  // namespace natalfit::ephemeris
