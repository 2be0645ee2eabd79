/*
 * Turns a coordinate kind and an object number into the value to read, from a natal chart or from
 * a transit record. TypeAcceptsKind says which kinds an event type may use; NatalKindSlotOf
 * resolves a kind once to an array and slot that fit every chart, while TransitKindValue reads its
 * record directly. Both lookups answer none when the kind has no array or the object lies outside
 * it, but neither tests whether the stored value is defined.
 */
#include "events/coord_kinds.h"

#include <initializer_list>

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
bool IsBody(int obj) { return obj >= 0 && obj < kBodyCount; }

std::size_t Slot(int obj) { return static_cast<std::size_t>(obj); }

// A set of kinds as a bit mask, bit k for kind k (evaluated at compile time).
consteval std::uint32_t KindBits(std::initializer_list<int> kinds) {
  // {0, 1, 2, 8, 10} gives 1 + 2 + 4 + 256 + 1024 = 1287.
  std::uint32_t m = 0;
  for (const int k : kinds) m |= 1u << k;
  return m;
}

}  // namespace

bool TypeAcceptsKind(std::uint8_t type, std::uint8_t kind) {
  // The test kind < 32 comes first because shifting a 32-bit mask by 32 or more is undefined.
  const auto in = [kind](std::uint32_t mask) { return kind < 32 && ((mask >> kind) & 1u) != 0; };
  switch (type) {
    case etPlacement:
      return in(KindBits({0, 1, 2, 8, 10}));
    case etAspect:
      return kind <= 8 || kind == 13;
    case etMidpoint:
      return in(KindBits({0, 1, 2, 5}));
    case etDegreeWindow:
      return in(KindBits({0, 1, 2, 4, 5, 6, 7}));
    case etSpeedRange:
    case etDifferenceSpeedRange:
      return kind <= 2;
    case etAngleCombination:
      return kind <= 9;
    case etCompositePoint:
      return in(KindBits({0, 1, 2, 4, 5}));
    case etNumericAngle:
      return kind <= 12;
    default:
      return false;
  }
}

std::optional<NatalKindSlot> NatalKindSlotOf(std::uint8_t kind, int obj) {
  using foundation::ChartRecord;
  NatalKindSlot s;
  // A negative obj wraps to a huge slot here, but the range check at the end returns none before
  // the slot can be used.
  s.Slot = Slot(obj);
  switch (kind) {
    case ckLongitude:
    case ckSpaceAngle:
      s.Objects = &ChartRecord::Lon;
      break;
    case ckHelioLongitude:
      s.Objects = &ChartRecord::Helio;
      break;
    case ckDeclination:
      s.Objects = &ChartRecord::Decl;
      break;
    case ckDeclLongitude:
      s.Objects = &ChartRecord::DeclLon;
      break;
    case ckRightAscension:
      s.Bodies = &ChartRecord::RA;
      break;
    case ckLatitude:
      s.Bodies = &ChartRecord::Lat;
      break;
    case ckHelioLatitude:
      s.Bodies = &ChartRecord::HelioLat;
      break;
    case ckPhaseAngle:
      s.Bodies = &ChartRecord::Phase;
      break;
    case ckHousePosition:
      s.Bodies = &ChartRecord::HousePos;
      break;
    case ckGeoDistance:
      s.Bodies = &ChartRecord::Dist;
      break;
    case ckHelioDistance:
      s.Bodies = &ChartRecord::HelioDist;
      break;
    default:
      // Kind 9 has no array and kind 10 is computed rather than stored, so both end here with the
      // unknown kinds.
      return std::nullopt;
  }
  // The array chosen decides the range: object 12 passes for longitude, which holds 40, and fails
  // for right ascension, which holds 10.
  if (s.Objects != nullptr ? !IsObject(obj) : !IsBody(obj)) return std::nullopt;
  return s;
}

double NatalSiderealLongitude(const foundation::ChartRecord& chart, int obj, double baseT,
                              const foundation::Settings& settings) {
  // Indexes without a range check, so obj must be 0..39. Longitude 10 with an ayanamsa of 24 gives
  // -14, reduced to 346.
  return ModReal(360, chart.Lon[Slot(obj)] - foundation::Ayanamsa(baseT, settings));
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
      // A declination usually belongs to two points of the ecliptic, so the longitude goes in
      // beside it. The natal side reads this kind from a stored array instead.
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
    default:
      break;
  }
  return std::nullopt;
}

}  // namespace natalfit::events
