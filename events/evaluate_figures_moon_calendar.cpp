// Decisions of the aspect-figure, calendar, void-of-course, Moon's next aspect, planetary-hour,
// pair-series and before/after types.
#include <array>
#include <cstdint>
#include <numbers>
#include <optional>

#include "ephemeris/chart_helpers.h"
#include "events/aspect_figures.h"
#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "events/local_date.h"
#include "events/moon_in_sign.h"
#include "events/pair_series.h"
#include "foundation/angles.h"
#include "foundation/chart_objects.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"

namespace natalfit::events {

using foundation::kChartObjectCount;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;

namespace {

using AllPositions = std::array<double, kChartObjectCount>;

// The 40 values of one coordinate at sample k of a side; none for a side other than 0 and 1.
std::optional<AllPositions> PositionsAt(const TEvaluator& ev, std::uint8_t side, int k, std::uint8_t kind) {
  // The sides are 0 (natal) and 1 (transit); the side comes straight from a record, so it is
  // checked before it reaches Value.
  if (side > 1) return std::nullopt;
  AllPositions p{};
  for (int obj = 0; obj < kChartObjectCount; ++obj) {
    const std::optional<double> v = ev.Value(side, k, kind, obj);
    // One absent object discards the whole set, so callers can index the array without testing
    // entries.
    if (!v) return std::nullopt;
    p[static_cast<std::size_t>(obj)] = *v;
  }
  return p;
}

// The calendar value that DAY1 selects (weekday, day of the month, month); a date without a
// year has no weekday.
std::optional<int> CalendarValue(std::uint8_t selector, const LocalDate& date) {
  switch (selector) {
    case 0:
      if (!date.Year) return std::nullopt;
      return ephemeris::IsoWeekday(*date.Year, date.Month, date.Day);
    case 1:
      return date.Day;
    default:
      return date.Month;
  }
}

int CalendarTarget(const SeCalendar& f) {
  switch (f.DAY1) {
    case 0:
      return f.DAY2;
    case 1:
      return f.DAY3;
    default:
      return f.DAY4;
  }
}

// The rulers are the bodies 0..9; anything else in a record (a record nothing filled) is no ruler.
bool IsRuler(std::uint8_t r) { return r < foundation::kBodyCount; }

// A new hour (or day) of the wanted ruler began between transit records 2 and 3; start2 must be
// defined and start3 lie in [EventT, EventT + window).
bool RulerPeriodBegan(const TEvaluator& ev, double start2, double start3, double windowSteps) {
  const double t = ev.Args.EventT;
  // The window is closed at its start and open at its end, so with windowSteps 1 a period starting
  // exactly one step later belongs to the next step, not to both.
  return start2 != kUndefined && t <= start3 && start3 < t + windowSteps * ev.Args.TransitStepDays * foundation::DAY;
}

}  // namespace

bool EvaluateAspectFigure(TEvaluator& ev) {
  const SeAspectFigure* pf = ev.Fields<SeAspectFigure>();
  if (pf == nullptr) return false;
  const SeAspectFigure f = *pf;
  // F5 counts figures from 1, hence the bounds here and the - 1 in the table lookup below.
  if (f.F5 < 1 || f.F5 > kAspectFigureCount || f.F7 > 1) return false;
  const std::uint8_t kind = f.F7 == 0 ? ckLongitude : ckHelioLongitude;
  const std::optional<double> p = ev.Value(f.F1, 2, kind, f.F2);
  const std::optional<AllPositions> partners = PositionsAt(ev, f.F3, 2, kind);
  if (!p || !partners) return false;
  return FindFigure(AspectFigures[static_cast<std::size_t>(f.F5 - 1)], *partners, f.F4, *p, f.F6, ev.Out.Strength,
                    ev.Args.Config());
}

bool EvaluateCalendar(TEvaluator& ev) {
  const SeCalendar* pf = ev.Fields<SeCalendar>();
  if (pf == nullptr) return false;
  const SeCalendar f = *pf;
  if (ev.Work.Mode == 0) {
    if (f.DAY1 > 3) return false;
    const LocalDate now = LocalDateAt(ev.Args.EventT, ev.Args.ZoneHours);
    if (f.DAY1 == 3) {
      std::int32_t minute = foundation::Round(now.Hours * 60);
      if (minute == 1440) minute = 1439;
      return f.DAY5 <= minute && minute <= f.DAY6;
    }
    return CalendarValue(f.DAY1, now) == CalendarTarget(f);
  }
  if (ev.Work.Mode != 1 || f.DAY1 > 2) return false;
  const LocalDate now = LocalDateAt(ev.Args.EventT, ev.Args.ZoneHours);
  if (CalendarValue(f.DAY1, now) != CalendarTarget(f)) return false;
  const double before = ev.Args.EventT - ev.Args.TransitStepDays * foundation::DAY;
  const std::optional<int> earlier = CalendarValue(f.DAY1, LocalDateAt(before, ev.Args.ZoneHours));
  // A weekday that cannot be told is no change to the wanted one.
  if (!earlier || *earlier == CalendarTarget(f)) return false;
  // The universal moment of the local midnight that began the new day; a day without a year
  // has none.
  ev.Out.OutEvent.ExactMoment =
      now.Year ? foundation::DateToT(*now.Year, now.Month, now.Day, 0.0) - ev.Args.ZoneHours * foundation::DAY / 24
               : kUndefined;
  return true;
}

// Looks for a listed object that passes VoidOfCourseTest with the Moon's positions at samples 2
// and 3; the first one found ends the void. An empty list therefore leaves the Moon void.
bool EvaluateVoidOfCourse(TEvaluator& ev) {
  const SeVoidOfCourse* pf = ev.Fields<SeVoidOfCourse>();
  if (pf == nullptr) return false;
  const SeVoidOfCourse f = *pf;
  // Another side tests no object: the Moon then counts as void.
  if (f.VC0 > 1) return true;
  const std::optional<AllPositions> now = PositionsAt(ev, f.VC0, 2, ckLongitude);
  const std::optional<AllPositions> later = PositionsAt(ev, f.VC0, 3, ckLongitude);
  if (!now || !later) return false;
  const double m0 = (*now)[foundation::obMoon];
  const double m1 = (*later)[foundation::obMoon];
  for (int j = 0; j < kChartObjectCount; ++j) {
    // The Moon is passed over even when VC1 lists it, as it can't be tested against itself.
    if (j == foundation::obMoon || !f.VC1.Contains(j)) continue;
    const auto i = static_cast<std::size_t>(j);
    if (VoidOfCourseTest(f.VC2, m0, m1, (*now)[i], (*later)[i])) return false;
  }
  return true;
}

bool EvaluateMoonNextAspect(TEvaluator& ev) {
  const SeMoonNextAspect* pf = ev.Fields<SeMoonNextAspect>();
  if (pf == nullptr) return false;
  const SeMoonNextAspect f = *pf;
  const std::optional<AllPositions> now = PositionsAt(ev, f.MA1, 2, ckLongitude);
  std::optional<AllPositions> later = PositionsAt(ev, f.MA1, 3, ckLongitude);
  if (!now || !later) return false;
  // Points carried round by the daily rotation stand still over the step.
  for (int obj = foundation::obCusp1; obj <= foundation::obCusp1 + 11; ++obj) {
    (*later)[static_cast<std::size_t>(obj)] = (*now)[static_cast<std::size_t>(obj)];
  }
  for (int obj : {35, 36, 38, 39}) (*later)[static_cast<std::size_t>(obj)] = (*now)[static_cast<std::size_t>(obj)];
  const double moon = (*now)[foundation::obMoon];
  // A Moon with the same longitude at both samples has no motion to search along, so the search is
  // not started.
  if (moon == (*later)[foundation::obMoon] || moon == kUndefined) return false;

  std::uint8_t obj = 0;
  std::uint8_t aspect = 0;
  const bool found = MoonAspectInSign(*now, *later, f.MA2, f.MA3A * PointSet::Range(0, 9), PointSet::Range(1, 5), f.MA3,
                                      f.MA5, f.MA1, f.MA4, ev.Args.NatalSample(2), ev.Args.NatalSample(3),
                                      ev.Args.TransitRecord(2), ev.Args.TransitRecord(3), obj, aspect, ev.Args.Config());
  if (!found) return false;
  // The output record must already hold the SeMoonNextAspect alternative, or std::get throws. The
  // requested sets are replaced by the one object and one aspect found.
  SeMoonNextAspect& out = std::get<SeMoonNextAspect>(ev.Out.OutEvent.Fields);
  out.MA3 = PointSet{obj};
  out.MA5 = PointSet{aspect};
  return true;
}

// PL_HOURS2 chooses between the ruler of the hour, matched against a set, and the ruler of the
// day, matched against one body. Mode 0 tests record 2; mode 1 tests record 3 and requires its
// period to have started within the window. Other values leave the result false.
bool EvaluatePlanetaryHour(TEvaluator& ev) {
  const SePlanetaryHour* pf = ev.Fields<SePlanetaryHour>();
  if (pf == nullptr) return false;
  const SePlanetaryHour f = *pf;
  ev.Out.Strength = 0;
  const PositionsRecord& r2 = ev.Args.TransitRecord(2);
  const PositionsRecord& r3 = ev.Args.TransitRecord(3);
  bool occurs = false;
  if (f.PL_HOURS2 == 0) {
    if (ev.Work.Mode == 0) {
      occurs = IsRuler(r2.HourRuler) && f.PL_HOURS1.Contains(r2.HourRuler);
    } else if (ev.Work.Mode == 1) {
      occurs = IsRuler(r3.HourRuler) && f.PL_HOURS1.Contains(r3.HourRuler) &&
               RulerPeriodBegan(ev, r2.HourStart, r3.HourStart, 1.0);
      // The change happened when the new hour began, at the start record 3 holds.
      if (occurs) ev.Out.OutEvent.ExactMoment = r3.HourStart;
    }
  } else if (f.PL_HOURS2 == 1) {
    if (ev.Work.Mode == 0) {
      occurs = IsRuler(r2.DayRuler) && r2.DayRuler == f.PL_HOURS3;
    } else if (ev.Work.Mode == 1) {
      // The day ruler gets a window of 1.2 steps against 1.0 for the hour: with a one-day step, a
      // day starting 1.1 days after EventT is still accepted.
      occurs = IsRuler(r3.DayRuler) && r3.DayRuler == f.PL_HOURS3 &&
               RulerPeriodBegan(ev, r2.DayStart, r3.DayStart, 1.2);
      if (occurs) ev.Out.OutEvent.ExactMoment = r3.DayStart;
    }
  }
  if (occurs) ev.Out.Strength = 1.0;
  return occurs;
}

bool EvaluatePairSeries(TEvaluator& ev) {
  const SePairSeries* pf = ev.Fields<SePairSeries>();
  if (pf == nullptr) return false;
  const SePairSeries f = *pf;
  ev.Out.Strength = 0;
  // No series loaded at start-up counts as no instance.
  if (ev.Args.PairSeries == nullptr || ev.Args.PairSeries->Records.empty()) return false;
  double v = ev.Args.PairSeries->PairSeriesValue(f.METR2, f.METR3, ev.Args.EventT);
  // The raw value is stored before the undefined test, so on that failure the strength holds
  // kUndefined instead of the 0 set earlier.
  ev.Out.Strength = v;
  if (v == kUndefined) return false;
  // Reducing before the multiplication matters when METR4 is not whole: 370 with a factor of 0.5
  // gives 5 after reduction but 185 without it.
  if (f.METR5 == 1) v = ModReal(360, v);
  const double a = ModReal(360, v * f.METR4) * std::numbers::pi / 180;
  if (f.METR11 == 0) {
    ev.Out.Strength = SinNorm(a);
  } else if (f.METR11 == 1) {
    ev.Out.Strength = CosNorm(a);
  } else {
    // For other METR11 values the strength is the angle itself in radians, from 0 up to a full
    // turn, not a normalised wave.
    ev.Out.Strength = a;
  }
  return true;
}

bool EvaluateBeforeAfter(TEvaluator& ev) {
  const SeBeforeAfter* pf = ev.Fields<SeBeforeAfter>();
  if (pf == nullptr) return false;
  const SeBeforeAfter f = *pf;
  const double t = ev.Args.EventT;
  if (t == kUndefined) return false;
  bool occurs = false;
  // The exact moment counts as before, and the test for after is strict, so for a defined time
  // just one of the two holds.
  if (f.IMPORTANT_T1 == 0) occurs = t <= f.IMPORTANT_T2;
  if (f.IMPORTANT_T1 == 1) occurs = t > f.IMPORTANT_T2;
  // Strength is written on an occurrence and otherwise left as it was on entry.
  if (occurs) ev.Out.Strength = 1.0;
  return occurs;
}

}  // namespace natalfit::events
