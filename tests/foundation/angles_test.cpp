/*
 * Checks the angle, zodiac sign, ayanamsa and interpolation functions in two ways. Small tables of
 * worked cases pin down results at boundaries, at kUndefined and on bad input, including which
 * inputs raise and which fall back to a value. Where a function takes a faster route, its result
 * is compared bit for bit with a slow, plain computation written here: PlainModReal for ModReal,
 * and a row by row scan for Ayanamsa. The tests keep no state between them and share only two
 * constants and PlainModReal, so their order does not matter.
 */
#include "foundation/angles.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "foundation/astro_tables.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"

namespace natalfit::foundation {
namespace {

constexpr double kTol = 1e-12;
constexpr double pi = std::numbers::pi;

TEST(IntAndFracPart, FloorLikeForNegatives) {
  struct Case { double x; std::int64_t whole; double frac; };
  // A negative x gives its truncation less one, even when x is whole: -2.75 truncates to -2 and
  // gives -3, while -3.0 gives -4. The fraction is measured from that whole part, so -3.0 has the
  // fraction 1.0 and the range is closed at 1 for negatives.
  for (const Case c : {Case{2.75, 2, 0.75}, {-2.75, -3, 0.25}, {-3.0, -4, 1.0}, {0.0, 0, 0.0}, {kUndefined, 10000000000LL, 0.0}}) {
    EXPECT_EQ(IntPart(c.x), c.whole) << c.x;
    EXPECT_NEAR(FracPart(c.x), c.frac, kTol) << c.x;
  }
  EXPECT_THROW(IntPart(1e300), ConversionError);
}

// Trunc(-2^63) fits 64 bits but one less does not.
TEST(IntAndFracPart, TheWholePartBelowTheIntegerRangeRaises) {
  EXPECT_THROW(IntPart(-0x1p63), ConversionError);
  EXPECT_THROW(IntPart(-0x1p63 - 4096.0), ConversionError);
  // Doubles just inside 2^63 in magnitude lie 1024 apart, so these two are the nearest to the
  // limits that still convert. The negative one truncates to min + 1024 and then loses one, hence
  // 1023.
  EXPECT_EQ(IntPart(-0x1p63 + 1024.0), std::numeric_limits<std::int64_t>::min() + 1023);
  EXPECT_EQ(IntPart(0x1p63 - 1024.0), std::numeric_limits<std::int64_t>::max() - 1023);
}

TEST(ModReal, ReducesIntoTheHalfOpenRange) {
  struct Case { unsigned n; double x, want; };
  // Tiny negatives test the rounding of x + 360. Doubles just below 360 are about 5.7e-14 apart,
  // so 360 - 1e-14 rounds to 360 itself and must become 0, while 360 - 1e-11 stays below the
  // modulus.
  for (const Case c : {Case{360, 725.5, 5.5}, {360, -0.5, 359.5}, {360, -359.5, 0.5}, {360, -360, 0}, {360, -361, 359},
                       {360, -720, 0}, {360, 360, 0}, {360, 0, 0}, {360, -1e-20, 0}, {360, -1e-14, 0}, {360, -1e-11, 360 - 1e-11},
                       {360, kUndefined, 280}, {360, -kUndefined, 80}, {24, 25, 1}, {24, -0.25, 23.75}, {360, 1e300, std::fmod(1e300, 360)}}) {
    const double r = ModReal(c.n, c.x);
    // The tolerance grows with the modulus, 3.6e-10 for 360, so the range is checked separately
    // and exactly below.
    EXPECT_NEAR(r, c.want, kTol * c.n) << c.n << " " << c.x;
    EXPECT_GE(r, 0.0) << c.x;
    EXPECT_LT(r, c.n) << c.x;
    // The check r >= 0 also accepts -0.0, which fmod returns for an argument such as -360, so the
    // sign bit is tested by itself.
    EXPECT_FALSE(std::signbit(r)) << c.x;
  }
  EXPECT_THROW(ModReal(360, std::nan("")), FloatError);
  EXPECT_THROW(ModReal(360, HUGE_VAL), FloatError);
  EXPECT_THROW(ModReal(0, 5), FloatError);
}

// The reduction by fmod alone, the plain form of ModReal.
double PlainModReal(unsigned n, double x) {
  const double modulus = n;
  double r = std::fmod(x, modulus);
  // A zero from fmod carries the sign of x; returning the literal turns -0.0 into +0.0.
  if (r == 0) return 0.0;
  if (r < 0) r += modulus;
  // Adding the modulus to a tiny negative remainder can round up to the modulus itself, which lies
  // outside the half-open range.
  if (r >= modulus) r = 0;
  return r;
}

// Arguments up to a turn below or above the range take a shortcut that must give the bits of fmod.
TEST(ModReal, OneTurnOutsideGivesTheBitsOfTheFullReduction) {
  for (const unsigned n : {360u, 24u, 1u, 7u}) {
    const double m = n;
    for (const double x : {-m, -0.0, 0.0, m, 2 * m, -2 * m, -1e-20, -1e-14, -1e-11, -0.5, -m + 0.25, m + 0.25,
                           2 * m - 0.25, 0.1 * m - m, 1.7 * m, -0.7 * m, 3 * m + 0.5}) {
      // Each point is tried with the doubles directly below and above it, since a wrong < or <= at
      // the edge of a shortcut shows only there.
      for (const double y : {std::nextafter(x, -HUGE_VAL), x, std::nextafter(x, HUGE_VAL)}) {
        const double r = ModReal(n, y);
        // Comparing bits tells -0.0 from 0.0, which == on doubles would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(r), std::bit_cast<std::uint64_t>(PlainModReal(n, y)))
            << n << " " << y;
      }
    }
  }
}

TEST(ModReal, EveryShortcutGivesTheBitsOfThePlainModReal) {
  std::vector<double> xs = {-0.0, 0.0, 360, -360, 720, -720, 1080, std::nextafter(360.0, 0.0), std::nextafter(360.0, 1e9),
                            std::nextafter(720.0, 0.0), std::nextafter(-360.0, 0.0), std::nextafter(-360.0, -1e9),
                            -1e-300, -1e-20, -1e-14, 1e-300, 359.99999999999994, -5.5e-15};
  // A fixed seed makes the same arguments come up on every run, so a failure can be repeated.
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int i = 0; i < 20000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // The shift keeps the top 53 bits, as many as a double holds, so u is exact and lies in [0,
    // 1).
    const double u = static_cast<double>(state >> 11) * 0x1p-53;
    // One draw gives two arguments: one within 1500 of zero, about four turns of 360 either way,
    // and one within 5e-13, where adding the modulus may or may not round up to it.
    xs.push_back((u - 0.5) * 3000.0);
    xs.push_back((u - 0.5) * 1e-12);
  }
  for (const unsigned n : {360u, 24u, 12u, 1u}) {
    for (const double x : xs) {
      const double got = ModReal(n, x);
      const double want = PlainModReal(n, x);
      EXPECT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << n << " " << x;
    }
  }
}

// Far arguments (many turns out, up to and past 2^52) reduce by their whole quotient without fmod's
// loop; the remainder must still be fmod's to the bit, also where x / n rounds across a whole number.
TEST(ModReal, FarArgumentsGiveTheBitsOfFmod) {
  std::vector<double> xs;
  for (const double q : {3.0, 7.0, 1e3, 123456.0, 1e9, 0x1p40, 0x1p45, 0x1p48 - 1.0}) {
    for (const double n : {360.0, 24.0, 7.0}) {
      const double multiple = q * n;
      // Takes the multiple and the three doubles below it, with both signs; the next loop adds the
      // four above. The remainder jumps here: 3 * 360 = 1080 reduces to 0, but the double just
      // below it to almost 360, so a quotient off by one would show at once.
      for (double y = multiple, k = 0; k < 4; ++k) {
        xs.push_back(y);
        xs.push_back(-y);
        y = std::nextafter(y, 0.0);
      }
      for (double y = multiple, k = 0; k < 4; ++k) {
        y = std::nextafter(y, HUGE_VAL);
        xs.push_back(y);
        xs.push_back(-y);
      }
    }
  }
  // From 2^52 on, doubles have no fractional part; 2^52 - 0.5 is the last one that does.
  for (const double x : {0x1p52 - 0.5, 0x1p52, 0x1p52 + 2.0, 1e17, -0x1p52, 1e300}) xs.push_back(x);
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  for (int i = 0; i < 50000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    const double u = static_cast<double>(state >> 11) * 0x1p-53;
    // The exponent runs from 10 to 53, so the draws cover sizes from below 2^9 up to 2^52 instead
    // of crowding at the largest.
    xs.push_back(std::ldexp(u - 0.5, 10 + i % 44));
  }
  for (const unsigned n : {360u, 24u, 12u, 7u, 1u}) {
    for (const double x : xs) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(ModReal(n, x)), std::bit_cast<std::uint64_t>(PlainModReal(n, x)))
          << n << " " << std::hexfloat << x;
    }
  }
}

TEST(AngleRelations, DistDiffAheadBetween) {
  struct DistCase { double x, want; };
  // The distance is the shorter way round, from 0 to 180: 190 is 170 away, and 540 is first
  // reduced to 180.
  for (const DistCase c : {DistCase{190, 170}, {-10, 10}, {540, 180}, {180, 180}, {0, 0}}) {
    EXPECT_NEAR(AngleDist(c.x), c.want, kTol) << c.x;
  }
  struct DiffCase { double a, b, want; };
  // The difference is b - a brought into the range above -180 up to and including 180. Opposite
  // points therefore give +180 in both orders, and 181 becomes -179.
  for (const DiffCase c : {DiffCase{10, 350, -20}, {350, 10, 20}, {0, 180, 180}, {180, 0, 180}, {90, 90, 0}, {0, 181, -179}}) {
    EXPECT_NEAR(AngleDiff(c.a, c.b), c.want, kTol) << c.a << " " << c.b;
  }
  // Points exactly opposite each other count as ahead in both directions, so IsAhead(a, b) does
  // not imply that IsAhead(b, a) is false.
  EXPECT_TRUE(IsAhead(180, 0));
  EXPECT_TRUE(IsAhead(0, 180));
  EXPECT_TRUE(IsAhead(10, 350));
  EXPECT_FALSE(IsAhead(350, 10));

  struct BetweenCase { double a, x, b; bool want; };
  // The arc meant is the shorter one between a and b, whichever is named first, and both ends
  // belong to it. From 350 to 20 it crosses 0 and holds 5 but not 340.
  for (const BetweenCase c : {BetweenCase{350, 5, 20, true}, {20, 5, 350, true}, {10, 10, 40, true}, {10, 40, 40, true},
                              {10, 200, 40, false}, {40, 25, 10, true}, {350, 340, 20, false}, {0, 90, 180, true},
                              {40, 200, 10, false}, {20, 180, 350, false}, {40, 5, 10, false}}) {
    EXPECT_EQ(IsBetween(c.a, c.x, c.b), c.want) << c.a << " " << c.x << " " << c.b;
  }
}

TEST(CycleStep, ForwardBackwardAndStill) {
  EXPECT_EQ(CycleStep(12, 12, 1), 1);
  EXPECT_EQ(CycleStep(3, 12, 1), 4);
  // 255 is -1 in an unsigned byte and steps backward, wrapping from 1 to 12. Steps other than 1
  // and 255, here 0 and 2, leave the value alone.
  EXPECT_EQ(CycleStep(1, 12, 255), 12);
  EXPECT_EQ(CycleStep(3, 12, 255), 2);
  EXPECT_EQ(CycleStep(5, 12, 0), 5);
  EXPECT_EQ(CycleStep(5, 12, 2), 5);
}

TEST(ArcTan2Pos, AxesAndQuadrants) {
  struct Case { double y, x, want; };
  // The origin gives pi / 2, where std::atan2 would give 0. Angles below the x axis come out as
  // positive: (-1, 1) is 7 * pi / 4, not -pi / 4.
  for (const Case c : {Case{0, 0, pi / 2}, {1, 0, pi / 2}, {-1, 0, 3 * pi / 2}, {0, -1, pi}, {0, 1, 0}, {-1, 1, 7 * pi / 4},
                       {1, 1, pi / 4}, {1, -1, 3 * pi / 4}, {-1, -1, 5 * pi / 4}}) {
    EXPECT_NEAR(ArcTan2Pos(c.y, c.x), c.want, kTol) << c.y << " " << c.x;
  }
}

TEST(SignOf, BoundariesAndReduction) {
  struct Case { double lon; int want; };
  // Signs count from 1 and each starts on its own boundary, so 30 is already sign 2. Reduction
  // comes first: -10 becomes 350, sign 12, and kUndefined becomes 280, sign 10.
  for (const Case c : {Case{0, 1}, {29.999, 1}, {30, 2}, {359.9, 12}, {360, 1}, {-10, 12}, {395, 2}, {kUndefined, 10}}) {
    EXPECT_EQ(SignOf(c.lon), c.want) << c.lon;
  }
}

TEST(Ayanamsa, RowsEndsAndColumns) {
  // Telling rows of the default zodiac, within 0.001 degree.
  struct Case { double t, want; };
  for (const Case c : {Case{-33.9896372, -24.666}, {-8.9996578, 9.91927}, {0.0000137, 22.4605}, {0.5, 23.1587},
                       {15.9996851, 44.8787}}) {
    EXPECT_NEAR(Ayanamsa(c.t, 1), c.want, 0.001) << c.t;
  }
  const AyanamsaRow& first = AyanamsaTable.front();
  const AyanamsaRow& last = AyanamsaTable.back();
  for (int column = 0; column < kAyanamsaColumns; ++column) {
    // Outside the table the nearest end row is held, not extrapolated, so exact equality is
    // expected.
    EXPECT_EQ(Ayanamsa(-100.0, column), double{first.Values[column]}) << column;
    EXPECT_EQ(Ayanamsa(kUndefined, column), double{last.Values[column]}) << column;
    EXPECT_NEAR(Ayanamsa(AyanamsaTable[70].T, column), AyanamsaTable[70].Values[column], 1e-9) << column;
    EXPECT_NEAR(Ayanamsa(0.5, column), 23.1587 + kAyanamsaColumnOffsets[column], 0.002) << column;
  }
  // Halfway between two rows, linear within 1e-6 degree.
  const AyanamsaRow& a = AyanamsaTable[120];
  const AyanamsaRow& b = AyanamsaTable[121];
  EXPECT_NEAR(Ayanamsa((a.T + b.T) / 2, 3), (double{a.Values[3]} + b.Values[3]) / 2, 1e-6);
  // Valid columns are 0 to 17; an index on either side raises instead of reading past the row.
  EXPECT_THROW(Ayanamsa(0.5, 18), Error);
  EXPECT_THROW(Ayanamsa(0.5, -1), Error);
  EXPECT_EQ(Ayanamsa(0.5, kDefaultSettings), Ayanamsa(0.5, 1));
}

// The search by halving against a scan of the rows from the first, bit for bit: on every row's moment,
// its neighbours in the last place, between rows and outside the table.
TEST(Ayanamsa, FindsTheRowTheScanFinds) {
  const auto scan = [](double t, int column) {
    const auto c = static_cast<std::size_t>(column);
    for (std::size_t k = 0; k + 1 < AyanamsaTable.size(); ++k) {
      const AyanamsaRow& lo = AyanamsaTable[k];
      const AyanamsaRow& hi = AyanamsaTable[k + 1];
      // The product is zero or negative when t lies between the two moments or on one of them. A
      // moment shared by two pairs goes to the earlier pair, and the search must choose likewise,
      // because interpolating from the other pair could differ in the last bits.
      if ((t - lo.T) * (t - hi.T) <= 0) return Interpolate(lo.Values[c], hi.Values[c], lo.T, hi.T, t);
    }
    return t < AyanamsaTable.front().T ? double{AyanamsaTable.front().Values[c]} : double{AyanamsaTable.back().Values[c]};
  };
  std::vector<double> moments = {-1e9, -40.0, 20.0, 1e9, kUndefined};
  for (std::size_t k = 0; k < AyanamsaTable.size(); ++k) {
    const double t = AyanamsaTable[k].T;
    moments.insert(moments.end(), {t, std::nextafter(t, -HUGE_VAL), std::nextafter(t, HUGE_VAL)});
    if (k + 1 < AyanamsaTable.size()) {
      const double next = AyanamsaTable[k + 1].T;
      moments.insert(moments.end(), {(t + next) / 2, t + (next - t) / 7});
    }
  }
  for (const double t : moments) {
    for (const int column : {0, 1, 17}) {
      EXPECT_EQ(std::bit_cast<std::uint64_t>(Ayanamsa(t, column)), std::bit_cast<std::uint64_t>(scan(t, column)))
          << t << " " << column;
    }
  }
}

// The ayanamsa is subtracted before the sign is taken: 20 - 23.16 wraps to 356.84, sign 12, while
// 24 - 23.16 = 0.84 is sign 1. With column 2 the shift is about 27.11, which takes 24 back to sign
// 12.
TEST(SiderealSignOf, ShiftsByTheAyanamsa) {
  // At T = 0.5 the default ayanamsa is about 23.16 degrees.
  EXPECT_EQ(SiderealSignOf(20.0, 0.5, 1), 12);
  EXPECT_EQ(SiderealSignOf(24.0, 0.5, 1), 1);
  EXPECT_EQ(SiderealSignOf(5.0, 0.5, kDefaultSettings), 12);
  // Column 2 lies 3.95 degrees further on.
  EXPECT_EQ(SiderealSignOf(24.0, 0.5, 2), 12);
  EXPECT_EQ(SiderealSignOf(360.0, 0.5, 1), 12);
}

TEST(Interpolations, LinearAndAngular) {
  EXPECT_NEAR(Interpolate(5, 7, 1, 3, 2), 6, kTol);
  // A span of zero width returns y0 here instead of dividing by zero.
  EXPECT_EQ(Interpolate(5, 7, 1, 1, 3), 5);
  EXPECT_EQ(Interpolate(5, 1e308, 0, 1e-300, 1), 5);  // overflow gives y0

  EXPECT_EQ(InterpolateInt(0, 10, 0, 4, 1), 2);  // 2.5 goes to the even 2
  EXPECT_EQ(InterpolateInt(0, 10, 0, 4, 3), 8);  // 7.5 goes to 8
  EXPECT_EQ(InterpolateInt(3, 9, 2, 2, 5), 3);
  EXPECT_EQ(InterpolateInt(3, 9, 0, 1e-300, 1), 3);  // no 32-bit result gives a

  EXPECT_NEAR(InterpolateToAngle(350, 10, 0, 1, 0.5), 0, kTol);
  // The path takes the short way across 0, 20 degrees from 350 to 10, so a quarter of it gives
  // 355.
  EXPECT_NEAR(InterpolateToAngle(350, 10, 0, 1, 0.25), 355, kTol);
  EXPECT_NEAR(InterpolateToAngle(10, 350, 0, 1, 0.75), 355, kTol);
  // Unlike Interpolate, the angle-valued forms raise on a zero span, so callers must rule it out
  // or catch the error.
  EXPECT_THROW(InterpolateToAngle(350, 10, 1, 1, 0.5), FloatError);

  EXPECT_NEAR(InterpolateAngles(350, 10, 355, 5, 0), 0, kTol);
  EXPECT_NEAR(InterpolateAngles(100, 120, 350, 10, 355), 105, kTol);
  // 10 and 370 are the same angle, so the span is zero although the numbers differ.
  EXPECT_THROW(InterpolateAngles(100, 120, 10, 370, 20), FloatError);

  EXPECT_NEAR(InterpolateFromAngle(1, 3, 350, 10, 0), 2, kTol);
  // With a plain number as result the fallback is y0 again, for a zero span and for a NaN end
  // alike.
  EXPECT_EQ(InterpolateFromAngle(1, 3, 10, 370, 0), 1);
  EXPECT_EQ(InterpolateFromAngle(1, 3, std::nan(""), 10, 0), 1);
}

TEST(ClampReal, Bounds) {
  EXPECT_EQ(ClampReal(0, 100, -5), 0);
  EXPECT_EQ(ClampReal(0, 100, 105), 100);
  EXPECT_EQ(ClampReal(0, 100, 42.5), 42.5);
  // With the bounds reversed the upper one wins, whatever side x is on: 1 is raised to 10 and then
  // cut to 5.
  EXPECT_EQ(ClampReal(10, 5, 7), 5);
  EXPECT_EQ(ClampReal(10, 5, 1), 5);
}

}  // namespace
}  // namespace natalfit::foundation
