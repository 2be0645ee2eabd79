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
  const bool object = obj >= 0 && obj < foundation::kChartObjectCount;
  const bool body = obj >= 0 && obj < foundation::kBodyCount;
  const auto i = static_cast<std::size_t>(obj);
  switch (kind) {
    case ckLongitude:
    case ckSpaceAngle:
      if (object) return chart.Lon[i];
      break;
    case ckHelioLongitude:
      if (object) return chart.Helio[i];
      break;
    case ckDeclination:
      if (object) return chart.Decl[i];
      break;
    case ckDeclLongitude:
      if (object) return chart.DeclLon[i];
      break;
    case ckSiderealLongitude:
      if (object) return NatalSiderealLongitude(chart, obj, baseT, settings);
      break;
    case ckRightAscension:
      if (body) return chart.RA[i];
      break;
    case ckLatitude:
      if (body) return chart.Lat[i];
      break;
    case ckHelioLatitude:
      if (body) return chart.HelioLat[i];
      break;
    case ckPhaseAngle:
      if (body) return chart.Phase[i];
      break;
    case ckHousePosition:
      if (body) return chart.HousePos[i];
      break;
    case ckGeoDistance:
      if (body) return chart.Dist[i];
      break;
    case ckHelioDistance:
      if (body) return chart.HelioDist[i];
      break;
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace natalfit::events
