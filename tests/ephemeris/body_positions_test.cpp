// Apparent places of the Sun, the Moon and the planets, and the reduction steps.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "ephemeris/body_positions.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {
namespace {

double TOfJd(double jd) { return (jd - 2415020.0) / 36525.0; }

// Published examples are given in dynamical time: feed it directly.
foundation::Settings DynamicalTime() {
  foundation::Settings s;
  s.DeltaTMode = 0;
  return s;
}

double ArcsecDiff(double a, double b) { return std::remainder(a - b, 360.0) * 3600.0; }

TEST(BodyPositions, PublishedSun) {
  // 1992-10-13 0h TD: apparent longitude 199 deg 54' 21.818", R 0.99760853 AU.
  const SunChartResult sun = SunChartPosition(TOfJd(2448908.5), DynamicalTime());
  EXPECT_NEAR(ArcsecDiff(sun.Lon, 199.0 + 54.0 / 60 + 21.818 / 3600), 0.0, 1.0);  // arcseconds
  EXPECT_NEAR(sun.Dist, 0.99760853, 2e-6);
  EXPECT_EQ(sun.Sun.Dist, sun.Sun.R);
  EXPECT_EQ(sun.Sun.ApparentLon, sun.Lon);
  EXPECT_EQ(sun.EarthHelioLat, -sun.Sun.B);
}

TEST(BodyPositions, PublishedMoon) {
  // 1992-04-12 0h TD: apparent longitude 133.167265, latitude -3.229126, distance 368409.7 km.
  const MoonChartResult moon = MoonChartPosition(TOfJd(2448724.5), DynamicalTime());
  EXPECT_NEAR(ArcsecDiff(moon.Lon, 133.167265), 0.0, 4.0);  // arcseconds
  EXPECT_NEAR(ArcsecDiff(moon.Lat, -3.229126), 0.0, 1.5);   // arcseconds
  EXPECT_NEAR(moon.Dist * 149597870.7, 368409.7, 40.0);     // km
}

TEST(BodyPositions, PublishedVenus) {
  // 1992-12-20 0h TD: apparent longitude 313.08102, latitude -2.08474, light-time distance 0.910947 AU.
  const double T = TOfJd(2448976.5);
  const foundation::Settings s = DynamicalTime();
  const SunChartResult sun = SunChartPosition(T, s);
  const PlanetChartResult venus = PlanetChartPosition(3, T, sun.Sun, s);
  EXPECT_NEAR(ArcsecDiff(venus.Lon, 313.08102), 0.0, 2.0);  // arcseconds
  EXPECT_NEAR(ArcsecDiff(venus.Lat, -2.08474), 0.0, 1.0);   // arcseconds
  EXPECT_NEAR(venus.Dist, 0.910947, 2e-4);                  // the reduced vector, not the light-time distance
  EXPECT_NEAR(venus.HelioDist, 0.7246, 5e-4);
}

TEST(BodyPositions, ApparentPositionsSwitch) {
  foundation::Settings apparent = DynamicalTime();
  foundation::Settings geometric = DynamicalTime();
  geometric.ApparentPositions = 0;
  const double T = TOfJd(2448908.5);
  // The Sun's apparent place lags by the aberration, about 20.5 arcseconds.
  const double aberration = ArcsecDiff(SunChartPosition(T, geometric).Lon, SunChartPosition(T, apparent).Lon);
  EXPECT_NEAR(aberration, 20.5, 0.8);  // arcseconds
  // The setting is 0 or 1; any other value counts as 1 instead of reading past the two modes.
  foundation::Settings odd = apparent;
  odd.ApparentPositions = 7;
  EXPECT_EQ(SunChartPosition(T, odd).Lon, SunChartPosition(T, apparent).Lon);
  // The Moon gets neither light time nor aberration.
  const MoonChartResult m0 = MoonChartPosition(T, geometric), m1 = MoonChartPosition(T, apparent);
  EXPECT_EQ(m0.Lon, m1.Lon);
  EXPECT_EQ(m0.Dist, m1.Dist);
}

TEST(BodyPositions, DistancesFollowTheirDefinitions) {
  const foundation::Settings s = DynamicalTime();
  const double T = 0.9;
  const SunChartResult sun = SunChartPosition(T, s);
  // A planet's distance is the length of the reduced vector; in the apparent mode it differs from the
  // geometric distance.
  const GeocentricVector g = GeocentricPosition(4, kApparentPlace, T - 1.0, 100.0, 1.0, 1.5, sun.Sun.L, sun.Sun.B,
                                                sun.Sun.R);
  const double reduced = std::sqrt(g.geo.X * g.geo.X + g.geo.Y * g.geo.Y + g.geo.Z * g.geo.Z);
  EXPECT_NE(reduced, g.Delta0);
  EXPECT_NEAR(reduced, g.Delta0, 1e-4);
  const GeocentricVector g0 = GeocentricPosition(4, kGeometricPlace, T - 1.0, 100.0, 1.0, 1.5, sun.Sun.L,
                                                 sun.Sun.B, sun.Sun.R);
  EXPECT_DOUBLE_EQ(std::sqrt(g0.geo.X * g0.geo.X + g0.geo.Y * g0.geo.Y + g0.geo.Z * g0.geo.Z), g0.Delta0);
  // The Moon's distance is its series distance in Earth radii times 4.26346e-5 AU.
  const MoonEquatorialPlace eq = MoonEquatorial(T - 1.0);
  EXPECT_DOUBLE_EQ(MoonChartPosition(T, s).Dist, eq.R * 4.26346e-5);
}

TEST(BodyPositions, RangesOfEveryBody) {
  const foundation::Settings s;  // delta-T and apparent places, the service's settings
  for (double T = -6.0; T <= 3.0; T += 0.173) {
    const SunChartResult sun = SunChartPosition(T, s);
    ASSERT_GE(sun.Lon, 0.0);
    ASSERT_LT(sun.Lon, 360.0);
    ASSERT_NEAR(sun.Lat, 0.0, 0.001);
    for (int body = 2; body <= 9; ++body) {
      const PlanetChartResult p = PlanetChartPosition(body, T, sun.Sun, s);
      for (double angle : {p.RA, p.HelioLon}) {
        ASSERT_GE(angle, 0.0) << body << " " << T;
        ASSERT_LT(angle, 360.0) << body << " " << T;
      }
      // Before 1600 Uranus and Neptune take the element method's unreduced longitude.
      ASSERT_GE(p.Lon, 0.0) << body << " " << T;
      ASSERT_LT(p.Lon, (body == 7 || body == 8) && T < -3.0 ? 720.0 : 360.0) << body << " " << T;
      ASSERT_LE(std::fabs(p.Decl), 90.0);
    }
    const MoonChartResult moon = MoonChartPosition(T, s);
    ASSERT_GE(moon.MeanApogee, 0.0);
    ASSERT_LT(moon.MeanApogee, 360.0);
    ASSERT_LT(std::fabs(moon.Lat), 5.4);
  }
}

TEST(BodyPositions, BadInputIsRejected) {
  const foundation::Settings s;
  const SunChartResult sun = SunChartPosition(1.0, s);
  for (double T : {std::nan(""), double{INFINITY}, -double{INFINITY}, foundation::kUndefined}) {
    EXPECT_THROW(SunChartPosition(T, s), foundation::FloatError);
    EXPECT_THROW(MoonChartPosition(T, s), foundation::FloatError);
    EXPECT_THROW(PlanetChartPosition(5, T, sun.Sun, s), foundation::FloatError);
  }
  EXPECT_THROW(PlanetChartPosition(1, 1.0, sun.Sun, s), foundation::Error);
  EXPECT_THROW(PlanetChartPosition(10, 1.0, sun.Sun, s), foundation::Error);
}

TEST(BodyPositions, AnyYearGivesAPlaceOrTheUndefinedValue) {
  // Typed years reach the engine unchecked: the furthest 32-bit years must neither fault nor spin.
  const foundation::Settings s;
  for (double T : {-2.2e7, -1e5, 1e5, 2.2e7}) {
    const SunChartResult sun = SunChartPosition(T, s);
    EXPECT_TRUE(std::isfinite(sun.Lon));
    EXPECT_TRUE(std::isfinite(MoonChartPosition(T, s).Lon));
    for (int body = 2; body <= 9; ++body) {
      const PlanetChartResult p = PlanetChartPosition(body, T, sun.Sun, s);
      EXPECT_TRUE(std::isfinite(p.Lon)) << body << " " << T;
      EXPECT_TRUE(std::isfinite(p.Dist)) << body << " " << T;
    }
  }
}

TEST(BodyPositions, ComputationsOnManyThreadsAgree) {
  // Every computation keeps its state in its own records, so concurrent charts match serial ones.
  const foundation::Settings s;
  auto chart = [&s](double T) {
    std::vector<double> lons;
    const SunChartResult sun = SunChartPosition(T, s);
    lons.push_back(sun.Lon);
    lons.push_back(MoonChartPosition(T, s).Lon);
    for (int body = 2; body <= 9; ++body) lons.push_back(PlanetChartPosition(body, T, sun.Sun, s).Lon);
    return lons;
  };
  std::vector<std::vector<double>> serial, parallel(8);
  for (int k = 0; k < 8; ++k) serial.push_back(chart(-4.0 + k));
  std::vector<std::thread> threads;
  for (int k = 0; k < 8; ++k) {
    threads.emplace_back([&, k] {
      for (int r = 0; r < 200; ++r) parallel[static_cast<std::size_t>(k)] = chart(-4.0 + k);
    });
  }
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(serial, parallel);
}

TEST(Coordinates, PolarAndCartesian) {
  EXPECT_EQ(CartesianToPolar(0.0, 0.0, 2.0).Lon, 0.0);
  EXPECT_EQ(CartesianToPolar(0.0, 0.0, 2.0).Lat, 90.0);
  EXPECT_EQ(CartesianToPolar(0.0, 0.0, 0.0).R, 0.0);
  EXPECT_EQ(CartesianToPolar(1.0, -1e-300, 0.0).Lon, 0.0);  // never 360
  EXPECT_EQ(ArcTan2DegSigned(0.0, 0.0), 0.0);
  EXPECT_EQ(ArcTan2DegSigned(0.0, -1.0), 180.0);
  EXPECT_DOUBLE_EQ(ArcTan2DegSigned(-1.0, -1.0), -135.0);
  EXPECT_DOUBLE_EQ(ArcTan2DegSigned(2.0, 1.0), std::atan2(2.0, 1.0) * 57.29577951308232);
  const Vector3 v = PolarToCartesian(2.0, 30.0, 250.0);
  const PolarPlace p = CartesianToPolar(v.X, v.Y, v.Z);
  EXPECT_NEAR(p.R, 2.0, 1e-15);
  EXPECT_NEAR(p.Lat, 30.0, 1e-12);
  EXPECT_NEAR(p.Lon, 250.0, 1e-12);
}

TEST(Coordinates, EquatorialToEclipticInvertsTheRotation) {
  // The pole of the ecliptic: the arcsine argument reaches 1 and must not fault.
  const double T = 0.5;
  const EclipticPlace pole = EquatorialToEcliptic(T, 270.0, 90.0 - 23.45);
  EXPECT_GT(pole.Lat, 89.9);
  const EclipticPlace back = EquatorialToEcliptic(T, 0.0, 0.0);
  EXPECT_EQ(back.Lon, 0.0);
  EXPECT_EQ(back.Lat, 0.0);
}

}  // namespace
}  // namespace natalfit::ephemeris
