// Every slot of a positions record against the chart field of the same name: each array of the
// chart holds values of its own, so a value packed into the wrong array or slot shows.
#include <gtest/gtest.h>

#include <array>

#include "events/positions_record.h"
#include "foundation/chart_objects.h"

namespace natalfit::events {
namespace {

// Array a (in the record's order), slot i: a value no other slot holds, exact in six bytes.
double SlotValue(int array, int slot) { return 1000.0 * (array + 1) + slot + 0.25; }

enum Arrays { kLon, kHelio, kDecl, kLat, kRA, kDist, kHelioDist, kHelioLat, kHousePos };

ChartRecord ChartOfDistinctValues() {
  ChartRecord chart;
  for (int i = 0; i < foundation::kChartObjectCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    chart.Lon[s] = SlotValue(kLon, i);
    chart.Helio[s] = SlotValue(kHelio, i);
    chart.Decl[s] = SlotValue(kDecl, i);
    // Arrays the record does not carry.
    chart.Sidereal[s] = -1.0;
    chart.Draconic[s] = -2.0;
    chart.DeclLon[s] = -3.0;
  }
  for (int b = 0; b < foundation::kBodyCount; ++b) {
    const auto s = static_cast<std::size_t>(b);
    chart.Lat[s] = SlotValue(kLat, b);
    chart.RA[s] = SlotValue(kRA, b);
    chart.Dist[s] = SlotValue(kDist, b);
    chart.HelioDist[s] = SlotValue(kHelioDist, b);
    chart.HelioLat[s] = SlotValue(kHelioLat, b);
    chart.HousePos[s] = SlotValue(kHousePos, b);
    chart.Speed[s] = -4.0;
    chart.Zenith[s] = -5.0;
    chart.Phase[s] = -6.0;
  }
  return chart;
}

TEST(PositionsRecordSlots, PackingPutsEveryValueInItsOwnSlot) {
  PositionsRecord rec;
  rec.HourRuler = 4;
  rec.DayRuler = 5;
  rec.HourStart = 1.5;
  rec.DayStart = 1.25;
  PackChartIntoPositions(rec, ChartOfDistinctValues());
  for (int i = 0; i < foundation::kChartObjectCount; ++i) {
    SCOPED_TRACE(i);
    const auto s = static_cast<std::size_t>(i);
    EXPECT_EQ(Real48ToDouble(rec.Lon[s]), SlotValue(kLon, i));
    EXPECT_EQ(Real48ToDouble(rec.Helio[s]), SlotValue(kHelio, i));
    EXPECT_EQ(Real48ToDouble(rec.Decl[s]), SlotValue(kDecl, i));
  }
  for (int b = 0; b < foundation::kBodyCount; ++b) {
    SCOPED_TRACE(b);
    const auto s = static_cast<std::size_t>(b);
    EXPECT_EQ(Real48ToDouble(rec.Lat[s]), SlotValue(kLat, b));
    EXPECT_EQ(Real48ToDouble(rec.RA[s]), SlotValue(kRA, b));
    EXPECT_EQ(Real48ToDouble(rec.Dist[s]), SlotValue(kDist, b));
    EXPECT_EQ(Real48ToDouble(rec.HelioDist[s]), SlotValue(kHelioDist, b));
    EXPECT_EQ(Real48ToDouble(rec.HelioLat[s]), SlotValue(kHelioLat, b));
    EXPECT_EQ(Real48ToDouble(rec.HousePos[s]), SlotValue(kHousePos, b));
    EXPECT_EQ(double{rec.Phase[s]}, kUndefined);  // no phase for a transit moment
  }
  EXPECT_EQ(rec.HourRuler, 4);
  EXPECT_EQ(rec.DayRuler, 5);
  EXPECT_EQ(double{rec.HourStart}, 1.5);
  EXPECT_EQ(double{rec.DayStart}, 1.25);
}

}  // namespace
}  // namespace natalfit::events
