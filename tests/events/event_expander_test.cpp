/*
 * Expands hand-made event definitions and checks which single events come out, in what order, and
 * what sums and hit list they leave. The fixture supplies four natal and four transit samples and,
 * in place of the real evaluation, a decider that logs each single event and returns preset
 * answers, so the expansion is tested on its own. A test edits the samples, arguments or preset
 * answers, builds a definition from a typed view, runs it and then reads the log. The log of
 * events starts anew with each run, while the log of data feeds grows over all runs of a test. A
 * last test, without the fixture, checks which event types add their strength and which count
 * hits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <utility>
#include <vector>

#include "events/data_feed.h"
#include "events/event_expander.h"

namespace natalfit::events {
namespace {

using Pair = std::pair<int, int>;

// Natal samples and transit records with every object present and at a distinct longitude.
class ExpanderTest : public ::testing::Test {
 protected:
  ExpanderTest() {
    for (int k = 0; k < 4; ++k) {
      ChartRecord& c = natal_[static_cast<std::size_t>(k)];
      // Index 1 is the birth moment; indices 0 to 3 lie -1, 0, 1 and 2 steps from it. The
      // evaluation arguments number the same samples from 1 to 4, so natal_[1] is sample 2.
      c.T = 0.5 + (k - 1) * kStep * DAY;
      // A flag of 0 marks an object as having no position.
      c.ComputeFlags.fill(1);
      // Adding k moves every object forwards by one degree a sample. The highest value is 10 + 273
      // + 3 = 286, so nothing wraps at 360 unless a test wants it to.
      for (std::size_t i = 0; i < 40; ++i) c.Lon[i] = 10.0 + 7.0 * static_cast<double>(i) + k;
      PositionsRecord& t = transit_[static_cast<std::size_t>(k)];
      for (std::size_t i = 0; i < 40; ++i) t.Lon[i] = foundation::DoubleToReal48(100.0 + 3.0 * static_cast<double>(i) + k);
    }
    for (std::size_t k = 0; k < 4; ++k) {
      // The arguments point into the fixture, so a change to natal_ or transit_ before a run is
      // what the expander reads.
      args_.Natal[k] = &natal_[k];
      args_.Transit[k] = &transit_[k];
    }
    args_.NatalStepDays = kStep;
    args_.TransitStepDays = 1.0;
    args_.BirthT = natal_[1].T;
    args_.EventT = 0.9;
    args_.NoEventDate = false;
  }

  // Records every single event handed over; the result comes from `occurs`.
  int Run(const EventDefinition& def, ExpansionSums& sums, TSingleEventsList* hits = nullptr) {
    // feeds_ is deliberately not cleared here: the data feed test compares the entries of two
    // runs.
    seen_.clear();
    const SingleEventDecider decide = [&](const SingleEvent& e, const EvaluationArgs& a, EvaluationOutputs& out) {
      seen_.push_back(e);
      feeds_.push_back(a.DataFeed);
      out.OutEvent = e;
      out.Strength = strength_;
      out.SecondaryValue = 2.0;
      out.Aux1 = 0.25;
      // The arguments the decider receives can differ from args_, as with extrapolated samples, so
      // a test has to look at them during the call.
      if (inspect_) inspect_(a);
      return occurs_;
    };
    return ExpandAndEvaluateEvent(def, args_, hits, sums, decide);
  }
  // For tests that need just the log or the number of hits.
  int Run(const EventDefinition& def) {
    ExpansionSums sums;
    return Run(def, sums);
  }

  // The view is taken by value so that type and mode can be written into its header. The other
  // header bytes, such as SpareByte, stay as the test set them.
  template <typename V>
  static EventDefinition Def(std::uint8_t type, V v, std::uint8_t mode = 0) {
    v.H.EventType = type;
    v.H.Mode = mode;
    EventDefinition d;
    d.SetView(v);
    return d;
  }

  // Collects one field from all logged events, in the order they were handed over. The caller must
  // name the view type that fits the event type it ran.
  template <typename S, typename F>
  std::vector<F> Seen(F S::*field) const {
    std::vector<F> r;
    for (const SingleEvent& e : seen_) r.push_back(e.As<S>().*field);
    return r;
  }

  // In days, that is a quarter of an hour.
  static constexpr double kStep = 1.0 / 96;
  std::array<ChartRecord, 4> natal_{};
  std::array<PositionsRecord, 4> transit_{};
  EvaluationArgs args_;
  std::vector<SingleEvent> seen_;
  std::vector<const TDataFeed*> feeds_;
  // Preset answers of the decider. The outputs are filled in whether or not occurs_ is true, so
  // that tests can see which of them are used after a refusal.
  bool occurs_ = true;
  long double strength_ = 0.5L;
  std::function<void(const EvaluationArgs&)> inspect_;
};

// ---- pair rules -------------------------------------------------------------------------------

struct AspectPairCase {
  const char* Name;
  std::uint8_t SideA, SideB;
  bool SameFilters;
  std::vector<Pair> Pairs;
};

// If both sides and both filters are equal, the aspect of 0 to 1 is that of 1 to 0: each pair
// comes once and no object meets itself. As soon as side or filter differs, the two roles are
// distinct and all four combinations are needed, an object with itself included.
TEST_F(ExpanderTest, AspectPairRules) {
  const AspectPairCase cases[] = {
      {"symmetric", 0, 0, true, {{0, 1}}},
      {"sides differ", 0, 1, true, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {"filters differ", 0, 0, false, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
  };
  for (const AspectPairCase& c : cases) {
    SCOPED_TRACE(c.Name);
    AspectView v{};
    v.A0 = c.SideA;
    v.A3 = c.SideB;
    v.A1 = PointSet{0, 1};
    v.A4 = PointSet{0, 1};
    v.A2 = PointSet{1};
    // A filter of every sign: every object passes it, but it differs from the empty filter.
    if (!c.SameFilters) {
      for (int n = 0; n <= 127; ++n) v.A44.Signs.Add(n);
    }
    Run(Def(etAspect, v));
    std::vector<Pair> pairs;
    for (const SingleEvent& e : seen_) pairs.emplace_back(e.As<SeAspect>().A1, e.As<SeAspect>().A4);
    EXPECT_EQ(pairs, c.Pairs);
  }
}

// Rows 0 and 25 are members of the set but lie outside the aspect rows 1 to 24, so they are
// dropped without an event.
TEST_F(ExpanderTest, AspectRowsRunInsideEachPairUpToAspectCount) {
  AspectView v{};
  v.A1 = PointSet{2};
  v.A4 = PointSet{3};
  v.A2 = PointSet{0, 1, 5, 24, 25};
  Run(Def(etAspect, v));
  EXPECT_EQ(Seen(&SeAspect::A2), (std::vector<std::uint8_t>{1, 5, 24}));
}

// On the same side (0, 1) would repeat (1, 0) and is left out. Unlike aspects, an object may be
// combined with itself.
TEST_F(ExpanderTest, AngleCombinationPairsWithSameSideTakeFirstAtLeastSecond) {
  AngleCombinationView v{};
  v.AN2 = PointSet{0, 1};
  v.AN4 = PointSet{0, 1};
  Run(Def(etAngleCombination, v));
  std::vector<Pair> pairs;
  for (const SingleEvent& e : seen_) pairs.emplace_back(e.As<SeAngleCombination>().AN2, e.As<SeAngleCombination>().AN4);
  EXPECT_EQ(pairs, (std::vector<Pair>{{0, 0}, {1, 0}, {1, 1}}));
}

// The pair comes once, as for aspects, and the relation kinds run inside it. Kind 12 is beyond the
// range and yields no event.
TEST_F(ExpanderTest, SharedSignHousePairsAndRelationKinds) {
  SharedSignHouseView v{};
  v.ZA2 = PointSet{0, 1};
  v.ZA5 = PointSet{0, 1};
  v.ZA9 = PointSet{0, 11, 12};
  Run(Def(etSharedSignHouse, v));
  std::vector<std::tuple<int, int, int>> got;
  for (const SingleEvent& e : seen_) {
    const auto& f = e.As<SeSharedSignHouse>();
    got.emplace_back(f.ZA2, f.ZA5, f.ZA9);
  }
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{{0, 1, 0}, {0, 1, 11}}));
}

// Of the four pairs only (0, 1), with the lower object first, is kept. Objects 0 and 1 then drop
// out as the third object because they form the midpoint, which leaves 2.
TEST_F(ExpanderTest, MidpointAdmitsOrderedPairsAndSkipsTheirOwnObjects) {
  MidpointView v{};
  v.M1 = PointSet{0, 1};
  v.M2 = PointSet{0, 1};
  v.M5 = PointSet{0, 1, 2};
  v.M3 = PointSet{1};
  Run(Def(etMidpoint, v));
  std::vector<std::tuple<int, int, int>> got;
  for (const SingleEvent& e : seen_) got.emplace_back(e.As<SeMidpoint>().M1, e.As<SeMidpoint>().M2, e.As<SeMidpoint>().M5);
  EXPECT_EQ(got, (std::vector<std::tuple<int, int, int>>{{0, 1, 2}}));
}

// ---- counting over objects, signs and selectors ----------------------------------------------

TEST_F(ExpanderTest, DegreeWindowCountsObjectsTimesSignsByKind) {
  // Kind 0 multiplies the three objects by the signs 1, 5 and 9 into nine events; the members 0
  // and 13 are no signs. Kind 5 gives one event for each object, however many signs are set. Kinds
  // 3 and 8 give none.
  struct Case {
    std::uint8_t Kind;
    std::vector<std::pair<int, int>> Events;  // (object, sign)
  };
  const Case cases[] = {
      {0, {{0, 1}, {0, 5}, {0, 9}, {1, 1}, {1, 5}, {1, 9}, {4, 1}, {4, 5}, {4, 9}}},
      {5, {{0, 1}, {1, 1}, {4, 1}}},
      {3, {}},
      {8, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.Kind));
    DegreeWindowView v{};
    v.C1 = PointSet{0, 1, 4};
    v.C2 = PointSet{0, 1, 5, 9, 13};
    v.C3 = c.Kind;
    Run(Def(etDegreeWindow, v));
    std::vector<std::pair<int, int>> got;
    for (const SingleEvent& e : seen_) got.emplace_back(e.As<SeDegreeWindow>().C1, e.As<SeDegreeWindow>().C2);
    EXPECT_EQ(got, c.Events);
  }
}

TEST_F(ExpanderTest, PlacementSkipsAnObjectWithoutPositionAndCountsHits) {
  // Clearing the flag in the birth sample alone is enough to lose the object.
  natal_[1].ComputeFlags[4] = 0;
  PlacementView v{};
  v.P1 = PointSet{0, 4, 7};
  ExpansionSums sums;
  EXPECT_EQ(Run(Def(etPlacement, v), sums), 2);
  EXPECT_EQ(Seen(&SePlacement::P1), (std::vector<std::uint8_t>{0, 7}));
  // Placements are counted: two hits add 1 each, although the decider reports a strength of 0.5.
  EXPECT_EQ(sums.Accumulator, 2.0L);
}

// Objects are visited in increasing order wherever they lie, before and after bytes of the set
// without members, up to the last object.
TEST_F(ExpanderTest, PlacementVisitsEveryObjectOfTheSetInOrder) {
  for (std::size_t k = 0; k < 4; ++k) natal_[k].ComputeFlags.fill(1);
  const std::vector<std::vector<std::uint8_t>> sets = {
      {16}, {7, 8}, {0, 16, 17}, {15, 24, 39}, {1, 2, 3, 4, 5, 6, 31, 32, 33}, {}};
  for (const std::vector<std::uint8_t>& objects : sets) {
    PlacementView v{};
    for (const std::uint8_t n : objects) v.P1.Include(n);
    v.P1.Include(40);  // beyond the chart objects: never visited
    Run(Def(etPlacement, v));
    EXPECT_EQ(Seen(&SePlacement::P1), objects);
  }
}

// Selectors 0, 1 and 2 each run through one list and drop the members out of its range: of 1, 15,
// 31 and 32 three are left. Selector 3 gives a single event and an unknown selector none.
TEST_F(ExpanderTest, CalendarSelector) {
  struct Case {
    std::uint8_t Selector;
    std::size_t Count;
  };
  for (const Case c : {Case{0, 2}, Case{1, 3}, Case{2, 1}, Case{3, 1}, Case{4, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.Selector));
    CalendarView v{};
    v.DAY1 = c.Selector;
    v.DAY2 = PointSet{0, 1, 7, 8};
    v.DAY3 = PointSet{1, 15, 31, 32};
    v.DAY4 = PointSet{12, 13};
    Run(Def(etCalendar, v));
    EXPECT_EQ(seen_.size(), c.Count);
  }
}

TEST_F(ExpanderTest, FigureUniverseWithoutTheMoon) {
  AspectFigureView v{};
  v.F1 = 0;
  v.F3 = 0;
  v.F2 = PointSet{0, 1, 2};
  v.F4 = PointSet{0, 1, 2, 3};
  v.F5 = PointSet{0, 2, 11};
  // F7 = 1 takes the Moon, object 1, out of the base objects and out of the partners.
  v.F7 = 1;
  Run(Def(etAspectFigure, v, 1));
  ASSERT_EQ(seen_.size(), 2u);
  for (const SingleEvent& e : seen_) {
    EXPECT_EQ(e.Mode, 0);  // figures are always states
    EXPECT_EQ(e.As<SeAspectFigure>().F5, 2);
    EXPECT_NE(e.As<SeAspectFigure>().F2, 1);
  }
  // The partners are what is left of 0 to 3 without the Moon and without the base object itself:
  // base 0 keeps 2 and 3, base 2 keeps 0 and 3.
  EXPECT_EQ(seen_[0].As<SeAspectFigure>().F4, (PointSet{2, 3}));
  EXPECT_EQ(seen_[1].As<SeAspectFigure>().F4, (PointSet{0, 3}));
}

TEST_F(ExpanderTest, ExtraBodiesSkipZeroItems) {
  ExtraBodyAspectView v{};
  v.ATA5 = PointSet{3};
  v.ATA3 = PointSet{2};
  // The first item, one in the middle and a late one: zero items between them are passed over
  // without ending the walk, and a negative number is a valid item.
  v.ATA2[0] = 5;
  v.ATA2[10] = -7;
  v.ATA2[69] = 9;
  Run(Def(etExtraBodyAspect, v));
  EXPECT_EQ(Seen(&SeExtraBodyAspect::ATA2), (std::vector<std::int32_t>{5, -7, 9}));
}

TEST_F(ExpanderTest, ReservedAndUnknownTypesExpandToNothing) {
  for (const std::uint8_t type : {std::uint8_t{28}, std::uint8_t{43}, std::uint8_t{255}}) {
    ExpansionSums sums;
    EventDefinition d;
    // The type is written straight into its header byte, as these numbers are given no view here.
    d.Bytes[56] = type;
    EXPECT_EQ(Run(d, sums), 0);
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(sums.Accumulator, 0.0L);
    EXPECT_EQ(sums.SumStrength, 0.0L);
  }
}

TEST_F(ExpanderTest, HeaderBytesReachTheSingleEvent) {
  MotionView v{};
  v.H.SpareByte = 9;
  v.V1 = PointSet{2};
  v.V4 = 3;
  Run(Def(etMotion, v, 1));
  ASSERT_EQ(seen_.size(), 1u);
  EXPECT_EQ(seen_[0].Mode, 1);
  EXPECT_EQ(seen_[0].SpareByte, 9);
  EXPECT_EQ(seen_[0].EventType, etMotion);
  EXPECT_EQ(seen_[0].As<SeMotion>().V4, 3);
}

// ---- the hit procedure -------------------------------------------------------------------------

TEST_F(ExpanderTest, HitSums) {
  // A strength type adds 0.5 + 0.5 = 1 to the accumulator, a counting type 1 + 1 = 2. The sums of
  // strengths and secondary values (2 + 2 = 4) are kept for states only and stay 0 for changes.
  struct Case {
    const char* Name;
    std::uint8_t Type;
    std::uint8_t Mode;
    long double Accumulator, SumStrength, SumSecondary;
  };
  // Two single events, both occurring with strength 0.5 and secondary 2.
  const Case cases[] = {
      {"strength type, state", etAspect, 0, 1.0L, 1.0L, 4.0L},
      {"strength type, change", etAspect, 1, 1.0L, 0.0L, 0.0L},
      {"counting type, state", etMotion, 0, 2.0L, 1.0L, 4.0L},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    EventDefinition d;
    if (c.Type == etAspect) {
      AspectView v{};
      v.A1 = PointSet{0};
      v.A4 = PointSet{1};
      v.A2 = PointSet{1, 2};
      d = Def(etAspect, v, c.Mode);
    } else {
      MotionView v{};
      v.V1 = PointSet{0, 1};
      d = Def(etMotion, v, c.Mode);
    }
    ExpansionSums sums;
    EXPECT_EQ(Run(d, sums), 2);
    EXPECT_EQ(sums.Accumulator, c.Accumulator);
    EXPECT_EQ(sums.SumStrength, c.SumStrength);
    EXPECT_EQ(sums.SumSecondary, c.SumSecondary);
    // Aux1 is taken over and not added up: two hits with 0.25 still give 0.25.
    EXPECT_EQ(sums.Aux1, 0.25L);
  }
}

TEST_F(ExpanderTest, RejectionsCountNothingButAuxStaysFromTheLastEvaluation) {
  occurs_ = false;
  MotionView v{};
  v.V1 = PointSet{0, 1};
  ExpansionSums sums;
  EXPECT_EQ(Run(Def(etMotion, v), sums), 0);
  EXPECT_EQ(seen_.size(), 2u);
  EXPECT_EQ(sums.Accumulator, 0.0L);
  // The refused evaluations wrote a strength as well, but only Aux1 passes through to the sums.
  EXPECT_EQ(sums.Aux1, 0.25L);
}

// A caller's decider gets cleared outputs for every single event: what it leaves unwritten is 0,
// never the last single event's value.
TEST_F(ExpanderTest, ACallersDeciderStartsFromClearedOutputs) {
  AspectView v{};
  v.A1 = PointSet{0};
  v.A4 = PointSet{1};
  v.A2 = PointSet{1, 2};
  int calls = 0;
  const SingleEventDecider decide = [&](const SingleEvent& e, const EvaluationArgs&, EvaluationOutputs& out) {
    EXPECT_EQ(out.Strength, 0.0L);
    EXPECT_EQ(out.SecondaryValue, 0.0L);
    EXPECT_EQ(out.Aux1, 0.0L);
    EXPECT_EQ(out.Aux2, 0.0L);
    EXPECT_EQ(out.OutEvent.EventType, 0);
    out.OutEvent = e;
    // Only the first call writes values. If the outputs were not cleared in between, the second
    // hit would add its predecessor's 0.5 and 2 again, and Aux1 would end as 0.25 instead of 0.
    if (calls++ == 0) {
      out.Strength = 0.5L;
      out.SecondaryValue = 2.0L;
      out.Aux1 = out.Aux2 = 0.25L;
    }
    return true;
  };
  ExpansionSums sums;
  EXPECT_EQ(ExpandAndEvaluateEvent(Def(etAspect, v), args_, nullptr, sums, decide), 2);
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(sums.Accumulator, 0.5L);
  EXPECT_EQ(sums.SumSecondary, 2.0L);
  EXPECT_EQ(sums.Aux1, 0.0L);
}

TEST_F(ExpanderTest, HitListKeepsStatesOnceAndEveryChange) {
  // Two sign members that the decider reports with the same OutEvent.
  CalendarView v{};
  v.DAY1 = 0;
  v.DAY2 = PointSet{1, 2};
  for (const std::uint8_t mode : {std::uint8_t{0}, std::uint8_t{1}}) {
    TSingleEventsList hits;
    ExpansionSums sums;
    const SingleEventDecider decide = [](const SingleEvent& e, const EvaluationArgs&, EvaluationOutputs& out) {
      out.OutEvent = e;
      // The single events differ only in DAY2, so setting it to 0 makes the two reported events
      // equal. For a state the second is dropped from the list, while changes are both listed.
      out.OutEvent.As<SeCalendar>().DAY2 = 0;
      return true;
    };
    // The return value stays 2 in both modes: dropping an equal entry affects the list, not the
    // count of hits.
    EXPECT_EQ(ExpandAndEvaluateEvent(Def(etCalendar, v, mode), args_, &hits, sums, decide), 2);
    ASSERT_EQ(hits.Count(), mode == 0 ? 1 : 2);
    EXPECT_EQ(hits[0].Hit, 1);
  }
}

TEST_F(ExpanderTest, DataFeedOnlyForTheFeedTypes) {
  struct NoFeed : TDataFeed {
    std::int32_t CurrentBar() const override { return -1; }
    bool BarValue(std::int32_t, std::uint8_t, std::int32_t, const PriceParam&, long double&) override { return false; }
    bool SimpleCondition(std::int32_t, std::int32_t) override { return false; }
    bool FirstParamTest(std::int32_t, const PriceParam&, long double&) override { return false; }
    bool SecondParamTest(std::int32_t, const PriceParam&, long double&) override { return false; }
    bool ThirdParamTest(std::int32_t, const PriceParam&, long double&) override { return false; }
    std::int32_t BarMonth(std::int32_t) override { return -1; }
  } feed;
  args_.DataFeed = &feed;
  MotionView m{};
  m.V1 = PointSet{0};
  CycleView c{};
  Run(Def(etMotion, m));
  Run(Def(etCycle, c));
  // The feed is set in args_ for both runs, yet the motion event must get a null pointer. An
  // evaluator of a type outside the feed types cannot rely on it.
  EXPECT_EQ(feeds_, (std::vector<const TDataFeed*>{nullptr, &feed}));
}

// ---- the age window, decided by the expander --------------------------------------------------

TEST_F(ExpanderTest, AgeWindow) {
  // The window excludes its lower end and includes its upper one: with 20 and 30, an age of
  // exactly 20 fails and exactly 30 passes. Selector 0 accepts ages up to and including TST2,
  // selector 1 those above it. No event date means no hit.
  struct Case {
    const char* Name;
    std::uint8_t Selector;
    double EventYears;  // after birth; negative: no event date
    bool Occurs;
  };
  const Case cases[] = {
      {"window inside", 2, 25, true},   {"window lower end", 2, 20, false}, {"window upper end", 2, 30, true},
      {"window beyond", 2, 31, false},  {"at most", 0, 20, true},           {"at most, later", 0, 21, false},
      {"after", 1, 21, true},           {"after, at", 1, 20, false},        {"no event date", 2, -1, false},
      {"other selector", 3, 25, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    AgeWindowView v{};
    v.TST1 = c.Selector;
    v.TST2 = 20;
    v.TST3 = 30;
    // The moment as the expander computes the window's ends, so that "at" is exact.
    args_.EventT = c.EventYears < 0 ? kUndefined : args_.BirthT + c.EventYears * foundation::TropicalYear * DAY;
    TSingleEventsList hits;
    ExpansionSums sums;
    EXPECT_EQ(Run(Def(etAgeWindow, v, 1), sums, &hits), c.Occurs ? 1 : 0);
    // The decider is never called for this type, yet a hit still enters the sums and the list.
    EXPECT_TRUE(seen_.empty());
    EXPECT_EQ(sums.Accumulator, c.Occurs ? 1.0L : 0.0L);
    EXPECT_EQ(hits.Count(), c.Occurs ? 1 : 0);
  }
}

// ---- aspects on extrapolated samples ------------------------------------------------------------

TEST_F(ExpanderTest, ExtrapolatedAspectSamples) {
  // Close to 360 on purpose: 359.99 plus one step of 1/96 is about 360.0004, so sample 3 has to
  // wrap to 0.0004.
  natal_[1].Lon[0] = 359.99;
  natal_[1].Lon[5] = kUndefined;
  transit_[1].Lon[1] = foundation::DoubleToReal48(0.5);
  const ChartRecord before = natal_[0];
  std::vector<std::array<double, 4>> sun, moon, node;
  std::vector<double> undefinedNatal;
  const double ownSample1 = natal_[0].Lon[5];
  // The values are copied out during the call, because the extrapolated samples are seen through
  // the decider's arguments and not in the fixture's own arrays.
  inspect_ = [&](const EvaluationArgs& a) {
    std::array<double, 4> s{}, m{}, n{};
    for (int k = 1; k <= 4; ++k) {
      s[static_cast<std::size_t>(k - 1)] = a.NatalSample(k).Lon[0];
      m[static_cast<std::size_t>(k - 1)] = Real48ToDouble(a.TransitRecord(k).Lon[1]);
      n[static_cast<std::size_t>(k - 1)] = a.NatalSample(k).Lon[30];
    }
    sun.push_back(s);
    moon.push_back(m);
    node.push_back(n);
    undefinedNatal.push_back(a.NatalSample(1).Lon[5]);
  };
  AspectView v{};
  v.A0 = 0;
  v.A3 = 1;
  v.A1 = PointSet{0};
  v.A4 = PointSet{1};
  v.A2 = PointSet{1};
  // Switches the extrapolation on: sample 2 stays as it is and samples 1, 3 and 4 are laid out
  // from it at -1, 1 and 2 steps of rough daily motion.
  v.A55 = 1;
  Run(Def(etAspect, v));
  ASSERT_EQ(sun.size(), 1u);
  const double s = kStep;  // the Sun's rough motion is 1 degree a day
  EXPECT_NEAR(sun[0][0], 359.99 - s, 1e-9);
  EXPECT_EQ(sun[0][1], 359.99);
  EXPECT_NEAR(sun[0][2], ModReal(360, 359.99 + s), 1e-9);
  EXPECT_NEAR(sun[0][3], ModReal(360, 359.99 + 2 * s), 1e-9);
  // Transit record 2 keeps its six-byte value; the Moon moves 12 degrees a day (the six-byte
  // rounding is far below the tolerance).
  EXPECT_NEAR(moon[0][0], 360.0 - 11.5, 1e-9);
  EXPECT_NEAR(moon[0][2], 12.5, 1e-9);
  EXPECT_NEAR(moon[0][3], 24.5, 1e-9);
  // Objects above 9 do not move; where sample 2 is undefined the copy keeps its own value.
  EXPECT_EQ(node[0], (std::array<double, 4>{natal_[1].Lon[30], natal_[1].Lon[30], natal_[1].Lon[30], natal_[1].Lon[30]}));
  EXPECT_EQ(undefinedNatal[0], ownSample1);
  // The caller's samples are unchanged.
  EXPECT_EQ(natal_[0].Lon, before.Lon);
}

TEST_F(ExpanderTest, ExtrapolatedAspectFiltersSeeTheExtrapolatedTransitButTheComputedNatalSample) {
  // Transit Mercury and natal Venus both move backwards between samples 2 and 3 as given; the
  // extrapolation by rough daily motions moves every body forwards.
  transit_[2].Lon[2] = foundation::DoubleToReal48(Real48ToDouble(transit_[1].Lon[2]) - 0.5);
  natal_[2].Lon[3] = natal_[1].Lon[3] - 0.01;
  AspectView v{};
  v.A0 = 1;
  v.A3 = 0;
  v.A1 = PointSet{2};
  v.A4 = PointSet{3};
  v.A2 = PointSet{1};
  v.A11.Motion = 1;  // direct
  v.A44.Motion = 2;  // retrograde
  // Without extrapolation transit Mercury is retrograde and fails the filter for direct motion, so
  // nothing is left. With it Mercury moves forwards and passes, while Venus passes the retrograde
  // filter only because her motion is still read from the given natal samples. If those were
  // extrapolated too, the second run would also give 0.
  for (const std::uint8_t a55 : {std::uint8_t{0}, std::uint8_t{1}}) {
    SCOPED_TRACE(static_cast<int>(a55));
    v.A55 = a55;
    Run(Def(etAspect, v));
    EXPECT_EQ(seen_.size(), a55 == 1 ? 1u : 0u);
  }
}

TEST_F(ExpanderTest, AFilterTakesAnUndefinedValueForItsSign) {
  // The formula point's heliocentric longitude is undefined, which a filter reads as sign 10.
  AspectView v{};
  v.V7 = 2;
  v.A1 = PointSet{34};
  v.A4 = PointSet{0, 2, 3, 4, 5};
  v.A2 = PointSet{1};
  ParseFilter(",10*", v.A11);
  Run(Def(etAspect, v));
  // One object, five partners and one aspect row make 5 events if the filter passes. The next
  // filter, for sign 9, must refuse them all, which proves that the undefined value is tested as a
  // sign and not simply let through.
  EXPECT_EQ(seen_.size(), 5u);
  ParseFilter(",9*", v.A11);
  Run(Def(etAspect, v));
  EXPECT_EQ(seen_.size(), 0u);
}

}  // namespace
}  // namespace natalfit::events

namespace natalfit::events {
namespace {

TEST(StrengthTypes, EveryTypeCountsOrAddsItsStrength) {
  // Strength types: 2, 3, 8, 10, 13, 16, 26 and 30 to 42; every other type counts each hit as 1.
  const std::vector<int> strength{2, 3, 8, 10, 13, 16, 26, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42};
  // The loop runs up to kEventTypeCount, so a type added to that count is expected to count hits
  // unless it is also entered in the list above.
  for (int type = 0; type < kEventTypeCount; ++type) {
    const bool expected = std::find(strength.begin(), strength.end(), type) != strength.end();
    EXPECT_EQ(IsStrengthType(static_cast<std::uint8_t>(type)), expected) << "type " << type;
  }
}

}  // namespace
}  // namespace natalfit::events
