// The houses of one natal chart for the placement decisions: what foundation::HouseOf derives
// from the cusps alone (whether all twelve are defined, each house's arc) worked out once for
// an evaluation of a model, where every placement of every event asks the same chart.
#pragma once

#include <array>

#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/settings.h"

namespace natalfit::events {

class NatalHouseTable {
 public:
  // The chart and the settings are borrowed: the table answers for them as they are now.
  NatalHouseTable(const foundation::ChartRecord& chart, const foundation::Settings& settings);

  // Whether the table was built for this chart and these settings (the same objects).
  bool Serves(const foundation::ChartRecord& chart, const foundation::Settings& settings) const {
    return &chart == chart_ && &settings == settings_;
  }

  // foundation::HouseOf(chart, lon, settings), with the same result and the same exceptions.
  int HouseOf(double lon) const;

 private:
  // House i + 1 holds x when x lies on the shorter arc of its two cusps, as IsBetween takes it.
  struct Arc {
    bool Usable = false;  // both cusps finite
    foundation::ShorterArc Range{0.0, 0.0};
  };

  const foundation::ChartRecord* chart_;
  const foundation::Settings* settings_;
  // Off when the arcs are not in use: membership by sign, or an arc that could not be reduced
  // (HouseOf then raises where it would have).
  bool arcs_ = false;
  bool cuspsDefined_ = false;
  std::array<Arc, 12> arcs_of_{};
};

// The house of lon among the cusps of natal sample 2 (foundation::HouseOf), through the
// evaluation's table when it serves that sample and the settings.
int NatalHouseOf(const foundation::ChartRecord& natalSample2, double lon, const foundation::Settings& settings,
                 const NatalHouseTable* table);

}  // namespace natalfit::events
