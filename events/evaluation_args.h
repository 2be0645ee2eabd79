// The inputs of one evaluation of an event model, shared unchanged by the model list, the
// expander and the single-event evaluator. Natal sample k and transit record k (k = 1..4)
// stand at their base moment (BirthT, EventT) plus (k - 2) steps. Everything an evaluation
// needs travels here or in locals, so models evaluate on many threads at once; the records
// are read-only and belong to the caller.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foundation/chart_record.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"

namespace natalfit::events {

struct PositionsRecord;
class TDataFeed;
class TPlanetary_T;
class NatalHouseTable;

struct EvaluationArgs {
  // Transit records 1..4 at EventT - step, EventT, + 1 and + 2 steps.
  std::array<const PositionsRecord*, 4> Transit{};
  // Natal samples 1..4 at BirthT - step, BirthT (the birth chart), + 1 and + 2 steps.
  std::array<const foundation::ChartRecord*, 4> Natal{};
  // Spacings in days; both must be positive (decisions divide by them).
  double TransitStepDays = 0.0;
  double NatalStepDays = 0.0;
  // Julian centuries; EventT is undefined when the person has no event date.
  double EventT = foundation::kUndefined;
  double BirthT = foundation::kUndefined;
  // Zone of the event place in hours, east positive.
  double ZoneHours = 0.0;
  // Compute the exact moment of change events into the decided single event.
  bool ExactTimeFlag = false;
  // The transit records hold no positions.
  bool NoEventDate = true;
  std::int32_t Spare1 = 0;
  std::int32_t Spare2 = 0;
  std::int32_t Spare3 = 0;
  std::int32_t Spare4 = 0;
  // The price data feed; the service never has one.
  TDataFeed* DataFeed = nullptr;
  // The settings the computation runs with (orb curves, ayanamsa, house membership ...).
  const foundation::Settings* AstroSettings = &foundation::kDefaultSettings;
  // The daily pair series; none when "Metrics.dat" was not loaded.
  const TPlanetary_T* PairSeries = nullptr;
  // The houses of natal sample 2 worked out once for the evaluation; the placements use it
  // only while it serves that sample and AstroSettings, and compute the house themselves
  // otherwise (none given).
  const NatalHouseTable* NatalHouses = nullptr;

  const PositionsRecord& TransitRecord(int k) const { return *Transit[static_cast<std::size_t>(k - 1)]; }
  const foundation::ChartRecord& NatalSample(int k) const { return *Natal[static_cast<std::size_t>(k - 1)]; }
  const foundation::Settings& Config() const { return *AstroSettings; }
};

}  // namespace natalfit::events
