/*
 * Derives a chart for the moment T from a natal chart. DynamicChart first completes the base
 * positions, then ReturnSearch walks back from T to the latest return and computes the return
 * chart there, and finally one method fills Result by progression, direction, key arc or moving
 * point. The steps share one DynamicChartWork, each reading what the earlier ones left in
 * BaseChart and ReturnChart, so their order is fixed. Undefined values mark what could not be
 * computed.
 */
#include "events/dynamic_chart.h"

#include <cmath>
#include <cstddef>

#include "ephemeris/chart_engine.h"
#include "ephemeris/chart_helpers.h"
#include "ephemeris/house_positions.h"
#include "ephemeris/houses.h"
#include "foundation/person_record.h"
#include "foundation/time_scale.h"

namespace natalfit::events {

namespace {

using foundation::CompactChartRecord;
using foundation::ObjectFlags;
using foundation::PersonRecord;

constexpr std::size_t kObjects = foundation::kChartObjectCount;
constexpr std::size_t kFirstCusp = foundation::obCusp1;
constexpr std::size_t kMidheaven = foundation::obCusp10;

// A value the searches and the arithmetic may use: computed and finite.
bool Usable(double x) { return x != kUndefined && std::isfinite(x); }

// x reduced into [0, 360), or undefined when x is not finite.
double Reduced(double x) { return std::isfinite(x) ? ModReal(360, x) : kUndefined; }

bool ValidObject(std::int32_t obj) { return obj >= 0 && obj < static_cast<std::int32_t>(kObjects); }

std::int32_t EffectiveReturnKind(std::int32_t kind) { return kind >= rkSolar && kind <= rkDaily ? kind : rkNone; }

// Years of `TropicalYear` days between two moments.
double YearsBetween(double from, double to) { return (to - from) / (foundation::TropicalYear * DAY); }

// The chart's person part and flags without a moment or any value: what a failed search leaves.
ChartRecord UnfilledChart(const ChartRecord& chart) {
  ChartRecord c;
  c.Person = chart.Person;
  c.Name = chart.Name;
  c.ComputeFlags = chart.ComputeFlags;
  c.T = kUndefined;
  return c;
}

struct ReturnKindRow {
  double StepDays;
  bool Slow;
  bool Fine;
};

// The first step must be small against the cycle searched, or a crossing could slip between two
// samples. The Sun covers about 30 degrees in 30 days, but a house position runs through the whole
// circle in a day, so those kinds start at half an hour.
ReturnKindRow KindRow(std::int32_t kind) {
  switch (kind) {
    case rkSolar:
    case rkSolarSidereal: return {30.0, false, false};
    case rkNewOrFullMoon:
    case rkLunarQuarter: return {1.0, true, false};
    case rkSunOnAscendant:
    case rkSunOnMidheaven:
    case rkMoonOnAscendant:
    case rkMoonOnMidheaven: return {1.0 / 48.0, true, true};
    default: return {2.0, true, false};
  }
}

// Moon minus Sun at t, unreduced; undefined unless both are known.
double Elongation(const PersonRecord& place, double t, const Settings& settings) {
  const double lon = foundation::BirthLongitude(place);
  const double lat = foundation::BirthLatitude(place);
  const double moon = ephemeris::BodyValueAt(foundation::obMoon, foundation::cvLon, t, lon, lat, settings);
  const double sun = ephemeris::BodyValueAt(foundation::obSun, foundation::cvLon, t, lon, lat, settings);
  if (!Usable(moon) || !Usable(sun)) return kUndefined;
  return moon - sun;
}

// The walk of both searches: back by `step` until target lies between the values at the two ends,
// then again from just after the interpolated moment with the step divided by `shrink`. The slow
// search restarts one old step after that moment, the fast one a new step after it.
double RootSearch(const SearchValue& value, const PersonRecord& place, double tolerance, double shrink,
                  bool restartOldStep, double target, double start, double step) {
  // Written as !(step > 0.0) so that a NaN step is refused too.
  if (!Usable(target) || !Usable(start) || !(step > 0.0) || !std::isfinite(step)) return kUndefined;
  double t = start;
  double a = value(place, t);
  // computed counts the calls of value, the first one included; the search gives up at
  // kMaxSearchSteps.
  for (int computed = 1; computed < kMaxSearchSteps; ++computed) {
    const double b = value(place, t - step);
    if (!Usable(a) || !Usable(b)) return kUndefined;
    if (foundation::IsBetween(a, target, b)) {
      const double r = foundation::InterpolateFromAngle(t, t - step, a, b, target);
      if (!std::isfinite(r)) return kUndefined;
      if (step < tolerance) return r;
      const double old = step;
      step /= shrink;
      // The interpolated moment may lie slightly before or after the true one, so the walk
      // restarts later than r to have the crossing behind it again. In the fast search a 30-day
      // step becomes 6 days and the walk resumes at r + 6 days.
      t = r + (restartOldStep ? old : step);
      if (++computed >= kMaxSearchSteps) break;
      a = value(place, t);
    } else {
      t -= step;
      a = b;  // the value at the new t, already computed
    }
  }
  return kUndefined;
}

}  // namespace

double BackwardRootSearch(const SearchValue& value, const PersonRecord& place, bool fine, double target,
                          double start, double step) {
  // The step is divided by 5 until it is below the tolerance: 30 days shrink to under a second
  // after ten divisions.
  const double tolerance = fine ? DAY / 43200.0 : DAY / 86400.0;
  return RootSearch(value, place, tolerance, 5.0, false, target, start, step);
}

double BackwardRootSearchSlow(const SearchValue& value, const PersonRecord& place, bool fine, double target,
                              double start, double step) {
  // Fine means one second, otherwise six. A first step of half an hour falls below one second
  // after eight divisions by 2.7.
  const double tolerance = fine ? DAY / 86400.0 : DAY / 14400.0;
  return RootSearch(value, place, tolerance, 2.7, true, target, start, step);
}

SearchValue ReturnValue(std::int32_t kind, const Settings& settings) {
  // The functions built here hold their own copy of settings, so they may outlive the caller's.
  auto body = [settings](std::uint8_t obj, std::uint8_t valueKind) -> SearchValue {
    return [settings, obj, valueKind](const PersonRecord& place, double t) {
      return ephemeris::BodyValueAt(obj, valueKind, t, foundation::BirthLongitude(place),
                                    foundation::BirthLatitude(place), settings);
    };
  };
  auto sidereal = [settings](std::uint8_t obj) -> SearchValue {
    return [settings, obj](const PersonRecord& place, double t) {
      return ephemeris::BodySiderealLongitudeAt(obj, t, foundation::BirthLongitude(place),
                                                foundation::BirthLatitude(place), settings);
    };
  };
  // Multiplying the elongation folds several phases onto one target. With harmonic 2 new moon (0)
  // and full moon (180, doubled 360) both reduce to 0; with harmonic 4 the quarters at 90 and 270
  // do as well.
  auto phase = [settings](double harmonic, bool reduce) -> SearchValue {
    return [settings, harmonic, reduce](const PersonRecord& place, double t) {
      const double e = Elongation(place, t, settings);
      if (!Usable(e)) return kUndefined;
      return reduce ? Reduced(harmonic * e) : e;
    };
  };
  auto housePosition = [settings](std::uint8_t obj) -> SearchValue {
    return [settings, obj](const PersonRecord& place, double t) {
      const double h = ephemeris::BodyValueAt(obj, foundation::cvHousePos, t, foundation::BirthLongitude(place),
                                              foundation::BirthLatitude(place), settings);
      return Usable(h) ? ModReal(360, h) : kUndefined;
    };
  };
  switch (kind) {
    case rkSolar: return body(foundation::obSun, foundation::cvLon);
    case rkSolarSidereal: return sidereal(foundation::obSun);
    case rkLunar: return body(foundation::obMoon, foundation::cvLon);
    case rkLunarPhase: return phase(1.0, true);
    case rkNewMoon: return phase(1.0, false);
    case rkMercury: return body(foundation::obMercury, foundation::cvLon);
    case rkMercurySidereal: return sidereal(foundation::obMercury);
    case rkVenus: return body(foundation::obVenus, foundation::cvLon);
    case rkVenusSidereal: return sidereal(foundation::obVenus);
    case rkNewOrFullMoon: return phase(2.0, true);
    case rkLunarQuarter: return phase(4.0, true);
    case rkSunOnAscendant:
    case rkSunOnMidheaven: return housePosition(foundation::obSun);
    case rkMoonOnAscendant:
    case rkMoonOnMidheaven: return housePosition(foundation::obMoon);
    // Kinds without a search get an empty function, so ReturnSearch must deal with rkNone and
    // rkDaily before it asks.
    default: return {};
  }
}

bool AnyHouseItemOn(const ObjectFlags& flags) {
  for (std::size_t i = kFirstCusp; i <= foundation::obCusp12; ++i) {
    if (flags[i] != 0) return true;
  }
  for (const std::size_t i : {foundation::obFortune, foundation::obLotMarsSaturn, foundation::obEastPoint,
                              foundation::obVertex}) {
    if (flags[i] != 0) return true;
  }
  return false;
}

bool ReturnSearch(DynamicChartWork& work, const ChartRecord& chart, const PersonRecord& person, double T,
                  const Settings& settings) {
  const std::int32_t kind = EffectiveReturnKind(work.ReturnType);
  // Without a return this succeeds and leaves ReturnChart as the caller prepared it, a copy of the
  // base chart.
  if (kind == rkNone) return true;
  if (!Usable(T) || !Usable(chart.T)) {
    work.ReturnChart = UnfilledChart(chart);
    return false;
  }
  const bool atPerson = work.ReturnPlace == 1;
  // The return chart stands at the Person's place with ReturnPlace 1, the daily chart included:
  // the work record means that place for every kind, as kinds 1..15 have it.
  const auto placeReturnChart = [&] {
    if (!atPerson) return;
    work.ReturnChart.Person.Latitude = person.Latitude;
    work.ReturnChart.Person.Longitude = person.Longitude;
    work.ReturnChart.Person.BirthExtra = person.BirthExtra;
  };
  if (kind == rkDaily) {
    work.ReturnChart = chart;
    placeReturnChart();
    // Whole days only, so the clock time of birth is kept: with T 10.75 days after the chart, the
    // daily chart stands at 10 days.
    const double days = static_cast<double>(foundation::Trunc64((T - chart.T) / DAY));
    work.ReturnChart.T = chart.T + days * DAY;
    ephemeris::CalculateChart(work.ReturnChart, ephemeris::kCivilFromDate, settings);
    return true;
  }

  const SearchValue value = ReturnValue(kind, settings);
  const ReturnKindRow row = KindRow(kind);
  double target = 0.0;
  switch (kind) {
    case rkSolar: target = chart.Lon[foundation::obSun]; break;
    case rkNewMoon:
    case rkNewOrFullMoon:
    case rkLunarQuarter:
    case rkSunOnAscendant:
    case rkMoonOnAscendant: target = 0.0; break;
    case rkSunOnMidheaven:
    // House positions count 30 degrees a house from the ascendant, so the tenth cusp is 9 * 30 =
    // 270.
    case rkMoonOnMidheaven: target = 270.0; break;
    // Taken from the same function the search will call, at the chart's own moment and place, so
    // both sides are measured alike.
    default: target = value(chart.Person, chart.T);
  }
  // The walk starts 30 seconds before T, so a return exactly at T is passed over for an earlier
  // one.
  const double start = T - DAY / 2880.0;
  const double step = row.StepDays * DAY;
  const double found = row.Slow
                           ? BackwardRootSearchSlow(value, chart.Person, row.Fine, target, start, step)
                           : BackwardRootSearch(value, atPerson ? person : chart.Person, row.Fine, target, start, step);
  if (!Usable(found)) {
    work.ReturnChart = UnfilledChart(chart);
    return false;
  }
  work.ReturnChart = chart;
  // The copy comes first, because it would overwrite the place and the moment set after it.
  placeReturnChart();
  work.ReturnChart.T = found;
  ephemeris::CalculateChart(work.ReturnChart, ephemeris::kCivilFromDate, settings);
  return true;
}

namespace {

// The moment of the progressed chart; undefined without a time function or a usable answer.
double ProgressedMoment(const TTimeFunction& timeFunction, const DynamicChartWork& work, const PersonRecord& person,
                        std::int32_t timeKey, double T, double timeParam) {
  if (!timeFunction) return kUndefined;
  double aux = kUndefined;
  // The time function is given the return moment as its base, so the return chart must already be
  // in place.
  const double tp = timeFunction(work.ReturnChart.Person, person, timeKey, work.ReturnChart.T, T, timeParam, 0, aux);
  return Usable(tp) ? tp : kUndefined;
}

void KeepFlagsCompact(CompactChartRecord& result, const ChartRecord& chart) {
  // Result keeps the flags that were asked for, even when the chart was computed with helper
  // objects added.
  const ObjectFlags flags = result.ComputeFlags;
  foundation::CompactChart(result, chart);
  result.ComputeFlags = flags;
}

// Result.Lon[i] := the return chart's Lon[i] moved by arc, for each wanted object with a base position.
void ShiftWanted(DynamicChartWork& work, double arc) {
  for (std::size_t i = 0; i < kObjects; ++i) {
    if (work.Result.ComputeFlags[i] == 0 || work.BaseChart.Lon[i] == kUndefined) continue;
    const double from = work.ReturnChart.Lon[i];
    work.Result.Lon[i] = Usable(from) ? Reduced(from + arc) : kUndefined;
  }
}

// The two lots from the result's own positions, by day and night as the settings ask.
void ProgressedLots(CompactChartRecord& result, const Settings& settings) {
  const auto& lon = result.Lon;
  // Ascendant 100, Moon 50 and Sun 200 give -50, so 310 by day; by night the two swap places and
  // give 250.
  auto lot = [&lon](double plus, double minus) {
    const double asc = lon[kFirstCusp];
    if (!Usable(asc) || !Usable(plus) || !Usable(minus)) return kUndefined;
    return Reduced(asc + plus - minus);
  };
  // With NightLotsReversed 0 the day form holds at all hours; 1 decides by the Sun's house, and
  // any other value leaves the lots as they came.
  bool dayForm = true;
  if (settings.NightLotsReversed == 1) {
    const int sunHouse =
        CuspsDefinedValues(lon) && Usable(lon[foundation::obSun]) ? HouseOfValues(lon, lon[foundation::obSun], settings)
                                                                   : 0;
    // Houses 7 to 12 lie above the horizon. House 0, an unknown one, takes the night form.
    dayForm = sunHouse >= 7 && sunHouse <= 12;
  } else if (settings.NightLotsReversed != 0) {
    return;
  }
  const double moon = lon[foundation::obMoon], sun = lon[foundation::obSun];
  const double mars = lon[foundation::obMars], saturn = lon[foundation::obSaturn];
  if (result.ComputeFlags[foundation::obFortune] != 0) {
    result.Lon[foundation::obFortune] = dayForm ? lot(moon, sun) : lot(sun, moon);
  }
  if (result.ComputeFlags[foundation::obLotMarsSaturn] != 0) {
    result.Lon[foundation::obLotMarsSaturn] = dayForm ? lot(mars, saturn) : lot(saturn, mars);
  }
}

void Progression(DynamicChartWork& work, const ChartRecord& natalChart, const PersonRecord& person, double T,
                 const Settings& settings) {
  const ProgressionParams& p = work.Progression;
  ChartRecord& progressed = work.ProgressedChart;
  progressed.ComputeFlags = work.Result.ComputeFlags;
  // ProgressedLots rebuilds the lots from other positions at the end, so those must be computed
  // even when nobody asked for them.
  if (progressed.ComputeFlags[foundation::obFortune] != 0) {
    progressed.ComputeFlags[kFirstCusp] = 1;
    progressed.ComputeFlags[foundation::obMoon] = 1;
  }
  if (progressed.ComputeFlags[foundation::obLotMarsSaturn] != 0) {
    progressed.ComputeFlags[foundation::obMars] = 1;
    progressed.ComputeFlags[foundation::obSaturn] = 1;
    progressed.ComputeFlags[kFirstCusp] = 1;
  }
  const double tp = ProgressedMoment(p.TimeFunction, work, person, p.TimeKey, T, p.TimeParam);
  if (tp == kUndefined) return;
  const bool houseItems = AnyHouseItemOn(work.Result.ComputeFlags);
  if (houseItems) {
    // The arc is measured on this object, so the progressed chart must hold it.
    if (ValidObject(p.ArcKey)) progressed.ComputeFlags[static_cast<std::size_t>(p.ArcKey)] = 1;
    progressed.ComputeFlags[kMidheaven] = 1;
  }
  // The person's place counts only without an arc key; otherwise the chart stays at the return
  // chart's place.
  progressed.Person = p.ProgressedPlace == 1 && p.ArcKey == kNoArcKey ? person : work.ReturnChart.Person;
  progressed.T = tp;
  ephemeris::CalculateChart(progressed, ephemeris::kCivilFromDate, settings);
  // Must come before the house positions below, which read RA and Decl from Result.
  KeepFlagsCompact(work.Result, progressed);

  // Mode 0 takes the houses of the natal place and moment, mode 1 those of the person at the
  // progressed moment; other modes keep the positions copied from the progressed chart.
  if (settings.DynamicHousesMode == 0) {
    ephemeris::TopocentricHousePositions(natalChart.Person, work.Result.RA, work.Result.Decl, work.Result.HousePos);
  } else if (settings.DynamicHousesMode == 1) {
    PersonRecord at = person;
    foundation::TToPerson(at, tp);
    ephemeris::TopocentricHousePositions(at, work.Result.RA, work.Result.Decl, work.Result.HousePos);
  }

  if (houseItems && p.ArcKey != kNoArcKey) {
    double arc = kUndefined;
    if (p.ArcKey == kArcOneDegreePerYear) {
      // One degree for each year of life: 30 years after birth the arc is 30.
      arc = YearsBetween(natalChart.T, T);
    } else if (ValidObject(p.ArcKey)) {
      const auto k = static_cast<std::size_t>(p.ArcKey);
      if (Usable(work.ReturnChart.Lon[k]) && Usable(progressed.Lon[k])) {
        arc = AngleDiff(work.ReturnChart.Lon[k], progressed.Lon[k]);
      }
    }
    const double mc = work.ReturnChart.Lon[kMidheaven];
    if (Usable(arc) && Usable(mc)) {
      ephemeris::HouseCusps cusps{};
      for (std::size_t i = 0; i < cusps.size(); ++i) cusps[i] = work.Result.Lon[kFirstCusp + i];
      // Only the midheaven is moved by the arc; the other cusps follow from it for the return
      // chart's place, and so may move by other amounts.
      ephemeris::HousesFromMC(Reduced(mc + arc), work.ReturnChart.Lon[foundation::obSun], work.ReturnChart.T,
                              foundation::BirthLongitude(work.ReturnChart.Person),
                              foundation::BirthLatitude(work.ReturnChart.Person), settings, cusps);
      for (std::size_t i = 0; i < cusps.size(); ++i) work.Result.Lon[kFirstCusp + i] = cusps[i];
      if (settings.HelioCuspMode != 0) {
        for (std::size_t i = kFirstCusp; i <= foundation::obCusp12; ++i) {
          if (Usable(work.Result.Helio[i])) work.Result.Helio[i] = Reduced(work.Result.Helio[i] + arc);
        }
      }
    } else {
      // Cusps that the arc should have moved are not the progressed chart's own.
      for (std::size_t i = kFirstCusp; i <= foundation::obCusp12; ++i) {
        work.Result.Lon[i] = kUndefined;
        work.Result.Helio[i] = kUndefined;
      }
    }
  }
  // Comes last so that the lots use the ascendant after the arc has moved it.
  ProgressedLots(work.Result, settings);
}

void Direction(DynamicChartWork& work, double T) {
  const DirectionParams& d = work.Direction;
  const double arc = YearsBetween(work.ReturnChart.T, T) * d.Rate;
  if (!std::isfinite(arc)) return;
  if (d.DirectionKind == 0) {
    ShiftWanted(work, arc);
  } else if (d.DirectionKind == 1) {
    // The arc is added along the equator: each position goes to right ascension, is moved there
    // and returns to longitude, so the shift in longitude varies from place to place.
    for (std::size_t i = 0; i < kObjects; ++i) {
      if (work.Result.ComputeFlags[i] == 0 || work.BaseChart.Lon[i] == kUndefined) continue;
      const double from = work.ReturnChart.Lon[i];
      if (!Usable(from)) continue;
      work.Result.Lon[i] = ephemeris::RightAscensionToLongitude(ephemeris::LongitudeToRightAscension(from) + arc);
    }
  }
  // At rate 0 nothing moves, so the result is taken from the return chart as it stands, not only
  // its longitudes.
  if (d.Rate == 0.0 && EffectiveReturnKind(work.ReturnType) != rkNone) KeepFlagsCompact(work.Result, work.ReturnChart);
}

void KeyArc(DynamicChartWork& work, const PersonRecord& person, double T, const Settings& settings) {
  const KeyArcParams& p = work.KeyArc;
  if (!ValidObject(p.KeyObject)) return;
  const auto key = static_cast<std::size_t>(p.KeyObject);
  ChartRecord& progressed = work.ProgressedChart;
  // Only the key object is needed, since its motion alone gives the arc for all the others.
  progressed.ComputeFlags.fill(0);
  progressed.ComputeFlags[key] = 1;
  const double tp = ProgressedMoment(p.TimeFunction, work, person, p.TimeKey, T, p.TimeParam);
  if (tp == kUndefined) return;
  progressed.Person = work.BaseChart.Person;
  progressed.T = tp;
  ephemeris::CalculateChart(progressed, ephemeris::kCivilFromDate, settings);
  if (!Usable(work.ReturnChart.Lon[key]) || !Usable(progressed.Lon[key])) return;
  ShiftWanted(work, AngleDiff(work.ReturnChart.Lon[key], progressed.Lon[key]));
}

void MovingPoint(DynamicChartWork& work, double T) {
  const MovingPointParams& p = work.Point;
  const double arc = YearsBetween(work.ReturnChart.T, T) * p.PointRate;
  double& point = work.Result.Lon[foundation::obSun];
  if (p.PointMode == 0) {
    point = Reduced(p.StartLon + arc);
  } else if (p.PointMode == 1 && p.House >= 1 && p.House <= 12) {
    // House 4 with an arc of 10 gives 3 * 30 + 10 = 100, counted in house degrees, which
    // LonToHouseSpace then converts with the return chart.
    const double lon = Reduced((p.House - 1) * 30.0 + arc);
    point = lon == kUndefined ? kUndefined : foundation::LonToHouseSpace(work.ReturnChart, lon);
  }
  // The moving point uses the Sun's slot; the other slots are cleared so that no object is
  // mistaken for part of the result.
  for (std::size_t i = 1; i < kObjects; ++i) work.Result.Lon[i] = kUndefined;
}

}  // namespace

void DynamicChart(DynamicChartWork& work, const ChartRecord& natalChart, const PersonRecord& person, double T,
                  const Settings& settings) {
  foundation::ResetCompactChart(work.SpareCompact);
  work.SpareValues.fill(kUndefined);
  work.BaseChart = natalChart;
  work.ReturnChart = natalChart;

  // Directions work from base positions: the wanted objects the natal chart lacks are computed
  // into the base chart before the return search copies it.
  const std::int32_t method = work.Method;
  // Saved because flags added below serve only this run; BaseChart gets the saved ones back after
  // the search.
  const ObjectFlags baseFlags = work.BaseChart.ComputeFlags;
  if (method >= 1 && method <= 3) {
    ObjectFlags wanted = work.Result.ComputeFlags;
    // KeyArc later reads this object's longitude in ReturnChart, so it must be there even when not
    // requested.
    if (method == 2 && ValidObject(work.KeyArc.KeyObject)) wanted[static_cast<std::size_t>(work.KeyArc.KeyObject)] = 1;
    if (method == 3 && work.Point.PointMode == 1 && work.Point.House >= 1 && work.Point.House <= 12) {
      wanted[static_cast<std::size_t>(17 + work.Point.House)] = 1;
    }
    bool added = false;
    for (std::size_t i = 0; i < kObjects; ++i) {
      if (wanted[i] != 0 && work.BaseChart.ComputeFlags[i] == 0) {
        work.BaseChart.ComputeFlags[i] = wanted[i];
        added = true;
      }
    }
    if (added) {
      ephemeris::CalculateChart(work.BaseChart, ephemeris::kCivilFromDate, settings);
      // ReturnSearch leaves ReturnChart alone when there is no return, so the completed base must
      // be copied here.
      work.ReturnChart = work.BaseChart;
    }
  }
  const bool found = ReturnSearch(work, work.BaseChart, person, T, settings);
  work.BaseChart.ComputeFlags = baseFlags;
  // Cleared only now: wanted was read from its flags above, and the methods below read them again,
  // so they must survive the reset. From here an early return leaves an empty result.
  foundation::ResetCompactChart(work.Result);
  if (!found || !Usable(T) || !Usable(natalChart.T) || !Usable(work.ReturnChart.T)) return;

  switch (method) {
    case 0: Progression(work, natalChart, person, T, settings); break;
    case 1: Direction(work, T); break;
    case 2: KeyArc(work, person, T, settings); break;
    case 3: MovingPoint(work, T); break;
    default: break;
  }
}

}  // namespace natalfit::events
