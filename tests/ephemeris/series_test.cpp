// The term machinery and the Sun, Moon and planet series (geometric places, mean equinox of date).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "ephemeris/perturbation_series.h"
#include "ephemeris/planet_series.h"
#include "ephemeris/sun_moon_series.h"
#include "ephemeris/trig.h"

namespace natalfit::ephemeris {
namespace {

TEST(SeriesMachinery, FracPositive) {
  EXPECT_EQ(FracPositive(-0.25), 0.75);
  EXPECT_EQ(FracPositive(-2.0), 0.0);
  EXPECT_EQ(FracPositive(2.5), 0.5);
  EXPECT_EQ(FracPositive(0.0), 0.0);
  EXPECT_EQ(FracPositive(-1e-20), 0.0);  // not 1: the result stays below 1
}

TEST(SeriesMachinery, DegreeTrigonometry) {
  EXPECT_NEAR(SinDeg(30.0), 0.5, 1e-15);
  EXPECT_NEAR(CosDeg(60.0), 0.5, 1e-15);
  EXPECT_EQ(SinDeg(1e300), 0.0);  // beyond what the processor reduces
  EXPECT_TRUE(std::isnan(SinDeg(std::nan(""))));
  EXPECT_TRUE(std::isnan(CosDeg(INFINITY)));
  const CosSin cs = AddTheorem(std::cos(0.3), std::sin(0.3), std::cos(0.5), std::sin(0.5));
  EXPECT_NEAR(cs.c, std::cos(0.8), 1e-15);
  EXPECT_NEAR(cs.s, std::sin(0.8), 1e-15);
}

// The fast sine and cosine stay within their stated error of the library's over their whole range,
// with a hundredfold margin (the rough ones with a twofold one), and the sine and cosine pair matches SinDeg and CosDeg bit for bit.
TEST(SeriesMachinery, FastAndPairedTrigonometry) {
  std::uint64_t state = 3;
  double worst = 0.0, rough_worst = 0.0;
  for (int i = 0; i < 400000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double r = (static_cast<double>(state >> 11) * 0x1p-53 * 2.0 - 1.0) * kFastTrigRange;
    const CosSin f = FastCosSin(r);
    worst = std::max({worst, std::fabs(f.s - std::sin(r)), std::fabs(f.c - std::cos(r))});
    const CosSin rough = RoughCosSin(r);
    rough_worst = std::max({rough_worst, std::fabs(rough.s - std::sin(r)), std::fabs(rough.c - std::cos(r))});
    const double deg = r * 57.29577951308232;
    const CosSin p = SinCosDeg(deg);
    ASSERT_EQ(p.s, SinDeg(deg)) << deg;
    ASSERT_EQ(p.c, CosDeg(deg)) << deg;
  }
  EXPECT_LT(worst, kFastTrigError / 100.0);
  EXPECT_LT(rough_worst, kRoughTrigError / 2.0);
  for (const double r : {0.0, 0.7853981633974483, -0.7853981633974483, 1.5707963267948966, 3.141592653589793,
                         kFastTrigRange, -kFastTrigRange}) {
    EXPECT_NEAR(FastCosSin(r).s, std::sin(r), kFastTrigError / 100.0) << r;
    EXPECT_NEAR(FastCosSin(r).c, std::cos(r), kFastTrigError / 100.0) << r;
  }
  EXPECT_EQ(SinCosDeg(1e300).s, SinDeg(1e300));
  EXPECT_TRUE(std::isnan(SinCosDeg(std::nan("")).c));
}

TEST(SeriesMachinery, TimeFlagRowsRepeatThePreviousArgument) {
  // One argument and its chain: the rows give sin(M), t sin(M), t^2 sin(M), t^3 sin(M).
  const double m = 0.7;
  for (double t : {0.0, 2.0, -0.5}) {
    PerturbationSeries s(t);
    s.SetOwnAnomaly(m, 0, 2);
    s.SetPerturber(1.1, -2);
    s.AddPerturbationTerm(1, 0, 0, 0, 1, 0, 0, 0, 0);
    s.AddPerturbationTerm(1, 0, 1, 0, 1, 0, 0, 0, 0);
    s.AddPerturbationTerm(1, 0, 2, 0, 1, 0, 0, 0, 0);
    s.AddPerturbationTerm(1, 0, 3, 0, 1, 0, 0, 0, 0);
    EXPECT_NEAR(s.DL, std::sin(m) * (1 + t + t * t + t * t * t), 1e-14) << t;
    // A new argument starts afresh after the chain.
    s.AddPerturbationTerm(2, -1, 0, 1, 0, 0, 0, 0, 0);
    EXPECT_NEAR(s.DL, std::sin(m) * (1 + t + t * t + t * t * t) + std::cos(2 * m - 1.1), 1e-14) << t;
  }
  // The flag takes whatever argument came before, so the order of the rows matters.
  PerturbationSeries a(0.5), b(0.5);
  for (PerturbationSeries* s : {&a, &b}) {
    s->SetOwnAnomaly(m, 0, 2);
    s->SetPerturber(1.1, -2);
  }
  a.AddPerturbationTerm(1, 0, 0, 0, 1, 0, 0, 0, 0);
  a.AddPerturbationTerm(2, 0, 0, 0, 1, 0, 0, 0, 0);
  a.AddPerturbationTerm(2, 0, 1, 0, 1, 0, 0, 0, 0);
  b.AddPerturbationTerm(2, 0, 0, 0, 1, 0, 0, 0, 0);
  b.AddPerturbationTerm(1, 0, 0, 0, 1, 0, 0, 0, 0);
  b.AddPerturbationTerm(2, 0, 1, 0, 1, 0, 0, 0, 0);
  EXPECT_GT(std::fabs(a.DL - b.DL), 0.1);
}

TEST(SeriesMachinery, MultiplesOutsideTheTablesAreRefused) {
  PerturbationSeries s(0.0);
  EXPECT_THROW(s.AddPerturbationTerm(17, 0, 0, 1, 1, 1, 1, 1, 1), std::out_of_range);
  EXPECT_THROW(s.SetPerturber(0.5, -40), std::out_of_range);
}

TEST(SeriesMachinery, Tables) {
  PerturbationSeries s(0.0);
  s.SetOwnAnomaly(0.4, -2, 5);
  s.SetPerturber(0.9, -6, 1);
  for (int k = -2; k <= 5; ++k) {
    EXPECT_NEAR(s.C1(k), std::cos(k * 0.4), 1e-14) << k;
    EXPECT_NEAR(s.S1(k), std::sin(k * 0.4), 1e-14) << k;
  }
  for (int k = -6; k <= 1; ++k) {
    EXPECT_NEAR(s.C(k), std::cos(k * 0.9), 1e-14) << k;
    EXPECT_NEAR(s.S(k), std::sin(k * 0.9), 1e-14) << k;
  }
}

struct SeriesCase {
  const char* body;
  EclipticPolar (*series)(double);
  double t;
  EclipticPolar expected;
};

// Values computed from the published coefficients with these steps in double precision: a check of
// the transcription and of the assembly, not published positions. At t = 0 the rows with a time flag
// contribute nothing, so t = -1 and 0.5 exercise them.
const SeriesCase kSeriesCases[] = {
    {"Sun", SunPosition, 0.0, {280.377465, 0.000213, 0.9833268}},
    {"Sun", SunPosition, -1.0, {279.644383, 0.000049, 0.9832676}},
    {"Sun", SunPosition, 0.5, {280.748565, 0.000116, 0.9833488}},
    {"Moon", MoonPosition, 0.0, {223.318907, 5.170921, 63.0964758}},
    {"Moon", MoonPosition, -1.0, {265.293411, 0.461590, 58.0865599}},
    {"Moon", MoonPosition, 0.5, {18.660410, 3.391793, 59.3679222}},
    {"Mercury", MercuryPosition, 0.0, {253.782993, -3.022490, 0.4664723}},
    {"Mercury", MercuryPosition, -1.0, {199.682639, 3.242339, 0.4183435}},
    {"Mercury", MercuryPosition, 0.5, {124.533106, 6.787875, 0.3246823}},
    {"Venus", VenusPosition, 0.0, {182.603028, 3.264601, 0.7202117}},
    {"Venus", VenusPosition, -1.0, {342.340103, -3.387663, 0.7274725}},
    {"Venus", VenusPosition, 0.5, {281.939630, -1.425708, 0.7275606}},
    {"Mars", MarsPosition, 0.0, {359.447457, -1.419577, 1.3912041}},
    {"Mars", MarsPosition, -1.0, {286.146526, -1.558245, 1.4218735}},
    {"Mars", MarsPosition, 0.5, {198.771057, 0.957316, 1.6235498}},
    {"Jupiter", JupiterPosition, 0.0, {36.294834, -1.174690, 4.9653972}},
    {"Jupiter", JupiterPosition, -1.0, {234.497747, 0.924950, 5.3850295}},
    {"Jupiter", JupiterPosition, 0.5, {117.840693, 0.376936, 5.2413547}},
    {"Saturn", SaturnPosition, 0.0, {45.721534, -2.303235, 9.1838338}},
    {"Saturn", SaturnPosition, -1.0, {266.498951, 1.104341, 10.0668522}},
    {"Saturn", SaturnPosition, 0.5, {299.212097, -0.222719, 9.9848756}},
    {"Uranus", UranusPosition, 0.0, {316.416993, -0.684772, 19.9240656}},
    {"Uranus", UranusPosition, -1.0, {248.650345, 0.066319, 18.9928600}},
    {"Uranus", UranusPosition, 0.5, {167.830463, 0.771392, 18.2839619}},
    {"Neptune", NeptunePosition, 0.0, {303.932959, 0.241714, 30.1202783}},
    {"Neptune", NeptunePosition, -1.0, {85.693022, -1.258202, 29.8708018}},
    {"Neptune", NeptunePosition, 0.5, {54.987832, -1.722533, 29.8164007}},
    {"Pluto", PlutoPosition, 0.0, {250.545487, 11.161380, 30.2235143}},
    {"Pluto", PlutoPosition, -1.0, {75.753088, -9.591300, 46.9605374}},
    {"Pluto", PlutoPosition, 0.5, {338.697383, -12.851151, 41.4346388}},
};

TEST(Series, ReferenceValues) {
  for (const SeriesCase& c : kSeriesCases) {
    SCOPED_TRACE(std::string(c.body) + " t=" + std::to_string(c.t));
    const EclipticPolar p = c.series(c.t);
    // The references are rounded to 1e-6 degree and 1e-7 of the distance unit.
    EXPECT_NEAR(p.L, c.expected.L, 1e-6);
    EXPECT_NEAR(p.B, c.expected.B, 1e-6);
    EXPECT_NEAR(p.R, c.expected.R, 1e-7);
  }
}

TEST(Series, LongitudesStayInRange) {
  for (const SeriesCase& c : kSeriesCases) {
    for (double t = -30.0; t <= 30.0; t += 0.37) {
      const double l = c.series(t).L;
      ASSERT_GE(l, 0.0) << c.body << " " << t;
      ASSERT_LT(l, 360.0) << c.body << " " << t;
    }
  }
}

TEST(Series, PlutoPrecession) {
  // From B1950.0 to J2000.0 the ecliptic longitude grows by the general precession of half a century.
  double l = 100.0, b = 0.0;
  PrecessEclipticB1950ToDate(l, b, 0.0);
  EXPECT_NEAR(l - 100.0, 0.698, 0.002);
  EXPECT_NEAR(b, 0.0, 0.02);
  // X = 0 (the longitude a quarter turn from the node) and the pole stay defined. At B1950.0 the step is
  // the identity but for the rounding of its two constants for a radian (1e-6 degree).
  for (double l0 : {3.044 * kRadToDeg - 90.0, 3.044 * kRadToDeg + 90.0}) {
    double l1 = l0, b1 = 0.0;
    PrecessEclipticB1950ToDate(l1, b1, -0.5);
    EXPECT_NEAR(l1, l0, 1e-6);
  }
  double lp = 0.0, bp = 90.0;
  PrecessEclipticB1950ToDate(lp, bp, -0.5);
  EXPECT_NEAR(bp, 90.0, 1e-6);
  EXPECT_TRUE(std::isfinite(lp));
}

}  // namespace
}  // namespace natalfit::ephemeris
