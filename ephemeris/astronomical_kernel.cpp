#include "ephemeris/astronomical_kernel.h"

#include <cmath>
#include <cstdint>

#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::ArcTan2Pos;
using foundation::ModReal;

SiderealClock::SiderealClock(double T) : moment_(T), greenwich_(6.6460659 + 2400.051262 * T + 0.00002581 * T * T) {
  // TToDate's hours without its packed time of day; the year is refused where TToDate refuses it.
  const foundation::CalendarFields fields = foundation::TToCalendarFields(T);
  static_cast<void>(foundation::CheckedToInt<std::int32_t>(fields.Year, "year"));
  hours_ = fields.Hours;
}

// The sum is taken in the order of the one formula: polynomial, longitude, hours.
double SiderealClock::At(double longitude) const { return ModReal(24, greenwich_ + longitude / 15.0 + hours_); }

double SiderealTime(double T, double longitude) { return SiderealClock(T).At(longitude); }

double Obliquity(double T) {
  return 23.452294 - 0.0130125 * T - 0.00000164 * T * T + 0.000000503 * T * T * T +
         (9.21 + 0.00091 * T) * CosDeg(259.1833 - 1934.142 * T + 0.002078 * T * T) / 3600.0;
}

InstantAngles::InstantAngles(double T)
    : Clock(T), Eps(Obliquity(T)), SinEps(0.0), CosEps(0.0), TanEps(foundation::Tangent(Eps * kDegToRad)) {
  const CosSin cs = SinCosDeg(Eps);
  SinEps = cs.s;
  CosEps = cs.c;
}

Equatorial EclipticToEquatorial(double lon, double lat, double T) {
  const double eps = Obliquity(T);
  Equatorial out;
  out.Decl = ArcSinRad(SinDeg(lon) * CosDeg(lat) * SinDeg(eps) + CosDeg(eps) * SinDeg(lat)) * kRadToDeg;
  out.RA = ModReal(360, ArcTan2Pos(SinDeg(lon) * CosDeg(lat) * CosDeg(eps) - SinDeg(lat) * SinDeg(eps),
                                   CosDeg(lon) * CosDeg(lat)) *
                            kRadToDeg);
  return out;
}

double RightAscension(double lon, double eps) {
  return ModReal(360, ArcTan2Pos(CosDeg(eps) * SinDeg(lon), CosDeg(lon)) * kRadToDeg);
}

TopocentricFrame::TopocentricFrame(double geo_lat, double geo_lon, const InstantAngles& angles) {
  const double theta = 15.0 * angles.Clock.At(geo_lon);
  const double se = angles.SinEps, ce = angles.CosEps;
  const CosSin place = SinCosDeg(geo_lat);
  const CosSin local = SinCosDeg(theta);
  cos_lat_ = place.c;
  cos_theta_ = local.c;
  y_term_ = se * place.s + ce * place.c * local.s;
  z_term_ = ce * place.s - se * place.c * local.s;
}

EclipticPoint TopocentricFrame::Place(double lon, double lat, double dist) const {
  const double p = foundation::CheckedDiv(0.00244277, dist);
  const double sp = SinDeg(p);
  const CosSin l = SinCosDeg(lon);
  const CosSin b = SinCosDeg(lat);
  const double x = l.c * b.c - sp * cos_lat_ * cos_theta_;
  const double y = b.c * l.s - sp * y_term_;
  const double z = b.s - sp * z_term_;
  EclipticPoint out;
  out.Lon = ModReal(360, ArcTan2Pos(y, x) * kRadToDeg);
  // arctan(cos(Lon) Z / X) in the form without the division by X, which is 0 towards the poles.
  out.Lat = foundation::ArcTangent2(z, std::sqrt(x * x + y * y)) * kRadToDeg;
  return out;
}

EclipticPoint TopocentricEcliptic(double lon, double lat, double geo_lat, double geo_lon, double T, double dist) {
  return TopocentricFrame(geo_lat, geo_lon, InstantAngles(T)).Place(lon, lat, dist);
}

double ArcTan2Deg(double y, double x) { return ArcTan2Pos(y, x) * kRadToDeg; }

double SlowPoint(double T) {
  const foundation::CalendarFields fields = foundation::TToCalendarFields(T);
  const double y = foundation::CheckedToInt<std::int32_t>(fields.Year, "year"), m = fields.Month, d = fields.Day;
  return 180.0 + 0.35 * foundation::Sine(0.523 * (d / 30.5 + (m - 1.0) + 3.23 - (y - 2009.0) / 65.0)) +
         0.0384 * (d / 30.5 + 12.0 * (y - 1900.0) + (m - 1.0)) - 8.64;
}

double SinWave(double angle, double power) {
  double c = ModReal(360, angle);
  double s = 1.0;
  if (c > 180.0) {
    c -= 180.0;
    s = -1.0;
  }
  // For 210 degrees and power 2, c is 30 and s is -1, so f is 1/3 and the result -1/9.
  double f = (90.0 - std::fabs(c - 90.0)) / 90.0;
  f = power > 0.0 ? std::pow(std::fabs(f), power) : 1.0;
  return s * f;
}

double CosWave(double angle, double power) { return SinWave(angle + 90.0, power); }

}  // namespace natalfit::ephemeris
