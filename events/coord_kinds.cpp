/*
 * Maps a coordinate kind to one number for one object, from either a natal chart or a transit
 * record, and tells which kinds an event type may use. The two readers mirror each other case by
 * case, so a kind added to one normally needs its counterpart in the other. Both answer with an
 * empty optional when the kind has no array or the object lies outside it. A filled optional only
 * means that the slot exists: the stored value is passed on without a test for kUndefined.
 */
#include "events/coord_kinds.h"

#include "events/event_definition.h"

#include "ephemeris/chart_engine.h"
#include "foundation/angles.h"
#include "foundation/constants.h"

namespace natalfit::events {

using foundation::kBodyCount;
using foundation::kChartObjectCount;
using foundation::kUndefined;
using foundation::ModReal;

namespace {

bool IsObject(int obj) { return obj >= 0 && obj < kChartObjectCount; }
// The arrays for bodies are shorter than those for chart objects, so each case below must use the
// check that fits its array.
bool IsBody(int obj) { return obj >= 0 && obj < kBodyCount; }

std::size_t Slot(int obj) { return static_cast<std::size_t>(obj); }

}  // namespace

// Acceptance does not promise a value: etAngleCombination accepts kind 9, for which both readers
// return nothing.
bool TypeAcceptsKind(std::uint8_t type, std::uint8_t kind) {
  using foundation::PointSet;
  switch (type) {
    case etPlacement:
      return PointSet{0, 1, 2, 8, 10}.Contains(kind);
    case etAspect:
      return kind <= 8 || kind == 13;
    case etMidpoint:
      return PointSet{0, 1, 2, 5}.Contains(kind);
    case etDegreeWindow:
      return PointSet{0, 1, 2, 4, 5, 6, 7}.Contains(kind);
    case etSpeedRange:
    case etDifferenceSpeedRange:
      return kind <= 2;
    case etAngleCombination:
      return kind <= 9;
    case etCompositePoint:
      return PointSet{0, 1, 2, 4, 5}.Contains(kind);
    case etNumericAngle:
      return kind <= 12;
    default:
      return false;
  }
}

std::optional<double> NatalKindValue(const foundation::ChartRecord& chart, std::uint8_t kind, int obj, double baseT,
                                     const foundation::Settings& settings) {
  // A negative obj becomes a huge index here, which is harmless because i is used only after the
  // range check in each case.
  const std::size_t i = Slot(obj);
  switch (kind) {
    case ckLongitude:
    case ckSpaceAngle:
      if (IsObject(obj)) return chart.Lon[i];
      break;
    case ckHelioLongitude:
      if (IsObject(obj)) return chart.Helio[i];
      break;
    case ckDeclination:
      if (IsObject(obj)) return chart.Decl[i];
      break;
    case ckDeclLongitude:
      if (IsObject(obj)) return chart.DeclLon[i];
      break;
    case ckSiderealLongitude:
      // The difference can fall below zero, so it is wrapped: longitude 10 with an ayanamsa of 24
      // gives -14, returned as 346.
      if (IsObject(obj)) return ModReal(360, chart.Lon[i] - foundation::Ayanamsa(baseT, settings));
      break;
    case ckRightAscension:
      if (IsBody(obj)) return chart.RA[i];
      break;
    case ckLatitude:
      if (IsBody(obj)) return chart.Lat[i];
      break;
    case ckHelioLatitude:
      if (IsBody(obj)) return chart.HelioLat[i];
      break;
    case ckPhaseAngle:
      if (IsBody(obj)) return chart.Phase[i];
      break;
    case ckHousePosition:
      if (IsBody(obj)) return chart.HousePos[i];
      break;
    case ckGeoDistance:
      if (IsBody(obj)) return chart.Dist[i];
      break;
    case ckHelioDistance:
      if (IsBody(obj)) return chart.HelioDist[i];
      break;
    default:
      break;
  }
  return std::nullopt;
}

std::optional<double> TransitKindValue(const PositionsRecord& rec, std::uint8_t kind, int obj, double baseT,
                                       const foundation::Settings& settings) {
  using foundation::Real48ToDouble;
  const std::size_t i = Slot(obj);
  switch (kind) {
    case ckLongitude:
    case ckSpaceAngle:
      if (IsObject(obj)) return Real48ToDouble(rec.Lon[i]);
      break;
    case ckHelioLongitude:
      if (IsObject(obj)) return Real48ToDouble(rec.Helio[i]);
      break;
    case ckDeclination:
      if (IsObject(obj)) return Real48ToDouble(rec.Decl[i]);
      break;
    case ckDeclLongitude:
      // The natal reader finds this value stored in DeclLon, while here it is derived from the
      // longitude and declination at baseT, so the result depends on the moment passed in.
      if (IsObject(obj)) return ephemeris::LongitudeOfDeclination(baseT, Real48ToDouble(rec.Lon[i]), Real48ToDouble(rec.Decl[i]));
      break;
    case ckSiderealLongitude:
      if (IsObject(obj)) return ModReal(360, Real48ToDouble(rec.Lon[i]) - foundation::Ayanamsa(baseT, settings));
      break;
    case ckRightAscension:
      if (IsBody(obj)) return Real48ToDouble(rec.RA[i]);
      break;
    case ckLatitude:
      if (IsBody(obj)) return Real48ToDouble(rec.Lat[i]);
      break;
    case ckHelioLatitude:
      if (IsBody(obj)) return Real48ToDouble(rec.HelioLat[i]);
      break;
    case ckPhaseAngle:
      // Phase is the one array here that is read without the six-byte conversion.
      if (IsBody(obj)) return rec.Phase[i];
      break;
    case ckHousePosition:
      if (IsBody(obj)) return Real48ToDouble(rec.HousePos[i]);
      break;
    case ckGeoDistance:
      if (IsBody(obj)) return Real48ToDouble(rec.Dist[i]);
      break;
    case ckHelioDistance:
      if (IsBody(obj)) return Real48ToDouble(rec.HelioDist[i]);
      break;
    // ckNone has no case of its own and ends here with the unknown kinds.
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace natalfit::events
