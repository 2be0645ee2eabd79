/*
 * Compares the constant tables with literal values, reading them directly by index. Long tables
 * get a few spot rows plus a rule that has to hold along the whole table, such as an even time
 * step or a constant distance between columns, so a single mistyped entry shows up. The tests
 * share no state and can run in any order.
 */
#include "foundation/astro_tables.h"

#include <gtest/gtest.h>

#include <cmath>

#include "foundation/constants.h"

namespace natalfit::foundation {
namespace {

TEST(AspectTable, SpotRows) {
  struct Case { int row; std::string_view name; double angle; int kind; double weight; };
  // Angles are compared exactly, so row 14 has to hold the rounded literal 51.428571; computing
  // 360.0 / 7 there would fail. The byte B0 is the degree sign in code page 1251, not UTF-8.
  for (const Case& c : {Case{1, "  0\xB0", 0, 1, 1.0}, {5, "180\xB0", 180, 5, 1.0}, {9, "135\xB0", 135, 3, 0.5},
                        {14, " 51\xB0", 51.428571, 1, 0.1}, {19, "Antis", 1000, 1, 0.2},
                        {20, "ContrAntis", 2000, 1, 0.2}, {22, "Parallel", 3000, 1, 0.2},
                        {23, "ContrParal", 4000, 1, 0.2}, {24, "22.5\xB0", 22.5, 3, 0.3}}) {
    const AspectDef& a = AspectTable[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(a.Name.View(), c.name) << c.row;
    EXPECT_EQ(a.Angle, c.angle) << c.row;
    EXPECT_EQ(a.Kind, c.kind) << c.row;
    EXPECT_EQ(a.Weight, c.weight) << c.row;
  }
  // These filler rows have angle 0 and weight 1.0 just like row 1, so a loop running past
  // AspectCount would take them for a real aspect of 0 degrees.
  for (int row = AspectCount + 1; row <= kAspectRows; ++row) {
    const AspectDef& a = AspectTable[static_cast<std::size_t>(row)];
    EXPECT_EQ(a.Name.View(), "  \xB0") << row;
    EXPECT_EQ(a.Angle, 0.0) << row;
    EXPECT_EQ(a.Kind, 1) << row;
    EXPECT_EQ(a.Weight, 1.0) << row;
  }
}

TEST(DignityTables, KeepTheTrainedAssignments) {
  EXPECT_EQ(RulerSets[1], PointSet{obMars});
  EXPECT_EQ(RulerSets[8], PointSet{obPluto});
  EXPECT_EQ(ExaltationSets[4], (PointSet{obJupiter, obNeptune}));
  EXPECT_TRUE(ExaltationSets[3].Empty());
  EXPECT_TRUE(ExaltationSets[9].Empty());
  // One body may stand in two tables for the same sign, as Mars does here, so code that wants a
  // single answer needs an order of precedence.
  EXPECT_TRUE(DetrimentSets[2].Contains(obMars));
  EXPECT_TRUE(FallSets[2].Contains(obMars));
  EXPECT_EQ(DetrimentSets[11], PointSet{obMoon});
  EXPECT_EQ(FallSets[7], PointSet{obSun});
  for (const auto* table : {&RulerSets, &ExaltationSets, &DetrimentSets, &FallSets}) {
    // Signs count from 1 and index the tables directly, which leaves slot 0 empty.
    EXPECT_TRUE((*table)[0].Empty());
    for (int sign = 1; sign <= 12; ++sign) EXPECT_TRUE((*table)[static_cast<std::size_t>(sign)] <= PointSet::Range(0, 9));
  }
}

TEST(AyanamsaTable, MeetsThePublishedRowsAndOffsets) {
  struct Case { int row; double t; double column1; };
  // Row 136 lands near T = 0 because 136 steps of 0.25 from -33.9896 give about 0.0104, and the
  // single short step takes off another 0.01.
  for (const Case& c : {Case{0, -33.9896372, -24.666}, {100, -8.9996578, 9.91927}, {136, 0.0000137, 22.4605},
                        {138, 0.5, 23.1587}, {200, 15.9996851, 44.8787}}) {
    const AyanamsaRow& r = AyanamsaTable[static_cast<std::size_t>(c.row)];
    EXPECT_EQ(r.T, c.t) << c.row;
    EXPECT_NEAR(r.Values[1], c.column1, 0.001) << c.row;  // tolerance 0.001 degree
  }
  for (int k = 0; k < kAyanamsaRows; ++k) {
    const AyanamsaRow& r = AyanamsaTable[static_cast<std::size_t>(k)];
    if (k > 0) {
      const double step = r.T - AyanamsaTable[static_cast<std::size_t>(k) - 1].T;
      // Only the step into row 60 is short. Finding a row by dividing the time by 0.25 would
      // therefore drift by 0.01 century from there on; the T values themselves have to be used.
      EXPECT_NEAR(step, k == 60 ? 0.24 : 0.25, 0.0001) << k;  // tolerance 1e-4 century
    }
    for (int c = 0; c < kAyanamsaColumns; ++c) {
      // Every column runs parallel to column 1, so an edit to one value of a row must keep its
      // distance to the others. For column 1 itself the offset must be about zero.
      EXPECT_NEAR(r.Values[static_cast<std::size_t>(c)] - r.Values[1], kAyanamsaColumnOffsets[static_cast<std::size_t>(c)],
                  0.001)
          << k << " " << c;  // tolerance 0.001 degree
    }
  }
}

TEST(PointCycles, SpotRows) {
  EXPECT_EQ(PointCycles[obMoon].Period, 0.0007480263257681514);
  EXPECT_EQ(PointCycles[obMoon].MayRetrograde, 0);
  EXPECT_EQ(PointCycles[obMercury].MayRetrograde, 1);
  EXPECT_EQ(PointCycles[obPrenatalEclipse].Kind, 1);
  EXPECT_EQ(PointCycles[obPostnatalEclipse].Kind, 3);
  EXPECT_EQ(PointCycles[obCusp7].Period, DAY);
  EXPECT_EQ(PointCycles[obCusp7].Kind, 2);
  EXPECT_EQ(PointCycles[obFormulaPart].MayRetrograde, 1);
  EXPECT_EQ(PointCycles[obFortune].Kind, 5);
  EXPECT_EQ(PointCycles[obSlowPoint].Period, 4.996577686275);
  EXPECT_EQ(PointCycles[obVertex].Kind, 3);
  // The loop also catches an entry that a too short initializer left at zero.
  for (const PointCycleInfo& p : PointCycles) EXPECT_GT(p.Period, 0.0);
}

TEST(PointNumberMap, KeepsDropsAndShifts) {
  for (int i = 0; i < 60; ++i) {
    // Numbers 0 to 14 stay, 15 to 34 are dropped as 255, and the rest close the gap: 35 becomes 15
    // and 59 becomes 39.
    const int want = i <= 14 ? i : (i <= 34 ? 255 : i - 20);
    EXPECT_EQ(PointNumberMap[static_cast<std::size_t>(i)], want) << i;
  }
}

TEST(PriceConditionCodes, Members) {
  // The members are the ends of each run and the next list holds their outside neighbours, so a
  // range that is one too long or too short fails: 15 and 27 are in, 14 and 28 are out.
  for (const int n : {8, 15, 27, 37, 40, 45, 48, 57, 66, 69, 80, 82, 110}) EXPECT_TRUE(PriceConditionCodes.Contains(n)) << n;
  for (const int n : {0, 7, 9, 14, 28, 36, 41, 44, 49, 56, 67, 68, 81, 111, 200}) {
    EXPECT_FALSE(PriceConditionCodes.Contains(n)) << n;
  }
}

}  // namespace
}  // namespace natalfit::foundation
