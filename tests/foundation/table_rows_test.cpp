// Every row of the constant tables against the published rows, typed here as they are published
// (names of the bodies, not their numbers), so that a wrong entry cannot hide behind a walk of
// the table under test.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/angles.h"
#include "foundation/aspect_tests.h"
#include "foundation/astro_tables.h"
#include "foundation/constants.h"
#include "foundation/degree_rulers.h"
#include "foundation/settings.h"

namespace natalfit::foundation {
namespace {

// Returns the zero-based position in kNames, matching the exact spelling. An unknown name fails
// the test and yields 255, which lies beyond the largest set member, so BodiesNamed adds nothing
// for it.
int BodyNamed(std::string_view name) {
  static constexpr std::string_view kNames[] = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                                "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};
  for (int b = 0; b < 10; ++b) {
    if (kNames[b] == name) return b;
  }
  ADD_FAILURE() << "no body " << name;
  return 255;
}

// "Jupiter, Neptune" or "none".
PointSet BodiesNamed(std::string_view list) {
  PointSet set;
  // Must come before the splitting, since BodyNamed would report "none" as an unknown body.
  if (list == "none") return set;
  std::istringstream in{std::string(list)};
  std::string name;
  while (std::getline(in, name, ',')) {
    // Splitting at the comma leaves a blank before the second name. "Jupiter, Neptune" becomes
    // "Jupiter" and " Neptune", and with the blank removed the set is {5, 8}.
    name.erase(0, name.find_first_not_of(' '));
    set.Include(BodyNamed(name));
  }
  return set;
}

// ---- aspects -------------------------------------------------------------------------------------

struct AspectRow { std::string_view name; double angle; int kind; double weight; };
// Angles from 1000 up are markers for the antiscia and parallel rows and not separations in
// degrees. The names are compared byte by byte, so their leading blanks and the single byte 0xB0
// count.
const AspectRow kAspectRows[] = {
      {"  0\xB0", 0, 1, 1.0},        {" 60\xB0", 60, 2, 1.0},        {" 90\xB0", 90, 3, 1.0},
      {"120\xB0", 120, 4, 1.0},      {"180\xB0", 180, 5, 1.0},       {" 30\xB0", 30, 2, 0.3},
      {"150\xB0", 150, 6, 1.0},      {" 45\xB0", 45, 3, 0.3},        {"135\xB0", 135, 3, 0.5},
      {" 72\xB0", 72, 7, 1.0},       {" 36\xB0", 36, 7, 0.5},        {"144\xB0", 144, 7, 0.5},
      {"108\xB0", 108, 7, 0.3},      {" 51\xB0", 51.428571, 1, 0.1}, {" 40\xB0", 40, 1, 0.2},
      {" 80\xB0", 80, 1, 0.2},       {" 20\xB0", 20, 1, 0.1},        {"100\xB0", 100, 1, 0.2},
      {"Antis", 1000, 1, 0.2},       {"ContrAntis", 2000, 1, 0.2},   {" 18\xB0", 18, 7, 0.3},
      {"Parallel", 3000, 1, 0.2},    {"ContrParal", 4000, 1, 0.2},   {"22.5\xB0", 22.5, 3, 0.3},
};

TEST(AspectTableRows, EveryVisitedRow) {
  // The loop is bounded by AspectCount but indexes the 24 rows typed above, so a larger count must
  // stop the test before it reads past them.
  ASSERT_EQ(AspectCount, 24);
  for (int row = 1; row <= AspectCount; ++row) {
    SCOPED_TRACE(row);
    // The typed rows start at 0 and the table's rows at 1.
    const AspectRow& want = kAspectRows[row - 1];
    const AspectDef& got = AspectTable[static_cast<std::size_t>(row)];
    EXPECT_EQ(got.Name.View(), want.name);
    EXPECT_EQ(got.Angle, want.angle);
    EXPECT_EQ(got.Kind, want.kind);
    EXPECT_EQ(got.Weight, want.weight);
  }
}

// Each row alone, its two positions placed off its exact angle by a part of the orb, then beyond
// it: the antiscia rows take the orb 1 in HasAspect, the parallel rows their own 1/6 degree, and
// FindAspect never returns the parallel rows.
TEST(AspectTableRows, EveryRowHitsAloneWithinItsOrb) {
  for (int row = 1; row <= AspectCount; ++row) {
    SCOPED_TRACE(row);
    const double angle = kAspectRows[row - 1].angle;
    // With a single row in the set, a hit can come from no other aspect whose angle happens to lie
    // near.
    const PointSet set{row};
    const bool parallel = angle == 3000 || angle == 4000;
    // 0.1 on both sides lies within either orb factor used below, 0.9 lies within 1.0 but outside
    // 0.5, and 1.2 lies outside both.
    for (const double off : {0.1, -0.1, 0.9, 1.2}) {
      SCOPED_TRACE(off);
      double p = 10, q = 0;
      // For the 60 degree row and off = 0.9, q is 10 - 60 - 0.9 = -50.9, which is later brought to
      // 309.1.
      if (angle < 500) q = p - angle - off;  // P - Q = angle + off
      // The antiscia rows look at the sum of the two positions: 180 for marker 1000 and 360 for
      // marker 2000. With off = 0.1 the first gives q = 170.1, a sum of 180.1.
      if (angle == 1000) q = 180 - p + off;
      if (angle == 2000) q = 360 - p + off;
      // Dividing by 6 scales the offset to the parallel orb, so 0.9 means 0.15 degree and falls
      // inside 1/6, while 1.2 means 0.2 degree and falls outside. One set of offsets thus serves
      // all rows.
      if (angle == 3000) p = 12, q = 12 + off / 6;  // declinations
      if (angle == 4000) p = 12, q = -12 - off / 6;
      // Declinations are signed and must not be wrapped: -12 would turn into 348 and the
      // contraparallel would be lost.
      q = parallel ? q : ModReal(360, q);
      const bool within = std::fabs(off) < 1;
      EXPECT_EQ(HasAspect(set, 1.0, p, q), within);
      // Halving the factor narrows just the ordinary rows here. At off = 0.9 the 60 degree row
      // misses, while the antiscia and parallel rows still hit.
      EXPECT_EQ(HasAspect(set, 0.5, p, q), within && (std::fabs(off) < 0.5 || angle == 1000 || angle == 2000 || parallel));
      EXPECT_EQ(FindAspect(set, 1.0, p, q), within && !parallel ? row : 0);
      // Unlike HasAspect, FindAspect applies the factor to the antiscia rows as well: at off = 0.9
      // and factor 0.5 it returns 0 where HasAspect is true. A hit returns the row number, and 0
      // means none.
      EXPECT_EQ(FindAspect(set, 0.5, p, q), std::fabs(off) < 0.5 && !parallel ? row : 0);
    }
  }
}

// ---- dignities -----------------------------------------------------------------------------------

TEST(DignityTableRows, EverySign) {
  struct Row { std::string_view rulers, exaltation, detriment, fall; };
  static const Row kRows[12] = {
      {"Mars", "Sun", "Venus", "Saturn"},                    // Aries
      {"Venus", "Moon", "Mars", "Mars"},                      // Taurus
      {"Mercury", "none", "Jupiter", "Jupiter"},             // Gemini
      {"Moon", "Jupiter, Neptune", "Saturn", "Mars"},        // Cancer
      {"Sun", "Pluto", "Saturn", "Saturn"},                  // Leo
      {"Mercury", "Mercury", "Jupiter", "Venus"},            // Virgo
      {"Venus", "Saturn", "Mars", "Sun"},                    // Libra
      {"Pluto", "Uranus", "Venus", "Moon"},                  // Scorpio
      {"Jupiter", "none", "Mercury", "Mercury"},             // Sagittarius
      {"Saturn", "Mars", "Moon", "Jupiter"},                 // Capricorn
      {"Uranus", "Mercury, Neptune", "Moon", "Moon"},        // Aquarius
      {"Neptune", "Venus", "Mercury", "Mercury"},            // Pisces
  };
  for (int sign = 1; sign <= 12; ++sign) {
    SCOPED_TRACE(sign);
    const Row& want = kRows[sign - 1];
    // The dignity tables are indexed by sign from 1 to 12, hence the shift by one against the
    // typed rows. Whole sets are compared, so an extra body in a table fails as surely as a
    // missing one.
    const auto s = static_cast<std::size_t>(sign);
    EXPECT_EQ(RulerSets[s], BodiesNamed(want.rulers));
    EXPECT_EQ(ExaltationSets[s], BodiesNamed(want.exaltation));
    EXPECT_EQ(DetrimentSets[s], BodiesNamed(want.detriment));
    EXPECT_EQ(FallSets[s], BodiesNamed(want.fall));
  }
}

// ---- cycles of the chart objects and the per-body figures ---------------------------------------

TEST(PointCycleRows, EveryObject) {
  // One row stands for a run of objects, first to last inclusive, that share the same period,
  // retrograde flag and kind.
  struct Rows { int first, last; double period; int mayRetrograde, kind; };
  static const Rows kRows[] = {
      {0, 0, 0.0100001742910986, 0, 0},    {1, 1, 0.0007480263257681514, 0, 0},
      {2, 3, 0.0100001742910986, 1, 0},    {4, 4, 0.0188084873365326, 1, 0},
      {5, 5, 0.11860194824889758, 1, 0},   {6, 6, 0.2944748372753193, 1, 0},
      {7, 7, 0.8401607989190789, 1, 0},    {8, 8, 1.647957070639172, 1, 0},
      {9, 9, 2.4792407259584053, 1, 0},    {10, 10, 0.5069999999755372, 1, 1},
      {11, 11, 0.0459999999977805, 1, 1},  {12, 12, 0.0435999999978963, 1, 1},
      {13, 13, 0.04609999999777568, 1, 1}, {14, 14, 0.036299999998248525, 1, 1},
      {15, 15, 0.00999315537255, 0, 1},    {16, 17, 0.00999315537255, 0, 3},
      {18, 29, 2.737850787e-05, 0, 2},     {30, 31, 0.1798767967059, 1, 3},
      {32, 33, 0.08993839835295, 0, 3},    {34, 34, 0.08993839835295, 1, 3},
      {35, 36, 2.737850787e-05, 0, 5},     {37, 37, 4.996577686275, 1, 4},
      {38, 39, 2.737850787e-05, 0, 3},
  };
  // Holds the first object not yet covered. Each run must start exactly there, so a gap or an
  // overlap among the typed rows stops the test: after the run 2 to 3, the next one has to begin
  // at 4.
  int next = 0;
  for (const Rows& r : kRows) {
    ASSERT_EQ(r.first, next);
    for (int i = r.first; i <= r.last; ++i) {
      SCOPED_TRACE(i);
      const PointCycleInfo& got = PointCycles[static_cast<std::size_t>(i)];
      EXPECT_EQ(got.Period, r.period);
      EXPECT_EQ(got.MayRetrograde, r.mayRetrograde);
      EXPECT_EQ(got.Kind, r.kind);
    }
    next = r.last + 1;
  }
  // The last run ends at 39, so the count has to be 40; an object added to the table without a row
  // here fails.
  EXPECT_EQ(next, kChartObjectCount);
}

TEST(PerBodyTables, EveryBody) {
  const double geo[10] = {1.0,          0.0025734376282, 1.0386393513, 1.1360825725, 1.6982135436,
                          5.2610076088, 9.5662159522,    19.223346544, 30.146151729, 37.935927474};
  const double axes[10] = {1.0, 1.0, 0.39, 0.723262, 1.52, 5.2, 9.54, 19.18, 30.06, 39.53};
  const double motions[10] = {1.0, 12.0, 2.0, 1.5, 0.5, 0.3, 0.2, 0.1, 0.07, 0.05};
  // These tables start at body 0, unlike the sign tables. Exact comparison works because the same
  // decimal text converts to the same double.
  for (std::size_t b = 0; b < 10; ++b) {
    SCOPED_TRACE(b);
    EXPECT_EQ(MeanGeoDistances[b], geo[b]);
    EXPECT_EQ(SemiMajorAxes[b], axes[b]);
    EXPECT_EQ(ApproxDailyMotions[b], motions[b]);
  }
}

TEST(PriceConditionCodeRows, EveryCode) {
  const std::pair<int, int> ranges[] = {{8, 8}, {15, 27}, {37, 40}, {45, 48}, {57, 66}, {69, 80}, {82, 110}};
  // Runs on to 255, past the largest possible member 207, so that codes the set cannot hold are
  // also checked to be absent. The ranges include both ends; {8, 8} is the single code 8.
  for (int code = 0; code <= 255; ++code) {
    bool member = false;
    for (const auto& [first, last] : ranges) member = member || (code >= first && code <= last);
    EXPECT_EQ(PriceConditionCodes.Contains(code), member) << code;
  }
}

// ---- house-system names and constants ----------------------------------------------------------

TEST(HouseSystemNameRows, EverySystem) {
  static constexpr std::string_view kNames[] = {"TOPOCENTR",       "PLACIDUS", "REGIMONT", "CAMPANUS",
                                                "KOCH",            "EQUAL HOUSES ASC",     "EQUAL HOUSES MC",
                                                "SOLAR",           "30-EP",    "1 DAY - 12 EP",
                                                "MORINUS",         "WHOLE HOUSE"};
  // Guards the fixed 12 in the loop below: a thirteenth system would otherwise go unchecked.
  ASSERT_EQ(kHouseSystemCount, 12);
  for (std::size_t value = 0; value < 12; ++value) EXPECT_EQ(HouseSystemNames[value], kNames[value]) << value;
}

TEST(ConstantRows, AsPublished) {
  EXPECT_EQ(DAY, 2.737850787e-05);
  EXPECT_EQ(SECOND, 3.16880878125e-10);
  EXPECT_EQ(TropicalYear, 365.24219879);
  // The product is rounded once more, so a small tolerance is needed here, whereas the plain
  // literals above are compared exactly.
  EXPECT_NEAR(DegToRad * 180, 3.141592653589793, 1e-15);
  EXPECT_NEAR(RadToDeg * 3.141592653589793, 180.0, 1e-12);
  EXPECT_EQ(ParallelOrb, 1.0 / 6);
  EXPECT_EQ(AspectCount, 24);
}

// ---- the rulers of the degrees -------------------------------------------------------------------

// Every range [low, high) of a sign, through DegreeRuler at its low end, its middle and just below
// its high end.
void ExpectRanges(int system, int sign, const std::vector<std::pair<int, double>>& ranges) {
  // Each pair carries only a ruler and the upper end of its range; the lower end is the previous
  // pair's upper end, starting from 0. For sign 2 the base is 30, so "Venus 8" is tried at 30, 34
  // and just below 38.
  double low = 0.0;
  for (const auto& [ruler, high] : ranges) {
    const double base = 30.0 * (sign - 1);
    SCOPED_TRACE(::testing::Message() << "system " << system << " sign " << sign << " [" << low << ", " << high << ")");
    EXPECT_EQ(DegreeRuler(system, base + low), ruler);
    EXPECT_EQ(DegreeRuler(system, base + (low + high) / 2), ruler);
    // The step down is taken after the base is added. Stepping down from 8 first and then adding
    // 30 would round back to 38, which already belongs to the next range.
    EXPECT_EQ(DegreeRuler(system, std::nextafter(base + high, 0.0)), ruler);
    low = high;
  }
  // The ranges must fill the sign completely; a row that stops short or overshoots fails here even
  // if all its rulers matched.
  EXPECT_EQ(low, 30.0);
}

// "Jupiter 6, Venus 12, ..." as published.
std::vector<std::pair<int, double>> Terms(std::string_view text) {
  std::vector<std::pair<int, double>> ranges;
  std::istringstream in{std::string(text)};
  std::string item;
  while (std::getline(in, item, ',')) {
    std::istringstream words(item);
    std::string name;
    double end = 0;
    // Reading with >> skips blanks, so the one after each comma needs no trimming here. "Jupiter
    // 6" becomes the pair 5 and 6.0.
    words >> name >> end;
    ranges.emplace_back(BodyNamed(name), end);
  }
  return ranges;
}

TEST(DegreeRulerRows, DomicileAndDetriment) {
  // The column is the system number: 0 for domicile, 1 for detriment. DegreeRuler gives one body
  // for each sign, and for signs 8, 11 and 12 that is Mars, Saturn and Jupiter, while RulerSets
  // holds Pluto, Uranus and Neptune there. The two must not be derived from each other.
  static const std::string_view kRows[12][2] = {
      {"Mars", "Venus"},      {"Venus", "Mars"},     {"Mercury", "Jupiter"}, {"Moon", "Saturn"},
      {"Sun", "Saturn"},      {"Mercury", "Jupiter"}, {"Venus", "Mars"},      {"Mars", "Venus"},
      {"Jupiter", "Mercury"}, {"Saturn", "Moon"},     {"Saturn", "Sun"},      {"Jupiter", "Mercury"},
  };
  for (int sign = 1; sign <= 12; ++sign) {
    for (int system = 0; system <= 1; ++system) {
      // One ruler holds the whole sign, so the list is a single range up to 30.
      ExpectRanges(system, sign, {{BodyNamed(kRows[sign - 1][system]), 30.0}});
    }
  }
}

TEST(DegreeRulerRows, TermsOfSystemTwo) {
  // Numbers are upper ends in degrees within the sign, not widths: in Aries, Venus rules from 6 up
  // to but not including 12, and 12 itself belongs to Mercury.
  static const std::string_view kRows[12] = {
      "Jupiter 6, Venus 12, Mercury 20, Mars 25, Saturn 30",   // Aries
      "Venus 8, Mercury 14, Jupiter 22, Saturn 27, Mars 30",   // Taurus
      "Mercury 6, Jupiter 12, Venus 17, Mars 24, Saturn 30",   // Gemini
      "Mars 7, Venus 13, Mercury 19, Jupiter 26, Saturn 30",   // Cancer
      "Jupiter 6, Venus 11, Saturn 18, Mercury 24, Mars 30",   // Leo
      "Mercury 7, Venus 17, Jupiter 21, Mars 28, Saturn 30",   // Virgo
      "Saturn 6, Mercury 14, Jupiter 21, Venus 28, Mars 30",   // Libra
      "Mars 7, Venus 11, Mercury 19, Jupiter 24, Saturn 30",   // Scorpio
      "Jupiter 12, Venus 17, Mercury 21, Saturn 26, Mars 30",  // Sagittarius
      "Mercury 7, Jupiter 14, Venus 22, Saturn 26, Mars 30",   // Capricorn
      "Mercury 7, Venus 13, Jupiter 20, Mars 25, Saturn 30",   // Aquarius
      "Venus 12, Jupiter 16, Mercury 19, Mars 28, Saturn 30",  // Pisces
  };
  for (int sign = 1; sign <= 12; ++sign) ExpectRanges(2, sign, Terms(kRows[sign - 1]));
}

TEST(DegreeRulerRows, TermsOfSystemThree) {
  static const std::string_view kRows[12] = {
      "Jupiter 6, Venus 14, Mercury 21, Mars 26, Saturn 30",   // Aries
      "Venus 8, Mercury 15, Jupiter 22, Saturn 26, Mars 30",   // Taurus
      "Mercury 7, Jupiter 14, Venus 21, Saturn 25, Mars 30",   // Gemini
      "Mars 6, Jupiter 13, Mercury 20, Venus 27, Saturn 30",   // Cancer
      "Saturn 6, Mercury 13, Venus 19, Jupiter 25, Mars 30",   // Leo
      "Mercury 7, Venus 13, Jupiter 18, Saturn 24, Mars 30",   // Virgo
      "Saturn 6, Venus 11, Jupiter 19, Venus 24, Mars 30",     // Libra
      "Mars 6, Jupiter 14, Venus 21, Mercury 27, Saturn 30",   // Scorpio
      "Jupiter 8, Venus 14, Mercury 19, Saturn 25, Mars 30",   // Sagittarius
      "Venus 6, Mercury 12, Jupiter 19, Mars 25, Saturn 30",   // Capricorn
      "Saturn 6, Mercury 12, Venus 20, Jupiter 25, Mars 30",   // Aquarius
      "Venus 8, Jupiter 14, Mercury 20, Mars 26, Saturn 30",   // Pisces
  };
  // Same walk as for system 2, but with different limits. At 13 degrees of Aries, for instance,
  // system 2 gives Mercury and system 3 gives Venus.
  for (int sign = 1; sign <= 12; ++sign) ExpectRanges(3, sign, Terms(kRows[sign - 1]));
}

TEST(DegreeRulerRows, Faces) {
  // Written out sign by sign rather than generated from the repeating order.
  static const std::string_view kRows[12] = {
      "Mars 10, Sun 20, Venus 30",        // Aries
      "Mercury 10, Moon 20, Saturn 30",   // Taurus
      "Jupiter 10, Mars 20, Sun 30",      // Gemini
      "Venus 10, Mercury 20, Moon 30",    // Cancer
      "Saturn 10, Jupiter 20, Mars 30",   // Leo
      "Sun 10, Venus 20, Mercury 30",     // Virgo
      "Moon 10, Saturn 20, Jupiter 30",   // Libra
      "Mars 10, Sun 20, Venus 30",        // Scorpio
      "Mercury 10, Moon 20, Saturn 30",   // Sagittarius
      "Jupiter 10, Mars 20, Sun 30",      // Capricorn
      "Venus 10, Mercury 20, Moon 30",    // Aquarius
      "Saturn 10, Jupiter 20, Mars 30",   // Pisces
  };
  // Three faces a sign and seven rulers in turn mean that the pattern repeats after seven signs,
  // so sign 8 reads like sign 1. The 36 faces are five full turns and one more, which is why Mars
  // both ends Pisces and begins Aries.
  for (int sign = 1; sign <= 12; ++sign) ExpectRanges(4, sign, Terms(kRows[sign - 1]));
}

}  // namespace
}  // namespace natalfit::foundation
