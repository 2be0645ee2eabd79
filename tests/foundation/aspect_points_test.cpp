/*
 * Checks which exact point an aspect from one position has near a reference, how far away it is
 * with its sign, and which pairs of objects are admitted. Aspects are given by table number or by
 * explicit angle, and both ways must agree: number 2 and 60 degrees both lead from 10 to 70.
 */
#include "foundation/aspect_points.h"

#include <gtest/gtest.h>

#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

TEST(AspectPoint, NearestExactPoint) {
  struct Case { int aspect; double ref; double pos; double want; };
  // The candidates are pos plus and pos minus the angle, and the one nearer to ref wins: 70 or 310
  // for ref 300 gives 310. Numbers 19 and 20 mirror pos instead, to 170 and 350 for 10, whatever
  // ref is.
  for (const Case c : {Case{2, 70, 10, 70},   {2, 300, 10, 310}, {1, 200, 10, 10},  {5, 0, 10, 190},
                       {5, 0, 270, 90},       {19, 0, 10, 170},  {19, 99, 10, 170}, {20, 0, 10, 350},
                       {20, 5, 0, 0},         {3, 190, 10, 280},  // a tie goes to pos - angle
                       {24, 30, 10, 32.5},    {30, 50, 10, 10},   // rows 25..84 have the angle 0
                       {0, 70, 10, kUndefined}, {85, 70, 10, kUndefined}, {255, 70, 10, kUndefined}}) {
    EXPECT_NEAR(AspectPoint(c.aspect, c.ref, c.pos), c.want, 1e-12) << c.aspect << " " << c.ref << " " << c.pos;
  }
}

TEST(SignedOrb, PositiveBeforeTheExactPoint) {
  struct Case { int aspect; double ref; double pos; double want; };
  // For points on the circle the orb is the exact point minus ref, taken the short way: 70 - 72 =
  // -2.
  for (const Case c : {Case{2, 72, 10, -2},    {2, 68, 10, 2},       {1, 5, 355, -10},  {1, 350, 5, 15},
                       {5, 100, 270, -10},     {22, 15.5, 15.2, 0.3}, {23, 15.5, -15.2, 0.3},
                       {19, 171, 10, -1},       {0, 1, 2, kUndefined}, {85, 1, 2, kUndefined}}) {
    EXPECT_NEAR(SignedOrb(c.aspect, c.ref, c.pos), c.want, 1e-12) << c.aspect << " " << c.ref << " " << c.pos;
  }
}

TEST(AspectPointByAngle, ExplicitAngles) {
  EXPECT_EQ(AspectPointByAngle(70, 10, 60), 70);
  EXPECT_EQ(AspectPointByAngle(300, 10, 60), 310);
  EXPECT_EQ(AspectPointByAngle(99, 10, 0), 10);
  EXPECT_EQ(AspectPointByAngle(99, 10, 180), 190);
  EXPECT_NEAR(SignedOrbByAngle(72, 10, 60), -2, 1e-12);
  EXPECT_NEAR(SignedOrbByAngle(188, 10, 180), 2, 1e-12);
}

TEST(AdmitPair, EachUnorderedPairOnce) {
  const PointSet both{3, 5};
  const PointSet four{4};
  struct Case { int a; PointSet sa; int b; PointSet sb; int mode; bool want; };
  // When both objects are in both sets, the ascending order alone is admitted; with {3} and {5}
  // the swapped pair cannot occur, so either order passes. Mode 1 admits an object with itself,
  // and mode 2 refuses even 3 with 5.
  for (const Case& c : {Case{3, both, 5, both, 0, true}, {5, both, 3, both, 0, false}, {4, four, 4, four, 1, true},
                        {4, four, 4, four, 0, false},     {3, both, 5, both, 2, false}, {3, PointSet{3}, 5, PointSet{5}, 0, true},
                        {5, PointSet{5}, 3, PointSet{3}, 0, true}, {6, both, 5, both, 0, false},
                        {3, both, 6, both, 0, false},    {300, both, 5, both, 1, false}}) {
    EXPECT_EQ(AdmitPair(c.a, c.sa, c.b, c.sb, c.mode), c.want) << c.a << " " << c.b << " mode " << c.mode;
  }
}

}  // namespace
}  // namespace natalfit::foundation
