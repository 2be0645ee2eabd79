/*
 * Exercises the chart record and the helpers that read, flag, convert and copy its blocks. Most
 * tests start from NumberedChart, whose slot values reveal where a result was read from, and
 * kUndefined is the common mark for a value that is absent, refused or not representable. Real48
 * arrays are a second storage form of the same blocks, so several checks run on both forms and
 * expect the same answer.
 */
#include "foundation/chart_record.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace natalfit::foundation {
namespace {

// A chart whose every slot holds a value that names its block and index, so a read of the
// wrong block or slot shows.
ChartRecord NumberedChart() {
  ChartRecord c;
  for (int i = 0; i < kChartObjectCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The factor before 100 is the kind number that ChartValue takes, so 407 can only come from
    // kind 4, slot 7. The factors 0 and 1 are written out to keep that pattern visible.
    c.Lon[k] = 0 * 100 + i;
    c.Decl[k] = 3 * 100 + i;
    c.Helio[k] = 4 * 100 + i;
    c.Sidereal[k] = 5 * 100 + i;
    c.Draconic[k] = 6 * 100 + i;
    c.DeclLon[k] = 8 * 100 + i;
  }
  // These blocks have just kBodyCount slots, so filling them in the loop above would write past
  // their ends.
  for (int i = 0; i < kBodyCount; ++i) {
    const auto k = static_cast<std::size_t>(i);
    c.Lat[k] = 1 * 100 + i;
    c.RA[k] = 2 * 100 + i;
    c.HousePos[k] = 7 * 100 + i;
    c.Phase[k] = 9 * 100 + i;
    c.HelioLat[k] = 10 * 100 + i;
  }
  return c;
}

// States the accepted indexes separately from the code under test. A kind can accept fewer indexes
// than its block has slots: kind 3 reads Decl, which is filled for every chart object, but takes
// only 0 to 9. Kind 4 skips index 1 and adds 30 and 34.
bool Accepts(int kind, int index) {
  if (index < 0 || index > 39) return false;
  switch (kind) {
    case 0: case 5: case 6: case 8: return true;
    case 4: return index == 0 || (index >= 2 && index <= 9) || index == 30 || index == 34;
    case 10: return index >= 2 && index <= 9;
    case 1: case 2: case 3: case 7: case 9: return index <= 9;
    default: return false;
  }
}

TEST(ChartValue, AcceptsOnlyTheIndexesItsKindHolds) {
  const ChartRecord c = NumberedChart();
  for (int kind = -1; kind <= 11; ++kind) {
    // The indexes sit on both sides of the limits in Accepts, and kinds -1 and 11 lie just outside
    // the known ones. A refused request yields kUndefined instead of an exception.
    for (const int index : {-1, 0, 1, 2, 9, 10, 20, 30, 34, 39, 40, 1000}) {
      const double want = Accepts(kind, index) ? kind * 100 + index : kUndefined;
      EXPECT_EQ(ChartValue(c, kind, index), want) << "kind " << kind << " index " << index;
    }
  }
}

TEST(SetComputeFlags, OwnSetWinsAndOnlyComputablePointsAreFlagged) {
  ChartRecord c;
  // The old value 7 must vanish from every slot, including those of points in neither set.
  c.ComputeFlags.fill(7);
  // Point 0 is in both sets and gets 1, not 9. Points 12 and 14 are requested but stay 0 because
  // they are not computable, and 100 lies beyond the record and is ignored.
  SetComputeFlags(c, PointSet{0, 12, 20}, PointSet{0, 1, 12, 14, 39, 100});
  for (int i = 0; i < kChartObjectCount; ++i) {
    int want = 0;
    if (i == 0 || i == 20) want = 1;
    if (i == 1 || i == 39) want = 9;
    EXPECT_EQ(c.ComputeFlags[static_cast<std::size_t>(i)], want) << i;
  }
}

TEST(SetChartPerson, CopiesThePersonAndCutsTheName) {
  ChartRecord c;
  PersonRecord p;
  p.Year = 1960;
  p.Place = "Kiev";
  p.Latitude = 50.27;
  // A name of 300 characters is cut to 255 without an error.
  SetChartPerson(c, p, std::string(300, 'n'));
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{c.Person.Year}, 1960);
  EXPECT_EQ(c.Person.Place, "Kiev");
  EXPECT_EQ(double{c.Person.Latitude}, 50.27);
  EXPECT_EQ(c.Name.Length(), 255u);
}

TEST(CuspsDefined, FalseWhenAnyOneCuspIsUndefined) {
  ChartRecord c = NumberedChart();
  EXPECT_TRUE(CuspsDefined(c));
  for (int cusp = obCusp1; cusp <= obCusp12; ++cusp) {
    // A fresh copy on each pass keeps exactly one cusp undefined, so a check that skips a cusp
    // cannot hide behind an earlier one.
    ChartRecord d = c;
    d.Lon[static_cast<std::size_t>(cusp)] = kUndefined;
    EXPECT_FALSE(CuspsDefined(d)) << cusp;
    EXPECT_FALSE(CuspsDefinedValues(d.Lon)) << cusp;
    std::array<Real48, kChartObjectCount> r48{};
    DoublesToReal48(d.Lon, r48);
    EXPECT_FALSE(CuspsDefinedReal48(r48)) << cusp;
  }
  // Objects outside 18..29 do not count.
  c.Lon[17] = kUndefined;
  c.Lon[30] = kUndefined;
  std::array<Real48, kChartObjectCount> r48{};
  DoublesToReal48(c.Lon, r48);
  EXPECT_TRUE(CuspsDefinedValues(c.Lon));
  EXPECT_TRUE(CuspsDefinedReal48(r48));
}

TEST(CountPoints, IgnoresMembersAbove200) {
  EXPECT_EQ(CountPoints(PointSet{}), 0);
  EXPECT_EQ(CountPoints(PointSet{0, 39, 200}), 3);
  // The range has 13 members, of which 195 to 200 are counted, which gives 6.
  EXPECT_EQ(CountPoints(PointSet::Range(195, 207)), 6);
}

TEST(Real48Arrays, AFailingSlotBecomesUndefinedAndTheOthersConvert) {
  // 1e39 and 1e300 exceed the largest Real48, about 1.7e38. Each spoils its own slot only, and the
  // conversion carries on.
  BodyValues v = {0.0, 1.0, -1.0, 1e39, 360.0, kUndefined, 2.5, 1e300, -0.25, 123.456};
  std::array<Real48, kBodyCount> r{};
  BodyDoublesToReal48(v, r);
  EXPECT_EQ(r[3], kUndefinedReal48);
  EXPECT_EQ(r[7], kUndefinedReal48);
  BodyValues back{};
  Real48ToBodyDoubles(r, back);
  for (std::size_t i = 0; i < kBodyCount; ++i) {
    const double want = (i == 3 || i == 7) ? kUndefined : v[i];
    // The tolerance scales with the value, so it is zero for 0.0, which has to come back exactly.
    EXPECT_NEAR(back[i], want, std::fabs(want) * 1e-12) << i;  // tolerance: 40-bit mantissa
  }
  ObjectValues all = UndefinedValues<kChartObjectCount>();
  all[5] = 1e40;
  std::array<Real48, kChartObjectCount> r40{};
  DoublesToReal48(all, r40);
  ObjectValues back40{};
  Real48ToDoubles(r40, back40);
  // Exact equality works because kUndefined, 1e10, is a whole number below 2 to the 40th and fits
  // the Real48 mantissa without rounding.
  EXPECT_EQ(back40, UndefinedValues<kChartObjectCount>());
}

TEST(CompactChart, CopiesTheBlocksAndResetKeepsTheFlags) {
  ChartRecord c = NumberedChart();
  // NumberedChart does not fill Dist or ComputeFlags, so each gets a value here for the copy to
  // carry over.
  c.Dist[3] = 1.5;
  c.ComputeFlags[4] = 9;
  CompactChartRecord k;
  CompactChart(k, c);
  EXPECT_EQ(k.ComputeFlags, c.ComputeFlags);
  EXPECT_EQ(k.Lon, c.Lon);
  EXPECT_EQ(k.Helio, c.Helio);
  EXPECT_EQ(k.DeclLon, c.DeclLon);
  EXPECT_EQ(k.Decl, c.Decl);
  EXPECT_EQ(k.Lat, c.Lat);
  EXPECT_EQ(k.RA, c.RA);
  EXPECT_EQ(k.HelioLat, c.HelioLat);
  EXPECT_EQ(k.HousePos, c.HousePos);
  EXPECT_EQ(k.Dist, c.Dist);
  EXPECT_EQ(k.Phase, c.Phase);
  EXPECT_EQ(k.Sidereal, c.Sidereal);
  EXPECT_EQ(k.Draconic, c.Draconic);

  ResetCompactChart(k);
  EXPECT_EQ(k.ComputeFlags[4], 9);
  EXPECT_EQ(k.Lon, UndefinedValues<kChartObjectCount>());
  EXPECT_EQ(k.Draconic, UndefinedValues<kChartObjectCount>());
  EXPECT_EQ(k.Dist, UndefinedValues<kBodyCount>());
  EXPECT_EQ(k.Phase, UndefinedValues<kBodyCount>());
}

}  // namespace
}  // namespace natalfit::foundation
