/*
 * Checks the return searches and the dynamic charts built on them against values worked out
 * independently: bisection, direct chart helper calls and plain arithmetic. The path is the same
 * throughout: a natal chart is computed, a work record is given a return kind, a method and the
 * wanted objects, and ReturnSearch or DynamicChart fills that record. The fixtures build on each
 * other, each test getting a fresh natal chart and work record. Within a test the record is often
 * reused, so a value needed after a second call is copied out first. Moments are in centuries and
 * angles in degrees, and kUndefined marks what could not be computed or was not asked for.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string_view>

#include "ephemeris/chart_engine.h"
#include "ephemeris/chart_helpers.h"
#include "ephemeris/house_positions.h"
#include "events/dynamic_chart.h"
#include "events/positions_record.h"
#include "foundation/person_record.h"
#include "foundation/time_scale.h"

namespace natalfit::events {
namespace {

using foundation::PersonRecord;

// Moments count in centuries, so spans of time are built from DAY; a tolerance written as a bare
// number would be read as centuries.
constexpr double kSecond = DAY / 86400.0;
constexpr double kYear = foundation::TropicalYear * DAY;

// Places and times are packed, with the digits after the point counting minutes: 50.27 means 50
// degrees 27 minutes, or 50.45 degrees, and 30.31 means about 30.517. Code that needs decimal
// degrees goes through foundation::BirthLatitude and BirthLongitude.
PersonRecord Kyiv() {
  PersonRecord p;
  p.Year = 1970;
  p.Month = 6;
  p.Day = 15;
  p.Time = 12.0;
  p.Zone = 0.0;
  p.Latitude = 50.27;  // 50 27' N
  p.Longitude = 30.31;  // 30 31' E
  return p;
}

PersonRecord NewYork() {
  PersonRecord p;
  p.Latitude = 40.43;
  p.Longitude = -73.59;
  p.BirthExtra = 7.0;
  return p;
}

// The natal chart: the bodies, the cusps and the two lots.
std::unique_ptr<ChartRecord> NatalChart(const PersonRecord& person = Kyiv()) {
  // Held on the heap, and owned by the caller, who may change it or replace it without touching
  // another test's chart.
  auto chart = std::make_unique<ChartRecord>();
  chart->Person = person;
  // The flags must be set before the calculation, because objects left out of them stay at
  // kUndefined.
  foundation::SetComputeFlags(*chart, PointSet::Range(0, 9) + PointSet::Range(18, 29) + PointSet{35, 36},
                              PointSet{});
  // With kDateFromCivil the calculation takes the moment from the Person's civil date and stores
  // it in the chart's T, which the tests then use as the birth moment. The place and date must
  // therefore be filled in beforehand.
  ephemeris::CalculateChart(*chart, ephemeris::kDateFromCivil, kDefaultSettings);
  return chart;
}

// Turns a set of object numbers into the one-entry-per-object array that the work record holds,
// with 1 for wanted and 0 for the rest.
foundation::ObjectFlags Flags(const PointSet& set) {
  foundation::ObjectFlags f{};
  for (int i = 0; i < foundation::kChartObjectCount; ++i) f[static_cast<std::size_t>(i)] = set.Contains(i) ? 1 : 0;
  return f;
}

// The Sun's longitude at t at the natal place.
double SunAt(double t, const PersonRecord& place = Kyiv()) {
  // Asks the chart helper directly, without a ReturnSearch or DynamicChart, so that it can serve
  // as the independent reference for both.
  return ephemeris::BodyValueAt(0, foundation::cvLon, t, foundation::BirthLongitude(place),
                                foundation::BirthLatitude(place), kDefaultSettings);
}

// The moment within [lo, hi] at which the Sun stands at lon, by bisection on the chart helper's value.
double SolarReturnByBisection(double lon, double lo, double hi) {
  // The Sun must stand before lon at lo and past it at hi, or the result just runs to one end.
  // Sixty halvings shrink a bracket of four days to far below the precision of a double.
  for (int i = 0; i < 60; ++i) {
    // AngleDiff(a, b) is the signed way from a to b, so a positive value means the Sun has already
    // passed lon and the moment lies earlier, which pulls hi down. Comparing raw longitudes would
    // go wrong at the step from 360 to 0.
    const double mid = (lo + hi) / 2.0;
    (AngleDiff(lon, SunAt(mid)) > 0.0 ? hi : lo) = mid;
  }
  return (lo + hi) / 2.0;
}

// A day of ephemeris time per year of age, counted from the return chart's moment.
double SecondaryProgression(const PersonRecord&, const PersonRecord&, std::int32_t, double returnT, double t, double,
                            std::int32_t, double&) {
  // Dividing a span by the number of days in a year turns years into days. At 45.5 years after
  // returnT the span is 45.5 * TropicalYear days, so the result is returnT plus 45.5 days.
  return returnT + (t - returnT) / foundation::TropicalYear;
}

// Compares exactly with the marker, so a NaN or a leftover number in one slot is enough to return
// false. The compute flags are not looked at, since they are meant to survive a failed chart.
bool ResultAllUndefined(const foundation::CompactChartRecord& r) {
  for (double v : r.Lon) if (v != kUndefined) return false;
  for (double v : r.Helio) if (v != kUndefined) return false;
  for (double v : r.Decl) if (v != kUndefined) return false;
  for (double v : r.RA) if (v != kUndefined) return false;
  for (double v : r.HousePos) if (v != kUndefined) return false;
  return true;
}

// ---- the two searches on made-up values -----------------------------------------------------------

// A value that turns once a year at a steady rate: 0 at t = 0.
double Yearly(const PersonRecord&, double t) { return ModReal(360, 360.0 * t / kYear); }

// Runs both searches with the coarse and the fine setting on a value whose crossing is known
// exactly. The value moves just under one degree a day, so the target lies about 91 days back:
// some three steps of 30 days, or 46 steps of 2 days.
TEST(BackwardRootSearch, FindsTheLastCrossingBeforeTheStart) {
  struct Case {
    bool Slow;
    bool Fine;
    double Step;
    double Tolerance;  // centuries
  };
  const Case cases[] = {
      {false, false, 30 * DAY, 1 * kSecond},
      {false, true, 30 * DAY, 2 * kSecond},
      {true, false, 2 * DAY, 6 * kSecond},
      {true, true, 2 * DAY, 1 * kSecond},
  };
  // At 2.5 years the value is 360 * 2.5 = 900, which wraps to 180. The value 90 belongs to 2.25
  // years, and also to 1.25 and 0.25, so a search that skipped the nearest crossing would miss by
  // a whole year.
  const double start = 2.5 * kYear;  // the value is 180 there; 90 was passed a quarter year earlier
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "slow " << c.Slow << " fine " << c.Fine);
    const double found = c.Slow ? BackwardRootSearchSlow(Yearly, {}, c.Fine, 90.0, start, c.Step)
                                : BackwardRootSearch(Yearly, {}, c.Fine, 90.0, start, c.Step);
    EXPECT_NEAR(found, 2.25 * kYear, c.Tolerance);
  }
}

// A search that cannot succeed must return kUndefined and must stop, however the failure comes
// about: a target out of reach, unusable values, or a start or step that leads nowhere.
TEST(BackwardRootSearch, FailsWithinItsBoundAndOnUnusableValues) {
  int calls = 0;
  // Counts its evaluations through a reference to the local counter, so the counter must outlive
  // it. The constant 10 never meets the target 100, which leaves the step limit as the only way
  // for the search to end.
  const SearchValue never = [&calls](const PersonRecord&, double) {
    ++calls;
    return 10.0;
  };
  // Defined at the start moment 1.0 and undefined below 0.9, so the value gives out during the
  // walk back and not at its first evaluation.
  const SearchValue undefinedSoon = [](const PersonRecord&, double t) { return t < 0.9 ? kUndefined : 10.0; };
  const SearchValue nan = [](const PersonRecord&, double) { return std::numeric_limits<double>::quiet_NaN(); };
  struct Case {
    const char* Name;
    // Points at the callables declared above, which live in the same scope as the table.
    const SearchValue* Value;
    double Target;
    double Start;
    double Step;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {
      {"never reaches the target", &never, 100.0, 1.0, DAY},
      {"value becomes undefined", &undefinedSoon, 100.0, 1.0, 30 * DAY},
      {"value not a number", &nan, 100.0, 1.0, DAY},
      {"undefined target", &never, kUndefined, 1.0, DAY},
      {"undefined start", &never, 100.0, kUndefined, DAY},
      {"zero step", &never, 100.0, 1.0, 0.0},
      {"negative step", &never, 100.0, 1.0, -DAY},
      {"infinite step", &never, 100.0, 1.0, inf},
  };
  for (const bool slow : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.Name << (slow ? " (slow)" : " (fast)"));
      // Reset for each case, since the limit of kMaxSearchSteps applies to a single search. Only
      // the value called never adds to the count.
      calls = 0;
      const double found = slow ? BackwardRootSearchSlow(*c.Value, {}, false, c.Target, c.Start, c.Step)
                                : BackwardRootSearch(*c.Value, {}, false, c.Target, c.Start, c.Step);
      EXPECT_EQ(found, kUndefined);
      EXPECT_LE(calls, kMaxSearchSteps);
    }
  }
}

TEST(AnyHouseItemOn, NamesTheObjectsThatNeedHouses) {
  for (int i = 0; i < foundation::kChartObjectCount; ++i) {
    // The cusps are 18 to 29 and the lots 35 and 36. Objects 38 and 39 need houses as well, while
    // 30 to 34 and 37 do not, so the set cannot be written as one range.
    const bool needs = (i >= 18 && i <= 29) || i == 35 || i == 36 || i == 38 || i == 39;
    EXPECT_EQ(AnyHouseItemOn(Flags(PointSet{i})), needs) << i;
  }
  // The ten bodies together, not just one at a time, must not call for houses.
  EXPECT_FALSE(AnyHouseItemOn(Flags(PointSet::Range(0, 9))));
}

// ---- returns ----------------------------------------------------------------------------------------

class ReturnSearchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    natal = NatalChart();
    work = std::make_unique<DynamicChartWork>();
  }
  // The moment a search of `kind` from t finds for the natal chart, checked to lie before t and
  // less than maxDaysBack days before it.
  double Found(std::int32_t kind, double t, double maxDaysBack) {
    // Leaves the kind and the found chart in the work record, so a caller can go on to examine
    // ReturnChart. The checks are EXPECT and not ASSERT because an ASSERT cannot be used in a
    // function that returns a value.
    work->ReturnType = kind;
    EXPECT_TRUE(ReturnSearch(*work, *natal, Kyiv(), t, kDefaultSettings));
    const double found = work->ReturnChart.T;
    EXPECT_LT(found, t);
    // The lower limit catches a search that passed over the latest crossing and stopped at an
    // earlier one, where the followed value would match just as well.
    EXPECT_GT(found, t - maxDaysBack * DAY);
    return found;
  }
  std::unique_ptr<ChartRecord> natal;
  std::unique_ptr<DynamicChartWork> work;
};

// Tries a moment just after a return and one just before it. At 300 seconds past the return of
// 2000 that return is the answer; at 10 seconds short of it the search must go back a whole year,
// to 1999.
TEST_F(ReturnSearchTest, SolarReturnFindsTheReturnOrTheOneBefore) {
  const double sun = natal->Lon[0];
  const double return2000 = SolarReturnByBisection(sun, foundation::DateToT(2000, 6, 13, 0.0),
                                                   foundation::DateToT(2000, 6, 17, 0.0));
  const double return1999 = SolarReturnByBisection(sun, foundation::DateToT(1999, 6, 13, 0.0),
                                                   foundation::DateToT(1999, 6, 17, 0.0));
  // Confirms that the June bracket really held the crossing, as a bisection over a bad bracket
  // would return one of its ends without complaint.
  ASSERT_NEAR(SunAt(return2000), sun, 1e-6);
  work->ReturnType = rkSolar;
  struct Case {
    double T;
    double Expected;
  };
  for (const Case c : {Case{return2000 + 300 * kSecond, return2000}, Case{return2000 - 10 * kSecond, return1999}}) {
    ASSERT_TRUE(ReturnSearch(*work, *natal, Kyiv(), c.T, kDefaultSettings));
    EXPECT_NEAR(work->ReturnChart.T, c.Expected, kSecond);
    EXPECT_NEAR(AngleDiff(work->ReturnChart.Lon[0], sun), 0.0, 1e-4);  // the Sun moves 0.00004 deg a second
    // Packed fields are copied out first: the assertions bind their arguments to references.
    EXPECT_EQ(double{work->ReturnChart.Person.Latitude}, double{natal->Person.Latitude});
  }
}

// The place moves and the moment does not belong to New York alone: the Sun must still stand at
// its natal longitude. The place fields are compared as packed numbers, exactly as they were
// entered.
TEST_F(ReturnSearchTest, ReturnPlaceOneMovesTheChartToThePerson) {
  work->ReturnType = rkSolar;
  work->ReturnPlace = 1;
  const double t = foundation::DateToT(2001, 7, 1, 0.0);
  ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, kDefaultSettings));
  EXPECT_EQ(double{work->ReturnChart.Person.Latitude}, 40.43);
  EXPECT_EQ(double{work->ReturnChart.Person.Longitude}, -73.59);
  EXPECT_EQ(double{work->ReturnChart.Person.BirthExtra}, 7.0);
  EXPECT_NEAR(AngleDiff(work->ReturnChart.Lon[0], natal->Lon[0]), 0.0, 1e-4);
  EXPECT_LT(work->ReturnChart.T, t);
}

// Covers returns to a natal value and meetings with a fixed angle in one table. Each result is
// checked by evaluating the followed value again at the moment found.
TEST_F(ReturnSearchTest, SlowKindsMeetTheirTargets) {
  struct Case {
    std::int32_t Kind;
    double MaxDaysBack;
    double Tolerance;  // degrees of the followed value: its speed times the search's tolerance
  };
  const Case cases[] = {
      {rkLunar, 28.0, 0.002},          {rkLunarPhase, 30.0, 0.002},  {rkNewMoon, 30.0, 0.002},
      {rkMercury, 400.0, 0.001},       {rkVenus, 600.0, 0.001},      {rkNewOrFullMoon, 15.0, 0.004},
      {rkLunarQuarter, 8.0, 0.008},    {rkSunOnAscendant, 1.0, 0.01}, {rkMoonOnMidheaven, 1.1, 0.01},
  };
  // One late moment serves all kinds, so each search has to go back to the latest event before it
  // and not to one near birth.
  const double t = foundation::DateToT(2004, 3, 10, 6.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    const double found = Found(c.Kind, t, c.MaxDaysBack);
    const SearchValue value = ReturnValue(c.Kind, kDefaultSettings);
    // Zero suits the new moon and the Sun on the Ascendant. It also suits the new-or-full and
    // quarter kinds: their limits of 15 and 8 days rest on the value passing 0 two and four times
    // in a lunar month of about 29.5 days.
    double target = 0.0;
    if (c.Kind == rkMoonOnMidheaven) target = 270.0;
    if (c.Kind == rkLunar || c.Kind == rkLunarPhase || c.Kind == rkMercury || c.Kind == rkVenus) {
      // The natal target is taken from the same function at the natal moment and place, so both
      // sides of the comparison share one definition.
      target = value(natal->Person, natal->T);
    }
    EXPECT_NEAR(AngleDiff(value(natal->Person, found), target), 0.0, c.Tolerance);
  }
}

// The daily chart is the last whole number of days after birth: from 10.5 days it falls back to
// 10. The tolerance of 1e-12 centuries is about 0.003 seconds.
TEST_F(ReturnSearchTest, DailyChartKeepsTheNatalTimeOfDay) {
  work->ReturnType = rkDaily;
  ASSERT_TRUE(ReturnSearch(*work, *natal, Kyiv(), natal->T + 10.5 * DAY, kDefaultSettings));
  EXPECT_NEAR(work->ReturnChart.T, natal->T + 10 * DAY, 1e-12);
  // Birth on 15 June plus ten days gives the 25th, which shows that the Person's civil date
  // follows the new moment.
  EXPECT_EQ(std::int32_t{work->ReturnChart.Person.Day}, 25);
  EXPECT_NEAR(double{work->ReturnChart.Person.Time}, 12.0, 1e-6);  // packed H.MMSS
  // The Moon must differ from the natal one, which shows that the positions were computed anew and
  // not just copied along with the time.
  EXPECT_NE(work->ReturnChart.Lon[1], natal->Lon[1]);
}

// Numbers that name no return count as success and leave ReturnChart alone. The odd value 0.123 is
// put there to show that it was not written to.
TEST_F(ReturnSearchTest, NoReturnLeavesTheReturnChart) {
  for (const std::int32_t kind : {0, 17, -3}) {
    work->ReturnType = kind;
    work->ReturnChart.T = 0.123;
    EXPECT_TRUE(ReturnSearch(*work, *natal, Kyiv(), 1.0, kDefaultSettings));
    EXPECT_EQ(work->ReturnChart.T, 0.123);
  }
}

// Here a return was asked for and could not be found, so the search returns false and overwrites
// the chart with undefined values. A caller can thus tell this from having no return at all, which
// returns true and changes nothing.
TEST_F(ReturnSearchTest, AnUnusableMomentFindsNothing) {
  for (const std::int32_t kind : {rkSolar, rkLunar, rkDaily}) {
    for (const double t : {kUndefined, std::numeric_limits<double>::quiet_NaN()}) {
      work->ReturnType = kind;
      EXPECT_FALSE(ReturnSearch(*work, *natal, Kyiv(), t, kDefaultSettings));
      EXPECT_EQ(work->ReturnChart.T, kUndefined);
      EXPECT_EQ(work->ReturnChart.Lon[0], kUndefined);
    }
  }
}

TEST_F(ReturnSearchTest, ASunThatNeverRisesMeetsNoAngle) {
  // On 21 December the Sun is about 23.4 degrees south, so even at noon it stands at 90 - 80 -
  // 23.4 = -13.4 degrees, well below the horizon. It crosses no Ascendant on the days searched.
  PersonRecord arctic;  // 80 N in the polar night
  arctic.Year = 2000;
  arctic.Month = 12;
  arctic.Day = 21;
  arctic.Time = 12.0;
  arctic.Latitude = 80.0;
  arctic.Longitude = 15.0;
  natal = NatalChart(arctic);
  work->ReturnType = rkSunOnAscendant;
  EXPECT_FALSE(ReturnSearch(*work, *natal, arctic, natal->T + 3 * DAY, kDefaultSettings));
  EXPECT_EQ(work->ReturnChart.T, kUndefined);

  work->Method = 1;
  // The Sun is asked for explicitly, so its undefined value comes from the failed return and not
  // from a missing flag.
  work->Result.ComputeFlags = Flags(PointSet{0});
  DynamicChart(*work, *natal, arctic, natal->T + 3 * DAY, kDefaultSettings);
  EXPECT_TRUE(ResultAllUndefined(work->Result));
}

// ---- dynamic charts ---------------------------------------------------------------------------------

class DynamicChartTest : public ReturnSearchTest {};

// Thirty years at one degree a year move every wanted object by 30 degrees, bodies and the
// Midheaven (27) alike. The same record then runs again with the arc measured in right ascension.
TEST_F(DynamicChartTest, DirectionAtOneDegreeAYear) {
  work->Method = 1;
  work->Direction.Rate = 1.0;
  work->Result.ComputeFlags = Flags(PointSet{0, 1, 5, 27});
  const double t = natal->T + 30 * kYear;
  DynamicChart(*work, *natal, Kyiv(), t, kDefaultSettings);
  for (const std::size_t i : {0u, 1u, 5u, 27u}) {
    EXPECT_NEAR(AngleDiff(natal->Lon[i], work->Result.Lon[i]), 30.0, 1e-9) << i;
  }
  // A direction fills only the longitudes of wanted objects, so both an unwanted longitude and a
  // wanted object's right ascension stay undefined.
  EXPECT_EQ(work->Result.Lon[2], kUndefined);  // not wanted
  EXPECT_EQ(work->Result.RA[0], kUndefined);

  work->Direction.DirectionKind = 1;
  DynamicChart(*work, *natal, Kyiv(), t, kDefaultSettings);
  for (const std::size_t i : {0u, 1u, 5u, 27u}) {
    // With DirectionKind 1 the longitudes no longer differ by exactly 30 degrees. Both are turned
    // into right ascension first, where the arc is even again.
    EXPECT_NEAR(AngleDiff(ephemeris::LongitudeToRightAscension(natal->Lon[i]),
                          ephemeris::LongitudeToRightAscension(work->Result.Lon[i])),
                30.0, 1e-9)
        << i;
  }
}

TEST_F(DynamicChartTest, DirectionComputesWantedObjectsTheNatalChartLacks) {
  natal = std::make_unique<ChartRecord>();
  natal->Person = Kyiv();
  foundation::SetComputeFlags(*natal, PointSet{0}, PointSet{});
  ephemeris::CalculateChart(*natal, ephemeris::kDateFromCivil, kDefaultSettings);
  // Confirms the premise: body 6 is missing from this natal chart, so the direction has to compute
  // it before moving it.
  ASSERT_EQ(natal->Lon[6], kUndefined);
  const auto full = NatalChart();
  work->Method = 1;
  work->Direction.Rate = 2.0;
  work->Result.ComputeFlags = Flags(PointSet{6});
  DynamicChart(*work, *natal, Kyiv(), natal->T + 10 * kYear, kDefaultSettings);
  EXPECT_NEAR(AngleDiff(full->Lon[6], work->Result.Lon[6]), 20.0, 1e-9);
  // The missing body is computed in the work record's BaseChart by widening its flags for a while.
  // They must end up equal to the natal flags, though the newly computed longitude stays in the
  // chart.
  EXPECT_EQ(work->BaseChart.ComputeFlags, natal->ComputeFlags);  // the base chart's flags are put back
  EXPECT_NE(work->BaseChart.Lon[6], kUndefined);
}

// At rate zero there is nothing to move, and the result takes over the return chart's positions
// whole.
TEST_F(DynamicChartTest, DirectionAtRateZeroGivesTheReturnChart) {
  work->ReturnType = rkSolar;
  work->Method = 1;
  work->Direction.Rate = 0.0;
  const foundation::ObjectFlags wanted = Flags(PointSet{0, 1});
  work->Result.ComputeFlags = wanted;
  DynamicChart(*work, *natal, Kyiv(), foundation::DateToT(1990, 8, 1, 0.0), kDefaultSettings);
  // The result keeps the caller's wanted set and does not take on the return chart's flags.
  EXPECT_EQ(work->Result.ComputeFlags, wanted);
  // Whole arrays are compared, so objects that were not asked for must match too. An ordinary
  // direction would leave those, and every right ascension, undefined.
  EXPECT_EQ(work->Result.Lon, work->ReturnChart.Lon);
  EXPECT_EQ(work->Result.RA, work->ReturnChart.RA);
  EXPECT_NEAR(AngleDiff(work->Result.Lon[0], natal->Lon[0]), 0.0, 1e-4);
}

TEST_F(DynamicChartTest, MovingPoint) {
  work->Method = 3;
  work->Point.PointRate = 2.0;
  work->Point.StartLon = 350.0;
  work->Result.ComputeFlags = Flags(PointSet::Range(0, 9));
  const double t = natal->T + 10.25 * kYear;
  DynamicChart(*work, *natal, Kyiv(), t, kDefaultSettings);
  // 350 + 2 * 10.25 = 370.5, which wraps to 10.5. The point uses the slot of object 0; the loop
  // below checks that no other longitude is written, even though ten bodies were wanted.
  EXPECT_NEAR(work->Result.Lon[0], 10.5, 1e-9);
  for (std::size_t i = 1; i < 40; ++i) EXPECT_EQ(work->Result.Lon[i], kUndefined) << i;

  // From house 4: ten years at three degrees a year carry the point from the fourth cusp to the fifth.
  work->Point.PointMode = 1;
  work->Point.House = 4;
  work->Point.PointRate = 3.0;
  DynamicChart(*work, *natal, Kyiv(), natal->T + 10 * kYear, kDefaultSettings);
  // The cusp of house k is at index 17 + k, so 22 is the fifth. In this mode 30 degrees of travel
  // make one whole house, whatever stretch of longitude that house really covers.
  EXPECT_NEAR(AngleDiff(natal->Lon[22], work->Result.Lon[0]), 0.0, 1e-6);

  // Houses run from 1 to 12, and a number outside them gives an undefined point. The slot held a
  // good value from the call before, so this also shows that it is cleared.
  work->Point.House = 13;
  DynamicChart(*work, *natal, Kyiv(), t, kDefaultSettings);
  EXPECT_EQ(work->Result.Lon[0], kUndefined);
}

TEST_F(DynamicChartTest, ProgressionWithOneDegreePerYearMovesTheMidheaven) {
  work->Method = 0;
  work->Progression.TimeFunction = SecondaryProgression;
  work->Progression.ArcKey = kArcOneDegreePerYear;
  work->Result.ComputeFlags = Flags(PointSet{0, 1, 4, 6, 27, 35, 36});
  const double t = natal->T + 45.5 * kYear;
  DynamicChart(*work, *natal, Kyiv(), t, kDefaultSettings);
  const foundation::CompactChartRecord& r = work->Result;
  EXPECT_NEAR(AngleDiff(natal->Lon[27], r.Lon[27]), 45.5, 1e-9);
  // The bodies are those of the day for the age, 45.5 days after birth.
  const double tp = natal->T + 45.5 * DAY;
  EXPECT_NEAR(work->ProgressedChart.T, tp, 1e-12);
  EXPECT_NEAR(r.Lon[0], SunAt(tp), 1e-9);
  EXPECT_NE(r.HousePos[0], kUndefined);
  // The lots from the result's own positions: day or night by the Sun's house.
  ASSERT_TRUE(CuspsDefinedValues(r.Lon));
  const int sunHouse = HouseOfValues(r.Lon, r.Lon[0], kDefaultSettings);
  // Houses 7 to 12 lie above the horizon, so a Sun there means a day chart.
  const bool day = sunHouse >= 7 && sunHouse <= 12;
  // By day the lot is Ascendant + Moon - Sun, and by night the Moon and the Sun change places.
  // With the Ascendant at 10, the Moon at 100 and the Sun at 200 by day the sum is -90, which
  // stands for 270.
  const double fortune = day ? r.Lon[18] + r.Lon[1] - r.Lon[0] : r.Lon[18] - r.Lon[1] + r.Lon[0];
  const double mars = day ? r.Lon[18] + r.Lon[4] - r.Lon[6] : r.Lon[18] - r.Lon[4] + r.Lon[6];
  EXPECT_NEAR(r.Lon[35], ModReal(360, fortune), 1e-9);
  EXPECT_NEAR(r.Lon[36], ModReal(360, mars), 1e-9);
}

TEST_F(DynamicChartTest, ProgressionWithoutAnArcKeepsTheProgressedCusps) {
  work->Method = 0;
  work->Progression.TimeFunction = SecondaryProgression;
  work->Result.ComputeFlags = Flags(PointSet{0, 27});
  DynamicChart(*work, *natal, Kyiv(), natal->T + 20 * kYear, kDefaultSettings);
  // With no arc key set nothing is moved after the progression, so the Midheaven must equal the
  // progressed chart's own value exactly.
  EXPECT_EQ(work->Result.Lon[27], work->ProgressedChart.Lon[27]);
}

// The distance the key object covers between birth and the progressed moment is added to every
// wanted object. The key object itself therefore lands on its own progressed position.
TEST_F(DynamicChartTest, KeyObjectArcMovesEveryObject) {
  work->Method = 2;
  work->KeyArc.TimeFunction = SecondaryProgression;
  work->KeyArc.KeyObject = 0;
  work->Result.ComputeFlags = Flags(PointSet{0, 1, 27});
  const double t = natal->T + 30 * kYear;
  DynamicChart(*work, *natal, Kyiv(), t, kDefaultSettings);
  // The arc is rebuilt from the chart helper for 30 days after birth, since 30 years count as 30
  // days.
  const double arc = AngleDiff(natal->Lon[0], SunAt(natal->T + 30 * DAY));
  EXPECT_NEAR(arc, 29.0, 1.0);  // about a degree a day in June and July
  EXPECT_NEAR(work->Result.Lon[0], SunAt(natal->T + 30 * DAY), 1e-9);
  EXPECT_NEAR(AngleDiff(natal->Lon[1], work->Result.Lon[1]), arc, 1e-9);
  EXPECT_NEAR(AngleDiff(natal->Lon[27], work->Result.Lon[27]), arc, 1e-9);
}

TEST_F(DynamicChartTest, WhatCannotBeComputedStaysUndefined) {
  struct Case {
    const char* Name;
    std::int32_t ReturnType;
    std::int32_t Method;
    double T;
  };
  const double t = natal->T + 20 * kYear;
  const Case cases[] = {
      {"progression without a time function", 0, 0, t},
      {"key arc without a time function", 0, 2, t},
      {"key object out of range", 0, 2, t},
      {"no moment", 0, 1, kUndefined},
      {"no return found", rkSolar, 1, kUndefined},
      {"unknown method", 0, 7, t},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new record for each case keeps settings such as a time function from reaching the next
    // one.
    work = std::make_unique<DynamicChartWork>();
    work->ReturnType = c.ReturnType;
    work->Method = c.Method;
    // The rate is not zero, so the cases with method 1 cannot end early by copying the return
    // chart.
    work->Direction.Rate = 1.0;
    // This case is picked out by its name, so the text must match the one in the table. It needs a
    // time function so that the key object, where 39 is the highest number, is the only thing
    // wrong.
    if (std::string_view(c.Name) == "key object out of range") {
      work->KeyArc.TimeFunction = SecondaryProgression;
      work->KeyArc.KeyObject = 40;
    }
    work->Result.ComputeFlags = Flags(PointSet{0, 1, 27});
    // Leftover numbers are planted in the result and the spare values, so the checks below prove
    // that a failed chart wipes them and does not merely leave fresh fields alone. The wanted
    // flags must still survive.
    work->Result.Lon.fill(1.0);
    work->SpareValues.fill(2.0);
    DynamicChart(*work, *natal, Kyiv(), c.T, kDefaultSettings);
    EXPECT_TRUE(ResultAllUndefined(work->Result));
    EXPECT_EQ(work->Result.ComputeFlags, Flags(PointSet{0, 1, 27}));
    EXPECT_EQ(work->SpareValues[3], kUndefined);
  }
}

// ---- positions records from a work record ------------------------------------------------------------

TEST_F(DynamicChartTest, FillPositionsRecordFromTheWorkRecord) {
  work->Method = 1;
  work->Direction.Rate = 1.0;
  const foundation::ObjectFlags wanted = Flags(PointSet::Range(0, 9));
  PositionsRecord rec;
  // HourRuler and the first distance are set beforehand to tell two behaviours apart: the ruler
  // must be kept, while the distance must be replaced by the undefined marker.
  rec.HourRuler = 3;
  rec.Dist[0] = foundation::DoubleToReal48(1.0);
  const double t = natal->T + 12 * kYear;
  FillPositionsRecord(rec, Kyiv(), wanted, t, *natal, work.get(), false);
  EXPECT_EQ(work->Result.ComputeFlags, wanted);
  for (std::size_t b = 0; b < 10; ++b) {
    EXPECT_EQ(rec.Lon[b], foundation::DoubleToReal48(work->Result.Lon[b])) << b;
    // Twelve years at one degree a year give 12 degrees. The tolerance is wider than elsewhere
    // because the record stores longitudes as Real48, which holds fewer digits than a double.
    EXPECT_NEAR(AngleDiff(natal->Lon[b], Real48ToDouble(rec.Lon[b])), 12.0, 1e-6) << b;
    EXPECT_EQ(rec.Dist[b], foundation::kUndefinedReal48);
    EXPECT_EQ(rec.HousePos[b], foundation::kUndefinedReal48);
    EXPECT_EQ(rec.Phase[b], kUndefined);
  }
  EXPECT_EQ(rec.HourRuler, 3);

  PositionsRecord untouched = rec;
  untouched.Lon[0] = foundation::DoubleToReal48(1.5);
  PositionsRecord skipped = untouched;
  // With the last argument true the record must not be touched. The moment is a year later and the
  // first longitude was set to 1.5, so a recalculation would show up in the byte comparison.
  FillPositionsRecord(skipped, Kyiv(), wanted, t + kYear, *natal, work.get(), true);
  EXPECT_EQ(std::memcmp(&skipped, &untouched, sizeof skipped), 0);
}

// With ReturnPlace 1 the daily chart, like every return chart, stands at the Person's place.
TEST_F(ReturnSearchTest, DailyChartAtThePersonsPlace) {
  const double t = natal->T + 10.5 * DAY;
  work->ReturnType = rkDaily;
  ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, kDefaultSettings));
  // Copied out now because the second search overwrites ReturnChart.
  const double natalPlaceAsc = work->ReturnChart.Lon[18];
  work->ReturnPlace = 1;
  ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, kDefaultSettings));
  EXPECT_NEAR(work->ReturnChart.T, natal->T + 10 * DAY, 1e-12);
  EXPECT_EQ(double{work->ReturnChart.Person.Latitude}, 40.43);
  EXPECT_EQ(double{work->ReturnChart.Person.Longitude}, -73.59);
  EXPECT_EQ(double{work->ReturnChart.Person.BirthExtra}, 7.0);
  // The houses are New York's: a chart made there at that moment has the same Ascendant.
  auto there = std::make_unique<ChartRecord>(*natal);
  there->Person.Latitude = 40.43;
  there->Person.Longitude = -73.59;
  there->T = natal->T + 10 * DAY;
  // kCivilFromDate takes T as given and works out the civil date from it, so the T set just above
  // stays in force. With kDateFromCivil the natal date would replace it.
  ephemeris::CalculateChart(*there, ephemeris::kCivilFromDate, kDefaultSettings);
  EXPECT_NEAR(AngleDiff(work->ReturnChart.Lon[18], there->Lon[18]), 0.0, 1e-9);
  // Shows that the two places really give different Ascendants, as otherwise a chart left at the
  // natal place would pass as well.
  EXPECT_GT(std::fabs(AngleDiff(work->ReturnChart.Lon[18], natalPlaceAsc)), 1.0);
}

}  // namespace
}  // namespace natalfit::events

namespace natalfit::events {
namespace {

// A body's value at t at a place, straight from the chart helper.
double ValueAt(std::uint8_t obj, std::uint8_t kind, double t, const PersonRecord& place,
               const Settings& settings = kDefaultSettings) {
  // The object and the kind of value are both free here, so one helper serves longitudes and house
  // positions at either place.
  return ephemeris::BodyValueAt(obj, kind, t, foundation::BirthLongitude(place), foundation::BirthLatitude(place),
                                settings);
}

// The sidereal longitude as the tropical one less the ayanamsa of the default zodiac.
double SiderealAt(std::uint8_t obj, double t, const PersonRecord& place) {
  // The difference is not wrapped and may be negative: 10 less an ayanamsa of 24 is -14, standing
  // for 346. It must be compared through AngleDiff, as the test below does.
  return ValueAt(obj, foundation::cvLon, t, place) - foundation::Ayanamsa(t, kDefaultSettings);
}

TEST_F(ReturnSearchTest, SiderealReturnsMeetTheNatalSiderealLongitude) {
  struct Case {
    std::int32_t Kind;
    std::uint8_t Body;
    double MaxDaysBack;
    double Tolerance;  // degrees: the body's speed times the search's tolerance
  };
  const Case cases[] = {
      {rkSolarSidereal, foundation::obSun, 366.0, 1e-4},
      {rkMercurySidereal, foundation::obMercury, 400.0, 0.001},
      {rkVenusSidereal, foundation::obVenus, 600.0, 0.001},
  };
  const double t = foundation::DateToT(2004, 3, 10, 6.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Kind);
    const double found = Found(c.Kind, t, c.MaxDaysBack);
    // Worked out from the natal moment with the ayanamsa of that time. Using the ayanamsa of the
    // return moment for both would turn the check into a tropical one.
    const double natalSidereal = SiderealAt(c.Body, natal->T, Kyiv());
    EXPECT_NEAR(AngleDiff(SiderealAt(c.Body, found, Kyiv()), natalSidereal), 0.0, c.Tolerance);
    // 34 years of precession (about 0.47 degree) part the sidereal return from the tropical one.
    EXPECT_GT(std::abs(AngleDiff(ValueAt(c.Body, foundation::cvLon, found, Kyiv()), natal->Lon[c.Body])), 0.3);
  }
}

// House positions are measured in degrees from the Ascendant, so rising is 0 and the Midheaven is
// 270. They turn 360 degrees a day, so the tolerance of 0.01 degree is about 2.4 seconds.
TEST_F(ReturnSearchTest, AngleContactsOfTheSunAndTheMoon) {
  const double t = foundation::DateToT(2004, 3, 10, 6.5);
  struct Case {
    std::int32_t Kind;
    std::uint8_t Body;
    double HousePosition;
  };
  for (const Case c : {Case{rkSunOnMidheaven, foundation::obSun, 270.0}, Case{rkMoonOnAscendant, foundation::obMoon, 0.0}}) {
    SCOPED_TRACE(c.Kind);
    const double found = Found(c.Kind, t, 1.1);  // the last contact, within a day (the Moon's a little longer)
    EXPECT_NEAR(AngleDiff(ValueAt(c.Body, foundation::cvHousePos, found, Kyiv()), c.HousePosition), 0.0, 0.01);
  }
  // The Sun on the meridian stands at the Midheaven's longitude (its latitude is nil).
  work->ReturnType = rkSunOnMidheaven;
  ASSERT_TRUE(ReturnSearch(*work, *natal, Kyiv(), t, kDefaultSettings));
  EXPECT_NEAR(AngleDiff(work->ReturnChart.Lon[foundation::obSun], work->ReturnChart.Lon[foundation::obCusp10]), 0.0,
              0.02);
}

// Only the solar kinds search at the Person's place: every other kind searches at the chart's,
// and ReturnPlace 1 moves only the chart it finds. With the topocentric correction every value
// depends on the place, so a search elsewhere would find another moment.
TEST_F(ReturnSearchTest, KindsThreeToFifteenSearchAtTheChartsPlace) {
  Settings topocentric = kDefaultSettings;
  topocentric.TopocentricCorrection = 1;
  const double t = foundation::DateToT(2004, 3, 10, 6.5);
  // Walks the kinds by number, which needs the values from rkLunar to rkMoonOnMidheaven to stay
  // consecutive.
  for (std::int32_t kind = rkLunar; kind <= rkMoonOnMidheaven; ++kind) {
    SCOPED_TRACE(kind);
    work->ReturnType = kind;
    work->ReturnPlace = 0;
    ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, topocentric));
    const double atChart = work->ReturnChart.T;
    // The Person passed in is New York, yet with ReturnPlace 0 the chart must stay at the natal
    // latitude.
    EXPECT_EQ(double{work->ReturnChart.Person.Latitude}, 50.27);
    work->ReturnPlace = 1;
    ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, topocentric));
    // Exact equality is wanted: both calls run the same search at the same place, so even a tiny
    // difference would mean that the place had leaked into it.
    EXPECT_EQ(work->ReturnChart.T, atChart);
    EXPECT_EQ(double{work->ReturnChart.Person.Latitude}, 40.43);
    EXPECT_EQ(double{work->ReturnChart.Person.Longitude}, -73.59);
  }
  // The solar return, by contrast, follows the place when the Sun is seen from it.
  work->ReturnType = rkSolar;
  work->ReturnPlace = 0;
  ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, topocentric));
  const double atChart = work->ReturnChart.T;
  work->ReturnPlace = 1;
  ASSERT_TRUE(ReturnSearch(*work, *natal, NewYork(), t, topocentric));
  EXPECT_NE(work->ReturnChart.T, atChart);
}

// ---- progressions: the arc of an object, the place, house positions, heliocentric cusps, lots ------

class ProgressionTest : public DynamicChartTest {
 protected:
  void SetUp() override {
    // The base set-up has to run first, because it creates the work record that the next lines
    // write to.
    DynamicChartTest::SetUp();
    work->Method = 0;
    work->Progression.TimeFunction = SecondaryProgression;
  }
};

TEST_F(ProgressionTest, TheArcOfAKeyObjectMovesTheMidheaven) {
  // Jupiter's arc, though Jupiter itself is not wanted: its progressed position is computed anyway.
  work->Progression.ArcKey = 5;
  work->Progression.ProgressedPlace = 1;  // ignored with an arc key
  work->Result.ComputeFlags = Flags(PointSet{0, 18, 21, 27});
  const double t = natal->T + 30 * kYear;
  DynamicChart(*work, *natal, NewYork(), t, kDefaultSettings);
  const double tp = natal->T + 30 * DAY;
  const double arc = AngleDiff(natal->Lon[5], ValueAt(5, foundation::cvLon, tp, Kyiv()));
  // Jupiter moves slowly and can turn back, so its arc could be close to zero. An arc of at least
  // half a degree makes sure that a Midheaven left unmoved would fail.
  ASSERT_GT(std::abs(arc), 0.5);
  const foundation::CompactChartRecord& r = work->Result;
  EXPECT_NEAR(AngleDiff(natal->Lon[27], r.Lon[27]), arc, 1e-9);
  // The fourth cusp (21) must move by the same arc as the tenth, or the two would no longer be
  // opposite each other.
  EXPECT_NEAR(AngleDiff(r.Lon[27], r.Lon[21]), 180.0, 1e-9);
  EXPECT_EQ(double{work->ProgressedChart.Person.Latitude}, 50.27);
  EXPECT_NEAR(r.Lon[0], ValueAt(0, foundation::cvLon, tp, Kyiv()), 1e-9);
}

TEST_F(ProgressionTest, ProgressedPlaceOneWithoutAnArcStandsAtThePersonsPlace) {
  work->Progression.ProgressedPlace = 1;
  work->Result.ComputeFlags = Flags(PointSet{0, 27});
  const double t = natal->T + 20 * kYear;
  DynamicChart(*work, *natal, NewYork(), t, kDefaultSettings);
  ChartRecord there;
  there.Person = NewYork();
  foundation::SetComputeFlags(there, PointSet{0, 27}, PointSet{});
  there.T = natal->T + 20 * DAY;
  // The reference chart has a place but no date, so its moment is set by hand and the civil date
  // is derived from it.
  ephemeris::CalculateChart(there, ephemeris::kCivilFromDate, kDefaultSettings);
  ASSERT_NE(there.Lon[27], kUndefined);
  EXPECT_NEAR(work->Result.Lon[27], there.Lon[27], 1e-9);
  // Twenty days at the natal place turn the Midheaven by only about 20 degrees, while the
  // meridians of the two places are 104.5 degrees apart. The limit of 30 thus tells a moved chart
  // from one that stayed.
  EXPECT_GT(std::abs(AngleDiff(work->Result.Lon[27], work->ReturnChart.Lon[27])), 30.0);

  work->Progression.ProgressedPlace = 0;
  DynamicChart(*work, *natal, NewYork(), t, kDefaultSettings);
  EXPECT_EQ(double{work->ProgressedChart.Person.Latitude}, 50.27);
}

TEST_F(ProgressionTest, HousePositionsByDynamicHousesMode) {
  const double t = natal->T + 25 * kYear;
  const double tp = natal->T + 25 * DAY;
  work->Result.ComputeFlags = Flags(PointSet{0, 1});
  Settings s = kDefaultSettings;

  // Mode 1: at the Person's place and the progressed moment, as the chart helper gives it.
  s.DynamicHousesMode = 1;
  DynamicChart(*work, *natal, NewYork(), t, s);
  for (std::uint8_t b : {0, 1}) {
    EXPECT_NEAR(AngleDiff(work->Result.HousePos[b], ValueAt(b, foundation::cvHousePos, tp, NewYork())), 0.0, 0.01)
        << int{b};
  }
  // A copy, since the next call writes over the result it would otherwise refer to.
  const foundation::BodyValues mode1 = work->Result.HousePos;

  // Mode 0: the natal moment and place with the progressed right ascension and declination.
  s.DynamicHousesMode = 0;
  DynamicChart(*work, *natal, NewYork(), t, s);
  // Filled with the undefined marker first, so that the whole array can be compared, including
  // bodies that were not wanted. Equality is exact because the same function is given the same
  // inputs.
  foundation::BodyValues expected = foundation::UndefinedValues<10>();
  ephemeris::TopocentricHousePositions(natal->Person, work->Result.RA, work->Result.Decl, expected);
  EXPECT_EQ(work->Result.HousePos, expected);
  // Guards against the modes quietly giving the same answer, which would let a setting that has no
  // effect pass.
  EXPECT_GT(std::abs(AngleDiff(work->Result.HousePos[0], mode1[0])), 10.0);

  // Other modes keep the progressed chart's own.
  s.DynamicHousesMode = 2;
  DynamicChart(*work, *natal, NewYork(), t, s);
  EXPECT_EQ(work->Result.HousePos, work->ProgressedChart.HousePos);
}

TEST_F(ProgressionTest, HeliocentricCuspsMoveWithTheArc) {
  work->Progression.ArcKey = kArcOneDegreePerYear;
  work->Result.ComputeFlags = Flags(PointSet::Range(18, 29));
  const double t = natal->T + 45.5 * kYear;
  Settings s = kDefaultSettings;
  s.HelioCuspMode = 1;  // cusp k of the chart at 30 (k - 1) degrees
  DynamicChart(*work, *natal, Kyiv(), t, s);
  for (int k = 1; k <= 12; ++k) {
    // For k = 4 this is 90 + 45.5 = 135.5, and for k = 12 it is 330 + 45.5 = 375.5, wrapped to
    // 15.5.
    EXPECT_NEAR(work->Result.Helio[static_cast<std::size_t>(17 + k)], ModReal(360, 30.0 * (k - 1) + 45.5), 1e-9) << k;
  }
  s.HelioCuspMode = 2;  // the progressed chart's own cusps, then moved
  DynamicChart(*work, *natal, Kyiv(), t, s);
  for (std::size_t i = 18; i <= 29; ++i) {
    // The start is the progressed chart's own cusp and not the natal one, so the arc comes on top
    // of the progression.
    EXPECT_NEAR(AngleDiff(work->ProgressedChart.Lon[i], work->Result.Helio[i]), 45.5, 1e-9) << i;
  }
  s.HelioCuspMode = 0;
  DynamicChart(*work, *natal, Kyiv(), t, s);
  // With mode 0 the heliocentric slots of the cusps must be cleared, although the calls before
  // filled them in the same record.
  for (std::size_t i = 18; i <= 29; ++i) EXPECT_EQ(work->Result.Helio[i], kUndefined) << i;
}

TEST_F(ProgressionTest, LotsWithoutNightReversalAlwaysTakeTheDayForm) {
  // The progressed chart at the moment itself, so that a quarter of a day moves the Sun through the houses.
  work->Progression.TimeFunction = [](const PersonRecord&, const PersonRecord&, std::int32_t, double, double t, double,
                                      std::int32_t, double&) { return t; };
  work->Result.ComputeFlags = Flags(PointSet{0, 1, 4, 6, 35, 36});
  Settings s = kDefaultSettings;
  bool sawNight = false, sawDay = false;
  for (const double hours : {0.0, 6.0, 12.0, 18.0}) {
    SCOPED_TRACE(hours);
    const double t = natal->T + 30 * kYear + hours / 24.0 * DAY;
    s.NightLotsReversed = 0;
    DynamicChart(*work, *natal, Kyiv(), t, s);
    // A reference into the work record, so after the second DynamicChart call below it shows the
    // new result without being bound again.
    const foundation::CompactChartRecord& r = work->Result;
    ASSERT_TRUE(CuspsDefinedValues(r.Lon));
    EXPECT_NEAR(r.Lon[35], ModReal(360, r.Lon[18] + r.Lon[1] - r.Lon[0]), 1e-9);
    EXPECT_NEAR(r.Lon[36], ModReal(360, r.Lon[18] + r.Lon[4] - r.Lon[6]), 1e-9);
    // Decided from the first run and still valid for the second, as only the lot setting changes
    // between them and the Sun and the cusps stay where they are.
    const bool day = HouseOfValues(r.Lon, r.Lon[0], s) >= 7;
    (day ? sawDay : sawNight) = true;
    // With the reversal, a Sun below the horizon swaps the planet terms.
    s.NightLotsReversed = 1;
    DynamicChart(*work, *natal, Kyiv(), t, s);
    EXPECT_NEAR(r.Lon[35], ModReal(360, day ? r.Lon[18] + r.Lon[1] - r.Lon[0] : r.Lon[18] - r.Lon[1] + r.Lon[0]), 1e-9);
    EXPECT_NEAR(r.Lon[36], ModReal(360, day ? r.Lon[18] + r.Lon[4] - r.Lon[6] : r.Lon[18] - r.Lon[4] + r.Lon[6]), 1e-9);
  }
  // Without a night chart among the four samples the reversed form would never be tried, and
  // without a day chart the unreversed one would not be checked with the setting on.
  EXPECT_TRUE(sawNight);  // both forms were tried
  EXPECT_TRUE(sawDay);
}

}  // namespace
}  // namespace natalfit::events
