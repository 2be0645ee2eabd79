// Values of a chart that follow from other values of the same chart by a fixed formula: the
// direction of the barycentre, the formula part on both longitudes and the declinations of the
// points on the ecliptic. Each is redone here from the chart's own inputs.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>

#include "ephemeris/chart_engine.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {
namespace {

using foundation::ChartRecord;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;
using foundation::Settings;

constexpr double kRad = std::numbers::pi / 180.0;

struct Place {
  const char* name;
  int year, month, day;
  double time, zone, latitude, longitude;  // packed H.MMSS and D.MMSS
};

void PrintTo(const Place& p, std::ostream* os) { *os << p.name; }

const Place kPlaces[] = {
    {"BerlinNoon1990", 1990, 6, 15, 14.30, 2.00, 52.31, 13.24},
    {"BuenosAiresNight1952", 1952, 11, 3, 23.45, -3.00, -34.36, -58.22},
    {"TokyoMorning2021", 2021, 2, 28, 6.05, 9.00, 35.41, 139.46},
};

ChartRecord Computed(const Place& p, const Settings& settings = Settings{}) {
  ChartRecord chart;
  chart.Person.Year = static_cast<std::int16_t>(p.year);
  chart.Person.Month = static_cast<std::int16_t>(p.month);
  chart.Person.Day = static_cast<std::int16_t>(p.day);
  chart.Person.Time = p.time;
  chart.Person.Zone = p.zone;
  chart.Person.Latitude = p.latitude;
  chart.Person.Longitude = p.longitude;
  foundation::SetComputeFlags(chart, foundation::ComputablePoints, PointSet{});
  CalculateChart(chart, kDateFromCivil, settings);
  return chart;
}

class ChartFormulas : public ::testing::TestWithParam<Place> {};

// The 1900-based polynomial with the nutation term, degrees.
double TrueObliquity(double t) {
  return 23.452294 - 0.0130125 * t - 0.00000164 * t * t + 0.000000503 * t * t * t +
         (9.21 + 0.00091 * t) * std::cos((259.1833 - 1934.142 * t + 0.002078 * t * t) * kRad) / 3600;
}

// The local sidereal angle in degrees, read back from the chart's MC: the right ascension of the
// upper meridian.
double LocalSiderealAngle(const ChartRecord& c) {
  const double eps = TrueObliquity(c.T) * kRad;
  const double mc = c.Lon[27] * kRad;
  return ModReal(360, std::atan2(std::sin(mc) * std::cos(eps), std::cos(mc)) / kRad);
}

// The Sun with the planets' masses in solar masses: the Earth with the Moon opposite the Sun's
// geocentric place at the Sun's distance, Mercury .. Pluto at their heliocentric places.
TEST_P(ChartFormulas, BarycentreDirection) {
  const ChartRecord c = Computed(GetParam());
  const double earth = 1 / 329390.0;
  const double planet[10] = {0, 0, 1 / 6023650.0, 1 / 408523.0, 1 / 3098710.0, 1 / 1047.346,
                             1 / 3498.5, 1 / 22869.0, 1 / 19314.0, 1 / 3000000.0};
  double x = std::cos((c.Lon[0] + 180) * kRad) * earth * c.HelioDist[0];
  double y = std::sin((c.Lon[0] + 180) * kRad) * earth * c.HelioDist[0];
  double mass = 1 + earth;
  for (int b = 2; b <= 9; ++b) {
    ASSERT_NE(c.Helio[b], kUndefined) << b;
    x += std::cos(c.Helio[b] * kRad) * planet[b] * c.HelioDist[b];
    y += std::sin(c.Helio[b] * kRad) * planet[b] * c.HelioDist[b];
    mass += planet[b];
  }
  const double want = ModReal(360, std::atan2(y / mass, x / mass) / kRad);
  EXPECT_LT(foundation::AngleDist(c.Helio[30] - want), 1e-9);  // degrees
}

TEST_P(ChartFormulas, FormulaPartOnBothLongitudes) {
  // Sun + Moon - Mercury: the Moon has no heliocentric place, so neither has the part.
  const ChartRecord c = Computed(GetParam());
  EXPECT_LT(foundation::AngleDist(c.Lon[34] - (c.Lon[0] + c.Lon[1] - c.Lon[2])), 1e-9);  // degrees
  EXPECT_EQ(c.Lon[34], ModReal(360, c.Lon[34]));
  EXPECT_EQ(c.Helio[1], kUndefined);
  EXPECT_EQ(c.Helio[34], kUndefined);

  // Sun + Mars - Jupiter has both.
  Settings s;
  s.ArabicPartFormula = std::string_view("\x00\xFA\x04\xFB\x05", 5);
  const ChartRecord d = Computed(GetParam(), s);
  EXPECT_LT(foundation::AngleDist(d.Lon[34] - (d.Lon[0] + d.Lon[4] - d.Lon[5])), 1e-9);  // degrees
  EXPECT_LT(foundation::AngleDist(d.Helio[34] - (d.Helio[0] + d.Helio[4] - d.Helio[5])), 1e-9);  // degrees
  // The two differ by far more than the tolerance: each longitude is read from its own array.
  EXPECT_GT(foundation::AngleDist(d.Helio[34] - d.Lon[34]), 1.0);
}

// sin(decl) = sin(lon) sin(eps) with the true obliquity of the moment (the 1900-based polynomial
// with the nutation term).
TEST_P(ChartFormulas, DeclinationsOfThePointsOnTheEcliptic) {
  const ChartRecord c = Computed(GetParam());
  const double eps = TrueObliquity(c.T);
  for (const int i : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39}) {
    SCOPED_TRACE(i);
    ASSERT_NE(c.Lon[i], kUndefined);
    const double want = std::asin(std::sin(c.Lon[i] * kRad) * std::sin(eps * kRad)) / kRad;
    EXPECT_NEAR(c.Decl[i], want, 1e-9);  // degrees
  }
  for (const int i : {15, 16, 17, 30, 31, 32, 33, 34, 37}) EXPECT_EQ(c.Decl[i], kUndefined) << i;
}

// The East Point rises on the equator a quarter turn east of the meridian; the Vertex is where the
// ecliptic meets the prime vertical in the west.
TEST_P(ChartFormulas, EastPointAndVertex) {
  const ChartRecord c = Computed(GetParam());
  const double a = LocalSiderealAngle(c) * kRad;
  const double eps = TrueObliquity(c.T) * kRad;
  const double phi = foundation::DegMinToDecimal(GetParam().latitude) * kRad;
  const double east = ModReal(360, std::atan2(std::cos(a), -std::sin(a) * std::cos(eps)) / kRad);
  const double vertex = ModReal(
      360, std::atan2(-std::cos(a), std::sin(a) * std::cos(eps) - std::sin(eps) * std::cos(phi) / std::sin(phi)) / kRad);
  EXPECT_LT(foundation::AngleDist(c.Lon[38] - east), 1e-8);    // degrees
  EXPECT_LT(foundation::AngleDist(c.Lon[39] - vertex), 1e-8);  // degrees
}

// 90 degrees less the zenith distance of each body, from its right ascension and declination.
TEST_P(ChartFormulas, AltitudesOfTheBodies) {
  const ChartRecord c = Computed(GetParam());
  const double a = LocalSiderealAngle(c);
  const double phi = foundation::DegMinToDecimal(GetParam().latitude) * kRad;
  for (int b = 0; b <= 9; ++b) {
    SCOPED_TRACE(b);
    const double d = c.Decl[b] * kRad;
    const double want = 90 - std::acos(std::sin(d) * std::sin(phi) + std::cos(d) * std::cos(phi) *
                                                                           std::cos((a - c.RA[b]) * kRad)) / kRad;
    EXPECT_NEAR(c.Zenith[b], want, 1e-8);  // degrees
  }
}

// The ecliptic point of a body's declination, on the half of the ecliptic of its right ascension.
TEST_P(ChartFormulas, DeclinationLongitudesOfTheBodies) {
  const ChartRecord c = Computed(GetParam());
  const double eps = TrueObliquity(c.T);
  for (int b = 0; b <= 9; ++b) {
    SCOPED_TRACE(b);
    double decl = c.Decl[b];
    if (decl > eps) decl = 2 * eps - decl;
    if (decl < -eps) decl = -2 * eps - decl;
    const double s = std::sin(decl * kRad) / std::tan(eps * kRad);
    double x = std::sqrt(std::cos(decl * kRad) * std::cos(decl * kRad) - s * s);
    const double ra = ModReal(360, c.RA[b]);
    if (ra > 90 && ra < 270) x = -x;
    const double want = ModReal(360, std::atan2(s / std::cos(eps * kRad), x) / kRad);
    EXPECT_LT(foundation::AngleDist(c.DeclLon[b] - want), 1e-9);  // degrees
  }
  for (const int i : {18, 27, 30, 35, 38}) EXPECT_EQ(c.DeclLon[i], c.Lon[i]) << i;
}

// The true node is the mean node less 1.6 sin(2D - 2F), D and F in ephemeris time.
TEST_P(ChartFormulas, TrueNodeAgainstTheMeanNode) {
  const ChartRecord c = Computed(GetParam());
  Settings mean;
  mean.UseMeanNode = 1;
  const ChartRecord m = Computed(GetParam(), mean);
  const double te = foundation::ApplyDeltaT(c.T, Settings{});
  const double d = 350.737486 + 445267.1142 * te - 0.001436 * te * te + 0.0000019 * te * te * te;
  const double f = 11.250889 + 483202.0251 * te - 0.003211 * te * te - 0.0000003 * te * te * te;
  EXPECT_NEAR(foundation::AngleDiff(m.Lon[30], c.Lon[30]), -1.6 * std::sin((2 * d - 2 * f) * kRad), 1e-9);  // degrees
  EXPECT_NEAR(foundation::AngleDiff(c.Lon[30], c.Lon[31]), 180.0, 1e-9);  // degrees
}

INSTANTIATE_TEST_SUITE_P(Charts, ChartFormulas, ::testing::ValuesIn(kPlaces),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace natalfit::ephemeris
