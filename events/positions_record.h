// Transit positions of the chart objects at one moment, in six-byte reals.
#pragma once

#include <cstddef>
#include <cstdint>

#include "events/foundation_interim.h"

namespace natalfit::events {

#pragma pack(push, 1)
struct PositionsRecord {
  std::uint8_t HourRuler;
  std::uint8_t Spare1;
  std::uint8_t DayRuler;
  double HourStart;
  double DayStart;
  std::uint8_t Spare2;
  Real48 Lon[40];
  Real48 Helio[40];
  Real48 Decl[40];
  Real48 Lat[10];
  Real48 RA[10];
  Real48 Dist[10];
  Real48 HelioDist[10];
  Real48 HelioLat[10];
  Real48 HousePos[10];
  double Phase[10];
};
#pragma pack(pop)
static_assert(sizeof(PositionsRecord) == 20 + 120 * 6 + 60 * 6 + 80);
static_assert(offsetof(PositionsRecord, Lon) == 20);

// Every value slot becomes undefined; the planetary-hour fields keep what they hold.
void ClearPositionsRecord(PositionsRecord& rec);

}  // namespace natalfit::events
