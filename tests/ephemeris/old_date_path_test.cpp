// The element method of Uranus and Neptune before 1600 and its switch in the chart positions.
#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/body_positions.h"
#include "ephemeris/old_date_path.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {
namespace {

constexpr double kDeg = M_PI / 180.0;

foundation::Settings EphemerisTimeSettings() {
  foundation::Settings s;
  s.DeltaTMode = 0;  // T' = T, so the switch sits exactly at T = -3
  return s;
}

double Elements(int body, double T, const foundation::Settings& s) {
  const SunChartResult sun = SunChartPosition(T, s);
  return PlanetFromElements(body == 7 ? OuterPlanet::Uranus : OuterPlanet::Neptune, T, sun.Sun.ApparentLon,
                            sun.Sun.Dist);
}

TEST(OldDatePath, SolveKepler) {
  // e = 0.1, M = 5 degrees: E = 5.554589 degrees.
  EXPECT_NEAR(SolveKepler(5.0, 0.1), 5.554589, 1e-5);
  EXPECT_EQ(SolveKepler(30.0, 0.0), 30.0);
  EXPECT_EQ(SolveKepler(std::nan(""), 0.05), foundation::kUndefined);
  EXPECT_EQ(SolveKepler(10.0, std::nan("")), foundation::kUndefined);
  EXPECT_EQ(SolveKepler(INFINITY, 0.05), foundation::kUndefined);
  // An eccentricity far beyond the orbits' keeps the iteration from settling; it still returns.
  const double e = SolveKepler(100.0, 50.0);
  EXPECT_TRUE(e == foundation::kUndefined || std::isfinite(e));
}

TEST(OldDatePath, ElementsAgreeWithTheSeries) {
  const foundation::Settings s = EphemerisTimeSettings();
  for (int body : {7, 8}) {
    for (double T : {-2.0, -1.0, 0.0}) {
      const SunChartResult sun = SunChartPosition(T, s);
      const double series = PlanetChartPosition(body, T, sun.Sun, s).Lon;
      const double elements = Elements(body, T, s);
      EXPECT_NEAR(std::remainder(elements - series, 360.0), 0.0, 0.02) << body << " " << T;  // degrees
      EXPECT_GE(elements, 0.0);
      EXPECT_LT(elements, 720.0);
    }
  }
}

TEST(OldDatePath, SwitchBelowTheYear1600) {
  const foundation::Settings s = EphemerisTimeSettings();
  const double below = std::nextafter(-3.0, -4.0);
  for (int body : {7, 8}) {
    const SunChartResult sun_at = SunChartPosition(-3.0, s);
    const SunChartResult sun_below = SunChartPosition(below, s);
    const PlanetChartResult at = PlanetChartPosition(body, -3.0, sun_at.Sun, s);
    const PlanetChartResult old = PlanetChartPosition(body, below, sun_below.Sun, s);
    // -3 itself is modern; just below only the longitude changes, and by little.
    EXPECT_NE(at.Lon, Elements(body, -3.0, s));
    EXPECT_EQ(old.Lon, Elements(body, below, s));
    EXPECT_NEAR(std::remainder(old.Lon - at.Lon, 360.0), 0.0, 0.02) << body;  // degrees
    EXPECT_NEAR(old.Lat, at.Lat, 1e-9);
    EXPECT_NEAR(old.RA, at.RA, 1e-9);
    EXPECT_NEAR(old.Dist, at.Dist, 1e-9);
    EXPECT_NEAR(old.HelioLon, at.HelioLon, 1e-9);
  }
  // Saturn and Pluto keep their series at any date.
  const SunChartResult sun = SunChartPosition(-5.0, s);
  for (int body : {6, 9}) {
    const PlanetChartResult p = PlanetChartPosition(body, -5.0, sun.Sun, s);
    const double from_equator = p.Lon;
    EXPECT_GE(from_equator, 0.0);
    EXPECT_LT(from_equator, 360.0);
  }
}

TEST(OldDatePath, EccentricityOfTheTableDividesDM) {
  // dM = dL - bracket / e with the table's e: recover the bracket from two planets' values.
  const double T = -4.0;
  for (OuterPlanet planet : {OuterPlanet::Uranus, OuterPlanet::Neptune}) {
    const OrbitalElements el = OuterPlanetElements(planet, T);
    const ElementPerturbations d = OuterPlanetPerturbations(planet, T);
    const double bracket_table = (d.dL - d.dM) * el.e;
    const double bracket_perturbed = (d.dL - d.dM) * (el.e + d.de);
    const double H = 2 * (83.76922 + 218.4901 * T) - (243.51721 + 428.4677 * T);
    const double nu = T / 5 + 0.1;
    const double expected =
        planet == OuterPlanet::Uranus
            ? 0.120303 * std::sin(H * kDeg) + (0.019472 - 0.000947 * nu) * std::cos(H * kDeg) +
                  0.006197 * std::sin(2 * H * kDeg)
            : 0.001 * (24.039 * std::sin(H * kDeg) - 25.303 * std::cos(H * kDeg) + 6.206 * std::sin(2 * H * kDeg) -
                       5.992 * std::cos(2 * H * kDeg));
    EXPECT_NEAR(bracket_table, expected, 1e-9);
    EXPECT_GT(std::fabs(bracket_perturbed - expected), 1e-9);
  }
}

TEST(OldDatePath, FarFromTheEpochThereIsNoLongitude) {
  // The eccentricity polynomial leaves [0, 1) a few hundred thousand years away.
  for (double T : {-1e4, -1e6, -2e7}) {
    for (OuterPlanet planet : {OuterPlanet::Uranus, OuterPlanet::Neptune}) {
      const double lon = PlanetFromElements(planet, T, 100.0, 1.0);
      EXPECT_TRUE(lon == foundation::kUndefined || (lon >= 0.0 && lon < 720.0)) << T;
    }
  }
  EXPECT_EQ(PlanetFromElements(OuterPlanet::Uranus, -2e7, 100.0, 1.0), foundation::kUndefined);
}

}  // namespace
}  // namespace natalfit::ephemeris
