// Sidereal time, obliquity, conversions, parallax and the shaped waves.
#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/trig.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

TEST(AstronomicalKernel, SiderealTime) {
  // T = 0 is noon: 6.6460659 h plus the 12 hours of the day.
  EXPECT_NEAR(SiderealTime(0.0, 0.0), 18.6460659, 1e-9);
  EXPECT_NEAR(SiderealTime(0.0, 15.0), 19.6460659, 1e-9);
  EXPECT_NEAR(SiderealTime(0.3, 15.0), std::fmod(SiderealTime(0.3, 0.0) + 1.0, 24.0), 1e-9);
  // Greenwich mean sidereal time on 1987-04-10 0h UT: 13h 10m 46.3668s in the published example.
  const double gmst = SiderealTime(foundation::DateToT(1987, 4, 10, 0.0), 0.0);
  EXPECT_NEAR(gmst * 3600.0, 13 * 3600 + 10 * 60 + 46.3668, 0.1);  // seconds
  for (double T : {-20.0, -1.3, 0.7, 5.0}) {
    const double st = SiderealTime(T, -75.0);
    EXPECT_GE(st, 0.0);
    EXPECT_LT(st, 24.0);
  }
}

TEST(AstronomicalKernel, Obliquity) {
  EXPECT_NEAR(Obliquity(0.0), 23.452294 + 9.21 / 3600.0 * std::cos(259.1833 * kDegToRad), 1e-12);
  EXPECT_LT(Obliquity(0.0), 23.452294);
  // The true obliquity of J2000.0 is about 23.4376 (mean 23.4393 less 6 arcseconds of nutation).
  EXPECT_NEAR(Obliquity(1.0), 23.4376, 0.0005);
}

TEST(AstronomicalKernel, RightAscensionAndEquatorial) {
  const double eps = 23.44;
  EXPECT_NEAR(RightAscension(90.0, eps), 90.0, 1e-12);
  EXPECT_EQ(RightAscension(0.0, eps), 0.0);
  EXPECT_NEAR(RightAscension(180.0, eps), 180.0, 1e-12);
  EXPECT_NEAR(RightAscension(300.0, eps), 360.0 + std::atan2(std::cos(eps * kDegToRad) * std::sin(300 * kDegToRad),
                                                               std::cos(300 * kDegToRad)) *
                                                        kRadToDeg,
              1e-10);
  // The summer solstice point: declination equals the obliquity, right ascension 90.
  const Equatorial e = EclipticToEquatorial(90.0, 0.0, 0.5);
  EXPECT_NEAR(e.Decl, Obliquity(0.5), 1e-10);
  EXPECT_NEAR(e.RA, 90.0, 1e-10);
}

TEST(AstronomicalKernel, InverseFunctions) {
  EXPECT_EQ(ArcSinRad(1.0), M_PI / 2);
  EXPECT_EQ(ArcSinRad(-1.0), -M_PI / 2);
  EXPECT_NEAR(ArcSinRad(0.5), M_PI / 6, 1e-15);
  EXPECT_EQ(ArcCosRad(0.0), M_PI / 2);
  EXPECT_NEAR(ArcCosRad(-1.0), M_PI, 1e-15);
  EXPECT_NEAR(ArcCosRad(0.5), M_PI / 3, 1e-15);
  EXPECT_THROW(ArcSinRad(1.0000001), foundation::FloatError);
  EXPECT_THROW(ArcSinRad(std::nan("")), foundation::FloatError);
  EXPECT_THROW(ArcCosRad(-1.5), foundation::FloatError);
  EXPECT_NEAR(ArcTan2Deg(-1.0, 1.0), 315.0, 1e-12);
  EXPECT_NEAR(ArcTan2Deg(0.0, 0.0), 90.0, 1e-12);
}

TEST(AstronomicalKernel, TopocentricParallax) {
  // Far away the place does not move.
  const EclipticPoint far = TopocentricEcliptic(123.0, 4.0, 52.0, 13.0, 0.9, 1e6);
  EXPECT_NEAR(far.Lon, 123.0, 1e-7);
  EXPECT_NEAR(far.Lat, 4.0, 1e-7);
  // The Moon at 60.27 Earth radii: the displacement reaches the horizontal parallax, about 0.95 degree,
  // when the Moon stands on the observer's horizon.
  const double dist = 60.27 * 4.26346e-5;
  double largest = 0.0;
  for (double geo_lon = 0.0; geo_lon < 360.0; geo_lon += 1.0) {
    const EclipticPoint p = TopocentricEcliptic(200.0, 0.0, 0.0, geo_lon, 0.9, dist);
    const double dlon = std::remainder(p.Lon - 200.0, 360.0);
    largest = std::max(largest, std::hypot(dlon, p.Lat));
  }
  EXPECT_NEAR(largest, 0.9506, 0.005);
  // A body over the pole of the equator keeps a defined latitude.
  const EclipticPoint pole = TopocentricEcliptic(90.0, 90.0 - 23.44, 89.9, 0.0, 0.9, dist);
  EXPECT_TRUE(std::isfinite(pole.Lat));
  EXPECT_THROW(TopocentricEcliptic(10.0, 0.0, 50.0, 10.0, 0.9, 0.0), foundation::FloatError);
}

TEST(AstronomicalKernel, Waves) {
  struct Case {
    double angle, power, expected;
  };
  const Case cases[] = {{45, 1, 0.5}, {270, 1, -1}, {45, 0, 1}, {45, 2, 0.25}, {90, 3, 1}, {180, 1, 0}, {-45, 1, -0.5}};
  for (const Case& c : cases) EXPECT_NEAR(SinWave(c.angle, c.power), c.expected, 1e-15) << c.angle << " " << c.power;
  EXPECT_NEAR(CosWave(0, 1), 1.0, 1e-15);
  EXPECT_NEAR(CosWave(135, 1), -0.5, 1e-15);
}

TEST(AstronomicalKernel, SlowPoint) {
  // 8.64 degrees before 180 at the start of 1900, a mean motion of 0.0384 degree per month and a wave of
  // 0.35 degree.
  const double at1900 = SlowPoint(foundation::DateToT(1900, 1, 1, 12.0));
  EXPECT_NEAR(at1900, 180.0 - 8.64 + 0.0384 / 30.5, 0.36);
  const double later = SlowPoint(foundation::DateToT(2000, 1, 1, 12.0));
  EXPECT_NEAR(later - at1900, 0.0384 * 1200, 0.71);
  // The hours of the day do not count.
  EXPECT_EQ(SlowPoint(foundation::DateToT(1990, 5, 6, 1.0)), SlowPoint(foundation::DateToT(1990, 5, 6, 23.0)));
}

}  // namespace
}  // namespace natalfit::ephemeris
