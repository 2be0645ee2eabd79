/*
 * Checks the functions that relate longitudes, signs and house cusps. ChartWithCusps puts twelve
 * cusps into an otherwise unset chart, and the three cusp tables offer even houses, houses that
 * cross 0 degrees, and two cusps in one sign. HouseOf is tested first in both membership modes,
 * because HouseDignity later relies on a house number. Longitudes outside 0 to 360 are reduced,
 * while an undefined cusp makes most of the functions give their empty answer.
 */
#include "foundation/houses_of_points.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "foundation/chart_record.h"
#include "foundation/numeric.h"
#include "foundation/real48.h"
#include "foundation/settings.h"

namespace natalfit::foundation {
namespace {

ChartRecord ChartWithCusps(const std::array<double, 12>& cusps) {
  ChartRecord chart;
  for (int i = 0; i < 12; ++i) chart.Lon[obCusp1 + i] = cusps[i];
  return chart;
}

constexpr std::array<double, 12> kEqualFromAries = {0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330};
constexpr std::array<double, 12> kAcrossZero = {350, 20, 45, 80, 110, 140, 170, 200, 225, 260, 290, 320};
// Signs of the cusps: 1, 2, 2, 4, 5, 6, 7, 8, 8, 10, 11, 12 (Gemini and Sagittarius hold none).
constexpr std::array<double, 12> kTwoInTaurus = {10, 35, 50, 100, 130, 160, 190, 215, 230, 280, 310, 340};

Settings WithMembershipMode(std::uint8_t mode) {
  Settings s = kDefaultSettings;
  s.HouseMembershipMode = mode;
  return s;
}

TEST(HouseOf, BetweenConsecutiveCusps) {
  struct Case { const std::array<double, 12>* cusps; double lon; int want; };
  // A cusp belongs to the house before it: 30 is still house 1 and 21 is already house 2 when that
  // cusp is at 20. The first cusp is the exception and belongs to house 1, as 0 and 350 show. 725
  // reduces to 5.
  const Case cases[] = {
      {&kEqualFromAries, 45, 2},    {&kEqualFromAries, 30, 1},   {&kEqualFromAries, 0, 1},
      {&kEqualFromAries, 359.9, 12}, {&kEqualFromAries, 360, 1}, {&kEqualFromAries, -0.5, 12},
      {&kEqualFromAries, 725, 1},   {&kAcrossZero, 355, 1},      {&kAcrossZero, 5, 1},
      {&kAcrossZero, 20, 1},        {&kAcrossZero, 350, 1},      {&kAcrossZero, 349.9, 12},
      {&kAcrossZero, 21, 2},        {&kAcrossZero, 200, 7},
  };
  for (const Case& c : cases) {
    const ChartRecord chart = ChartWithCusps(*c.cusps);
    EXPECT_EQ(HouseOf(chart, c.lon, kDefaultSettings), c.want) << c.lon;
    EXPECT_EQ(HouseOfValues(chart.Lon, c.lon, kDefaultSettings), c.want) << c.lon;
    // The chart, the array of doubles and the Real48 array must all give the same house.
    std::array<Real48, kChartObjectCount> packed;
    DoublesToReal48(chart.Lon, packed);
    EXPECT_EQ(HouseOfReal48(packed, c.lon, kDefaultSettings), c.want) << c.lon;
  }
}

TEST(HouseOf, OneUndefinedCuspOrAnUnknownModeGivesZero) {
  ChartRecord chart = ChartWithCusps(kEqualFromAries);
  EXPECT_EQ(HouseOf(chart, 45, WithMembershipMode(2)), 0);
  // The undefined value is reduced like any longitude: 1e10 mod 360 = 280, the tenth house.
  EXPECT_EQ(HouseOf(chart, kUndefined, kDefaultSettings), 10);
  EXPECT_EQ(HouseOf(chart, kUndefined, WithMembershipMode(1)), 10);
  chart.Lon[obCusp7] = kUndefined;
  // One missing cusp is enough for 0, even though 45 lies between cusps 2 and 3, far from the
  // missing one.
  EXPECT_EQ(HouseOf(chart, 45, kDefaultSettings), 0);
  EXPECT_EQ(HouseOf(chart, 45, WithMembershipMode(1)), 0);
  // Without the test the array form still answers, but never outside 0..12.
  const int h = HouseOfValues(chart.Lon, 185, kDefaultSettings);
  EXPECT_TRUE(h >= 0 && h <= 12) << h;
}

TEST(HouseOf, CuspInTheSameSign) {
  const ChartRecord chart = ChartWithCusps(kTwoInTaurus);
  const Settings mode1 = WithMembershipMode(1);
  struct Case { double lon; int want; };
  // In mode 1 the sign alone decides. 45 and 59.9 are both in Taurus, whose first cusp is number
  // 2, so cusp 3 at 50 never wins. 5 gives house 1 although it lies before the cusp at 10, and
  // signs without a cusp give 0.
  for (const Case c : {Case{45, 2}, {59.9, 2}, {70, 0}, {250, 0}, {12, 1}, {5, 1}, {372, 1}, {-20, 12}}) {
    EXPECT_EQ(HouseOf(chart, c.lon, mode1), c.want) << c.lon;
  }
}

TEST(LonToHouseSpace, CarriesTheSignOntoTheHouse) {
  std::array<double, 12> cusps = kEqualFromAries;
  cusps[0] = 350;
  cusps[1] = 50;
  cusps[11] = 320;
  const ChartRecord chart = ChartWithCusps(cusps);
  struct Case { double lon; double want; };
  // Sign n is stretched over house n. 15 is halfway through Aries, and house 1 runs 60 degrees
  // from 350 to 50, so the result is 350 + 30 = 380, or 20. 345 is halfway through Pisces and
  // lands halfway between 320 and 350.
  for (const Case c : {Case{15, 20}, {0, 350}, {345, 335}, {75, 75}, {705, 335}}) {
    EXPECT_NEAR(LonToHouseSpace(chart, c.lon), c.want, 1e-9) << c.lon;
  }
  ChartRecord no_ascendant = chart;
  no_ascendant.Lon[obCusp1] = kUndefined;
  EXPECT_EQ(LonToHouseSpace(no_ascendant, 15), kUndefined);
  // An undefined longitude, unlike an undefined cusp, is reduced to 280 and carried over as usual.
  EXPECT_NEAR(LonToHouseSpace(chart, kUndefined), 280, 1e-9);
}

TEST(HasInterceptedSign, WholeSignInsideTheHouse) {
  struct Case { double here; double next; int house; bool want; };
  // From 10 to 65 the house encloses all of Taurus, 30 to 60, but up to 40 it does not. A house
  // starting exactly at 330 does not count Pisces, because that sign holds the cusp itself.
  for (const Case c : {Case{10, 75, 1, true}, {10, 35, 1, false}, {10, 65, 1, true}, {10, 40, 1, false},
                       {280, 10, 12, true}, {330, 10, 12, false}, {10, kUndefined, 1, false}}) {
    std::array<double, 12> cusps = kEqualFromAries;
    cusps[c.house - 1] = c.here;
    // The remainder wraps house 12 round to the first cusp, index 0.
    cusps[c.house % 12] = c.next;
    EXPECT_EQ(HasInterceptedSign(ChartWithCusps(cusps).Lon, c.house), c.want) << c.here << " " << c.next;
  }
  // House numbers outside 1 to 12 give false.
  EXPECT_FALSE(HasInterceptedSign(ChartWithCusps(kEqualFromAries).Lon, 0));
  EXPECT_FALSE(HasInterceptedSign(ChartWithCusps(kEqualFromAries).Lon, 13));
}

TEST(HouseRulers, RulersOfTheSignOnTheCusp) {
  ChartRecord chart = ChartWithCusps(kAcrossZero);
  EXPECT_EQ(HouseRulers(1, chart.Lon), PointSet{obNeptune});  // 350: Pisces
  EXPECT_EQ(HouseRulers(2, chart.Lon), PointSet{obMars});     // 20: Aries
  EXPECT_EQ(HouseRulers(13, chart.Lon), PointSet{});
  chart.Lon[obCusp2] = kUndefined;
  // A missing cusp has no sign, so the set is empty, just as for a house number that does not
  // exist.
  EXPECT_EQ(HouseRulers(2, chart.Lon), PointSet{});
}

TEST(SignWithoutCusp, NoCuspInTheSign) {
  ChartRecord chart = ChartWithCusps(kTwoInTaurus);
  EXPECT_TRUE(SignWithoutCusp(chart.Lon, 70));
  EXPECT_TRUE(SignWithoutCusp(chart.Lon, 250));
  EXPECT_FALSE(SignWithoutCusp(chart.Lon, 12));
  EXPECT_FALSE(SignWithoutCusp(chart.Lon, 45));
  EXPECT_FALSE(SignWithoutCusp(chart.Lon, kUndefined));  // 280: Capricorn holds cusp 10
  chart.Lon[obCusp3] = kUndefined;
  // The answer for 70 was true above; a single undefined cusp turns it to false, since the missing
  // one might lie in that sign.
  EXPECT_FALSE(SignWithoutCusp(chart.Lon, 70));
}

TEST(EssentialDignity, FirstOfFallDetrimentExaltationRulership) {
  struct Case { int point; double lon; int want; };
  // The result is 3 for fall, 1 for exaltation, 0 for rulership and -1 for none. The sign comes
  // from the longitude: 105 lies in the fourth one, Cancer. An undefined longitude reduces to 280,
  // Capricorn, where the Sun has no dignity.
  for (const Case c : {Case{obMars, 105, 3},  // Cancer: fall wins
                       {obMars, 45, 3},       // Taurus: detriment and fall
                       {obMercury, 165, 1},   // Virgo: exaltation before rulership
                       {obSun, 130, 0},       // Leo
                       {obMoon, 70, -1},      // Gemini
                       {obSaturn, 0, 3},      // Aries
                       {obJupiter, 359.9, -1},
                       {250, 130, -1},
                       {obSun, kUndefined, -1}}) {
    EXPECT_EQ(EssentialDignity(c.point, c.lon), c.want) << c.point << " " << c.lon;
  }
}

TEST(HouseDignity, TheHouseNumberStandsForTheSign) {
  const ChartRecord chart = ChartWithCusps(kAcrossZero);
  // 130 lies between the cusps at 110 and 140, so the house is 5, which is read as sign 5, Leo,
  // ruled by the Sun.
  EXPECT_EQ(HouseDignity(obSun, chart.Lon, 130, kDefaultSettings), 0);   // house 5
  EXPECT_EQ(HouseDignity(obSaturn, chart.Lon, 5, kDefaultSettings), 3);  // house 1
  // The unknown mode yields house 0, which stands for no sign, so there is no dignity to find.
  EXPECT_EQ(HouseDignity(obSun, chart.Lon, 130, WithMembershipMode(2)), -1);  // house 0
}

}  // namespace
}  // namespace natalfit::foundation
