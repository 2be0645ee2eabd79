/*
 * Pins the default settings, the house-system numbering and a few constants to literal values, so
 * that changing one of them fails here.
 */
#include "foundation/settings.h"

#include <gtest/gtest.h>

#include "foundation/constants.h"

namespace natalfit::foundation {
namespace {

TEST(Settings, DefaultsAreTheBuiltInValues) {
  const Settings s;
  // This equality alone would still hold if a default changed on both sides, hence the literal
  // checks field by field below.
  EXPECT_EQ(s, kDefaultSettings);
  EXPECT_EQ(s.HouseSystem, hsPlacidus);
  EXPECT_EQ(s.TopocentricCorrection, 0);
  EXPECT_EQ(s.PolarFallbackMode, 1);
  EXPECT_EQ(s.DeltaTMode, 1);
  EXPECT_EQ(s.ApparentPositions, 1);
  EXPECT_EQ(s.UseMeanNode, 0);
  EXPECT_EQ(s.NightLotsReversed, 1);
  EXPECT_EQ(s.WhiteMoonMode, 0);
  EXPECT_EQ(s.HelioCuspMode, 1);
  EXPECT_EQ(s.ArabicPartFormula.Length(), 5u);
  // The length 5 is given explicitly because the first byte is zero; a view built from the bare
  // literal would be empty.
  EXPECT_EQ(s.ArabicPartFormula.View(), std::string_view("\x00\xFA\x01\xFB\x02", 5));
  EXPECT_EQ(s.AyanamsaIndex, 1);
  EXPECT_EQ(s.HouseMembershipMode, 0);
  EXPECT_EQ(s.EclipseSearchMode, 1);
  EXPECT_EQ(s.EclipseMinPercent, 50);
  EXPECT_EQ(s.OrbCurve, 1);
  EXPECT_EQ(s.OrbCurveWidth, 2.7);
  EXPECT_EQ(s.OrbGaussNormalised, 1);
  EXPECT_EQ(s.SeparationStrengthMode, 1);
  EXPECT_EQ(s.MidpointHarmonicOne, 1);
  EXPECT_EQ(s.WaveTimeOrigin, 0);
  EXPECT_EQ(s.CycleEventSingleObject, 1);
  EXPECT_EQ(s.ExternalEphemerisMode, 0);
  EXPECT_EQ(s.DynamicHousesMode, 0);
}

TEST(Settings, HouseSystemNamesAndConstants) {
  // The names are indexed by the enumerators, so reordering either one alone would pair a system
  // with the wrong name.
  EXPECT_EQ(HouseSystemNames[hsTopocentric], "TOPOCENTR");
  EXPECT_EQ(HouseSystemNames[hsEastPointDay], "1 DAY - 12 EP");
  EXPECT_EQ(HouseSystemNames[hsWholeSign], "WHOLE HOUSE");
  EXPECT_EQ(DAY, 2.737850787e-05);
  EXPECT_NEAR(SECOND * 86400.0, DAY, 1e-20);  // tolerance: a few ulps of DAY
  EXPECT_EQ(ParallelOrb, 1.0 / 6.0);
}

TEST(Settings, HouseSystemNumbers) {
  // The numbers are written out instead of counted, so inserting an enumerator in the middle
  // shifts the later ones and fails here.
  const struct {
    THouseSystem System;
    int Number;
  } rows[] = {{hsTopocentric, 0}, {hsPlacidus, 1}, {hsRegiomontanus, 2}, {hsCampanus, 3},
              {hsKoch, 4},        {hsEqualAsc, 5}, {hsEqualFromMC, 6},   {hsSolar, 7},
              {hsEastPoint, 8},   {hsEastPointDay, 9}, {hsMorinus, 10},  {hsWholeSign, 11}};
  for (const auto& r : rows) EXPECT_EQ(static_cast<int>(r.System), r.Number);
}

}  // namespace
}  // namespace natalfit::foundation
