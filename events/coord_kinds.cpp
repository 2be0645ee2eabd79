#include "events/coord_kinds.h"

#include <cmath>

#include "ephemeris/astronomical_kernel.h"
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

}  // namespace

std::optional<double> NatalKindValue(const foundation::ChartRecord& chart, std::uint8_t kind, int obj, double baseT,
                                     const foundation::Settings& settings) {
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
      if (IsObject(obj)) return LongitudeOfDeclinationAt(baseT, Real48ToDouble(rec.Lon[i]), Real48ToDouble(rec.Decl[i]));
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

double LongitudeOfDeclinationAt(double t, double ra, double decl) {
  if (decl == kUndefined) return ra;
  if (!std::isfinite(t) || !std::isfinite(ra) || !std::isfinite(decl)) return 0;
  const double eps = ephemeris::Obliquity(t);
  const double alpha = ModReal(360, ra);
  if (decl > eps) decl = 2 * eps - decl;
  if (decl < -eps) decl = -2 * eps - decl;
  using foundation::DegToRad;
  const double s = std::sin(decl * DegToRad) / std::tan(eps * DegToRad);
  const double c2 = std::cos(decl * DegToRad) * std::cos(decl * DegToRad) - s * s;
  if (!(c2 >= 0)) return 0;
  const double y = s / std::cos(eps * DegToRad);
  const double x = alpha > 90 && alpha < 270 ? -std::sqrt(c2) : std::sqrt(c2);
  const double r = ephemeris::ArcTan2Deg(y, x);
  return std::isfinite(r) ? ModReal(360, r) : 0;
}

}  // namespace natalfit::events
