// Dynamic charts: a return chart (the last moment before a given moment at which a body comes back
// to its natal position, or a lunar phase or an angle contact recurs) and the progressed or directed
// positions derived from it. Moments are T, Julian centuries from JD 2415020.0 (universal time);
// angles in degrees. Everything lives in the caller's work record and the call's locals, so work
// records may be processed on several threads at once.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "events/foundation_names.h"
#include "foundation/records.h"

namespace natalfit::events {

// The moment of the progressed chart for the moment t, given the return chart's person part and
// moment. Supplied by the owner of the work record; reserved is always 0, aux is the function's own
// scratch value (the undefined value on entry). A moment that is undefined or not finite means
// there is no progressed chart.
using TTimeFunction = std::function<double(const foundation::PersonRecord& returnPerson,
                                           const foundation::PersonRecord& person, std::int32_t timeKey,
                                           double returnT, double t, double timeParam, std::int32_t reserved,
                                           double& aux)>;

// ArcKey of a progression: no arc moves the houses, or one degree per year of age.
inline constexpr std::int32_t kNoArcKey = -1;
inline constexpr std::int32_t kArcOneDegreePerYear = 1000000;

// Method 0: progression by a time function.
struct ProgressionParams {
  TTimeFunction TimeFunction;
  double TimeParam = 0.0;
  std::int32_t TimeKey = 0;
  // 1 with ArcKey -1: the progressed chart stands at the place of the Person argument; otherwise at
  // the return chart's place.
  std::int32_t ProgressedPlace = 0;
  // The object 0..39 whose progressed arc moves the houses, kNoArcKey or kArcOneDegreePerYear.
  std::int32_t ArcKey = kNoArcKey;
};

// Method 1: direction at a rate.
struct DirectionParams {
  double Rate = 0.0;  // degrees per year
  std::int32_t DirectionKind = 0;  // 0 in longitude, 1 in right ascension
};

// Method 2: the progressed arc of one key object applied to all.
struct KeyArcParams {
  TTimeFunction TimeFunction;
  double TimeParam = 0.0;
  std::int32_t TimeKey = 0;
  std::int32_t KeyObject = 0;
};

// Method 3: a single moving point.
struct MovingPointParams {
  std::int32_t PointMode = 0;  // 0 from StartLon, 1 from the start of House
  double StartLon = 0.0;
  std::int32_t House = 1;  // 1..12
  double PointRate = 0.0;  // degrees per year
};

// The work record of returns, progressions and directions. The caller sets the kinds, the method's
// parameters and Result's compute flags (the wanted objects); each call overwrites the charts and
// Result's values. Only the parameters of the chosen Method are read.
struct DynamicChartWork {
  // 0 none (the return chart is the natal chart); 1..16 the return kinds; other values count as 0.
  std::int32_t ReturnType = 0;
  // 0 the natal place, 1 the place of the Person argument; other values count as 0.
  std::int32_t ReturnPlace = 0;
  // 0 progression, 1 direction, 2 arc of a key object, 3 moving point; other values: the return
  // chart only.
  std::int32_t Method = 0;
  ProgressionParams Progression;
  DirectionParams Direction;
  KeyArcParams KeyArc;
  MovingPointParams Point;

  foundation::CompactChartRecord Result;
  foundation::CompactChartRecord SpareCompact;
  std::array<double, 10> SpareValues = foundation::UndefinedValues<10>();
  ChartRecord BaseChart;
  ChartRecord ReturnChart;
  ChartRecord ProgressedChart;
};

// The return kinds.
enum TReturnKind : std::int32_t {
  rkNone = 0,
  rkSolar = 1,
  rkSolarSidereal = 2,
  rkLunar = 3,
  rkLunarPhase = 4,
  rkNewMoon = 5,
  rkMercury = 6,
  rkMercurySidereal = 7,
  rkVenus = 8,
  rkVenusSidereal = 9,
  rkNewOrFullMoon = 10,
  rkLunarQuarter = 11,
  rkSunOnAscendant = 12,
  rkSunOnMidheaven = 13,
  rkMoonOnAscendant = 14,
  rkMoonOnMidheaven = 15,
  rkDaily = 16,
};

// The value a search follows: one number at moment t for the place of a person record (decimal
// longitude and latitude from its packed fields). kUndefined when it cannot be computed.
using SearchValue = std::function<double(const foundation::PersonRecord& place, double t)>;

// The most values one search computes: far more than any return of these kinds needs (it covers
// 160 years of 30-day steps, 10 years of 2-day steps and 40 days of half-hour steps).
inline constexpr int kMaxSearchSteps = 2000;

// From start backwards in steps of `step` (T) until target lies between the values at both ends
// of a step, then refined around the interpolated moment with the step cut by 5, until the step is
// below one second (fine: two seconds). The result is the interpolated moment, or kUndefined when
// a value is undefined or not finite, the step is not a positive finite number, or no moment is
// found within kMaxSearchSteps values.
double BackwardRootSearch(const SearchValue& value, const foundation::PersonRecord& place, bool fine,
                          double target, double start, double step);
// The same with the step cut by 2.7, tolerance six seconds (fine: one second).
double BackwardRootSearchSlow(const SearchValue& value, const foundation::PersonRecord& place, bool fine,
                              double target, double start, double step);

// The value a return kind 1..15 follows, computed with `settings`; an empty function for any other kind.
SearchValue ReturnValue(std::int32_t kind, const Settings& settings);

// Any of the objects that need houses is flagged: the cusps 18..29, the lots 35 and 36, the East
// Point and the Vertex.
bool AnyHouseItemOn(const foundation::ObjectFlags& flags);

// Fills work.ReturnChart for the moment T from chart (the natal chart) and person. The result is
// false when a search found no moment: the return chart then holds chart's person part and flags,
// the moment kUndefined and no values. Kind 0 (and any kind outside 1..16) leaves it unchanged.
bool ReturnSearch(DynamicChartWork& work, const ChartRecord& chart, const foundation::PersonRecord& person,
                  double T, const Settings& settings);

// Fills work.Result with the dynamic positions for the moment T: the objects flagged in Result
// (the flags stay as they are), by work.Method from the return chart. A slot that cannot be
// computed (an undefined base or return position, no return found, no progressed moment, an
// object number outside 0..39) stays undefined.
void DynamicChart(DynamicChartWork& work, const ChartRecord& natalChart, const foundation::PersonRecord& person,
                  double T, const Settings& settings);

}  // namespace natalfit::events
