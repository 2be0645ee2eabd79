// Decisions of the price types: a bar's condition, a bar's parameters at a weekday and hour,
// and the bar's count or month in a cycle. Each needs a price data feed; without one, or
// without a bar at the event moment, none occurs.
#include <cstdint>
#include <limits>
#include <optional>

#include "ephemeris/chart_helpers.h"
#include "events/data_feed.h"
#include "events/evaluator_state.h"
#include "events/local_date.h"
#include "foundation/point_set.h"

namespace natalfit::events {

using foundation::PointSet;

namespace {

constexpr PointSet MakeSimpleBarConditions() {
  PointSet s{8};
  s += PointSet::Range(15, 27);
  s += PointSet::Range(37, 40);
  s += PointSet::Range(45, 48);
  s += PointSet::Range(57, 66);
  s += PointSet::Range(69, 80);
  s += PointSet::Range(82, 110);
  return s;
}

// The condition codes that a feed answers without a selector or parameter.
constexpr PointSet SimpleBarConditions = MakeSimpleBarConditions();

// The bar `offset` bars before the current one; none when no 32-bit bar number holds it.
std::optional<std::int32_t> BarBefore(std::int32_t current, std::int32_t offset) {
  const std::int64_t i = static_cast<std::int64_t>(current) - offset;
  if (i < std::numeric_limits<std::int32_t>::min() || i > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(i);
}

// n mod divisor in the set; the remainder has the sign of n and a negative one is in no set.
bool RemainderIn(std::int64_t n, std::int32_t divisor, const PointSet& set) {
  const std::int64_t r = n % divisor;
  return r >= 0 && r <= PointSet::kMaxMember && set.Contains(static_cast<int>(r));
}

}  // namespace

bool EvaluatePriceBar(TEvaluator& ev) {
  const SePriceBar* pf = ev.Fields<SePriceBar>();
  TDataFeed* feed = ev.Args.DataFeed;
  if (pf == nullptr || feed == nullptr) return false;
  const SePriceBar f = *pf;
  const std::int32_t n = feed->CurrentBar();
  if (n == -1) return false;
  const std::optional<std::int32_t> i = BarBefore(n, f.PRICE0);
  if (!i) return false;
  bool occurs;
  if (f.PRICE3.Kind != 4 && f.PRICE3.A == 0 && SimpleBarConditions.Contains(f.PRICE5) && f.PRICE2 == 0) {
    occurs = feed->SimpleCondition(*i, f.PRICE5);
    if (occurs) ev.Out.Strength = 1.0;
  } else {
    long double value = 0;
    occurs = feed->BarValue(*i, f.PRICE2, f.PRICE5, f.PRICE3, value);
    if (occurs) ev.Out.Strength = value;
  }
  if (occurs) ev.Out.OutEvent.ExactMoment = ev.Args.EventT;
  return occurs;
}

bool EvaluatePriceDate(TEvaluator& ev) {
  const SePriceDate* pf = ev.Fields<SePriceDate>();
  TDataFeed* feed = ev.Args.DataFeed;
  if (pf == nullptr || feed == nullptr) return false;
  const SePriceDate f = *pf;
  ev.Out.Strength = 0;
  if (f.PRICE8 != -1 || f.PRICE9 != -1) {
    const LocalDate date = LocalDateAt(ev.Args.EventT, ev.Args.ZoneHours);
    // A date without a year has no weekday.
    if (f.PRICE8 != -1 && (!date.Year || f.PRICE8 != ephemeris::IsoWeekday(*date.Year, date.Month, date.Day))) {
      return false;
    }
    if (f.PRICE9 != -1) {
      const double h = date.Hours;
      const bool inHour = (f.PRICE9 - 1.0 <= h && h < f.PRICE9) || (h == 24.0 && f.PRICE9 == 24);
      if (!inHour) return false;
    }
  }
  const std::int32_t n = feed->CurrentBar();
  if (n == -1) return false;
  const std::optional<std::int32_t> i = BarBefore(n, f.PRICE1);
  if (!i) return false;

  long double sum = 0;
  const auto test = [&](bool (TDataFeed::*op)(std::int32_t, const PriceParam&, long double&), const PriceParam& p) {
    long double value = 0;
    const bool holds = (feed->*op)(*i, p, value);
    if (!PriceParamActive(p)) return true;
    if (!holds) return false;
    sum += value;
    return true;
  };
  if (!test(&TDataFeed::FirstParamTest, f.PRICE3) || !test(&TDataFeed::SecondParamTest, f.PRICE5) ||
      !test(&TDataFeed::ThirdParamTest, f.PRICE7)) {
    return false;
  }
  ev.Out.Strength = sum / 3;
  ev.Out.OutEvent.ExactMoment = ev.Args.EventT;
  return true;
}

bool EvaluatePriceMonth(TEvaluator& ev) {
  const SePriceMonth* pf = ev.Fields<SePriceMonth>();
  TDataFeed* feed = ev.Args.DataFeed;
  if (pf == nullptr || feed == nullptr) return false;
  const SePriceMonth f = *pf;
  ev.Out.Strength = 0;
  const std::int32_t n = feed->CurrentBar();
  if (n == -1 || f.PR_M1 == 0) return false;
  const std::int32_t m = f.PR_M1;
  const auto near = [&](std::int64_t k) { return RemainderIn(n + k, m, f.PR_M2) || RemainderIn(n - k, m, f.PR_M2); };
  long double strength = 0;
  if (f.PR_M0 == 0) {
    if (RemainderIn(n, m, f.PR_M2)) {
      strength = 1.0;
    } else if (m != 2 && near(1)) {
      strength = 0.6L;
    } else if (m != 2 && m != 3 && near(2)) {
      strength = 0.4L;
    } else if (m != 2 && m != 3 && m != 4 && near(3)) {
      strength = 0.2L;
    } else {
      return false;
    }
  } else if (f.PR_M0 == 1) {
    const std::int32_t month = feed->BarMonth(n);
    if (month == -1 || !RemainderIn(month, m, f.PR_M2)) return false;
    strength = 1.0;
  } else {
    return false;
  }
  ev.Out.Strength = strength;
  ev.Out.OutEvent.ExactMoment = ev.Args.EventT;
  return true;
}

}  // namespace natalfit::events
