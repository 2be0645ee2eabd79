// The natal house table against foundation::HouseOf, and the placements' use of it only for
// the chart and settings it was built for.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "evaluator_fixture.h"
#include "events/coord_kinds.h"
#include "events/natal_houses.h"
#include "foundation/houses_of_points.h"
#include "foundation/numeric.h"

namespace natalfit::events {
namespace {

using foundation::ChartRecord;
using foundation::kUndefined;
using foundation::PointSet;
using foundation::Settings;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

ChartRecord WithCusps(const std::array<double, 12>& cusps) {
  ChartRecord chart;
  for (std::size_t h = 0; h < 12; ++h) chart.Lon[foundation::obCusp1 + h] = cusps[h];
  return chart;
}

// The house, or none when the computation raises.
template <typename F>
std::optional<int> HouseOrThrow(F&& house) {
  try {
    return house();
  } catch (const foundation::Error&) {
    return std::nullopt;
  }
}

TEST(NatalHouseTable, GivesHouseOfForEveryLongitudeAndCuspLayout) {
  struct Layout {
    std::string name;
    std::array<double, 12> cusps;
  };
  const std::vector<Layout> layouts = {
      {"equal from 60", {60, 90, 120, 150, 180, 210, 240, 270, 300, 330, 0, 30}},
      {"unequal across 0", {350, 20, 50, 80, 120, 160, 170, 200, 230, 260, 300, 340}},
      // Houses 1 and 12 span more than half a circle, so IsBetween takes their cusps the other way.
      {"house wider than half a circle", {0, 200, 210, 220, 230, 240, 250, 260, 270, 280, 290, 300}},
      {"cusps given unreduced", {-30, 400, 45, 70, 100, 130, 150, 580, 210, 250, 280, -10}},
      {"zero-width houses", {10, 10, 10, 100, 100, 190, 190, 190, 280, 280, 280, 280}},
      {"a cusp not a number", {60, 90, kNaN, 150, 180, 210, 240, 270, 300, 330, 0, 30}},
      {"an infinite cusp", {60, 90, 120, 150, 180, 210, -kInf, 270, 300, 330, 0, 30}},
      {"one cusp undefined", {60, 90, 120, 150, kUndefined, 210, 240, 270, 300, 330, 0, 30}},
      // b - a overflows in house 5: HouseOf raises there, and only for longitudes houses 1-4 miss.
      {"an arc that cannot be reduced", {60, 90, 120, 150, 1.7e308, -1.7e308, 240, 270, 300, 330, 0, 30}},
  };
  std::vector<double> longitudes = {0.0, -0.0, 360.0, 720.0, -360.0, 1e-300, 359.99999999999994,
                                    kUndefined, -kUndefined, kNaN, kInf, -kInf, 1e300};
  for (double x = -725.25; x <= 1085; x += 2.75) longitudes.push_back(x);
  for (const Layout& layout : layouts) {
    for (const double c : layout.cusps) {
      longitudes.push_back(c);
      longitudes.push_back(std::nextafter(c, 0.0));
      longitudes.push_back(std::nextafter(c, 400.0));
    }
  }
  for (const std::uint8_t mode : {0, 1, 2}) {
    Settings settings;
    settings.HouseMembershipMode = mode;
    for (const Layout& layout : layouts) {
      const ChartRecord chart = WithCusps(layout.cusps);
      const NatalHouseTable table(chart, settings);
      ASSERT_TRUE(table.Serves(chart, settings));
      int raised = 0;
      for (const double lon : longitudes) {
        const std::optional<int> want = HouseOrThrow([&] { return foundation::HouseOf(chart, lon, settings); });
        const std::optional<int> got = HouseOrThrow([&] { return table.HouseOf(lon); });
        EXPECT_EQ(got, want) << layout.name << ", mode " << int{mode} << ", longitude " << lon;
        raised += want ? 0 : 1;
      }
      if (layout.name == "an arc that cannot be reduced" && mode == 0) {
        EXPECT_GT(raised, 0);
      }
    }
  }
}

TEST(NatalHouseTable, AnswersOnlyForItsOwnChartAndSettings) {
  const Settings settings;
  Settings bySign;
  bySign.HouseMembershipMode = 1;
  const ChartRecord built = WithCusps({75, 105, 135, 165, 195, 225, 255, 285, 315, 345, 15, 45});
  ChartRecord other = WithCusps({0, 30, 60, 90, 120, 150, 180, 210, 240, 270, 300, 330});
  const NatalHouseTable table(built, settings);
  EXPECT_TRUE(table.Serves(built, settings));
  EXPECT_FALSE(table.Serves(other, settings));
  EXPECT_FALSE(table.Serves(built, bySign));

  // 45 is in house 11 of the chart the table was built for and in house 2 of the other;
  // 100 is in house 1 by the arcs and in house 2 by its sign (Cancer, the sign of cusp 2).
  EXPECT_EQ(NatalHouseOf(built, 45, settings, &table), 11);
  EXPECT_EQ(NatalHouseOf(other, 45, settings, &table), 2);
  EXPECT_EQ(NatalHouseOf(other, 45, settings, nullptr), 2);
  EXPECT_EQ(NatalHouseOf(built, 100, settings, &table), 1);
  EXPECT_EQ(NatalHouseOf(built, 100, bySign, &table), 2);
}

SingleEvent MercuryInHouses(std::uint8_t mode, PointSet houses) {
  SingleEvent e = MakeSingleEvent(etPlacement);
  e.Mode = mode;
  e.As<SePlacement>() = {0, 2, houses, {}, ckLongitude, 0, 0};
  return e;
}

// A table of another chart in the arguments changes no decision: the placements ask the sample.
TEST(NatalHouseTable, PlacementsIgnoreATableOfAnotherChart) {
  testing::EvaluatorSamples s;
  s.NatalLon(2, {124, 125, 155, 156});  // equal houses from 60: house 3, then 4 at sample 3
  s.NatalCusps(60);
  const ChartRecord elsewhere = WithCusps({120, 150, 180, 210, 240, 270, 300, 330, 0, 30, 60, 90});
  const NatalHouseTable stale(elsewhere, s.Args.Config());
  const NatalHouseTable own(s.Natal[1], s.Args.Config());
  for (const NatalHouseTable* table : {static_cast<const NatalHouseTable*>(nullptr), &stale, &own}) {
    s.Args.NatalHouses = table;
    EvaluationOutputs out;
    EXPECT_TRUE(s.Evaluate(MercuryInHouses(0, {3}), out));
    EXPECT_EQ(out.SecondaryValue, 3);
    EXPECT_FALSE(s.Evaluate(MercuryInHouses(0, {12})));
    EXPECT_TRUE(s.Evaluate(MercuryInHouses(1, {4}), out));
    EXPECT_EQ(out.OutEvent.As<SePlacement>().P2, PointSet{4});
  }
}

}  // namespace
}  // namespace natalfit::events
