// Transit positions of the chart objects at one moment, in six-byte reals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "events/foundation_names.h"

namespace natalfit::events {

using ObjectValues48 = std::array<Real48, foundation::kChartObjectCount>;
using BodyValues48 = std::array<Real48, foundation::kBodyCount>;

#pragma pack(push, 1)
struct PositionsRecord {
  std::uint8_t HourRuler;
  std::uint8_t Spare1;
  std::uint8_t DayRuler;
  double HourStart;
  double DayStart;
  std::uint8_t Spare2;
  ObjectValues48 Lon;
  ObjectValues48 Helio;
  ObjectValues48 Decl;
  BodyValues48 Lat;
  BodyValues48 RA;
  BodyValues48 Dist;
  BodyValues48 HelioDist;
  BodyValues48 HelioLat;
  BodyValues48 HousePos;
  std::array<double, foundation::kBodyCount> Phase;
};
#pragma pack(pop)
static_assert(sizeof(PositionsRecord) == 20 + 120 * 6 + 60 * 6 + 80);
static_assert(offsetof(PositionsRecord, Lon) == 20);

// Every value slot becomes undefined; the planetary-hour fields keep what they hold.
void ClearPositionsRecord(PositionsRecord& rec);

}  // namespace natalfit::events
