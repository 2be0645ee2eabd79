/*
 * Checks the numeric helpers of the event evaluators against values worked out by hand: orb
 * weights, angle arithmetic, interpolated moments, aspect figures and aspects the Moon perfects
 * inside its sign. The plain tests call free functions and share nothing. The two fixtures hold
 * arrays of 40 positions that start undefined, so a test enters just the bodies it is about and
 * calls the helper through a short wrapper. Results such as the strength, object and aspect land
 * in fixture members, so they have to be read before the next call overwrites them.
 */
#include "events/evaluator_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "events/aspect_figures.h"
#include "events/moon_in_sign.h"
#include "events/positions_record.h"
#include "foundation/astro_tables.h"
#include "foundation/chart_record.h"
#include "foundation/numeric.h"

namespace natalfit::events {
namespace {

using foundation::kUndefined;
using foundation::PointSet;

constexpr double kTol = 1e-12;

// The orb is 4 around a centre of 10. The edge itself still belongs to the orb, as curve 5 shows
// with 1 at a deviation of 4 and 0 at 4.01. Curve 6 is unknown and weighs 0 even on the exact hit.
TEST(OrbWeight, CurvesAtTheDeviationsThatMatter) {
  const double w = 2.7;
  // The Gaussian at the edge of the orb and, below, at half the orb. Curve 2 subtracts e and
  // divides by 1 - e, so that it runs from 1 to exactly 0: at half the orb (0.1616 - 0.0007) /
  // 0.9993 is about 0.161.
  const double e = std::exp(-w * w);
  const double half = std::exp(-(w / 2) * (w / 2));
  struct Case {
    int curve;
    double dev;  // of an orb of 4
    double expected;
  };
  const std::vector<Case> cases = {
      {0, 0, 1},   {0, 2, 0.5}, {0, 4, 0},   {0, 4.01, 0},
      {1, 0, 1},   {1, 2, 0.5}, {1, 4, 0},   {1, 4.01, 0},
      {2, 0, 1},   {2, 2, (half - e) / (1 - e)},  {2, 4, 0}, {2, 4.01, 0},
      {3, 0, 1},   {3, 4, 0},   {3, 4.01, 0},
      {4, 0, 1},   {4, 2, half * (1 - (w / 2) * (w / 2))}, {4, 4, e * (1 - w * w)}, {4, 4.01, 0},
      {5, 0, 1},   {5, 4, 1},   {5, 4.01, 0},
      {6, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(OrbWeight(static_cast<std::uint8_t>(c.curve), 4, 10, w, 10 + c.dev), c.expected, kTol)
        << "curve " << c.curve << " dev " << c.dev;
  }
  // Curve 3 at half the orb: cos(pi/2) is 6e-17 in doubles, so its root shifts the half by 4e-9.
  EXPECT_NEAR(OrbWeight(3, 4, 10, w, 12), 0.5, 1e-8);
  // Curve 4 turns negative beyond Width u = 1.
  EXPECT_LT(OrbWeight(4, 4, 0, w, 2), 0);
  // With u = 2.7 * dev / 4, a deviation of 2 gives u = 1.35 and one of 1.4 gives 0.945, one on
  // each side of the zero.
  EXPECT_GT(OrbWeight(4, 4, 0, w, 1.4), 0);
}

TEST(OrbWeight, CentreGaussianSwitchAndFaults) {
  // An undefined centre counts as 0, so -2 deviates by 2, half the orb, just as with the centre 0
  // below.
  EXPECT_NEAR(OrbWeight(0, 4, kUndefined, 2.7, -2), 0.5, kTol);
  EXPECT_NEAR(OrbWeight(0, 4, 0, 2.7, -2), 0.5, kTol);
  foundation::Settings raw = foundation::kDefaultSettings;
  // Without normalising, curve 2 keeps its plain Gaussian and ends at exp(-7.29) on the edge
  // instead of at 0.
  raw.OrbGaussNormalised = 0;
  EXPECT_NEAR(OrbWeight(2, 4, 0, 2.7, 4, raw), std::exp(-2.7 * 2.7), kTol);
  // A zero orb weighs only the exact hit.
  EXPECT_EQ(OrbWeight(1, 0, 5, 2.7, 5), 1.0);
  EXPECT_EQ(OrbWeight(1, 0, 5, 2.7, 5.1), 0.0);
  // Width 0 makes the edge value 1 and the normalising divisor 1 - 1 = 0. This must raise an
  // error, as must a value that is not a number, and not return a weight.
  EXPECT_THROW(OrbWeight(2, 4, 0, 0, 1), foundation::FloatError);
  EXPECT_THROW(OrbWeight(1, 4, 0, 2.7, std::numeric_limits<double>::quiet_NaN()), foundation::FloatError);
}

TEST(EvaluatorPrimitives, ScaledCombinedAndQuantised) {
  EXPECT_NEAR(*ScaledAngle(3, ckDeclination, 10), 30, kTol);
  // 3 * 130 = 390 is reduced to 30 on the circle, while a space angle below is left unmultiplied.
  // Unknown kinds give an empty optional, so the result has to be tested before it is
  // dereferenced.
  EXPECT_NEAR(*ScaledAngle(3, ckLongitude, 130), 30, kTol);
  EXPECT_EQ(*ScaledAngle(7, ckSpaceAngle, 130), 130);
  EXPECT_FALSE(ScaledAngle(1, ckNone, 10));
  EXPECT_FALSE(ScaledAngle(1, 14, 10));

  // 10 - 350 = -340 becomes 20 for a longitude but stays -340 for a latitude. With sign 1 the
  // longitudes are added, 360 giving 0, whereas the declinations are averaged to 180.
  EXPECT_NEAR(*CombineValues(ckLongitude, -1, 10, 350), 20, kTol);
  EXPECT_NEAR(*CombineValues(ckLatitude, -1, 10, 350), -340, kTol);
  EXPECT_NEAR(*CombineValues(ckLongitude, 1, 350, 10), 0, kTol);
  EXPECT_NEAR(*CombineValues(ckDeclination, 1, 350, 10), 180, kTol);
  EXPECT_FALSE(CombineValues(ckLongitude, 0, 1, 2));

  EXPECT_EQ(QuantisedFraction(0, 1, 0), 0);
  EXPECT_EQ(QuantisedFraction(0, 1, 0.5L), 0.5L);
  // Fractions go up to the next half, not to the nearest one: 0.51 gives 1. A position before the
  // start gives 0.5, and a span of no length gives 0 without a division.
  EXPECT_EQ(QuantisedFraction(0, 1, 0.51L), 1);
  EXPECT_EQ(QuantisedFraction(0, 1, -3), 0.5L);
  EXPECT_EQ(QuantisedFraction(2, 2, 7), 0);

  // 100 is 20 away from 120 but 40 away from 60, so the supplement is returned.
  EXPECT_EQ(AngleOrSupplement(0, 100, 60), 120);
  EXPECT_EQ(AngleOrSupplement(0, 50, 60), 60);
  EXPECT_TRUE(BetweenLinear(3, 2, 1));
  EXPECT_TRUE(BetweenLinear(1, 1, 3));
  EXPECT_FALSE(BetweenLinear(1, 4, 3));
  EXPECT_NEAR(SinNorm(std::numbers::pi / 2 + 2 * std::numbers::pi), 1, kTol);
  EXPECT_EQ(UnitSign(0), 1.0);
  EXPECT_EQ(UnitSign(-0.1), -1.0);
}

TEST(EvaluatorMoments, CrossingParabolaCubicAndPerfection) {
  EXPECT_NEAR(CrossingTime(0, 29.9, 1, 30.1, 30), 0.5, 1e-9);
  EXPECT_NEAR(CrossingTime(2, 359, 4, 1, 0), 3, 1e-9);
  // Without motion, or with an infinite sample, no crossing can be interpolated and the time of
  // the first sample is returned.
  EXPECT_EQ(CrossingTime(2, 10, 4, 10, 10), 2);
  EXPECT_EQ(CrossingTime(2, std::numeric_limits<double>::infinity(), 4, 10, 10), 2);

  // (x - 1)^2 sampled at x = 0, 1, 2: the turn is at sample 1.
  EXPECT_NEAR(ParabolaExtremumTime(10, 1, 11, 0, 12, 1), 11, kTol);
  // Three samples on a straight line have no turn, which is reported as undefined and not as a
  // time far away.
  EXPECT_EQ(ParabolaExtremumTime(10, 1, 11, 2, 12, 3), kUndefined);
  // (x - 1.5)^3 at x = 0..3: the inflection lies halfway between samples 1 and 2.
  EXPECT_NEAR(CubicInflectionTime(0, -3.375, 1, -0.125, 2, 0.125, 3, 3.375), 1.5, 1e-9);
  EXPECT_EQ(CubicInflectionTime(0, 0, 1, 0, 2, 0, 3, 0), kUndefined);

  EXPECT_NEAR(PerfectionTime(5, 5, 0, 10), 0.5, kTol);
  // The point lies 10 degrees behind a mover gaining 10 a step: reached again 35 steps later.
  EXPECT_NEAR(PerfectionTime(350, 350, 0, 10), 35, 1e-9);
  // A mover that stands still gives 0, unlike input that is not finite, which gives kUndefined.
  EXPECT_EQ(PerfectionTime(350, 350, 0, 0), 0);
  EXPECT_EQ(PerfectionTime(std::numeric_limits<double>::infinity(), 1, 0, 10), kUndefined);
}

// The first body is passed as p and not read from pos. The strength starts at -1, which no test
// expects, so a result of 0 must have been written by the search.
class FigureTest : public ::testing::Test {
 protected:
  FigureTest() { pos.fill(kUndefined); }
  bool Find(int row, double p, double orb) {
    return FindFigure(AspectFigures[static_cast<std::size_t>(row)], pos, objects, p, orb, strength);
  }
  std::array<double, 40> pos{};
  PointSet objects = PointSet::Range(0, 39);
  long double strength = -1;
};

TEST_F(FigureTest, GrandTrineExactOffAndLost) {
  pos[2] = 120;
  pos[3] = 240;
  EXPECT_TRUE(Find(0, 0, 5));
  EXPECT_NEAR(static_cast<double>(strength), 1.0, kTol);
  pos[3] = 243;
  EXPECT_TRUE(Find(0, 0, 5));
  // One partner is 3 off in an orb of 5, so the weight is (cos(0.6 pi) + 1) / 2, about 0.35. The
  // exact partner does not raise it by averaging.
  EXPECT_NEAR(static_cast<double>(strength), (std::cos(std::numbers::pi * 0.6) + 1) / 2, kTol);
  pos[3] = 246;
  EXPECT_FALSE(Find(0, 0, 5));
  EXPECT_EQ(strength, 0);
}

TEST_F(FigureTest, TwoWayRowsAddBothDirections) {
  pos[2] = 60;
  pos[3] = 240;
  EXPECT_TRUE(Find(6, 0, 3));
  EXPECT_NEAR(static_cast<double>(strength), 1.0, kTol);
  // 300 and 120 mirror the first two partners. Both directions are found and added, so a strength
  // can exceed 1.
  pos[4] = 300;
  pos[5] = 120;
  EXPECT_TRUE(Find(6, 0, 3));
  EXPECT_NEAR(static_cast<double>(strength), 2.0, kTol);
}

TEST_F(FigureTest, MysticRectangleInTheBackwardDirectionOnly) {
  pos[2] = 300;
  pos[3] = 180;
  pos[4] = 120;
  EXPECT_TRUE(Find(2, 0, 3));
  EXPECT_NEAR(static_cast<double>(strength), 1.0, kTol);
  // Row 1 (grand square) needs every link.
  pos.fill(kUndefined);
  pos[2] = 270;
  pos[3] = 180;
  pos[4] = 90;
  EXPECT_TRUE(Find(1, 0, 3));
  pos[4] = kUndefined;
  EXPECT_FALSE(Find(1, 0, 3));
}

TEST_F(FigureTest, RowSevenNeedsAnOrbOfSixty) {
  pos[2] = 60;
  pos[3] = 300;
  EXPECT_FALSE(Find(7, 0, 10));
  EXPECT_EQ(AspectFigures[7].Angles[1] - AspectFigures[7].Angles[0], 240);
}

TEST_F(FigureTest, UndefinedAndExcludedPartnersAreSkipped) {
  pos[2] = 120;
  pos[3] = 240;
  objects.Exclude(3);
  EXPECT_FALSE(Find(0, 0, 5));
  // Object 3 is admitted again so that the next refusal can only come from its undefined position.
  objects.Include(3);
  pos[3] = kUndefined;
  EXPECT_FALSE(Find(0, 0, 5));
}

TEST(MoonInSign, PerfectionInsideTheSign) {
  EXPECT_FALSE(PerfectsInSign(29, 42, 31, 31));  // would perfect in the next sign
  EXPECT_TRUE(PerfectsInSign(10, 23, 15, 15));
  EXPECT_FALSE(PerfectsInSign(10, 23, 5, 5));   // behind the Moon
  EXPECT_FALSE(PerfectsInSign(0, 13, 45, 45));  // more than a sign away

  // The result is true when an asked aspect still perfects in the sign and false when none does. A
  // step from 10 to 45 is longer than a sign and gives true even for an empty set.
  EXPECT_TRUE(VoidOfCourseTest(PointSet{}, 10, 45, 200, 200));  // no answer beyond a sign a step
  EXPECT_TRUE(VoidOfCourseTest(PointSet{1}, 10, 23, 15, 15));
  EXPECT_FALSE(VoidOfCourseTest(PointSet{1}, 10, 23, 5, 5));
  EXPECT_TRUE(VoidOfCourseTest(PointSet{5}, 10, 23, 195, 195));
  EXPECT_TRUE(VoidOfCourseTest(PointSet{4}, 10, 23, 135, 135));   // 135 - 120
  EXPECT_TRUE(VoidOfCourseTest(PointSet{4}, 10, 23, 255, 255));   // 255 + 120
  EXPECT_FALSE(VoidOfCourseTest(PointSet{19, 20, 22, 23}, 10, 23, 15, 15));
}

// The antiscia and parallel rows hold codes (1000 to 4000), not angles. Each body below stands where
// its code taken as an angle, added or subtracted, lands at 15 degrees, in front of the Moon moving
// from 10 to 23 in its sign: only the code rows are asked for, so the Moon perfects nothing.
TEST(MoonInSign, VoidOfCourseSkipsTheRowsThatHoldCodes) {
  for (const int row : {19, 20, 22, 23}) {
    const double code = foundation::AspectTable[static_cast<std::size_t>(row)].Angle;
    ASSERT_GE(code, foundation::kAngleAntiscion) << row;
    for (const double dir : {1.0, -1.0}) {
      SCOPED_TRACE(testing::Message() << "row " << row << (dir > 0 ? " +" : " -"));
      // For a code of 1000 and dir 1 the body stands at 15 - 1000 = -985, which is 95 on the
      // circle, and 95 + 1000 = 1095 leads back to 15.
      const double body = foundation::ModReal(360, 15 - dir * code);
      const double point = foundation::ModReal(360, body + dir * code);
      ASSERT_NEAR(point, 15.0, 1e-9);
      ASSERT_TRUE(PerfectsInSign(10, 23, point, point));  // what the code as an angle would give
      EXPECT_FALSE(VoidOfCourseTest(PointSet{row}, 10, 23, body, body));
      EXPECT_FALSE(VoidOfCourseTest(PointSet{19, 20, 22, 23}, 10, 23, body, body));
      // A row with an angle still counts beside the code rows: the body itself at 15 is a conjunction.
      EXPECT_TRUE(VoidOfCourseTest(PointSet{1, row}, 10, 23, 15, 15));
    }
  }
}

class MoonAspectTest : public ::testing::Test {
 protected:
  MoonAspectTest() {
    now.fill(kUndefined);
    later.fill(kUndefined);
    ClearPositionsRecord(rec);
    now[1] = 10;
    later[1] = 23;
  }
  // Objects 0 to 39 are candidates, with row 1 alone. resultObjects does not choose the candidate,
  // it only decides whether the one found counts as true.
  bool Run(std::uint8_t mode, const PointSet& resultObjects) {
    return MoonAspectInSign(now, later, mode, PointSet::Range(0, 39), PointSet{1}, resultObjects, PointSet{1}, 0,
                            ObjectFilter{}, chart, chart, rec, rec, obj, aspect);
  }
  std::array<double, 40> now{};
  std::array<double, 40> later{};
  foundation::ChartRecord chart;
  PositionsRecord rec{};
  std::uint8_t obj = 99;
  std::uint8_t aspect = 99;
};

// Both bodies perfect at the same moment. Mode 0 looks at the first candidate, so asking for 3
// fails but obj still names 2. Mode 2 goes on past 2 to find 3, and mode 1 takes the later of the
// two. An unknown mode clears obj.
TEST_F(MoonAspectTest, EqualTimesKeepTheLowerObjectFirst) {
  now[3] = later[3] = 15;
  now[2] = later[2] = 15;
  EXPECT_TRUE(Run(0, PointSet{2}));
  EXPECT_EQ(obj, 2);
  EXPECT_EQ(aspect, 1);
  EXPECT_FALSE(Run(0, PointSet{3}));
  EXPECT_EQ(obj, 2);
  EXPECT_TRUE(Run(2, PointSet{3}));
  EXPECT_EQ(obj, 3);
  EXPECT_TRUE(Run(1, PointSet{3}));
  EXPECT_EQ(obj, 3);
  EXPECT_FALSE(Run(7, PointSet{2, 3}));
  EXPECT_EQ(obj, 0);
}

TEST_F(MoonAspectTest, PerfectionAfterTheSignExitIsNoCandidate) {
  now[1] = 29;
  later[1] = 42;
  now[2] = later[2] = 31;
  EXPECT_FALSE(Run(2, PointSet{2}));
  // With no candidate the outputs are set to 0 and do not keep the 99 they started with.
  EXPECT_EQ(obj, 0);
  EXPECT_EQ(aspect, 0);
}

TEST_F(MoonAspectTest, CodedRowsGiveNoCandidates) {
  now[2] = later[2] = 15;
  // The result sets admit every object and rows 0 to 30, so only a lack of candidates can make
  // this false.
  EXPECT_FALSE(MoonAspectInSign(now, later, 2, PointSet::Range(0, 39), PointSet{19, 20, 22, 23},
                                PointSet::Range(0, 39), PointSet::Range(0, 30), 0, ObjectFilter{}, chart, chart, rec,
                                rec, obj, aspect));
}

}  // namespace
}  // namespace natalfit::events
