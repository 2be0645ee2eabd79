/*
 * Feeds literal positions and orbs to the aspect predicates and compares the answers with expected
 * ones. The first test calls AspectHit for a single pair of positions. The second runs sets of
 * aspect rows through HasAspect and FindAspect and records where those two disagree. The last one
 * builds charts with evenly spaced cusps and moves the Sun around them to find where IsDayChart
 * changes its answer.
 */
#include "foundation/aspect_tests.h"

#include <gtest/gtest.h>

#include <limits>

#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

TEST(AspectHit, OneTestBetweenTwoPositions) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double eps = 1e-9;
  struct Case { double angle, orb, p, q, antiscia_orb; bool want; };
  // Positions 10 and 71.9 are 61.9 apart, 1.9 from 60 and so inside orb 2, while 72 is exactly 2
  // off and fails. Angles 1000 and 2000 use antiscia_orb alone: orb 0 still hits at 170.5. Angles
  // 3000 and 4000 ignore both orbs and use ParallelOrb, comparing q with p or with -p.
  for (const Case c : {Case{60, 2, 10, 71.9, 2, true},
                       {60, 2, 10, 72, 2, false},  // the orb is strict
                       {60, 2, 71.9, 10, 2, true},
                       {0, 3, 359, 1, 1, true},
                       {180, 1, 0, 180.5, 1, true},
                       {1000, 5, 10, 168, 1, false},  // the antiscion of 10 is 170
                       {1000, 5, 10, 168, 5, true},
                       {1000, 0, 10, 170.5, 1, true},
                       {2000, 5, 10, 350.5, 1, true},
                       {2000, 5, 10, 352, 1, false},
                       {3000, 9, 15, 15 + ParallelOrb - eps, 0, true},
                       {3000, 9, 15, 15 + ParallelOrb + eps, 0, false},
                       {4000, 9, 15, -15 + ParallelOrb - eps, 0, true},
                       {4000, 9, 15, -15 - ParallelOrb - eps, 0, false},
                       {60, 2, kUndefined, 70, 2, false},
                       {60, 2, 10, kUndefined, 2, false},
                       {3000, 9, kUndefined, kUndefined, 0, false},
                       {60, 2, nan, 70, 2, false},
                       {1000, 2, nan, 170, 2, false},
                       {3000, 2, nan, 0, 2, false},
                       {700, 360, 10, 10, 360, false},
                       {5000, 360, 10, 10, 360, false}}) {
    EXPECT_EQ(AspectHit(c.angle, c.orb, c.p, c.q, c.antiscia_orb), c.want)
        << c.angle << " " << c.orb << " " << c.p << " " << c.q << " " << c.antiscia_orb;
  }
}

TEST(HasAspectAndFindAspect, DifferOnAntisciaOrbsAndParallels) {
  const PointSet antiscion{19};
  EXPECT_FALSE(HasAspect(antiscion, 3, 10, 168));  // antiscia always with orb 1
  // FindAspect applies the caller's orb to antiscia: 168 is 2 away from 170, which fits in 3.
  EXPECT_EQ(FindAspect(antiscion, 3, 10, 168), 19);

  const PointSet parallel{22, 23};
  EXPECT_TRUE(HasAspect(parallel, 1, 15, 15.1));  // applied to whatever it is given
  // FindAspect answers 0, its value for no match, on the same pair that HasAspect accepts.
  EXPECT_EQ(FindAspect(parallel, 1, 15, 15.1), 0);

  EXPECT_EQ(FindAspect(PointSet{2, 6, 24}, 1, 0, 60), 2);
  // Row 24, at 22.5, is only 2.5 from this separation of 25, yet row 6 is returned, so the closest
  // match does not win.
  EXPECT_EQ(FindAspect(PointSet{6, 24}, 8, 0, 25), 6);   // the first row in table order
  EXPECT_EQ(FindAspect(PointSet{25, 84}, 1, 10, 10), 0);  // rows beyond AspectCount are never visited
  EXPECT_FALSE(HasAspect(PointSet{25}, 1, 10, 10));
  EXPECT_FALSE(HasAspect(PointSet{}, 1, 10, 10));
}

ChartRecord EqualHousesWithSun(double sun) {
  ChartRecord chart;
  // Cusp 1 falls on 0 and cusp 7 on 180, so the half above the horizon runs from 180 to 360.
  for (int i = 0; i < 12; ++i) chart.Lon[obCusp1 + i] = 30.0 * i;
  chart.Lon[obSun] = sun;
  return chart;
}

TEST(IsDayChart, SunAboveTheHorizon) {
  struct Case { double sun; bool want; };
  // A Sun exactly on either end of the horizon, 0 or 180, does not count as day.
  for (const Case c : {Case{180.5, true}, {180, false}, {0, false}, {359, true}, {90, false}}) {
    EXPECT_EQ(IsDayChart(EqualHousesWithSun(c.sun), kDefaultSettings), c.want) << c.sun;
  }
  ChartRecord no_cusps;
  // With equal cusps a Sun at 200 would give day, so the false result comes from the unset cusps.
  no_cusps.Lon[obSun] = 200;
  EXPECT_FALSE(IsDayChart(no_cusps, kDefaultSettings));
}

}  // namespace
}  // namespace natalfit::foundation
