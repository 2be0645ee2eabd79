// The aspect figures (grand trine, kite, ...) and the search for one of them anchored at a point.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "foundation/chart_objects.h"
#include "foundation/point_set.h"
#include "foundation/settings.h"
#include "foundation/short_string.h"

namespace natalfit::events {

struct AspectFigure {
  foundation::ShortString<35> NameUpper;
  foundation::ShortString<35> Name;
  foundation::ShortString<25> ShortName;
  // Figure points besides the anchor: the entries of Angles in use (2..5).
  std::uint8_t PointCount = 0;
  // 1: searched in the direction of increasing longitude only; 0: in both directions.
  std::uint8_t OneWay = 0;
  // Offsets of the figure's points from the anchor, degrees; unused entries 0.
  std::array<double, 5> Angles = {};
};

inline constexpr int kAspectFigureCount = 10;

// Row f - 1 is the evaluator's figure number f.
extern const std::array<AspectFigure, kAspectFigureCount> AspectFigures;

// Whether the objects of Objects (positions of objects 0..39, undefined ones skipped) form the
// figure with its anchor at P within Orb. Strength receives the summed orb weights of the last
// link tested (of both directions for two-way figures of two points).
bool FindFigure(const AspectFigure& figure, std::span<const double, foundation::kChartObjectCount> positions,
                const foundation::PointSet& objects, double p, double orb, long double& strength,
                const foundation::Settings& settings = foundation::kDefaultSettings);

}  // namespace natalfit::events
