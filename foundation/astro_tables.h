// The constant tables of the astrological computations: aspects, dignities, the sidereal
// zodiacs, the cycles of the chart objects, the old object numbering and per-body figures.
// Tables indexed by an aspect row or a sign number are indexed by that number directly
// (1-based); their slot 0 is an unused blank entry.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/chart_objects.h"
#include "foundation/point_set.h"
#include "foundation/short_string.h"

namespace natalfit::foundation {

struct AspectDef {
  ShortString<10> Name;
  // Degrees, or one of the codes below for the tests that are not an angular distance.
  double Angle = 0.0;
  std::uint8_t Kind = 0;
  double Weight = 0.0;
};

inline constexpr double kAngleAntiscion = 1000.0;
inline constexpr double kAngleContraAntiscion = 2000.0;
inline constexpr double kAngleParallel = 3000.0;
inline constexpr double kAngleContraParallel = 4000.0;

inline constexpr int kAspectRows = 84;

// Rows 1..84; only rows 1..AspectCount are ever visited.
extern const std::array<AspectDef, kAspectRows + 1> AspectTable;

// Indexed by sign 1 Aries .. 12 Pisces; members are the bodies 0 Sun .. 9 Pluto.
extern const std::array<PointSet, 13> RulerSets;
extern const std::array<PointSet, 13> ExaltationSets;
extern const std::array<PointSet, 13> DetrimentSets;
extern const std::array<PointSet, 13> FallSets;

inline constexpr int kAyanamsaRows = 201;
inline constexpr int kAyanamsaColumns = 18;

struct AyanamsaRow {
  double T = 0.0;  // Julian centuries from JD 2415020.0
  std::array<float, kAyanamsaColumns> Values = {};  // degrees, one per sidereal zodiac
};

// Moments strictly increasing from T = -33.9896372 to T = 15.9996851.
extern const std::array<AyanamsaRow, kAyanamsaRows> AyanamsaTable;

// Offsets of the columns from column 1 (the default zodiac), in degrees.
inline constexpr std::array<double, kAyanamsaColumns> kAyanamsaColumnOffsets = {
    0.8833, 0.0, 3.9526, -1.4460, -3.7995, -0.0966, 4.5026, -1.3782, -1.0949,
    1.9760, 0.5760, -0.2740, 0.7760, 0.6649, 0.9018, -3.6098, -3.8645, 2.9955};

struct PointCycleInfo {
  double Period = 0.0;  // Julian centuries
  std::uint8_t MayRetrograde = 0;
  std::uint8_t Kind = 0;
};

extern const std::array<PointCycleInfo, kChartObjectCount> PointCycles;

// Object numbers of the older numbering (0..59) onto TChartObject; 255 marks a dropped number.
extern const std::array<std::uint8_t, 60> PointNumberMap;

// Per body, 0 Sun .. 9 Pluto.
inline constexpr std::array<double, kBodyCount> MeanGeoDistances = {  // AU
    1.0,          0.0025734376282, 1.0386393513, 1.1360825725, 1.6982135436,
    5.2610076088, 9.5662159522,    19.223346544, 30.146151729, 37.935927474};
inline constexpr std::array<double, kBodyCount> SemiMajorAxes = {  // AU
    1.0, 1.0, 0.39, 0.723262, 1.52, 5.2, 9.54, 19.18, 30.06, 39.53};
inline constexpr std::array<double, kBodyCount> ApproxDailyMotions = {  // degrees per day
    1.0, 12.0, 2.0, 1.5, 0.5, 0.3, 0.2, 0.1, 0.07, 0.05};

// Condition codes of the price-bar events that are put to the data feed as a yes-or-no question.
inline constexpr PointSet PriceConditionCodes = PointSet{8} + PointSet::Range(15, 27) + PointSet::Range(37, 40) +
                                                PointSet::Range(45, 48) + PointSet::Range(57, 66) +
                                                PointSet::Range(69, 80) + PointSet::Range(82, 110);

}  // namespace natalfit::foundation
