/*
 * Checks the evaluation of one event for one person, from the outer frame down to its helpers.
 * EvaluatorSamples holds the positions and arguments; Evaluate runs an event on them and fills an
 * EvaluationOutputs. Other tests build a TEvaluator directly and call its helpers, which use its
 * own copy of the event, Work, and write results to the outputs. Besides values, they pin what
 * must hold around an evaluation: stale outputs are cleared, the caller's event stays as it was,
 * faults stop at a guard or reach the caller, and parallel runs agree with a sequential one.
 */
#include "events/single_event_evaluator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "events/coord_kinds.h"
#include "events/evaluator_state.h"
#include "evaluator_fixture.h"
#include "foundation/angles.h"

namespace natalfit::events {
namespace {

using foundation::kUndefined;
using testing::EvaluatorSamples;

TEST(EvaluatorFrame, TypesWithoutDecisionNeverOccurAndClearTheOutputs) {
  EvaluatorSamples s;
  for (int type : {22, 28, 29, 36, 38, 43, 200, 255}) {
    SingleEvent e = MakeSingleEvent(static_cast<std::uint8_t>(type));
    e.Mode = 1;
    e.Hit = 1;
    e.ExactMoment = 7.5;
    EvaluationOutputs out;
    // Stale values of 3 make a missing reset visible. The event itself is copied out with its mode
    // and hit, but its 7.5 must be replaced by an undefined moment.
    out.Strength = out.SecondaryValue = out.Aux1 = out.Aux2 = 3;
    EXPECT_FALSE(s.Evaluate(e, out)) << type;
    EXPECT_EQ(out.Strength, 0);
    EXPECT_EQ(out.SecondaryValue, 0);
    EXPECT_EQ(out.Aux1, 0);
    EXPECT_EQ(out.Aux2, 0);
    EXPECT_EQ(out.OutEvent.EventType, e.EventType);
    EXPECT_EQ(out.OutEvent.Mode, 1);
    EXPECT_EQ(out.OutEvent.Hit, 1);
    EXPECT_EQ(out.OutEvent.Fields.index(), e.Fields.index());
    EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined);
  }
}

TEST(EvaluatorFrame, AuxOutputsAreClearedAfterADecision) {
  EvaluatorSamples s;
  s.NatalLon(0, {10, 10, 10, 10});
  s.NatalLon(1, {12, 12, 12, 12});
  SingleEvent e = MakeSingleEvent(etLeftRight);
  e.As<SeLeftRight>() = {0, 1, 0, 0, 0, 5.0};
  EvaluationOutputs out;
  // Here the event does occur, so this covers the clearing on the path that reaches a decision.
  out.Aux1 = out.Aux2 = 9;
  EXPECT_TRUE(s.Evaluate(e, out));
  EXPECT_EQ(out.Aux1, 0);
  EXPECT_EQ(out.Aux2, 0);
}

TEST(CoordKinds, NatalAndTransitReads) {
  foundation::ChartRecord chart;
  PositionsRecord rec{};
  ClearPositionsRecord(rec);
  chart.Lon[31] = 100.25;
  chart.RA[3] = 50.5;
  chart.Decl[20] = -12.0;
  chart.DeclLon[4] = 33.0;
  chart.Phase[2] = 45.0;
  rec.Lon[31] = foundation::DoubleToReal48(100.1);
  rec.Decl[31] = foundation::DoubleToReal48(5.0);
  rec.RA[3] = foundation::DoubleToReal48(50.5);
  rec.Phase[2] = 45.0;
  const auto& settings = foundation::kDefaultSettings;
  const double t = 0.3;

  EXPECT_EQ(*NatalKindValue(chart, ckLongitude, 31, t, settings), 100.25);
  EXPECT_EQ(*NatalKindValue(chart, ckSpaceAngle, 31, t, settings), 100.25);
  EXPECT_EQ(*NatalKindValue(chart, ckRightAscension, 3, t, settings), 50.5);
  EXPECT_EQ(*NatalKindValue(chart, ckDeclination, 20, t, settings), -12.0);
  EXPECT_EQ(*NatalKindValue(chart, ckDeclLongitude, 4, t, settings), 33.0);
  EXPECT_EQ(*NatalKindValue(chart, ckPhaseAngle, 2, t, settings), 45.0);
  EXPECT_NEAR(*NatalKindValue(chart, ckSiderealLongitude, 31, t, settings),
              foundation::ModReal(360, 100.25 - foundation::Ayanamsa(t, settings)), 1e-12);
  // An empty result means that the kind cannot be read for this index. A position that can be read
  // but is not set comes back as a value equal to kUndefined, as the transit read of object 0
  // shows below.
  EXPECT_FALSE(NatalKindValue(chart, ckRightAscension, 10, t, settings));  // bodies only
  EXPECT_FALSE(NatalKindValue(chart, ckLongitude, 40, t, settings));
  EXPECT_FALSE(NatalKindValue(chart, ckNone, 0, t, settings));
  EXPECT_FALSE(NatalKindValue(chart, 14, 0, t, settings));

  // Six-byte values keep 40 bits of mantissa.
  EXPECT_NEAR(*TransitKindValue(rec, ckLongitude, 31, t, settings), 100.1, 1e-10);
  EXPECT_NE(*TransitKindValue(rec, ckLongitude, 31, t, settings), 100.1);
  EXPECT_EQ(*TransitKindValue(rec, ckRightAscension, 3, t, settings), 50.5);
  EXPECT_EQ(*TransitKindValue(rec, ckPhaseAngle, 2, t, settings), 45.0);
  EXPECT_EQ(*TransitKindValue(rec, ckLongitude, 0, t, settings), kUndefined);
  // For a natal chart this kind reads the stored DeclLon; for a transit record it is computed from
  // longitude and declination.
  const double declLon = *TransitKindValue(rec, ckDeclLongitude, 31, t, settings);
  EXPECT_EQ(declLon, ephemeris::LongitudeOfDeclination(t, foundation::Real48ToDouble(rec.Lon[31]),
                                              foundation::Real48ToDouble(rec.Decl[31])));
  EXPECT_FALSE(TransitKindValue(rec, ckHousePosition, 12, t, settings));
  EXPECT_FALSE(TransitKindValue(rec, 14, 0, t, settings));
}

TEST(EvaluatorState, CrossingTestKindsTargetsAndMode) {
  EvaluatorSamples s;
  const SingleEvent e = MakeSingleEvent(etSpeedRange);
  EvaluationOutputs out;
  TEvaluator ev(e, s.Args, out);
  // a, b and c are successive samples of the value; d and e are the target at its start and end.
  // Equal d and e mean a fixed target that must lie between b and c, and give mode 1. Different
  // ones form a range that must hold b, and give mode 0: 0.95 is inside 0.9 to 1.0 but not inside
  // 1.0 to 1.1, although c is.
  struct Case {
    int kind;
    double a, b, c, d, e;
    bool crossed;
    int mode;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 2, 1.5, 1.5, true, 1},      // fixed target between b and c
      {0, 0, 1, 2, 2.5, 2.5, false, 1},
      {1, 350, 355, 5, 0, 0, true, 1},      // across 0 on the circle
      {0, 350, 355, 5, 0, 0, false, 1},     // not on the number line
      {0, 0.9, 0.95, 1.05, 0.9, 1.0, true, 0},   // range holding b
      {0, 0.9, 0.95, 1.05, 1.0, 1.1, false, 0},
      {0, 1, 2, 3, 1.5, 2.5, true, 0},       // target moving with the value
      {1, 10, 20, 30, 0, 40, true, 0},       // target moving faster than the value: b inside it
      {2, 0, 1, 2, 1.5, 1.5, false, 1},
  };
  for (const Case& c : cases) {
    // The 7 shows that CrossingTest sets the mode itself, also when nothing is crossed.
    ev.Work.Mode = 7;
    EXPECT_EQ(ev.CrossingTest(0, static_cast<std::uint8_t>(c.kind), c.a, c.b, c.c, c.d, c.e), c.crossed)
        << c.kind << " " << c.b << " " << c.d;
    EXPECT_EQ(ev.Work.Mode, c.mode);
    EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined);
  }
  // The mode was written to the evaluator's copy, not to the event passed in.
  EXPECT_EQ(e.Mode, 0);
}

TEST(EvaluatorState, CrossingMomentOnlyWithTheFlagAndAFixedTarget) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.Args.EventT = 1.0;
  s.Args.TransitStepDays = 2.0;
  const SingleEvent e = MakeSingleEvent(etSpeedRange);
  EvaluationOutputs out;
  TEvaluator ev(e, s.Args, out);
  // The target 1.25 lies a quarter of the way from b = 1 to c = 2. The moment is therefore EventT
  // plus a quarter of the two-day step, half a day.
  EXPECT_TRUE(ev.CrossingTest(1, 0, 0, 1, 2, 1.25, 1.25));
  EXPECT_NEAR(out.OutEvent.ExactMoment, 1.0 + 0.25 * 2.0 * foundation::DAY, 1e-15);
  // Cleared by hand, because the next call must be seen to leave the moment alone: a range is hit,
  // but it has no single crossing to time.
  out.OutEvent.ExactMoment = kUndefined;
  EXPECT_TRUE(ev.CrossingTest(1, 0, 1, 2, 3, 1.5, 2.5));
  EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined);
}

TEST(EvaluatorState, CompositePointCoefficientsAndRanges) {
  EvaluatorSamples s;
  s.NatalLon(0, {10, 10, 10, 10});
  s.NatalLon(1, {20, 20, 20, 20});
  s.NatalLon(2, {200, 200, 200, 200});
  SingleEvent e = MakeSingleEvent(etCompositePoint);
  auto& f = e.As<SeCompositePoint>();
  f.PT1 = 0;
  f.PT2 = 1;
  f.PT3 = 2;
  // Object 3 has no position. Its weight of 0 removes it from the sum, so the result stays
  // defined.
  f.PT35 = 3;  // undefined, weighted 0
  f.PT4 = 0;   // +1
  f.PT5 = 0;   // +1
  f.PT6 = 1;   // -1
  f.PT65 = 2;  // 0
  f.PT100 = 5;
  f.PT9 = 3;  // natal
  f.PT12 = ckLongitude;
  EvaluationOutputs out;
  TEvaluator ev(e, s.Args, out);
  EXPECT_NEAR(*ev.CompositePoint(2), 195, 1e-12);  // 5 + 10 + 20 - 200 reduced
  ev.Work.As<SeCompositePoint>().PT65 = 3;  // half the undefined value, as computed
  EXPECT_NEAR(*ev.CompositePoint(2), foundation::ModReal(360, -165 + 0.5 * kUndefined), 1e-6);
  // Codes 0 to 3 stand for the weights 1, -1, 0 and one half; 7 stands for none, so there is no
  // result at all.
  ev.Work.As<SeCompositePoint>().PT65 = 7;
  EXPECT_FALSE(ev.CompositePoint(2));
  ev.Work.As<SeCompositePoint>().PT65 = 2;
  // Object number 200 empties the result although its weight is back to 0: the number is checked
  // apart from the weight.
  ev.Work.As<SeCompositePoint>().PT35 = 200;
  EXPECT_FALSE(ev.CompositePoint(2));
  ev.Work.As<SeCompositePoint>().PT35 = 3;
  ev.Work.As<SeCompositePoint>().PT12 = ckSpaceAngle;  // reads nothing: the offset alone
  EXPECT_EQ(*ev.CompositePoint(2), 5);
}

TEST(EvaluatorState, SameDirection) {
  EXPECT_TRUE(TEvaluator::SameDirection(1, 0, 10, 10, 0));
  EXPECT_TRUE(TEvaluator::SameDirection(5, 0, 10, 10, 0));
  // With code 2 the moves 0 to 10 and 10 to 0 run opposite ways. Below, 350 to 10 is forward
  // across 0, as is 0 to 5. Codes 1 and 5 accept the opposite moves.
  EXPECT_FALSE(TEvaluator::SameDirection(2, 0, 10, 10, 0));
  EXPECT_TRUE(TEvaluator::SameDirection(2, 350, 10, 0, 5));
}

TEST(EvaluatorGuard, AFaultInsideTheGuardZeroesTheStrengthOnly) {
  EvaluatorSamples s;
  const SingleEvent e = MakeSingleEvent(etMidpoint);
  EvaluationOutputs out;
  TEvaluator ev(e, s.Args, out);
  GuardedStrength(ev, [&] {
    // Set first so that the 0 expected afterwards must come from the guard and not from an unset
    // field.
    ev.Out.Strength = 4;
    ev.Out.Strength = foundation::CheckedDiv(1.0, 0.0);
  });
  EXPECT_EQ(out.Strength, 0);
  GuardedStrength(ev, [&] {
    ev.Out.Strength = 4;
    // 1e300 does not fit an integer, so this is a second kind of fault beside the division.
    ev.Out.Strength = foundation::Round(1e300);
  });
  EXPECT_EQ(out.Strength, 0);
  GuardedStrength(ev, [&] { ev.Out.Strength = 0.75; });
  EXPECT_EQ(out.Strength, 0.75);
}

TEST(EvaluatorGuard, AFaultOutsideAGuardReachesTheCaller) {
  EvaluatorSamples s;
  // The infinite sample makes the speed computation fail. No guard surrounds it, so the exception
  // leaves Evaluate instead of turning into a strength of 0.
  s.NatalLon(0, {10, std::numeric_limits<double>::infinity(), 12, 13});
  SingleEvent e = MakeSingleEvent(etSpeedRange);
  e.As<SeSpeedRange>() = {0, 0, ckLongitude, 0.5, 2.0, 2};
  EXPECT_THROW(s.Evaluate(e), foundation::FloatError);
}

TEST(EvaluatorFrame, TheCallersEventIsNeverChanged) {
  EvaluatorSamples s;
  // Neighbouring samples differ by 0.9, 0.95 and 1.05, so the difference passes the 1.0 the event
  // asks for.
  s.NatalLon(0, {10, 10.9, 11.85, 12.9});
  SingleEvent e = MakeSingleEvent(etSpeedRange);
  e.As<SeSpeedRange>() = {0, 0, ckLongitude, 1.0, 1.0, 2};
  EvaluationOutputs out;
  EXPECT_TRUE(s.Evaluate(e, out));
  EXPECT_EQ(e.Mode, 0);
  EXPECT_EQ(out.OutEvent.Mode, 0);
  // The output copy may be the input itself.
  out.OutEvent = e;
  EXPECT_TRUE(EvaluateSingleEvent(out.OutEvent, s.Args, out));
  EXPECT_TRUE(SingleEventEquals(out.OutEvent, e));
}

// Many persons, several single events each: eight threads give what one thread gives.
TEST(EvaluatorThreads, ParallelCallsMatchASequentialRun) {
  constexpr int kPersons = 64;
  // The fixed seed gives the same persons on each run, so a mismatch can be repeated.
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> lon(0, 360);
  std::uniform_real_distribution<double> speed(-1.5, 14);
  // Growing the vector moves only the pointers; each sample object keeps its address.
  std::vector<std::unique_ptr<EvaluatorSamples>> persons;
  for (int p = 0; p < kPersons; ++p) {
    auto s = std::make_unique<EvaluatorSamples>();
    s->NatalCusps(lon(gen));
    for (int o = 0; o < 10; ++o) {
      const double x = lon(gen);
      // The speed is in degrees per day and a step is 1/96 day, so 12 becomes 0.125 per step.
      // NatalStepDays below has to use the same 96, or the speed events would see other speeds.
      const double v = speed(gen) / 96;
      // The samples stand one step before, at, one after and two after the moment, reduced to the
      // circle because x - v may fall below 0.
      s->NatalLon(o, {foundation::ModReal(360, x - v), x, foundation::ModReal(360, x + v), foundation::ModReal(360, x + 2 * v)});
    }
    s->Args.NatalStepDays = 1.0 / 96;
    persons.push_back(std::move(s));
  }
  std::vector<SingleEvent> events;
  for (int o = 0; o < 10; ++o) {
    SingleEvent p = MakeSingleEvent(etPlacement);
    p.As<SePlacement>() = {0, static_cast<std::uint8_t>(o), foundation::PointSet{1, 4, 7}, foundation::PointSet{2, 5},
                           ckLongitude, 0, 0};
    events.push_back(p);
    SingleEvent m = MakeSingleEvent(etMotion);
    m.As<SeMotion>() = {0, static_cast<std::uint8_t>(o), 3, 0, 1, 0};
    events.push_back(m);
    SingleEvent r = MakeSingleEvent(etSpeedRange);
    r.As<SeSpeedRange>() = {0, static_cast<std::uint8_t>(o), ckLongitude, 0.5, 1.2, 2};
    events.push_back(r);
    SingleEvent l = MakeSingleEvent(etLeftRight);
    l.As<SeLeftRight>() = {0, static_cast<std::uint8_t>(o), 0, static_cast<std::uint8_t>((o + 1) % 10), 0, 30.0};
    events.push_back(l);
  }
  // Writes only to its own outputs and the result given to it, adding three numbers per event.
  // With 40 events that makes 120 per person.
  const auto run = [&](int p, std::vector<long double>& result) {
    for (const SingleEvent& e : events) {
      EvaluationOutputs out;
      const bool hit = persons[static_cast<std::size_t>(p)]->Evaluate(e, out);
      result.push_back(hit ? 1 : 0);
      result.push_back(out.Strength);
      result.push_back(out.SecondaryValue);
    }
  };
  std::vector<std::vector<long double>> sequential(kPersons);
  for (int p = 0; p < kPersons; ++p) run(p, sequential[static_cast<std::size_t>(p)]);
  // Given its full size before the threads start, so none of them makes it grow while others
  // write.
  std::vector<std::vector<long double>> parallel(kPersons);
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while threads start. Thread t takes
    // persons t, t + 8, t + 16 and so on, so no two threads share a person or a result.
    threads.emplace_back([&, t] {
      for (int p = t; p < kPersons; p += 8) run(p, parallel[static_cast<std::size_t>(p)]);
    });
  }
  // The results may be compared only after the last thread has ended; equality is exact, with no
  // tolerance.
  for (auto& th : threads) th.join();
  EXPECT_EQ(parallel, sequential);
}

}  // namespace
}  // namespace natalfit::events
