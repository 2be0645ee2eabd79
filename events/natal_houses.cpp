/*
 * Finds the house that holds a longitude, doing the cusp work once per chart so that later calls
 * only test arcs. The constructor leaves one of three states, which HouseOf checks in order: cusps
 * undefined, arcs ready, or neither, where the foundation function is asked each time.
 * NatalHouseOf uses a table only when it serves the very same objects.
 */
#include "events/natal_houses.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/houses_of_points.h"
#include "foundation/numeric.h"

namespace natalfit::events {

NatalHouseTable::NatalHouseTable(const foundation::ChartRecord& chart, const foundation::Settings& settings)
    : chart_(&chart), settings_(&settings) {
  cuspsDefined_ = foundation::CuspsDefined(chart);
  if (!cuspsDefined_ || settings.HouseMembershipMode != 0) return;
  try {
    for (int i = 1; i <= 12; ++i) {
      const double a = chart.Lon[static_cast<std::size_t>(foundation::obCusp1 + i - 1)];
      const double b = chart.Lon[static_cast<std::size_t>(foundation::obCusp1 + foundation::CycleStep(
                                                              static_cast<std::uint8_t>(i), 12, 1) - 1)];
      Arc& arc = arcs_of_[static_cast<std::size_t>(i - 1)];
      arc.Usable = std::isfinite(a) && std::isfinite(b);
      // foundation::IsBetween(a, x, b) is OnArc of this arc.
      if (arc.Usable) arc.Range = foundation::ShorterArcOf(a, b);
    }
  } catch (const foundation::Error&) {
    return;
  }
  // Reached only with all twelve entries set; an exception part way leaves it false, so a
  // half-filled table is not consulted.
  arcs_ = true;
}

int NatalHouseTable::HouseOf(double lon) const {
  if (!cuspsDefined_) return 0;
  if (!arcs_) return foundation::HouseOf(*chart_, lon, *settings_);
  if (!std::isfinite(lon)) return 0;
  const double x = foundation::ModReal(360, lon);
  // Should two arcs both hold x, the lower house number wins.
  for (int i = 1; i <= 12; ++i) {
    const Arc& arc = arcs_of_[static_cast<std::size_t>(i - 1)];
    if (arc.Usable && foundation::OnArc(arc.Range, x)) return i;
  }
  return 0;
}

int NatalHouseOf(const foundation::ChartRecord& natalSample2, double lon, const foundation::Settings& settings,
                 const NatalHouseTable* table) {
  if (table != nullptr && table->Serves(natalSample2, settings)) return table->HouseOf(lon);
  return foundation::HouseOf(natalSample2, lon, settings);
}

}  // namespace natalfit::events
