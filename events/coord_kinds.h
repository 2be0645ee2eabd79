// Coordinate kinds: the byte of several event types that selects which value of an object is
// read, from a natal chart or from a transit positions record.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "events/positions_record.h"
#include "foundation/chart_record.h"
#include "foundation/settings.h"

namespace natalfit::events {

enum TEventCoordKind : std::uint8_t {
  ckLongitude = 0,
  ckRightAscension = 1,
  ckHelioLongitude = 2,
  ckSpaceAngle = 3,  // the longitude, with the latitude beside it
  ckLatitude = 4,
  ckDeclination = 5,
  ckHelioLatitude = 6,
  ckPhaseAngle = 7,
  ckHousePosition = 8,
  ckNone = 9,  // no array: type 8 measures the angle between two bodies with it
  ckSiderealLongitude = 10,
  ckGeoDistance = 11,
  ckHelioDistance = 12,
  ckDeclLongitude = 13,
};

// The kinds a type that numbers its coordinate by this table accepts: 0 {0, 1, 2, 8, 10},
// 2 {0..8, 13}, 3 {0, 1, 2, 5}, 4 {0, 1, 2, 4, 5, 6, 7}, 5 and 6 {0, 1, 2}, 8 {0..9},
// 16 {0, 1, 2, 4, 5}, 31 {0..12} (3, 9 and 10 read nothing there). False for other types.
bool TypeAcceptsKind(std::uint8_t type, std::uint8_t kind);

// The value of the object in the kind; none for a kind outside 0..13, kind 9, or an object the
// kind's array does not hold (40 slots for Lon, Helio, Decl and DeclLon, 10 for the bodies).
// Sidereal longitudes subtract the ayanamsa at `baseT` (the birth moment for every natal sample).
// Where NatalKindValue reads for every kind but the sidereal longitude (which it computes): the
// chart's array of the kind and the object's slot in it, the same in every natal sample.
struct NatalKindSlot {
  // One of the two is set: the arrays of 40 objects or those of the 10 bodies.
  foundation::ObjectValues foundation::ChartRecord::*Objects = nullptr;
  foundation::BodyValues foundation::ChartRecord::*Bodies = nullptr;
  std::size_t Slot = 0;

  double Read(const foundation::ChartRecord& chart) const {
    return Objects != nullptr ? (chart.*Objects)[Slot] : (chart.*Bodies)[Slot];
  }
};
// None for the kinds and objects NatalKindValue gives none for, and for the sidereal longitude.
std::optional<NatalKindSlot> NatalKindSlotOf(std::uint8_t kind, int obj);

// Inline: every decision reads its natal values through it.
inline std::optional<double> NatalKindValue(const foundation::ChartRecord& chart, std::uint8_t kind, int obj,
                                            double baseT, const foundation::Settings& settings);
// Kind 10 of NatalKindValue for an object 0..39.
double NatalSiderealLongitude(const foundation::ChartRecord& chart, int obj, double baseT,
                              const foundation::Settings& settings);
// The same from a transit record, six-byte values converted as they are read; kind 13 is the
// longitude of the ecliptic point with the object's declination at `baseT` (the event moment).
std::optional<double> TransitKindValue(const PositionsRecord& rec, std::uint8_t kind, int obj, double baseT,
                                       const foundation::Settings& settings);

inline std::optional<double> NatalKindValue(const foundation::ChartRecord& chart, std::uint8_t kind, int obj,
                                            double baseT, const foundation::Settings& settings) {
  if (kind == ckSiderealLongitude) {
    if (obj >= 0 && obj < foundation::kChartObjectCount) return NatalSiderealLongitude(chart, obj, baseT, settings);
    return std::nullopt;
  }
  const std::optional<NatalKindSlot> slot = NatalKindSlotOf(kind, obj);
  if (!slot) return std::nullopt;
  return slot->Read(chart);
}

}  // namespace natalfit::events
