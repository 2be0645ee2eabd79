// Decisions of the price types over a small scripted feed, and without a feed as in the service.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "evaluator_fixture.h"
#include "events/data_feed.h"
#include "foundation/point_set.h"
#include "foundation/time_scale.h"

namespace natalfit::events {
namespace {

using foundation::DateToT;
using foundation::kUndefined;
using foundation::PointSet;
using testing::EvaluatorSamples;

// Answers from fixed values and records the bar and code of each call.
class FakeFeed : public TDataFeed {
 public:
  // The bar that offsets are taken from. An offset of 3 makes the calls name bar 97 and an offset
  // of -2 bar 102, so the bar asked for is Bar minus the offset.
  std::int32_t Bar = 100;
  bool BarValueHolds = true;
  long double BarValueStrength = 0.7L;
  bool SimpleHolds = true;
  std::array<bool, 3> ParamHolds = {true, true, true};
  // Three different values, so that the mean shows which of the tests were counted.
  std::array<long double, 3> ParamValues = {0.3L, 0.6L, 0.9L};
  std::int32_t Month = 7;

  // One text per question, in call order: its name, the bar, then the arguments. CurrentBar leaves
  // no entry, so an empty list means that nothing was asked about a particular bar.
  std::vector<std::string> Calls;

  std::int32_t CurrentBar() const override { return Bar; }
  // The strength is written even when the answer is false. An evaluator that took it without
  // looking at the answer would give 0.7 where the failing case expects 0.
  bool BarValue(std::int32_t bar, std::uint8_t selector, std::int32_t code, const PriceParam& param,
                long double& value) override {
    Calls.push_back("value " + std::to_string(bar) + " " + std::to_string(selector) + " " + std::to_string(code) +
                    " " + std::to_string(param.Kind));
    value = BarValueStrength;
    return BarValueHolds;
  }
  bool SimpleCondition(std::int32_t bar, std::int32_t code) override {
    Calls.push_back("simple " + std::to_string(bar) + " " + std::to_string(code));
    return SimpleHolds;
  }
  bool FirstParamTest(std::int32_t bar, const PriceParam& param, long double& value) override {
    return Param(0, bar, param, value);
  }
  bool SecondParamTest(std::int32_t bar, const PriceParam& param, long double& value) override {
    return Param(1, bar, param, value);
  }
  bool ThirdParamTest(std::int32_t bar, const PriceParam& param, long double& value) override {
    return Param(2, bar, param, value);
  }
  std::int32_t BarMonth(std::int32_t bar) override {
    Calls.push_back("month " + std::to_string(bar));
    return Month;
  }

 private:
  // Common body of the three tests. k counts from 0 but is logged from 1, and the value is written
  // on failure as well.
  bool Param(std::size_t k, std::int32_t bar, const PriceParam& param, long double& value) {
    Calls.push_back("param" + std::to_string(k + 1) + " " + std::to_string(bar) + " " + std::to_string(param.Kind));
    value = ParamValues[k];
    return ParamHolds[k];
  }
};

// Only the kind and the third member vary. The default a = 1 matters for price bars: it is enough
// to turn a simple condition into a question for the bar value.
PriceParam Param(std::uint8_t kind, std::int32_t a = 1) { return PriceParam{kind, 1.0, a, 2}; }

SingleEvent PriceBar(std::int32_t offset, std::uint8_t selector, std::int32_t code, PriceParam p) {
  SingleEvent e = MakeSingleEvent(etPriceBar);
  e.As<SePriceBar>() = {offset, selector, code, p};
  return e;
}

// Args points at the Feed inside the same object, so a copy would still ask the feed of its
// source. The tests build a new object in place instead.
struct PriceSamples : EvaluatorSamples {
  FakeFeed Feed;
  PriceSamples() {
    Args.DataFeed = &Feed;
    Args.EventT = DateToT(2006, 1, 2, 12.5);  // a Monday, 12:30 UT
  }
};

// A price bar is decided by one of two questions. With parameter kind 0, selector 0, a = 0 and a
// code from the simple set (8 and 110 here, not 9 or 300) the simple condition decides and the
// strength is 1. Otherwise the bar value decides and gives its own strength, 0.7.
TEST(PriceBar, ConditionsOfTheBar) {
  struct Case {
    std::string name;
    SingleEvent event;
    bool simpleHolds, valueHolds;
    bool occurs;
    long double strength;
    std::string call;
  };
  // The second row is the base. The first changes just the kind, the sixth the selector and the
  // seventh a, and each change alone is enough to ask for the bar value.
  const std::vector<Case> cases = {
      {"parameter kind 4 asks for the bar value", PriceBar(3, 0, 8, Param(4, 0)), true, true, true, 0.7L,
       "value 97 0 8 4"},
      {"simple code, no selector, A 0", PriceBar(3, 0, 8, Param(0, 0)), true, true, true, 1.0L, "simple 97 8"},
      {"the simple condition fails", PriceBar(3, 0, 8, Param(0, 0)), false, true, false, 0, "simple 97 8"},
      {"code 9 is not simple", PriceBar(3, 0, 9, Param(0, 0)), true, true, true, 0.7L, "value 97 0 9 0"},
      {"code 110 is simple", PriceBar(0, 0, 110, Param(0, 0)), true, true, true, 1.0L, "simple 100 110"},
      {"a selector asks for the value", PriceBar(3, 1, 8, Param(0, 0)), true, true, true, 0.7L, "value 97 1 8 0"},
      {"A 1 asks for the value", PriceBar(3, 0, 8, Param(0, 1)), true, true, true, 0.7L, "value 97 0 8 0"},
      {"the bar value fails", PriceBar(-2, 0, 9, Param(0, 0)), true, false, false, 0, "value 102 0 9 0"},
      {"a code beyond the set", PriceBar(0, 0, 300, Param(0, 0)), true, true, true, 0.7L, "value 100 0 300 0"},
  };
  for (const Case& c : cases) {
    PriceSamples s;
    s.Feed.SimpleHolds = c.simpleHolds;
    s.Feed.BarValueHolds = c.valueHolds;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    EXPECT_EQ(out.Strength, c.strength) << c.name;
    EXPECT_EQ(out.OutEvent.ExactMoment, c.occurs ? s.Args.EventT : kUndefined) << c.name;
    // Comparing the whole list also proves that the other question was not asked, not even after a
    // failed simple condition.
    EXPECT_EQ(s.Feed.Calls, std::vector<std::string>{c.call}) << c.name;
  }
}

TEST(PriceBar, NoFeedNoBarOrABarBeyondTheNumbers) {
  PriceSamples s;
  const SingleEvent e = PriceBar(5, 0, 8, Param(4));
  // -1 means that there is no current bar. Being below 0 is not what counts: the PriceMonth cases
  // get hits for the bars -2 and -13.
  s.Feed.Bar = -1;
  EXPECT_FALSE(s.Evaluate(e));
  // -2147483647 minus the offset 5 does not fit in 32 bits, so the event is refused before the
  // feed is asked about any bar.
  s.Feed.Bar = std::numeric_limits<std::int32_t>::min() + 1;
  EXPECT_FALSE(s.Evaluate(e));
  EXPECT_TRUE(s.Feed.Calls.empty());
  s.Feed.Bar = 100;
  s.Args.DataFeed = nullptr;
  EXPECT_FALSE(s.Evaluate(e));
}

// A weekday or hour of -1 means any. By the cases below, parameter kind 3 makes a test inactive,
// while the default kinds 0, 1 and 2 leave all three active.
SingleEvent PriceDate(std::int32_t offset, std::int32_t weekday, std::int32_t hour, PriceParam p1 = Param(0),
                      PriceParam p2 = Param(1), PriceParam p3 = Param(2)) {
  SingleEvent e = MakeSingleEvent(etPriceDate);
  e.As<SePriceDate>() = {offset, p1, p2, p3, weekday, hour, 0};
  return e;
}

// The local moment must match the weekday and the hour, and every active test must hold. The
// strength is the sum of the active values over 3, however many are active: with the second
// inactive it is (0.3 + 0.9) / 3 = 0.4, not 0.6. Hour n runs from n - 1 to n o'clock, so 12:30
// lies in hour 13.
TEST(PriceDate, WeekdayHourAndTheThreeTests) {
  struct Case {
    std::string name;
    double zone;
    SingleEvent event;
    std::array<bool, 3> holds;
    bool occurs;
    long double strength;
  };
  const std::array<bool, 3> all = {true, true, true};
  const std::vector<Case> cases = {
      {"any weekday and hour", 0, PriceDate(1, -1, -1), all, true, (0.3L + 0.6L + 0.9L) / 3},
      {"Monday", 0, PriceDate(1, 1, -1), all, true, (0.3L + 0.6L + 0.9L) / 3},
      {"Tuesday", 0, PriceDate(1, 2, -1), all, false, 0},
      {"thirteen hours east it is Tuesday 01:30", 13, PriceDate(1, 2, -1), all, true,
       (0.3L + 0.6L + 0.9L) / 3},
      {"hour 13 holds 12:30", 0, PriceDate(1, -1, 13), all, true, (0.3L + 0.6L + 0.9L) / 3},
      {"hour 12 ends at 12:00", 0, PriceDate(1, -1, 12), all, false, 0},
      {"hour 14 starts at 13:00", 0, PriceDate(1, -1, 14), all, false, 0},
      {"the zone moves the hour", 2, PriceDate(1, -1, 15), all, true, (0.3L + 0.6L + 0.9L) / 3},
      {"an active test fails", 0, PriceDate(1, -1, -1), {true, false, true}, false, 0},
      {"an inactive test fails and counts 0", 0, PriceDate(1, -1, -1, Param(0), Param(3), Param(2)),
       {true, false, true}, true, (0.3L + 0.9L) / 3},
      {"an inactive test holds and still counts 0", 0, PriceDate(1, -1, -1, Param(3), Param(1), Param(2)), all, true,
       (0.6L + 0.9L) / 3},
  };
  for (const Case& c : cases) {
    PriceSamples s;
    s.Args.ZoneHours = c.zone;
    s.Feed.ParamHolds = c.holds;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    // A tolerance is needed because the mean may be rounded in another order than in the expected
    // expression.
    EXPECT_NEAR(static_cast<double>(out.Strength), static_cast<double>(c.strength), 1e-15) << c.name;
    EXPECT_EQ(out.OutEvent.ExactMoment, c.occurs ? s.Args.EventT : kUndefined) << c.name;
    if (c.occurs) {
      // The first question is the first test, on bar 100 - 1 = 99. This holds in the case where
      // that test is inactive too, so an inactive test is still asked and its answer dropped.
      // Refused events are left out because front() needs a list that is not empty.
      EXPECT_EQ(s.Feed.Calls.front(), "param1 99 " + std::to_string(c.event.As<SePriceDate>().PRICE3.Kind)) << c.name;
    }
  }
}

// 0:00 opens hour 1 of the new day and does not close hour 24 of the old one.
TEST(PriceDate, Midnight) {
  PriceSamples s;
  s.Args.EventT = DateToT(2006, 1, 2, 0.0);
  EXPECT_TRUE(s.Evaluate(PriceDate(0, -1, 1)));
  EXPECT_FALSE(s.Evaluate(PriceDate(0, -1, 24)));
}

TEST(PriceDate, NoFeedOrNoBar) {
  PriceSamples s;
  s.Feed.Bar = -1;
  EXPECT_FALSE(s.Evaluate(PriceDate(0, -1, -1)));
  s.Args.DataFeed = nullptr;
  s.Feed.Bar = 100;
  EXPECT_FALSE(s.Evaluate(PriceDate(0, -1, -1)));
  EXPECT_TRUE(s.Feed.Calls.empty());
}

SingleEvent PriceMonth(std::int32_t source, std::int32_t divisor, PointSet remainders) {
  SingleEvent e = MakeSingleEvent(etPriceMonth);
  e.As<SePriceMonth>() = {source, divisor, remainders};
  return e;
}

// Source 0 takes the remainder of the bar number, source 1 that of the bar's month. If a bar's own
// remainder is not wanted, bars one, two and three away are tried for 0.6, 0.4 and 0.2, but only
// with a divisor above 2, 3 and 4 in turn. So 14 in 6 with remainder 5 wanted hits through 17,
// three off, for 0.2.
TEST(PriceMonth, CountsAndMonthsInACycle) {
  struct Case {
    std::string name;
    std::int32_t bar, month;
    SingleEvent event;
    bool occurs;
    long double strength;
  };
  // The last row has 2147483647 % 100 = 47 and wants 50, the remainder of 2147483650. That
  // neighbour lies beyond 32 bits, so it must not be formed in the type of the bar.
  const std::vector<Case> cases = {
      {"12 in 12: remainder 0", 12, 7, PriceMonth(0, 12, {0}), true, 1.0L},
      {"13 in 12: one off", 13, 7, PriceMonth(0, 12, {0}), true, 0.6L},
      {"14 in 12: two off", 14, 7, PriceMonth(0, 12, {0}), true, 0.4L},
      {"15 in 12: three off", 15, 7, PriceMonth(0, 12, {0}), true, 0.2L},
      {"16 in 12: too far", 16, 7, PriceMonth(0, 12, {0}), false, 0},
      {"11 in 12: one off below", 11, 7, PriceMonth(0, 12, {0}), true, 0.6L},
      {"14 in 3: 15 is one off", 14, 7, PriceMonth(0, 3, {0}), true, 0.6L},
      {"13 in 2: no neighbours", 13, 7, PriceMonth(0, 2, {0}), false, 0},
      {"2 in 4: two off", 2, 7, PriceMonth(0, 4, {0}), true, 0.4L},
      {"14 in 6: three off", 14, 7, PriceMonth(0, 6, {5}), true, 0.2L},
      {"-2 in 5: three off", -2, 7, PriceMonth(0, 5, {1}), true, 0.2L},
      {"-2 in 4: three off is not asked for 4", -2, 7, PriceMonth(0, 4, {1}), false, 0},
      {"0 in 3: two off is not asked for 3", 0, 7, PriceMonth(0, 3, {2}), false, 0},
      // Remainders follow the dividend: below 0 they are negative and in no set.
      {"0 in 12 with remainder 10 wanted", 0, 7, PriceMonth(0, 12, {10}), false, 0},
      {"bar -13 in 12", -13, 7, PriceMonth(0, 12, {0}), true, 0.6L},
      {"a negative divisor", 13, 7, PriceMonth(0, -12, {1}), true, 1.0L},
      {"divisor 0", 13, 7, PriceMonth(0, 0, {0}), false, 0},
      {"month 7 in 3: remainder 1", 100, 7, PriceMonth(1, 3, {1}), true, 1.0L},
      {"month 8 in 3, remainder 0 wanted: months have no neighbours", 100, 8, PriceMonth(1, 3, {0}), false, 0},
      {"a bar without a month", 100, -1, PriceMonth(1, 3, {0, 1, 2}), false, 0},
      {"source 2", 12, 7, PriceMonth(2, 12, {0}), false, 0},
      {"the largest bar", std::numeric_limits<std::int32_t>::max(), 7, PriceMonth(0, 100, {47 + 3}), true, 0.2L},
  };
  for (const Case& c : cases) {
    PriceSamples s;
    s.Feed.Bar = c.bar;
    s.Feed.Month = c.month;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    EXPECT_EQ(out.Strength, c.strength) << c.name;
    EXPECT_EQ(out.OutEvent.ExactMoment, c.occurs ? s.Args.EventT : kUndefined) << c.name;
  }
}

TEST(PriceMonth, NoFeedOrNoBar) {
  PriceSamples s;
  s.Feed.Bar = -1;
  // Divisor 1 leaves remainder 0 for any number, -1 included, so the refusal can only come from
  // the absent bar.
  EXPECT_FALSE(s.Evaluate(PriceMonth(0, 1, {0})));
  s.Args.DataFeed = nullptr;
  s.Feed.Bar = 12;
  EXPECT_FALSE(s.Evaluate(PriceMonth(0, 1, {0})));
  EXPECT_TRUE(s.Feed.Calls.empty());
}

// Without an event date, shifted by a zone: the local hours exist, the weekday (which needs the
// year) does not.
TEST(PriceDate, AShiftedUndefinedMomentHasAnHourButNoWeekday) {
  // The test does not say which hour results, just that exactly one of the 24 holds it: hours
  // neither overlap nor leave a gap there.
  int hoursHeld = 0;
  for (std::int32_t hour = 1; hour <= 24; ++hour) {
    PriceSamples s;
    s.Args.EventT = kUndefined;
    s.Args.ZoneHours = 5;
    if (s.Evaluate(PriceDate(1, -1, hour))) ++hoursHeld;
  }
  EXPECT_EQ(hoursHeld, 1);
  for (std::int32_t weekday = 1; weekday <= 7; ++weekday) {
    PriceSamples s;
    s.Args.EventT = kUndefined;
    s.Args.ZoneHours = 5;
    EXPECT_FALSE(s.Evaluate(PriceDate(1, weekday, -1))) << weekday;
  }
}

}  // namespace
}  // namespace natalfit::events
