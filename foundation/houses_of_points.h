// The house of a longitude, house space, intercepted signs, house rulers and dignities.
// Value arrays are a chart's 40 slots indexed by TChartObject; house i has its cusp in slot 17 + i.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/chart_objects.h"
#include "foundation/point_set.h"
#include "foundation/real48.h"
#include "foundation/settings.h"

namespace natalfit::foundation {

struct ChartRecord;

using ChartValues = std::span<const double, kChartObjectCount>;
using ChartValuesReal48 = std::span<const Real48, kChartObjectCount>;

// House 1..12 of lon by the chart's Lon cusps under settings.HouseMembershipMode: 0 between
// consecutive cusps (the shorter arc, ends included, the first house wins), 1 the first house
// whose cusp lies in the sign of lon. 0 when any cusp is undefined or no house matches;
// an undefined lon is reduced like any other (1e10 lies at 280 degrees).
int HouseOf(const ChartRecord& chart, double lon, const Settings& settings);
// The same on value arrays, without the undefined-cusp test (callers test first).
int HouseOfValues(ChartValues values, double lon, const Settings& settings);
int HouseOfReal48(ChartValuesReal48 values, double lon, const Settings& settings);

// lon carried from its sign proportionally onto the house of the same number, in [0, 360);
// undefined when cusp 1 is undefined.
double LonToHouseSpace(const ChartRecord& chart, double lon);

// A whole sign lies inside the house (1..12): the next house's cusp is neither in the sign of
// this house's cusp nor in the sign after it. False when either cusp is undefined.
bool HasInterceptedSign(ChartValues values, int house);

// The rulers of the sign on the house's cusp; empty when the cusp is undefined.
PointSet HouseRulers(int house, ChartValues values);

// No cusp lies in the sign of lon; false when any cusp or lon is undefined.
bool SignWithoutCusp(ChartValues values, double lon);

// By the sign of lon: 3 fall, 2 detriment, 1 exaltation, 0 rulership, -1 none (the first that
// holds, in this order).
int EssentialDignity(int point, double lon);
// The same with the house of lon in place of its sign; -1 when the house is 0.
int HouseDignity(int point, ChartValues values, double lon, const Settings& settings);

}  // namespace natalfit::foundation
