// House systems, the polar fallback and the cusps from a given Midheaven.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/houses.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::AngleDist;
using foundation::ChartRecord;
using foundation::kUndefined;
using foundation::Settings;
using foundation::THouseSystem;

// A chart at a moment of universal time (zone 0) and a packed place, with its T.
struct Place {
  ChartRecord chart;
  double lat = 0.0;  // decimal degrees
  double lon = 0.0;
};

Place MakePlace(int year, int month, int day, double packed_time, double packed_lat, double packed_lon) {
  Place p;
  p.chart.Person.Year = year;
  p.chart.Person.Month = month;
  p.chart.Person.Day = day;
  p.chart.Person.Time = packed_time;
  p.chart.Person.Latitude = packed_lat;
  p.chart.Person.Longitude = packed_lon;
  p.chart.T = foundation::PersonToT(p.chart.Person);
  p.lat = foundation::DegMinToDecimal(packed_lat);
  p.lon = foundation::DegMinToDecimal(packed_lon);
  return p;
}

HouseCusps Cusps(const Place& p, int system, std::uint8_t polar_mode = 1) {
  Settings s;
  s.HouseSystem = static_cast<THouseSystem>(system);
  s.PolarFallbackMode = polar_mode;
  HouseCusps c;
  ChartHouses(p.chart, p.lat, p.lon, p.chart.T, s, c);
  return c;
}

double Armc(const Place& p) { return 15.0 * SiderealTime(p.chart.T, 0.0) + p.lon; }

// The textbook Ascendant and MC of a sidereal angle.
double ExpectedAsc(double armc, double phi, double eps) {
  return ArcTan2Deg(CosDeg(armc), -(SinDeg(armc) * CosDeg(eps) + std::tan(phi * kDegToRad) * SinDeg(eps)));
}
double ExpectedMc(double armc, double eps) { return ArcTan2Deg(SinDeg(armc), CosDeg(armc) * CosDeg(eps)); }

bool AllUndefined(const HouseCusps& c) {
  for (double v : c) {
    if (v != kUndefined) return false;
  }
  return true;
}

// Places over latitudes to 65.9 degrees and sidereal angles all round the circle.
std::vector<Place> SamplePlaces() {
  std::vector<Place> places;
  for (double lat : {0.0, 12.3, -33.52, 51.3, -60.0, 65.54}) {
    for (double hour : {0.0, 3.3, 7.45, 11.2, 15.0, 19.4, 22.55}) {
      places.push_back(MakePlace(1987, 4, 10, hour, lat, 13.24));
    }
  }
  return places;
}

TEST(Houses, QuadrantSystemsShareAscendantAndMidheaven) {
  for (const Place& p : SamplePlaces()) {
    SCOPED_TRACE(testing::Message() << "lat " << p.lat << " armc " << Armc(p));
    const double eps = Obliquity(p.chart.T);
    const double asc = ExpectedAsc(Armc(p), p.lat, eps);
    const double mc = ExpectedMc(Armc(p), eps);
    for (int system : {0, 1, 2, 3, 4, 5}) {
      SCOPED_TRACE(system);
      const HouseCusps c = Cusps(p, system);
      // Placidus stops at the left end of a 0.001-degree bracket of the semi-arc; at 65.9 degrees the
      // Ascendant moves up to about 4 degrees per degree of right ascension.
      const double tol = system == 1 ? (std::fabs(p.lat) > 61 ? 0.005 : 0.002) : 1e-9;
      EXPECT_NEAR(AngleDist(c[0] - asc), 0.0, tol) << "cusp 1";
      if (system != 5) {
        EXPECT_NEAR(AngleDist(c[9] - mc), 0.0, tol) << "cusp 10";
        EXPECT_NEAR(AngleDist(c[3] - mc - 180.0), 0.0, tol) << "cusp 4 is the IC";
        EXPECT_NEAR(AngleDist(c[6] - asc - 180.0), 0.0, tol) << "cusp 7 is the Descendant";
      }
    }
  }
}

// Placidus cusps 11, 12, 8 and 9 lie one or two thirds of their own diurnal semi-arc from the MC.
TEST(Houses, PlacidusCuspsTrisectTheirSemiArcs) {
  for (const Place& p : SamplePlaces()) {
    if (std::fabs(p.lat) > 61) continue;
    const double eps = Obliquity(p.chart.T);
    const HouseCusps c = Cusps(p, 1);
    for (int i : {8, 9, 11, 12}) {
      const double lon = c[i - 1];
      const double decl = ArcSinRad(SinDeg(eps) * SinDeg(lon)) * kRadToDeg;
      const double ra = RightAscension(lon, eps);
      const double semi_arc =
          ArcCosRad(-std::tan(p.lat * kDegToRad) * std::tan(decl * kDegToRad)) * kRadToDeg;
      const double expected = (i - 10) / 3.0 * semi_arc;
      // 0.001 degrees of semi-arc, times at most 1.
      EXPECT_NEAR(foundation::AngleDiff(Armc(p), ra), expected, 0.0015) << "lat " << p.lat << " cusp " << i;
    }
  }
}

TEST(Houses, OppositeCuspsAndEqualSpacing) {
  const Place p = MakePlace(2001, 9, 11, 13.46, 40.43, -74.0);
  for (int system : {0, 1, 2, 3, 4, 10}) {
    const HouseCusps c = Cusps(p, system);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(AngleDist(c[i + 6] - c[i] - 180.0), 0.0, 1e-9) << system;
  }
  const HouseCusps equal = Cusps(p, 5);
  EXPECT_DOUBLE_EQ(equal[11], equal[0] + 330.0);  // not reduced
  const HouseCusps ep = Cusps(p, 8);
  for (int i = 0; i < 12; ++i) {
    EXPECT_NEAR(AngleDist(ep[i] - ep[0] - 30.0 * i), 0.0, 1e-9);
    EXPECT_GE(ep[i], 0.0);
    EXPECT_LT(ep[i], 360.0);
  }
}

TEST(Houses, MorinusMidheavenIsTheEquatorPointsProjection) {
  const Place p = MakePlace(1987, 4, 10, 7.45, 51.3, 0.0);
  const double eps = Obliquity(p.chart.T);
  const double armc = Armc(p);
  const HouseCusps c = Cusps(p, 10);
  EXPECT_NEAR(c[9], ArcTan2Deg(CosDeg(eps) * SinDeg(armc), CosDeg(armc)), 1e-9);
  EXPECT_GT(AngleDist(c[9] - ExpectedMc(armc, eps)), 0.1);
}

TEST(Houses, SolarAndWholeSign) {
  Place p = MakePlace(1987, 4, 10, 7.45, 51.3, 0.0);
  p.chart.Lon[0] = 20.25;
  const HouseCusps solar = Cusps(p, 7);
  for (int i = 0; i < 12; ++i) EXPECT_DOUBLE_EQ(solar[i], 20.25 + 30.0 * i);
  p.chart.Lon[0] = kUndefined;
  EXPECT_TRUE(AllUndefined(Cusps(p, 7)));

  const HouseCusps whole = Cusps(p, 11);
  const double asc = Cusps(p, 5)[0];
  EXPECT_DOUBLE_EQ(whole[0], 30.0 * std::trunc(asc / 30.0));
  EXPECT_DOUBLE_EQ(whole[11], whole[0] + 330.0);

  // At the equator the Ascendant is the East Point, so a sidereal angle of RA(47.5) - 90 gives 47.5.
  const double eps = Obliquity(0.0);
  const double armc = RightAscension(47.5, eps) - 90.0;
  Settings s;
  s.HouseSystem = foundation::hsWholeSign;
  HouseCusps c;
  HousesFromMC(ExpectedMc(armc, eps), 0.0, 0.0, 0.0, 0.0, s, c);
  EXPECT_DOUBLE_EQ(c[0], 30.0);
  EXPECT_DOUBLE_EQ(c[1], 60.0);
}

TEST(Houses, OneDayTwelveEastPoints) {
  const Place p = MakePlace(1987, 4, 10, 7.45, 0.0, 0.0);
  const HouseCusps c = Cusps(p, 9);
  const double eps = Obliquity(p.chart.T);
  for (int i = 0; i < 12; ++i) {
    // Each cusp the East Point two sidereal hours after the one before; the formula's twelfth of a
    // day falls about 0.07 s short of 2 sidereal hours, 0.0003 degrees a step, 11 steps at most.
    const double a = 15.0 * SiderealTime(p.chart.T, 0.0) + 30.0 * i;
    EXPECT_NEAR(AngleDist(c[i] - ArcTan2Deg(CosDeg(a), -SinDeg(a) * CosDeg(eps))), 0.0, 0.004) << i;
    if (i > 0) {
      EXPECT_NEAR(AngleDist(c[i] - c[i - 1]), 30.0, 3.0);
    }
  }
  // The directed form gives the same twelve points from the chart's own Midheaven, 30 degrees of
  // ARMC apart, not the one East Point of that Midheaven twelve times.
  Settings s;
  s.HouseSystem = foundation::hsEastPointDay;
  HouseCusps d;
  HousesFromMC(ExpectedMc(Armc(p), eps), 0.0, p.chart.T, 0.0, 0.0, s, d);
  for (int i = 0; i < 12; ++i) EXPECT_NEAR(AngleDist(d[i] - c[i]), 0.0, 0.004) << i;
}

// The polar switch at the packed latitudes around 66 degrees, for every family of system values.
TEST(Houses, PolarFallback) {
  struct Case {
    double packed_lat;
    int system;
    std::uint8_t mode;
    int expected;
  };
  const Case cases[] = {
      // Quadrant systems switch to 9 beyond 66 degrees 00 minutes, north or south.
      {66.0, 1, 1, 1},     {66.0001, 1, 1, 9}, {66.3, 0, 1, 9},  {-66.5, 2, 1, 9}, {67.0, 3, 1, 9},
      {67.01, 4, 1, 9},    {-70.0, 4, 1, 9},   {66.0, 4, 1, 4},  {-66.0, 0, 1, 0},
      // Mode 0 (the desktop dialog) takes 9 too; any other mode keeps the system.
      {67.0, 1, 0, 9},     {67.0, 1, 2, 1},
      // Systems 5..11 never switch.
      {-70.0, 5, 1, 5},    {67.01, 6, 1, 6},   {66.5, 10, 1, 10}, {67.0, 11, 1, 11}, {89.0, 9, 1, 9},
      // Values above 11 get system 9 cusps only at polar latitudes.
      {66.5, 12, 1, 9},    {67.01, 255, 1, 9}, {66.0, 12, 1, 12}, {20.0, 200, 1, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.packed_lat << " system " << c.system << " mode " << int(c.mode));
    EXPECT_EQ(PolarHouseSystem(static_cast<std::uint8_t>(c.system), c.packed_lat, c.mode), c.expected);
    const Place p = MakePlace(1990, 6, 21, 10.3, c.packed_lat, 25.0);
    const HouseCusps got = Cusps(p, c.system, c.mode);
    if (c.expected > 11) {
      EXPECT_TRUE(AllUndefined(got));
      continue;
    }
    // The same cusps as the expected system at a place below the polar latitude with the same
    // decimal latitude would give.
    Place direct = p;
    direct.chart.Person.Latitude = 0.0;
    const HouseCusps want = Cusps(direct, c.expected);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(got[i], want[i]) << "cusp " << i + 1;
  }
}

TEST(Houses, EdgeLatitudesGiveFiniteCuspsInEveryFamily) {
  for (double lat : {66.0, 66.3, 67.0, 67.0036, -66.0, -67.0036}) {
    for (int system = 0; system <= 11; ++system) {
      Place p = MakePlace(2024, 12, 21, 18.0, lat, -18.0);
      p.chart.Lon[0] = 270.0;
      const HouseCusps c = Cusps(p, system);
      for (double v : c) EXPECT_TRUE(std::isfinite(v) && v != kUndefined) << lat << " system " << system;
    }
  }
}

TEST(Houses, NoQuadrantSolutionLeavesCuspsUndefined) {
  // Around T = -90 the obliquity exceeds 24 degrees, so tan(phi) tan(eps) > 1 at 65.9 degrees; a
  // sidereal angle of 90 leaves the MC degree without a semi-arc.
  Place p = MakePlace(-7100, 6, 1, 12.0, 65.54, 0.0);
  ASSERT_GT(std::tan(p.lat * kDegToRad) * std::tan(Obliquity(p.chart.T) * kDegToRad), 1.0);
  p.lon = 90.0 - 15.0 * SiderealTime(p.chart.T, 0.0);
  EXPECT_TRUE(AllUndefined(Cusps(p, 1)));
  EXPECT_TRUE(AllUndefined(Cusps(p, 4)));
  EXPECT_FALSE(AllUndefined(Cusps(p, 2)));

  // A fallback mode that keeps the quadrant systems beyond 66 degrees: at 68 degrees some sidereal
  // angles have no solution; those charts get no cusps, the others all twelve.
  for (int system : {1, 4}) {
    int undefined = 0;
    for (double hour = 0.0; hour < 24.0; hour += 1.0) {
      const HouseCusps got = Cusps(MakePlace(2000, 3, 20, hour, 68.0, 0.0), system, 2);
      if (AllUndefined(got)) {
        ++undefined;
        continue;
      }
      for (double v : got) EXPECT_TRUE(std::isfinite(v) && v != kUndefined) << system << " hour " << hour;
    }
    EXPECT_GT(undefined, 0) << system;
    EXPECT_LT(undefined, 24) << system;
  }

  Settings s;
  HouseCusps c;
  for (int system : {1, 4}) {
    s.HouseSystem = static_cast<THouseSystem>(system);
    c.fill(0.0);
    HousesFromMC(90.0, 0.0, 0.0, 0.0, 80.0, s, c);
    EXPECT_TRUE(AllUndefined(c)) << system;
  }

  // Non-finite input stops at once.
  const Place q = MakePlace(1990, 1, 1, 0.0, 10.0, 10.0);
  for (int system = 0; system <= 11; ++system) {
    s.HouseSystem = static_cast<THouseSystem>(system);
    ChartHouses(q.chart, std::nan(""), 10.0, q.chart.T, s, c);
    EXPECT_TRUE(AllUndefined(c)) << system;
    HousesFromMC(std::nan(""), 0.0, 0.0, 0.0, 10.0, s, c);
    EXPECT_TRUE(AllUndefined(c)) << system;
  }
}

TEST(Houses, SolveSemiArc) {
  // cos x = 0: the root 90 lies in the returned left end's 0.001-degree bracket.
  const double x = SolveSemiArc(0.0, 0.0, 0.0, 0.0);
  EXPECT_LE(x, 90.0);
  EXPECT_GT(x, 90.0 - 0.001);
  // No root at all: K sin(C) + cos x > 0 everywhere.
  EXPECT_EQ(SolveSemiArc(0.0, 90.0, 0.0, 1.5), kUndefined);
  EXPECT_EQ(SolveSemiArc(std::nan(""), 0.0, 0.0, 0.5), kUndefined);
  EXPECT_EQ(SolveSemiArc(0.0, 0.0, 0.0, std::nan("")), kUndefined);
}

// The search takes g's sign from fast sines where it is certain; its result must be bit for bit
// that of the search taking every g from SinDeg and CosDeg, for the Placidus arguments (the ARMC,
// the six factors of the cusps, latitudes to the polar one) and for wider ones.
TEST(Houses, SolveSemiArcGivesTheBitsOfTheLibrarySines) {
  const auto plain = [](double x0, double c, double f, double k) {
    const auto g = [&](double x) { return k * SinDeg(f * x + c) + CosDeg(x); };
    const double limit = x0 + 360.0;
    double x = x0, s = 10.0, p = 1.0;
    for (int n = 0; p > 0.0 || s > 0.0005; ++n) {
      if (n == 10000) return kUndefined;
      p = g(x) * g(x + s);
      if (!std::isfinite(p)) return kUndefined;
      x += s;
      if (p < 0.0) {
        x -= s;
        s /= 2.0;
      } else if (x > limit) {
        return kUndefined;
      }
    }
    return x;
  };
  std::uint64_t state = 11;
  const auto uniform = [&](double lo, double hi) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return lo + static_cast<double>(state >> 11) * 0x1p-53 * (hi - lo);
  };
  int defined = 0;
  for (int i = 0; i < 60000; ++i) {
    // Every fourth case wide, every eighth with g swinging fast enough for several roots in one
    // 10-degree step, where only the halvings decide which one the search finds.
    const bool wide = i % 4 == 3, swinging = i % 8 == 7;
    const double c = wide ? uniform(-5000.0, 5000.0) : uniform(-180.0, 540.0);
    const double f = swinging ? uniform(-40.0, 40.0) : wide ? uniform(-3.0, 3.0) : (i % 6 - 3) / 3.0;
    const double k = wide ? uniform(-3.0, 3.0) : std::tan(uniform(-66.0, 66.0) * kDegToRad) * std::tan(0.4091);
    const double want = plain(0.0, c, f, k);
    const double got = SolveSemiArc(0.0, c, f, k);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << c << " " << f << " " << k;
    if (want != kUndefined) ++defined;
  }
  EXPECT_GT(defined, 40000);
  // Steps with several roots where the root Newton's method finds is not the halvings' one.
  struct Args {
    double c, f, k;
  };
  for (const Args a : {Args{225.08729570671147, -39.550021858916764, 0.80656408992965645},
                       {175.88738857333078, 38.261563071734557, 3.0288005137804133},
                       {126.39916860348086, -39.788971751253698, 3.81643439445683},
                       {392.97770362976223, 39.114330494136667, 3.7976778653607006},
                       {56.400198844474914, 37.507094432560052, -3.7509965886039431},
                       {-13.207580330398486, -37.123267187024744, 1.6040853544974256}}) {
    EXPECT_EQ(std::bit_cast<std::uint64_t>(SolveSemiArc(0.0, a.c, a.f, a.k)),
              std::bit_cast<std::uint64_t>(plain(0.0, a.c, a.f, a.k)))
        << a.c << " " << a.f << " " << a.k;
  }
}

TEST(Houses, FromMidheaven) {
  Settings s;
  HouseCusps c;
  s.HouseSystem = foundation::hsEqualFromMC;
  HousesFromMC(100.0, 0.0, 0.5, 0.0, 45.0, s, c);
  EXPECT_DOUBLE_EQ(c[9], 100.0);
  EXPECT_DOUBLE_EQ(c[0], 190.0);
  EXPECT_DOUBLE_EQ(c[8], 70.0);

  s.HouseSystem = foundation::hsSolar;
  HousesFromMC(100.0, 350.0, 0.5, 0.0, 45.0, s, c);
  EXPECT_DOUBLE_EQ(c[0], 350.0);
  EXPECT_DOUBLE_EQ(c[1], 20.0);  // reduced

  // A chart's own Midheaven gives the chart's cusps in the systems that depend on the ARMC alone.
  const Place p = MakePlace(1975, 2, 3, 21.3, 48.5, 2.2);
  const double mc = ExpectedMc(Armc(p), Obliquity(p.chart.T));
  for (int system : {0, 1, 2, 3, 4, 5, 8, 10, 11}) {
    s.HouseSystem = static_cast<THouseSystem>(system);
    HousesFromMC(mc, 0.0, p.chart.T, 0.0, p.lat, s, c);
    const HouseCusps want = Cusps(p, system);
    for (int i = 0; i < 12; ++i) {
      EXPECT_GE(c[i], 0.0);
      EXPECT_LT(c[i], 360.0);
      EXPECT_NEAR(AngleDist(c[i] - want[i]), 0.0, 1e-8) << system << " cusp " << i + 1;
    }
  }

  // A value above 11 leaves the array as it came in.
  s.HouseSystem = static_cast<THouseSystem>(12);
  c.fill(400.0);
  HousesFromMC(100.0, 0.0, 0.5, 0.0, 45.0, s, c);
  EXPECT_EQ(c[0], 400.0);
}

TEST(Houses, OffsetsAndTopocentricCusp) {
  EXPECT_EQ(HouseOffset(1), 90.0);
  EXPECT_EQ(HouseOffset(10), 360.0);
  EXPECT_EQ(HouseOffset(12), 420.0);
  // At the equator and zero obliquity the topocentric cusps are the ARMC plus 90, 120, ...
  for (int j = 1; j <= 6; ++j) {
    EXPECT_NEAR(TopocentricCusp(j, 0.3, 0.0, 0.0), std::fmod(0.3 + (j + 2) * kDegToRad * 30.0, 2 * M_PI), 1e-12) << j;
  }
}

}  // namespace
}  // namespace natalfit::ephemeris
