// Topocentric house positions of the bodies.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/house_positions.h"
#include "ephemeris/houses.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::AngleDist;
using foundation::kUndefined;

// A person born at the given local clock time and zone (packed H.MMSS) and place (packed D.MMSS).
foundation::PersonRecord PersonAt(int year, int month, int day, double time, double zone, double latitude,
                                  double longitude) {
  foundation::PersonRecord person;
  person.Year = year;
  person.Month = month;
  person.Day = day;
  person.Time = time;
  person.Zone = zone;
  person.Latitude = latitude;
  person.Longitude = longitude;
  return person;
}

// The right ascension at which a body of declination decl stands at the altitude alt, rising
// (east of the meridian) or setting.
double RaAtAltitude(double phi, double decl, double armc, double alt, bool rising) {
  const double cos_h = (SinDeg(alt) - SinDeg(decl) * SinDeg(phi)) / (CosDeg(decl) * CosDeg(phi));
  const double h = ArcCosRad(cos_h) * kRadToDeg;
  return foundation::ModReal(360, armc + (rising ? h : -h));
}

TEST(TopoHousePosition, MeridianAndHorizon) {
  for (double phi : {0.0, 35.0, -48.0, 60.0}) {
    for (double decl : {-20.0, 0.0, 15.0}) {
      SCOPED_TRACE(testing::Message() << "phi " << phi << " decl " << decl);
      const double armc = 123.0;
      EXPECT_NEAR(TopoHousePosition(phi, decl, armc, armc).P1, 270.0, 1e-8);  // on the MC
      // A millionth of a degree above or below the horizon: about 0 rising, about 180 setting.
      for (double alt : {1e-6, -1e-6}) {
        const TopoHouseRoots rise = TopoHousePosition(phi, decl, RaAtAltitude(phi, decl, armc, alt, true), armc);
        EXPECT_NEAR(AngleDist(rise.P1), 0.0, 1e-4) << alt;
        const TopoHouseRoots set = TopoHousePosition(phi, decl, RaAtAltitude(phi, decl, armc, alt, false), armc);
        EXPECT_NEAR(AngleDist(set.P1 - 180.0), 0.0, 1e-4) << alt;
      }
    }
  }
}

// An ecliptic point on topocentric cusp j stands at (j - 1) 30 degrees. Above about 60 degrees of
// latitude a second root can come first, so the table stops there. Cusps 1 and 7 lie on the horizon
// itself.
TEST(TopoHousePosition, EclipticPointsOnTheCuspsOfTheSystem) {
  const double eps = 23.44;
  for (double phi : {0.0, 20.0, 40.0, -52.0, 60.0}) {
    for (double armc = 5.0; armc < 360.0; armc += 37.0) {
      for (int j = 1; j <= 12; ++j) {
        const double k = j <= 6 ? j : j - 6;
        double lon = TopocentricCusp(static_cast<int>(k), armc * kDegToRad, eps * kDegToRad, phi * kDegToRad) * kRadToDeg;
        if (j > 6) lon += 180.0;
        const double ra = RightAscension(lon, eps);
        const double decl = ArcSinRad(SinDeg(eps) * SinDeg(lon)) * kRadToDeg;
        const double pos = TopoHousePosition(phi, decl, ra, armc).P1;
        EXPECT_NEAR(AngleDist(pos - 30.0 * (j - 1)), 0.0, 1e-6) << "phi " << phi << " armc " << armc << " cusp " << j;
      }
    }
  }
}

TEST(TopoHousePosition, CircumpolarBodiesTakeTheIteration) {
  // tan 70 tan 60 is about 4.8, far beyond pi/2: the body never sets.
  for (double ra = 0.0; ra < 360.0; ra += 15.0) {
    const TopoHouseRoots r = TopoHousePosition(70.0, 60.0, ra, 200.0);
    ASSERT_NE(r.P1, kUndefined) << ra;
    const double pos = foundation::ModReal(360, r.P1);
    EXPECT_GE(pos, 244.0) << ra;
    EXPECT_LE(pos, 296.0) << ra;
    EXPECT_EQ(r.P2, kUndefined);
  }
  // The never-rising body of the southern sky lies in the lower houses.
  const double below = foundation::ModReal(360, TopoHousePosition(70.0, -60.0, 20.0, 200.0).P1);
  EXPECT_NEAR(below, 90.0, 26.0);
}

TEST(TopoHousePosition, NonFiniteInputGivesNoRoot) {
  const double nan = std::nan("");
  for (const TopoHouseRoots& r : {TopoHousePosition(nan, 10.0, 20.0, 30.0), TopoHousePosition(45.0, nan, 20.0, 30.0),
                                  TopoHousePosition(45.0, 10.0, nan, 30.0), TopoHousePosition(45.0, 10.0, 20.0, INFINITY)}) {
    EXPECT_EQ(r.P1, kUndefined);
    EXPECT_EQ(r.P2, kUndefined);
  }
}

TEST(TopocentricHousePositions, EachBodyFromTheBirthDataAlone) {
  const foundation::PersonRecord person = PersonAt(1969, 7, 20, 22.1, 2.0, 52.31, 13.24);
  foundation::BodyValues ra = foundation::UndefinedValues<10>();
  foundation::ObjectValues decl = foundation::UndefinedValues<40>();
  for (int b = 0; b < 10; ++b) {
    ra[b] = 36.0 * b;
    decl[b] = -20.0 + 4.0 * b;
  }
  ra[3] = kUndefined;
  decl[5] = kUndefined;
  decl[20] = 99.0;  // beyond the ten bodies: never read

  foundation::BodyValues pos;
  pos.fill(0.0);
  TopocentricHousePositions(person, ra, decl, pos);
  const double armc = 15.0 * SiderealTime(foundation::PersonToT(person), foundation::DegMinToDecimal(person.Longitude));
  for (int b = 0; b < 10; ++b) {
    if (b == 3 || b == 5) {
      EXPECT_EQ(pos[b], kUndefined) << b;
      continue;
    }
    const double want = TopoHousePosition(foundation::DegMinToDecimal(person.Latitude), decl[b], ra[b], armc).P1;
    EXPECT_EQ(pos[b], foundation::ModReal(360, want)) << b;
    EXPECT_GE(pos[b], 0.0);
    EXPECT_LT(pos[b], 360.0);
  }
}

// From a chart's own place and clock, bit for bit as from the person record alone: at the person's
// moment the chart's local sidereal angle serves as the ARMC; at another moment (the second instant of a
// chart with motion) the ARMC is still the person's, not the one of the chart's moment.
TEST(TopocentricHousePositions, FromTheChartsPlaceAsFromThePersonAlone) {
  const foundation::PersonRecord person = PersonAt(1987, 3, 4, 5.47, -5.0, 40.43, -74.0);
  foundation::BodyValues ra = foundation::UndefinedValues<10>();
  foundation::ObjectValues decl = foundation::UndefinedValues<40>();
  for (int b = 0; b < 10; ++b) {
    ra[b] = 17.0 + 35.0 * b;
    decl[b] = -23.0 + 5.0 * b;
  }
  ra[2] = kUndefined;
  foundation::BodyValues want;
  TopocentricHousePositions(person, ra, decl, want);

  const double tp = foundation::PersonToT(person);
  const double phi = foundation::DegMinToDecimal(person.Latitude);
  const double lambda = foundation::DegMinToDecimal(person.Longitude);
  const CosSin cs = SinCosDeg(phi);
  for (const double T : {tp, tp + 1.0 / 36525.0 / 24.0, tp - 0.3}) {
    const ChartPlace place{T, phi, cs.s, cs.c, lambda, 15.0 * SiderealTime(T, lambda)};
    foundation::BodyValues got;
    got.fill(0.0);
    TopocentricHousePositions(person, place, ra, decl, got);
    for (int b = 0; b < 10; ++b) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got[b]), std::bit_cast<std::uint64_t>(want[b])) << T << " " << b;
    }
  }
}

// A chart's ten searches run in turns, bit for bit as each body's own search gives its first root: at
// every latitude of the table, for rising bodies in every bracket, circumpolar ones, bodies on the
// horizon and undefined ones side by side, at several sidereal angles.
TEST(TopocentricHousePositions, AllBodiesAtOnceAsEachAlone) {
  foundation::PersonRecord person = PersonAt(2001, 9, 9, 13.05, 0.0, 0.0, 0.0);
  const double tp = foundation::PersonToT(person);
  int compared = 0, defined = 0;
  for (const double phi : {-85.0, -66.5, -40.0, -12.0, 0.0, 23.4, 48.1, 61.0, 66.6, 72.0, 89.0}) {
    const CosSin cs = SinCosDeg(phi);
    for (const double armc : {0.0, 91.3, 187.0, 275.25}) {
      for (int round = 0; round < 6; ++round) {
        foundation::BodyValues ra = foundation::UndefinedValues<10>();
        foundation::ObjectValues decl = foundation::UndefinedValues<40>();
        for (int b = 0; b < 10; ++b) {
          ra[b] = std::fmod(armc + 37.0 * b + 61.0 * round, 360.0);
          decl[b] = -28.0 + 6.1 * b + 0.7 * round;
        }
        if (round == 1) ra[4] = kUndefined;
        if (round == 2) decl[7] = kUndefined;
        // On the horizon: cos H = -tan phi tan decl, the ends of the rising search both roots.
        if (round == 3 && std::fabs(phi) < 60.0) {
          const double c = -std::tan(phi * kDegToRad) * std::tan(decl[6] * kDegToRad);
          ra[6] = armc - std::acos(c) * kRadToDeg;
        }
        const ChartPlace place{tp, phi, cs.s, cs.c, 0.0, armc};
        foundation::BodyValues got;
        got.fill(0.0);
        TopocentricHousePositions(person, place, ra, decl, got);
        for (int b = 0; b < 10; ++b) {
          SCOPED_TRACE(testing::Message() << "phi " << phi << " armc " << armc << " round " << round << " body " << b);
          double want = kUndefined;
          if (ra[b] != kUndefined && decl[b] != kUndefined) {
            const double p1 = TopoHousePosition(phi, decl[b], ra[b], armc).P1;
            if (p1 != kUndefined) want = foundation::ModReal(360, p1);
          }
          EXPECT_EQ(std::bit_cast<std::uint64_t>(got[b]), std::bit_cast<std::uint64_t>(want));
          ++compared;
          if (want != kUndefined) ++defined;
        }
      }
    }
  }
  EXPECT_GT(defined, compared * 9 / 10);
}

// A body at zero altitude stands on the Ascendant when it rises (position 0) and on the
// Descendant when it sets (180), whichever way rounding tips the two ends of the search range.
TEST(TopoHousePosition, ABodyOnTheHorizon) {
  for (double phi : {0.0, 35.0, -48.0, 60.0}) {
    for (double decl : {-20.0, 0.0, 15.0}) {
      for (double armc : {123.0, 301.5}) {
        SCOPED_TRACE(testing::Message() << "phi " << phi << " decl " << decl << " armc " << armc);
        const TopoHouseRoots rise = TopoHousePosition(phi, decl, RaAtAltitude(phi, decl, armc, 0.0, true), armc);
        ASSERT_NE(rise.P1, kUndefined);
        EXPECT_EQ(foundation::ModReal(360, rise.P1), 0.0);
        const TopoHouseRoots set = TopoHousePosition(phi, decl, RaAtAltitude(phi, decl, armc, 0.0, false), armc);
        ASSERT_NE(set.P1, kUndefined);
        EXPECT_EQ(foundation::ModReal(360, set.P1), 180.0);
      }
    }
  }
  // Exactly on the horizon in exact arithmetic as well: on the equator the celestial equator
  // meets it at the east and west points, six sidereal hours from the meridian.
  EXPECT_EQ(foundation::ModReal(360, TopoHousePosition(0.0, 0.0, 190.0, 100.0).P1), 0.0);
  EXPECT_EQ(foundation::ModReal(360, TopoHousePosition(0.0, 0.0, 10.0, 100.0).P1), 180.0);
}

// Circumpolar bodies (|tan phi tan decl| beyond pi/2), which no chart within the polar latitude meets:
// the third-order iteration's root as it was recorded when the iteration ran all its ten steps, bit
// for bit, so that ending the iteration early where x no longer moves cannot change it (recorded with
// the engine's own sine and cosine, foundation/trig_kernels.h).
TEST(TopoHousePosition, CircumpolarRootsKeepTheirRecordedBits) {
  struct Case {
    double phi, decl, ra, armc;
    std::uint64_t p1;
  };
  const Case cases[] = {
    {70, 40, 10, 100, 0x406da60f1b0a0206ull},
    {70, 40, 200, 100, 0x407314ba4b8e54f8ull},
    {75, 30, 0, 0, 0x4070e00000000000ull},
    {75, 30, 90, 270, 0x4070e00000000000ull},
    {80, 25, 45, 300, 0x4072e76a80e28250ull},
    {80, -25, 45, 300, 0x40500e8bcfa05c67ull},
    {85, 10, 123.4, 17.5, 0x4073693cb62bc4b5ull},
    {-70, -40, 10, 100, 0x406da60f1b0a0206ull},
    {-75, -30, 355, 180, 0x4071ab287d22bf27ull},
    {-80, 25, 200, 20, 0x4056800000000000ull},
    {-85, -12, 77, 250, 0x40701d83f7af5933ull},
    {89, 5, 1, 359, 0x4070e7a28bae3726ull},
    {68, 60, 135, 45, 0x40721c205bdd9df2ull},
    {72, -50, 300, 10, 0x405c9da4e901a8a4ull},
    {66.5, 70, 250, 250, 0x4070e00000000000ull},
    {78, 35.5, 180, 0, 0x4070e00000000000ull},
    {-78, 35.5, 180, 0, 0x4056800000000000ull},
    {88, 20, 90, 90, 0x4070e00000000000ull},
    {70, 40, 280, 100, 0x4070e00000000000ull},
    {82, -30, 10, 190, 0x4056800000000000ull},
  };
  for (const Case& c : cases) {
    const TopoHouseRoots r = TopoHousePosition(c.phi, c.decl, c.ra, c.armc);
    EXPECT_EQ(std::bit_cast<std::uint64_t>(r.P1), c.p1) << c.phi << " " << c.decl << " " << c.ra << " " << c.armc;
  }
}

}  // namespace
}  // namespace natalfit::ephemeris
