// Checks of the transcribed coefficient tables: counts, multiplier ranges, time-flag chains and the
// rows that identify each group.
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "ephemeris/jupiter_terms.h"
#include "ephemeris/mars_terms.h"
#include "ephemeris/mercury_terms.h"
#include "ephemeris/moon_terms.h"
#include "ephemeris/neptune_terms.h"
#include "ephemeris/pluto_terms.h"
#include "ephemeris/saturn_terms.h"
#include "ephemeris/sun_terms.h"
#include "ephemeris/uranus_terms.h"
#include "ephemeris/venus_terms.h"

namespace natalfit::ephemeris {
namespace {

// Expected shape of one coefficient group: its row count, the extremes of both multipliers and the
// number of rows under each time flag. GroupShapes recounts these from the rows themselves, so a
// dropped row, a doubled row or a mistyped multiplier that moves a count or an extreme shows up,
// while a wrong coefficient does not; the telling rows further down cover those.
struct GroupShape {
  const char* name;
  // A view, not a copy: the test reads the very rows that the series use.
  std::span<const PerturbationTerm> terms;
  int rows;
  // Both ends are values that must occur in some row, not merely limits, because the test compares
  // them with the extremes it finds.
  int i1_min, i1_max;
  int i_min, i_max;
  int rows_with_i_zero;
  // Rows with IT equal to 1, 2 and 3. Rows with IT 0 are not listed, since they are what remains
  // of the row count: sun/venus has 23 - 2 - 1 - 0 = 20.
  int it1, it2, it3;
};

const GroupShape kShapes[] = {
    {"sun/venus", kSunTermsVenus, 23, 0, 7, -6, 0, 6, 2, 1, 0},
    {"sun/mars", kSunTermsMars, 13, 1, 5, -8, -1, 0, 0, 0, 0},
    {"sun/jupiter", kSunTermsJupiter, 12, -1, 3, -4, -1, 0, 0, 0, 0},
    {"sun/saturn", kSunTermsSaturn, 4, 0, 2, -2, -1, 0, 0, 0, 0},
    {"mercury/venus", kMercuryTermsVenus, 36, -1, 9, -5, 0, 17, 6, 2, 0},
    {"mercury/earth", kMercuryTermsEarth, 7, 0, 2, -4, -1, 0, 0, 0, 0},
    {"mercury/jupiter", kMercuryTermsJupiter, 10, -1, 3, -3, -1, 0, 0, 0, 0},
    {"mercury/saturn", kMercuryTermsSaturn, 1, 1, 1, -2, -2, 0, 0, 0, 0},
    {"venus/mercury", kVenusTermsMercury, 4, 1, 5, -2, -1, 0, 0, 0, 0},
    {"venus/earth", kVenusTermsEarth, 27, 1, 8, -8, 0, 6, 2, 1, 0},
    {"venus/mars", kVenusTermsMars, 3, 1, 2, -3, -2, 0, 0, 0, 0},
    {"venus/jupiter", kVenusTermsJupiter, 6, 0, 3, -3, -1, 0, 0, 0, 0},
    {"venus/saturn", kVenusTermsSaturn, 2, 0, 1, -1, -1, 0, 0, 0, 0},
    {"mars/venus", kMarsTermsVenus, 12, 0, 7, -2, -1, 0, 0, 0, 0},
    {"mars/earth", kMarsTermsEarth, 53, -1, 16, -9, 0, 12, 4, 2, 0},
    {"mars/jupiter", kMarsTermsJupiter, 29, -2, 5, -5, -1, 0, 0, 0, 0},
    {"mars/saturn", kMarsTermsSaturn, 12, -1, 3, -4, -1, 0, 0, 0, 0},
    {"jupiter/saturn", kJupiterTermsSaturn, 48, -1, 5, -10, 0, 7, 8, 2, 0},
    {"jupiter/uranus", kJupiterTermsUranus, 2, 1, 1, -2, -1, 0, 0, 0, 0},
    {"saturn/jupiter", kSaturnTermsJupiter, 54, 0, 11, -6, 1, 8, 12, 2, 0},
    {"saturn/uranus", kSaturnTermsUranus, 14, 0, 3, -5, -1, 0, 0, 0, 0},
    {"saturn/neptune", kSaturnTermsNeptune, 3, 1, 2, -2, -1, 0, 0, 0, 0},
    {"uranus/jupiter", kUranusTermsJupiter, 7, -1, 3, -2, -1, 0, 0, 0, 0},
    {"uranus/saturn", kUranusTermsSaturn, 19, 0, 6, -4, -1, 0, 2, 0, 0},
    {"uranus/neptune", kUranusTermsNeptune, 35, -1, 7, -8, 0, 10, 3, 2, 1},
    {"uranus/jupiter_saturn", kUranusTermsJupiterSaturn, 9, -2, 4, -6, -4, 0, 2, 0, 0},
    {"neptune/jupiter", kNeptuneTermsJupiter, 5, 0, 2, -2, 0, 1, 0, 0, 0},
    {"neptune/saturn", kNeptuneTermsSaturn, 6, 0, 2, -2, 0, 1, 0, 0, 0},
    {"neptune/uranus", kNeptuneTermsUranus, 24, 0, 6, -6, 0, 7, 2, 1, 0},
};

TEST(SeriesTables, GroupShapes) {
  for (const GroupShape& g : kShapes) {
    SCOPED_TRACE(g.name);
    // ASSERT leaves the whole test, so after a wrong row count the later groups are not examined
    // in that run.
    ASSERT_EQ(static_cast<int>(g.terms.size()), g.rows);
    // The starting values lie outside every expected range, so the first row replaces them. The
    // array it has four slots, one for each flag from 0 to 3.
    int i1_min = 99, i1_max = -99, i_min = 99, i_max = -99, zero = 0, it[4] = {0, 0, 0, 0};
    for (const PerturbationTerm& r : g.terms) {
      i1_min = std::min(i1_min, r.I1);
      i1_max = std::max(i1_max, r.I1);
      i_min = std::min(i_min, r.I);
      i_max = std::max(i_max, r.I);
      if (r.I == 0) ++zero;
      // These two checks must stop the test, not just record a failure, because IT is used as an
      // array index right after them.
      ASSERT_GE(r.IT, 0);
      ASSERT_LE(r.IT, 3);
      ++it[r.IT];
    }
    // From here on failures are only recorded, so one run reports every extreme and count that is
    // off in a group.
    EXPECT_EQ(i1_min, g.i1_min);
    EXPECT_EQ(i1_max, g.i1_max);
    EXPECT_EQ(i_min, g.i_min);
    EXPECT_EQ(i_max, g.i_max);
    EXPECT_EQ(zero, g.rows_with_i_zero);
    EXPECT_EQ(it[1], g.it1);
    EXPECT_EQ(it[2], g.it2);
    EXPECT_EQ(it[3], g.it3);
  }
}

TEST(SeriesTables, LayoutsHoldEveryMultipleTheRowsUse) {
  // Each row indexes inside the tables the series fills, and every time-flag row continues a chain.
  for (const TermSeriesLayout* layout : {&kSunLayout, &kMercuryLayout, &kVenusLayout, &kMarsLayout, &kJupiterLayout,
                                         &kSaturnLayout, &kUranusLayout, &kNeptuneLayout}) {
    // A bare failure here does not say which body is affected, as no trace names the layout.
    EXPECT_TRUE(TermsFitLayout(*layout));
  }
  // These limits follow from the shapes above: the Sun's lowest I1, -1, comes from its Jupiter
  // group and its highest, 7, from Venus; for Mars, -2 comes from Jupiter and 16 from the Earth. A
  // new row with a wider multiplier needs the layout and these numbers changed together.
  EXPECT_EQ(kSunLayout.own_lowest, -1);
  EXPECT_EQ(kSunLayout.own_highest, 7);
  EXPECT_EQ(kMercuryLayout.own_highest, 9);
  EXPECT_EQ(kMarsLayout.own_lowest, -2);
  EXPECT_EQ(kMarsLayout.own_highest, 16);
  EXPECT_EQ(kSaturnLayout.groups[0].highest, 1);
}

// Each half breaks one rule and keeps the other, so a rejection can be traced to a single cause.
TEST(SeriesTables, AFlagRowOutOfChainIsRejected) {
  // The second row carries flag 1 but has I1 = 2, while the row before it has I1 = 1, so it has no
  // flag 0 row of its own to continue. Both multipliers stay inside the layout's ranges.
  const PerturbationTerm broken[] = {{1, 0, 0, 0, 0, 0, 0, 0, 0}, {2, 0, 1, 0, 0, 0, 0, 0, 0}};
  const TermSeriesLayout layout{-1, 7, {{{broken, -6, 0}}}, 1};
  EXPECT_FALSE(TermsFitLayout(layout));
  // Here the flag is 0 and I1 = 1 fits, but I = 1 lies above the group's upper limit of 0.
  const PerturbationTerm outside[] = {{1, 1, 0, 0, 0, 0, 0, 0, 0}};
  const TermSeriesLayout negative_only{-1, 7, {{{outside, -6, 0}}}, 1};
  EXPECT_FALSE(TermsFitLayout(negative_only));
}

// Exact comparison of the coefficients is intended: the same decimal literal stored in the same
// field type gives the same value, so no tolerance is needed. A field added to PerturbationTerm
// must be added here too, or differences in it pass unnoticed.
bool SameRow(const PerturbationTerm& a, const PerturbationTerm& b) {
  return a.I1 == b.I1 && a.I == b.I && a.IT == b.IT && a.DLC == b.DLC && a.DLS == b.DLS && a.DRC == b.DRC &&
         a.DRS == b.DRS && a.DBC == b.DBC && a.DBS == b.DBS;
}

struct TellingRow {
  const char* name;
  std::span<const PerturbationTerm> terms;
  // Position is part of the check because multipliers alone do not identify a row: in
  // neptune/uranus, rows 1 and 8 both have I1 = 1, I = 0 and IT = 0 but different coefficients.
  int position;  // 1-based row in its group
  PerturbationTerm row;
};

// The first six sun/venus rows show how flag chains are laid out: I1 = 1 with flags 0, 1, 2, then
// I1 = 2 with flags 0, 1, then I1 = 3 with flag 0 alone. They are also all six of that group's
// rows with I = 0.
const TellingRow kTellingRows[] = {
    {"sun/venus", kSunTermsVenus, 1, {1, 0, 0, -0.22, 6892.76, -16707.37, -0.54, 0.00, 0.00}},
    {"sun/venus", kSunTermsVenus, 2, {1, 0, 1, -0.06, -17.35, 42.04, -0.15, 0.00, 0.00}},
    {"sun/venus", kSunTermsVenus, 3, {1, 0, 2, -0.01, -0.05, 0.13, -0.02, 0.00, 0.00}},
    {"sun/venus", kSunTermsVenus, 4, {2, 0, 0, 0.00, 71.98, -139.57, 0.00, 0.00, 0.00}},
    {"sun/venus", kSunTermsVenus, 5, {2, 0, 1, 0.00, -0.36, 0.70, 0.00, 0.00, 0.00}},
    {"sun/venus", kSunTermsVenus, 6, {3, 0, 0, 0.00, 1.04, -1.75, 0.00, 0.00, 0.00}},
    {"sun/venus", kSunTermsVenus, 11, {2, -2, 0, -4.70, 2.90, 8.28, 13.42, 0.01, -0.01}},
    {"sun/mars", kSunTermsMars, 3, {2, -2, 0, 1.96, 0.57, -1.32, 4.55, 0.00, 0.01}},
    {"sun/jupiter", kSunTermsJupiter, 1, {-1, -1, 0, 0.01, 0.07, 0.18, -0.02, 0.00, -0.02}},
    {"sun/jupiter", kSunTermsJupiter, 2, {0, -1, 0, -0.31, 2.58, 0.52, 0.34, 0.02, 0.00}},
    {"sun/jupiter", kSunTermsJupiter, 3, {1, -1, 0, -7.21, -0.06, 0.13, -16.27, 0.00, -0.02}},
    {"sun/saturn", kSunTermsSaturn, 1, {0, -1, 0, 0.00, 0.32, 0.01, 0.00, 0.00, 0.00}},
    {"mercury/venus", kMercuryTermsVenus, 1, {1, 0, 0, 259.74, 84547.39, -78342.34, 0.01, 11683.22, 21203.79}},
    {"mercury/venus", kMercuryTermsVenus, 2, {1, 0, 1, 2.30, 5.04, -7.52, 0.02, 138.55, -71.01}},
    {"mercury/venus", kMercuryTermsVenus, 3, {1, 0, 2, 0.01, -0.01, 0.01, 0.01, -0.19, -0.54}},
    {"mercury/venus", kMercuryTermsVenus, 4, {2, 0, 0, -549.71, 10394.44, -7955.45, 0.00, 2390.29, 4306.79}},
    {"mercury/saturn", kMercuryTermsSaturn, 1, {1, -2, 0, -0.19, 0.33, 0.00, 0.00, 0.00, 0.00}},
    {"mars/earth", kMarsTermsEarth, 1, {1, 0, 0, -5.32, 38481.97, -141856.04, 0.40, -6321.67, 1876.89}},
    {"mars/earth", kMarsTermsEarth, 2, {1, 0, 1, -1.12, 37.98, -138.67, -2.93, 37.28, 117.48}},
    {"mars/earth", kMarsTermsEarth, 4, {2, 0, 0, 28.28, 2285.80, -6608.37, 0.00, -589.35, 174.81}},
    {"mars/venus", kMarsTermsVenus, 5, {3, -1, 0, 3.41, 5.38, 1.87, -1.15, 0.01, -0.01}},
    {"mars/jupiter", kMarsTermsJupiter, 9, {1, -1, 0, 16.67, -19.15, 61.00, 53.36, -0.06, -0.07}},
    {"jupiter/saturn", kJupiterTermsSaturn, 1, {-1, -1, 0, -0.2, 1.4, 2.0, 0.6, 0.1, -0.2}},
    {"jupiter/saturn", kJupiterTermsSaturn, 6, {1, 0, 0, -113.1, 19998.6, -25208.2, -142.2, -4670.7, 288.9}},
    {"jupiter/uranus", kJupiterTermsUranus, 1, {1, -1, 0, 0.4, 0.9, 0.0, 0.0, 0.0, 0.0}},
    {"jupiter/uranus", kJupiterTermsUranus, 2, {1, -2, 0, 0.4, 0.4, -0.4, 0.3, 0.0, 0.0}},
    {"neptune/jupiter", kNeptuneTermsJupiter, 1, {0, -1, 0, 0.1, 0.1, -3.0, 1.8, -0.3, -0.3}},
    {"neptune/jupiter", kNeptuneTermsJupiter, 3, {1, -1, 0, -17.6, -29.3, 416.1, -250.0, 0.0, 0.0}},
    {"neptune/saturn", kNeptuneTermsSaturn, 3, {1, -1, 0, 13.6, -12.7, 187.5, 201.1, 0.0, 0.0}},
    {"neptune/uranus", kNeptuneTermsUranus, 1, {1, 0, 0, 32.3, 3549.5, -25880.2, 235.8, -6360.5, 374.0}},
    {"neptune/uranus", kNeptuneTermsUranus, 8, {1, 0, 0, 0.0, 0.0, 5.5, -6.9, 0.1, 0.0}},
    {"venus/mercury", kVenusTermsMercury, 1, {1, -1, 0, 0.00, 0.00, 0.06, -0.09, 0.01, 0.00}},
    {"venus/earth", kVenusTermsEarth, 1, {1, 0, 0, 2.37, 2793.23, -4899.07, 0.11, 9995.27, 7027.22}},
    {"venus/mars", kVenusTermsMars, 1, {1, -3, 0, -0.65, 1.02, -0.04, -0.02, -0.02, 0.00}},
    {"venus/jupiter", kVenusTermsJupiter, 2, {1, -1, 0, -2.62, 1.40, -2.35, -4.40, 0.02, 0.03}},
    {"venus/saturn", kVenusTermsSaturn, 1, {0, -1, 0, 0.00, 0.21, 0.00, 0.00, 0.00, -0.01}},
    {"venus/saturn", kVenusTermsSaturn, 2, {1, -1, 0, -0.11, -0.14, 0.24, -0.20, 0.01, 0.00}},
    {"saturn/jupiter", kSaturnTermsJupiter, 1, {0, -1, 0, 12.0, -1.4, -13.9, 6.4, 1.2, -1.8}},
    {"saturn/jupiter", kSaturnTermsJupiter, 4, {1, 0, 0, -348.3, 22907.7, -52915.5, -752.2, -3266.5, 8314.4}},
    {"saturn/uranus", kSaturnTermsUranus, 6, {1, -3, 0, -16.4, -21.0, -2.1, 0.0, 0.4, 0.0}},
    {"saturn/neptune", kSaturnTermsNeptune, 1, {1, -1, 0, -1.3, -1.2, 2.3, -2.5, 0.0, 0.0}},
    {"uranus/jupiter", kUranusTermsJupiter, 3, {1, -1, 0, -21.2, 48.7, -455.5, -198.8, 0.0, 0.0}},
    {"uranus/saturn", kUranusTermsSaturn, 1, {0, -1, 0, 1.4, -0.5, -6.4, 9.0, -0.4, -0.8}},
    {"uranus/saturn", kUranusTermsSaturn, 7, {3, -1, 0, 75.3, -100.9, 128.9, 77.5, -0.8, 0.1}},
    {"uranus/neptune", kUranusTermsNeptune, 1, {1, 0, 0, -78.1, 19518.1, -90718.2, -334.7, 2759.5, -311.9}},
    {"uranus/jupiter_saturn", kUranusTermsJupiterSaturn, 1, {-2, -4, 0, -0.7, 0.4, -1.5, -2.5, 0.0, 0.0}},
    {"uranus/jupiter_saturn", kUranusTermsJupiterSaturn, 7, {3, -6, 0, -1.4, 29.2, -11.4, 1.1, 0.0, 0.0}},
};

TEST(SeriesTables, TellingRowsStandAtTheirPlaces) {
  for (const TellingRow& t : kTellingRows) {
    SCOPED_TRACE(std::string(t.name) + " row " + std::to_string(t.position));
    // Guards the upper end before the row is read. Positions start at 1; a 0 would pass this check
    // and then wrap round to a huge index.
    ASSERT_LE(static_cast<std::size_t>(t.position), t.terms.size());
    EXPECT_TRUE(SameRow(t.terms[static_cast<std::size_t>(t.position - 1)], t.row));
  }
}

// Pluto's rows have a type of their own without a time flag, so they fit neither GroupShape nor
// SameRow and are checked here. The multiplier checks are limits for each row; unlike GroupShapes,
// they do not require that the extremes occur.
TEST(SeriesTables, Pluto) {
  EXPECT_EQ(std::size(kPlutoTermsJupiter), 18u);
  EXPECT_EQ(std::size(kPlutoTermsSaturn), 8u);
  int zero = 0;
  for (const PlutoTerm& r : kPlutoTermsJupiter) {
    EXPECT_GE(r.I1, 0);
    EXPECT_LE(r.I1, 6);
    EXPECT_GE(r.I, -2);
    EXPECT_LE(r.I, 1);
    if (r.I == 0) ++zero;
  }
  EXPECT_EQ(zero, 6);
  for (const PlutoTerm& r : kPlutoTermsSaturn) {
    EXPECT_GE(r.I1, 0);
    EXPECT_LE(r.I1, 3);
    EXPECT_GE(r.I, -2);
    EXPECT_LE(r.I, 1);
    EXPECT_NE(r.I, 0);
  }
  // The parameter types are spelled out so that the braced rows below can convert to PlutoTerm;
  // with auto parameters the braces could not be deduced.
  auto same = [](const PlutoTerm& a, const PlutoTerm& b) {
    return a.I1 == b.I1 && a.I == b.I && a.DLC == b.DLC && a.DLS == b.DLS && a.DRC == b.DRC && a.DRS == b.DRS &&
           a.DBC == b.DBC && a.DBS == b.DBS;
  };
  EXPECT_TRUE(same(kPlutoTermsJupiter[0], {1, 0, 0.06, 100924.08, -960396.0, 15965.10, 51987.68, -24288.76}));
  EXPECT_TRUE(same(kPlutoTermsJupiter[1], {2, 0, 3274.74, 17835.12, -118252.2, 3632.40, 12687.49, -6049.72}));
  EXPECT_TRUE(same(kPlutoTermsSaturn[0], {1, -1, -29.47, 75.97, -106.4, -204.9, -40.71, -17.55}));
}

TEST(SeriesTables, Moon) {
  EXPECT_EQ(std::size(kMoonSolarTerms1), 35u);
  EXPECT_EQ(std::size(kMoonSolarTerms2), 46u);
  EXPECT_EQ(std::size(kMoonSolarTerms3), 23u);
  EXPECT_EQ(std::size(kMoonLatitudeTerms), 10u);
  EXPECT_EQ(std::size(kMoonPlanetaryTerms), 11u);

  // The three solar groups are joined, 35 + 46 + 23 = 104 rows, because the multiplier ranges
  // below hold for all of them together and not for each group.
  std::vector<MoonSolarTerm> all;
  // The arrays differ in length and therefore in type; wrapping each in a span gives the list one
  // element type.
  for (std::span<const MoonSolarTerm> g : {std::span<const MoonSolarTerm>(kMoonSolarTerms1),
                                           std::span<const MoonSolarTerm>(kMoonSolarTerms2),
                                           std::span<const MoonSolarTerm>(kMoonSolarTerms3)}) {
    all.insert(all.end(), g.begin(), g.end());
  }
  int lo[4] = {99, 99, 99, 99}, hi[4] = {-99, -99, -99, -99};
  for (const MoonSolarTerm& r : all) {
    // This order fixes what the indices of lo and hi mean below: 0 is P, 1 is Q, 2 is R and 3 is
    // S.
    const int m[4] = {r.P, r.Q, r.R, r.S};
    for (int i = 0; i < 4; ++i) {
      lo[i] = std::min(lo[i], m[i]);
      hi[i] = std::max(hi[i], m[i]);
    }
  }
  EXPECT_EQ(lo[0], 0);
  EXPECT_EQ(hi[0], 4);
  EXPECT_EQ(lo[1], -2);
  EXPECT_EQ(hi[1], 3);
  EXPECT_EQ(lo[2], -2);
  EXPECT_EQ(hi[2], 4);
  EXPECT_EQ(lo[3], -6);
  EXPECT_EQ(hi[3], 4);

  auto same = [](const MoonSolarTerm& a, const MoonSolarTerm& b) {
    return a.COEFFL == b.COEFFL && a.COEFFS == b.COEFFS && a.COEFFG == b.COEFFG && a.COEFFP == b.COEFFP &&
           a.P == b.P && a.Q == b.Q && a.R == b.R && a.S == b.S;
  };
  struct Telling {
    std::span<const MoonSolarTerm> group;
    // Counts from 1 within its own group, not within the joined list.
    int position;
    MoonSolarTerm row;
  };
  const Telling telling[] = {
      {kMoonSolarTerms1, 1, {13.902, 14.06, -0.001, 0.2607, 0, 0, 0, 4}},
      {kMoonSolarTerms1, 3, {2369.912, 2373.36, 0.601, 28.2333, 0, 0, 0, 2}},
      {kMoonSolarTerms1, 4, {-125.154, -112.79, -0.725, -0.9781, 0, 0, 0, 1}},
      {kMoonSolarTerms1, 8, {22639.5, 22609.07, 0.079, 186.5398, 1, 0, 0, 0}},
      {kMoonSolarTerms1, 10, {-4586.465, -4578.13, -0.077, 34.3117, 1, 0, 0, -2}},
      {kMoonSolarTerms1, 17, {-668.146, -126.98, -1.302, -0.3997, 0, 1, 0, 0}},
      {kMoonSolarTerms1, 24, {769.016, 767.96, 0.107, 10.1657, 2, 0, 0, 0}},
      {kMoonSolarTerms2, 13, {-411.608, -0.2, 0.0, -0.0124, 0, 0, 2, 0}},
      {kMoonSolarTerms3, 23, {-0.33, -0.04, 0.0, 0.0, 3, 0, 2, 0}},
  };
  for (const Telling& t : telling) {
    // The number alone identifies the entry, since no position occurs twice in the list, even
    // across groups.
    SCOPED_TRACE(t.position);
    // Nothing checks the index first, so a position must stay within the group sizes expected
    // above; the last entry, 23, is the final row of the third group.
    EXPECT_TRUE(same(t.group[static_cast<std::size_t>(t.position - 1)], t.row));
  }
  // These indices count from 0, unlike the positions above: 9 is the last of the ten latitude rows
  // and 10 the last of the eleven planetary rows, so a row lost or inserted earlier in the table
  // shifts them and shows up.
  EXPECT_EQ(kMoonLatitudeTerms[0].COEFFN, -526.069);
  EXPECT_EQ(kMoonLatitudeTerms[9].COEFFN, 10.985);
  EXPECT_EQ(kMoonLatitudeTerms[9].Q, -1);
  EXPECT_EQ(kMoonPlanetaryTerms[5].A, 1.14);
  EXPECT_EQ(kMoonPlanetaryTerms[10].RATE, 6.3368);
}

}  // namespace
}  // namespace natalfit::ephemeris
