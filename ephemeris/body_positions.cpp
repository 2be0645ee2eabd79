/*
 * Computes places of the Sun, the Moon and the planets by passing ecliptic series values through
 * rectangular vectors to the true equator and back to the ecliptic. EphemerisTime first settles
 * the time argument, then ReductionAt packs the rotations of that moment into one Reduction, which
 * the Sun, Moon and planet routines read without changing. The Sun has to come before the planets,
 * because its LastSunPosition record supplies the vector and rates that turn a heliocentric place
 * into a geocentric one. The longitude-only and combined entry points follow the same arithmetic
 * with less repetition, so a change to one path has to be made in the others to keep their results
 * identical.
 */
#include "ephemeris/body_positions.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/old_date_path.h"
#include "ephemeris/planet_series.h"
#include "ephemeris/sun_moon_series.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::ArcTan2Pos;
using foundation::ModReal;

namespace {

// Turns the Moon's distance into AU: 60 Earth radii give 60 * 4.26346e-5 = 0.002558 AU.
constexpr double kAuPerEarthRadius = 4.26346e-5;

// The ephemeris time T' of a universal-time T; rejects a moment the series cannot take.
double EphemerisTime(double T, const foundation::Settings& settings) {
  if (!std::isfinite(T)) throw foundation::FloatError("time is not a finite number");
  // The undefined marker is tested ahead of ApplyDeltaT, so it is never shifted and used as though
  // it were a date.
  if (T == foundation::kUndefined) throw foundation::FloatError("time is undefined");
  const double t_eph = foundation::ApplyDeltaT(T, settings.DeltaTMode);
  if (!std::isfinite(t_eph)) throw foundation::FloatError("ephemeris time is not a finite number");
  return t_eph;
}

// The reduction mode for the ApparentPositions setting: 0 the geometric place, anything else the apparent.
int ReductionMode(const foundation::Settings& settings) {
  return settings.ApparentPositions == 0 ? kGeometricPlace : kApparentPlace;
}

// Rates of a body in 1e-4 radian per day (longitude, latitude) and 1e-4 AU per day (distance).
struct Rates {
  double DL = 0.0;
  double DR = 0.0;
  double DB = 0.0;
};

// Each rate is a short trigonometric series in the body's anomaly at t, precise enough because it
// only feeds the small light-time correction. Mercury's leading 714.00 means 0.0714 radian, or
// about 4.09 degrees, per day.
Rates BodyRates(int body, double t) {
  Rates r;
  switch (body) {
    // The Sun sits at the heliocentric origin and keeps zero rates; its apparent motion enters
    // through SunMotion instead.
    case 0:
      break;
    case 1: {
      const double m = Anomaly(0.4855407, 415.2014314, t);
      r.DL = 714.00 + 292.66 * foundation::Cosine(m) + 71.96 * foundation::Cosine(2 * m) +
             18.16 * foundation::Cosine(3 * m) + 4.61 * foundation::Cosine(4 * m) + 3.81 * foundation::Sine(2 * m) +
             2.43 * foundation::Sine(3 * m) + 1.08 * foundation::Sine(4 * m);
      r.DR = 55.94 * foundation::Sine(m) + 11.36 * foundation::Sine(2 * m) + 2.60 * foundation::Sine(3 * m);
      r.DB = 73.40 * foundation::Cosine(m) + 29.82 * foundation::Cosine(2 * m) + 10.22 * foundation::Cosine(3 * m) +
             3.28 * foundation::Cosine(4 * m) - 40.44 * foundation::Sine(m) - 16.55 * foundation::Sine(2 * m) -
             5.56 * foundation::Sine(3 * m) - 1.72 * foundation::Sine(4 * m);
      break;
    }
    case 2: {
      const double m = Anomaly(0.1400197, 162.5494552, t);
      r.DL = 280.00 + 3.79 * foundation::Cosine(m);
      r.DR = 1.37 * foundation::Sine(m);
      r.DB = 9.54 * foundation::Cosine(m) - 13.57 * foundation::Sine(m);
      break;
    }
    case 4: {
      const double m = Anomaly(0.0538553, 53.1662736, t);
      r.DL = 91.50 + 17.07 * foundation::Cosine(m) + 2.03 * foundation::Cosine(2 * m);
      r.DR = 12.98 * foundation::Sine(m) + 1.21 * foundation::Cosine(2 * m);
      r.DB = 0.83 * foundation::Cosine(m) + 2.80 * foundation::Sine(m);
      break;
    }
    case 5: {
      const double m = Anomaly(0.0565314, 8.4302963, t);
      r.DL = 14.50 + 1.41 * foundation::Cosine(m);
      r.DR = 3.66 * foundation::Sine(m);
      r.DB = 0.33 * foundation::Sine(m);
      break;
    }
    case 6: {
      const double m = Anomaly(0.8829867, 3.3947688, t);
      r.DL = 5.84 + 0.65 * foundation::Cosine(m);
      r.DR = 3.09 * foundation::Sine(m);
      r.DB = 0.24 * foundation::Cosine(m);
      break;
    }
    case 7: {
      const double m = Anomaly(0.3967117, 1.1902849, t);
      r.DL = 2.05 + 0.19 * foundation::Cosine(m);
      r.DR = 1.86 * foundation::Sine(m);
      r.DB = -0.03 * foundation::Sine(m);
      break;
    }
    case 8: {
      const double m = Anomaly(0.7214906, 0.6068526, t);
      r.DL = 1.04 + 0.02 * foundation::Cosine(m);
      r.DR = 0.27 * foundation::Sine(m);
      r.DB = 0.03 * foundation::Sine(m);
      break;
    }
    case 9: {
      const double m = Anomaly(0.0385795, 0.4026667, t);
      r.DL = 0.69 + 0.34 * foundation::Cosine(m) + 0.12 * foundation::Cosine(2 * m) + 0.05 * foundation::Cosine(3 * m);
      r.DR = 6.66 * foundation::Sine(m) + 1.64 * foundation::Sine(2 * m);
      r.DB = -0.08 * foundation::Cosine(m) - 0.17 * foundation::Sine(m) - 0.09 * foundation::Sine(2 * m);
      break;
    }
    default:
      // Number 3 ends here too, since the reduction numbers skip it. The rates are fetched before
      // the mode is looked at, so an unsupported body throws even for a geometric place.
      throw foundation::Error("no reduction rates for body number " + std::to_string(body));
  }
  return r;
}

// Chart objects 2 (Mercury) .. 9 (Pluto) to the reduction's body numbers.
constexpr std::array<int, 8> kReductionBody = {1, 2, 4, 5, 6, 7, 8, 9};

}  // namespace

namespace {

// The Sun's geocentric place and rates at t (the same for every body of the moment).
PositionVelocity SunMotion(double t, double LS, double BS, double RS) {
  const double ms = Anomaly(0.9931266, 99.9973604, t);
  const double dls = 172.00 + 5.75 * foundation::Sine(ms);
  const double drs = 2.87 * foundation::Cosine(ms);
  const double dbs = 0.0;
  // The rates are passed as longitude, latitude, distance, which differs from the field order of
  // Rates.
  return PositionAndVelocity(LS, BS, RS, dls, dbs, drs);
}

// Adds the planet's heliocentric vector to the Sun's geocentric one, giving the planet as seen
// from the Earth. The corrections apply only when the mode equals kApparentPlace; other mode
// values leave the geometric vector.
GeocentricVector GeocentricFromSun(int body, int mode, double t, double LP, double BP, double RP,
                                   const PositionVelocity& sun) {
  const Rates rates = BodyRates(body, t);
  // The Sun itself (body 0, at the origin with no motion) is a zero vector either way.
  const PositionVelocity planet = body == 0 && LP == 0.0 && BP == 0.0 && RP == 0.0
                                      ? PositionVelocity{{0.0, 0.0, 0.0}, {0.0, 0.0, 0.0}}
                                      : PositionAndVelocity(LP, BP, RP, rates.DL, rates.DB, rates.DR);

  GeocentricVector out;
  out.helio = planet.position;
  out.geo = {planet.position.X + sun.position.X, planet.position.Y + sun.position.Y,
             planet.position.Z + sun.position.Z};
  // Taken before the correction below, which needs the geometric distance for its light time.
  out.Delta0 = std::sqrt(out.geo.X * out.geo.X + out.geo.Y * out.geo.Y + out.geo.Z * out.geo.Z);
  if (mode == kApparentPlace) {
    // 0.00578 days of light time per AU, times the rate unit.
    const double fac = 0.00578 * out.Delta0 * 1e-4;
    // The sum of the two velocities is the body's motion relative to the Earth, so stepping back
    // along it covers light time and aberration together. For the Sun at 1 AU, 0.00578 days at
    // 0.0172 radian per day is about 9.94e-5 radian, or 20.5 arcseconds.
    out.geo.X -= fac * (planet.velocity.X + sun.velocity.X);
    out.geo.Y -= fac * (planet.velocity.Y + sun.velocity.Y);
    out.geo.Z -= fac * (planet.velocity.Z + sun.velocity.Z);
  }
  return out;
}

}  // namespace

// Works out the Sun's motion anew on each call; the chart routines below compute it once and reuse
// it through GeocentricFromSun.
GeocentricVector GeocentricPosition(int body, int mode, double t, double LP, double BP, double RP, double LS,
                                    double BS, double RS) {
  return GeocentricFromSun(body, mode, t, LP, BP, RP, SunMotion(t, LS, BS, RS));
}

PositionVelocity PositionAndVelocity(double L, double B, double R, double DL, double DB, double DR) {
  const CosSin l = SinCosDeg(L), b = SinCosDeg(B);
  const double cl = l.c, sl = l.s, cb = b.c, sb = b.s;
  PositionVelocity out;
  out.position = {R * cl * cb, R * sl * cb, R * sb};
  // The product rule applied to the position above. DL and DB are already in radian units, so they
  // need no degree conversion, and the result keeps the scale of the rates: L = 0, B = 0, R = 1,
  // DL = 172 gives a Y velocity of 172, meaning 0.0172 AU per day.
  out.velocity = {DR * cl * cb - DL * R * sl * cb - DB * R * cl * sb,
                  DR * sl * cb + DL * R * cl * cb - DB * R * sl * sb, DR * sb + DB * R * cb};
  return out;
}

namespace {

void MeanObliquity(double t, Reduction& r) {
  // Degrees, with the polynomial in arcseconds, hence the division by 3600. At t = -1 the bracket
  // is 46.812597, so the obliquity grows by 0.0130035 to 23.4522946.
  const double eps = 23.43929111 - (46.8150 + (0.00059 - 0.001813 * t) * t) * t / 3600.0;
  const CosSin cs = SinCosDeg(eps);
  r.rot_c = cs.c;
  r.rot_s = cs.s;
}

void Nutation(double t, Reduction& r) {
  // Plain fractions (negative for negative arguments): only sines and cosines are taken.
  const double ls = kTwoPi * foundation::Frac(0.993133 + 99.997306 * t);
  const double d = kTwoPi * foundation::Frac(0.827362 + 1236.853087 * t);
  const double f = kTwoPi * foundation::Frac(0.259089 + 1342.227826 * t);
  const double n = kTwoPi * foundation::Frac(0.347346 - 5.372447 * t);
  const double eps = 0.4090928 - 2.2696e-4 * t;

  const double dpsi =
      (-17.200 * foundation::Sine(n) - 1.319 * foundation::Sine(2 * (f - d + n)) -
       0.227 * foundation::Sine(2 * (f + n)) + 0.206 * foundation::Sine(2 * n) + 0.143 * foundation::Sine(ls)) /
      206264.8062;
  r.deps = (9.203 * foundation::Cosine(n) + 0.574 * foundation::Cosine(2 * (f - d + n)) +
            0.098 * foundation::Cosine(2 * (f + n)) - 0.090 * foundation::Cosine(2 * n)) /
           206264.8062;
  r.nut_c = dpsi * foundation::Cosine(eps);
  r.nut_s = dpsi * foundation::Sine(eps);
}

// T counts from the 1900 origin, whereas MeanObliquity and Nutation take t from J2000. Passing the
// wrong one shifts the obliquity by a century.
void TrueObliquity(double T, Reduction& r) {
  const double eps = Obliquity(T);
  const CosSin cs = SinCosDeg(eps);
  r.ecl_s = cs.s;
  r.ecl_c = cs.c;
}

// t in ephemeris centuries from J2000, t_eph = t + 1 from 1900.
Reduction ReductionAt(double t_eph, double t) {
  // The three steps fill separate fields and do not read each other's, so their order is free. The
  // public helpers below rely on this and fill only the fields they use.
  Reduction r{};
  MeanObliquity(t, r);
  Nutation(t, r);
  TrueObliquity(t_eph, r);
  return r;
}

// A rotation about the X axis, which is why X is not passed. Both new values need both old ones,
// so Y and Z are written only at the end.
void ToMeanEquator(const Reduction& r, double& Y, double& Z) {
  const double y = r.rot_c * Y - r.rot_s * Z;
  const double z = r.rot_s * Y + r.rot_c * Z;
  Y = y;
  Z = z;
}

// A first-order rotation for small angles: the three displacements are taken from the old
// coordinates before any of them is updated. Applying it twice would double the nutation. It
// expects coordinates on the mean equator, so ToMeanEquator has to run first.
void ToTrueEquator(const Reduction& r, double& X, double& Y, double& Z) {
  const double dx = -(r.nut_c * Y + r.nut_s * Z);
  const double dy = r.nut_c * X - r.deps * Z;
  const double dz = r.nut_s * X + r.deps * Y;
  X += dx;
  Y += dy;
  Z += dz;
}

EclipticPlace ToEcliptic(const Reduction& r, double RA, double Decl) {
  const double se = r.ecl_s, ce = r.ecl_c;
  const CosSin ra = SinCosDeg(RA), decl = SinCosDeg(Decl);
  double arg = decl.s * ce - decl.c * se * ra.s;
  // A sine of a latitude: anything beyond +-1 is rounding.
  if (std::isfinite(arg)) arg = std::clamp(arg, -1.0, 1.0);
  EclipticPlace out;
  out.Lat = ArcSinRad(arg) * kRadToDeg;
  out.Lon = ModReal(360, ArcTan2Pos(ra.s * decl.c * ce + decl.s * se, ra.c * decl.c) * kRadToDeg);
  return out;
}

// ToEcliptic's longitude alone, each sine and cosine taken once: the same products in the same order.
double EclipticLongitude(const Reduction& r, double RA, double Decl) {
  // The Sun and Moon longitudes have to match ToEcliptic bit for bit, so regrouping these products
  // here or there would break the match.
  const CosSin ra = SinCosDeg(RA), decl = SinCosDeg(Decl);
  const double sr = ra.s, cr = ra.c, sd = decl.s, cd = decl.c;
  return ModReal(360, ArcTan2Pos(sr * cd * r.ecl_c + sd * r.ecl_s, cr * cd) * kRadToDeg);
}

// The Moon gets no light-time step here and no mode is passed in, so ApparentPositions does not
// affect it. R stays in Earth radii.
MoonEquatorialPlace MoonEquatorialAt(double t, const Reduction& r) {
  const EclipticPolar moon = MoonPosition(t);
  Vector3 v = PolarToCartesian(moon.R, moon.B, moon.L);
  ToMeanEquator(r, v.Y, v.Z);
  ToTrueEquator(r, v.X, v.Y, v.Z);
  const PolarPlace p = CartesianToPolar(v.X, v.Y, v.Z);
  return {p.Lon, p.Lat, p.R};
}

// The Sun's place on the mean equator of date, before the nutation is applied.
Vector3 SunGeocentric(double t, const Reduction& r, const PositionVelocity& motion,
                      const foundation::Settings& settings) {
  // Zero heliocentric coordinates leave just the Sun's own vector, corrected if the mode asks for
  // it. The vector returned has been through ToTrueEquator, so it includes the nutation.
  GeocentricVector g = GeocentricFromSun(0, ReductionMode(settings), t, 0.0, 0.0, 0.0, motion);
  ToMeanEquator(r, g.geo.Y, g.geo.Z);
  ToTrueEquator(r, g.geo.X, g.geo.Y, g.geo.Z);
  return g.geo;
}

SunChartResult SunAt(double t_eph, const Reduction& r, const foundation::Settings& settings) {
  const double t = t_eph - 1.0;
  const EclipticPolar sun = SunPosition(t);

  SunChartResult out;
  out.Sun.L = sun.L;
  out.Sun.B = sun.B;
  out.Sun.R = sun.R;
  out.EarthHelioLat = -sun.B;
  // Stored for the planets, whose geocentric vectors are built from it. It uses the geometric
  // series place, not the reduced longitude computed below.
  out.Sun.Motion = SunMotion(t, sun.L, sun.B, sun.R);

  const Vector3 geo = SunGeocentric(t, r, out.Sun.Motion, settings);
  const PolarPlace p = CartesianToPolar(geo.X, geo.Y, geo.Z);
  out.RA = p.Lon;
  out.Decl = p.Lat;
  const EclipticPlace e = ToEcliptic(r, out.RA, out.Decl);
  out.Lon = e.Lon;
  out.Lat = e.Lat;
  // The series distance is reported rather than the length of the reduced vector, which the
  // corrections alter slightly.
  out.Dist = sun.R;
  // Holds the reduced longitude whichever mode is set, so with ApparentPositions at 0 it carries
  // no light-time correction.
  out.Sun.ApparentLon = out.Lon;
  out.Sun.Dist = sun.R;
  return out;
}

MoonChartResult MoonAt(double t_eph, const Reduction& r) {
  MoonChartResult out;
  // Uses time from the 1900 origin, while the series below takes t_eph - 1. The 180 degrees turn
  // the perigee into the apogee: at t_eph = 0 the sum 514.329555 folds to 154.329555.
  out.MeanApogee = ModReal(360, 334.329555 + 4069.03503 * t_eph + 180.0);
  const MoonEquatorialPlace eq = MoonEquatorialAt(t_eph - 1.0, r);
  out.RA = eq.RA;
  out.Decl = eq.Decl;
  out.Dist = eq.R * kAuPerEarthRadius;
  const EclipticPlace e = ToEcliptic(r, eq.RA, eq.Decl);
  out.Lon = e.Lon;
  out.Lat = e.Lat;
  return out;
}

}  // namespace

void RotateEclipticToEquatorial(double t, double& /*X: unchanged*/, double& Y, double& Z) {
  Reduction r{};
  MeanObliquity(t, r);
  ToMeanEquator(r, Y, Z);
}

void NutationEquatorial(double t, double& X, double& Y, double& Z) {
  Reduction r{};
  Nutation(t, r);
  ToTrueEquator(r, X, Y, Z);
}

// Stops at the true equator, so the true obliquity fields stay zero and this Reduction must not be
// handed to ToEcliptic.
MoonEquatorialPlace MoonEquatorial(double t) {
  Reduction r{};
  MeanObliquity(t, r);
  Nutation(t, r);
  return MoonEquatorialAt(t, r);
}

EclipticPlace EquatorialToEcliptic(double T, double RA, double Decl) {
  Reduction r{};
  TrueObliquity(T, r);
  return ToEcliptic(r, RA, Decl);
}

Vector3 PolarToCartesian(double R, double Lat, double Lon) {
  const CosSin lat = SinCosDeg(Lat), lon = SinCosDeg(Lon);
  return {R * lat.c * lon.c, R * lat.c * lon.s, R * lat.s};
}

PolarPlace CartesianToPolar(double X, double Y, double Z) {
  PolarPlace out;
  const double rho2 = X * X + Y * Y;
  out.R = std::sqrt(rho2 + Z * Z);
  out.Lon = ArcTan2DegSigned(Y, X);
  if (out.Lon < 0.0) out.Lon += 360.0;
  if (out.Lon >= 360.0) out.Lon = 0.0;  // a tiny negative angle rounds up to 360
  // The second argument is a square root and never negative, which keeps the latitude within -90
  // to 90 degrees.
  out.Lat = ArcTan2DegSigned(Z, std::sqrt(rho2));
  return out;
}

double ArcTan2DegSigned(double Y, double X) {
  // Without this return the origin would divide 0 by 0 in the ratio below.
  if (X == 0.0 && Y == 0.0) return 0.0;
  const double ax = std::fabs(X), ay = std::fabs(Y);
  // Dividing the smaller size by the larger keeps the ratio at most 1, and the signs then select
  // the quadrant. For Y = 1, X = -1 the angle is 90 - 45 = 45, then 180 - 45 = 135; with Y = -1 it
  // becomes -135.
  double phi = ax > ay ? foundation::ArcTangentOfRatio(ay, ax) * kRadToDeg
                        : 90.0 - foundation::ArcTangentOfRatio(ax, ay) * kRadToDeg;
  if (X < 0.0) phi = 180.0 - phi;
  if (Y < 0.0) phi = -phi;
  return phi;
}

SunChartResult SunChartPosition(double T, const foundation::Settings& settings) {
  const double t_eph = EphemerisTime(T, settings);
  return SunAt(t_eph, ReductionAt(t_eph, t_eph - 1.0), settings);
}

MoonChartResult MoonChartPosition(double T, const foundation::Settings& settings) {
  const double t_eph = EphemerisTime(T, settings);
  return MoonAt(t_eph, ReductionAt(t_eph, t_eph - 1.0));
}

// Skips the latitudes, distances and apogee but repeats the steps of SunAt and MoonAt up to the
// equatorial place, so the longitudes agree exactly with theirs.
LuminaryLongitudes LuminaryLongitudesAt(double T, const foundation::Settings& settings) {
  const double t_eph = EphemerisTime(T, settings);
  const double t = t_eph - 1.0;
  const Reduction r = ReductionAt(t_eph, t);
  const EclipticPolar place = SunPosition(t);
  const Vector3 sun = SunGeocentric(t, r, SunMotion(t, place.L, place.B, place.R), settings);
  const PolarPlace s = CartesianToPolar(sun.X, sun.Y, sun.Z);
  const MoonEquatorialPlace moon = MoonEquatorialAt(t, r);
  return {EclipticLongitude(r, s.Lon, s.Lat), EclipticLongitude(r, moon.RA, moon.Decl)};
}

double MoonLongitudeAt(double T, const foundation::Settings& settings) {
  const double t_eph = EphemerisTime(T, settings);
  const double t = t_eph - 1.0;
  const Reduction r = ReductionAt(t_eph, t);
  const MoonEquatorialPlace moon = MoonEquatorialAt(t, r);
  return EclipticLongitude(r, moon.RA, moon.Decl);
}

LuminaryPlaces LuminariesChartPosition(double T, const foundation::Settings& settings) {
  const double t_eph = EphemerisTime(T, settings);
  const Reduction r = ReductionAt(t_eph, t_eph - 1.0);
  const SunChartResult sun = SunAt(t_eph, r, settings);
  const MoonChartResult moon = MoonAt(t_eph, r);
  return {sun.Lon, sun.Lat, sun.Dist, moon.Lon, moon.Lat, moon.Dist};
}

// The delta-T choice is fixed here. Later calls that take the instant do not apply it again, so
// the settings passed with it should be the ones used here.
BodyInstant BodyInstantAt(double T, const foundation::Settings& settings) {
  BodyInstant instant{};
  instant.TEph = EphemerisTime(T, settings);
  instant.t = instant.TEph - 1.0;
  instant.r = ReductionAt(instant.TEph, instant.t);
  return instant;
}

SunChartResult SunChartPosition(const BodyInstant& instant, const foundation::Settings& settings) {
  return SunAt(instant.TEph, instant.r, settings);
}

MoonChartResult MoonChartPosition(const BodyInstant& instant) { return MoonAt(instant.TEph, instant.r); }

PlanetChartResult PlanetChartPosition(int body, double T, const LastSunPosition& sun,
                                      const foundation::Settings& settings) {
  // Checked before the time, so a bad body number raises foundation::Error even when T is invalid
  // as well.
  if (body < 2 || body > 9) throw foundation::Error("no planet series for chart object " + std::to_string(body));
  LastSunPosition with_motion = sun;
  const BodyInstant instant = BodyInstantAt(T, settings);
  // Any Motion in the caller's record is replaced, so L, B and R are enough for it. ApparentLon
  // and Dist are used as passed.
  with_motion.Motion = SunMotion(instant.t, sun.L, sun.B, sun.R);
  return PlanetChartPosition(body, instant, with_motion, settings);
}

// Reads sun.Motion as given, so the record must come from SunChartPosition for this same instant;
// nothing here checks that. A default record would place the Earth at the Sun and make the
// geocentric result heliocentric.
PlanetChartResult PlanetChartPosition(int body, const BodyInstant& instant, const LastSunPosition& sun,
                                      const foundation::Settings& settings) {
  if (body < 2 || body > 9) throw foundation::Error("no planet series for chart object " + std::to_string(body));
  const double t_eph = instant.TEph;
  const double t = instant.t;

  EclipticPolar helio{};
  switch (body) {
    case 2: helio = MercuryPosition(t); break;
    case 3: helio = VenusPosition(t); break;
    case 4: helio = MarsPosition(t); break;
    case 5: helio = JupiterPosition(t); break;
    case 6: helio = SaturnPosition(t); break;
    case 7: helio = UranusPosition(t); break;
    case 8: helio = NeptunePosition(t); break;
    // Only body 9 reaches this, because the range check has removed other values.
    default: helio = PlutoPosition(t); break;
  }

  // Before 1600 the elements give a better longitude of Uranus and Neptune than their series.
  const bool old_date = (body == 7 || body == 8) && t_eph < -3.0;
  // The cut-off is strict: T' = -3 is three centuries before the 1900 origin and still uses the
  // series, while T' = -3.2, around 1580, uses the elements.
  double lon_old = 0.0;
  if (old_date) {
    lon_old = PlanetFromElements(body == 7 ? OuterPlanet::Uranus : OuterPlanet::Neptune, t_eph, sun.ApparentLon,
                                 sun.Dist);
  }

  GeocentricVector g = GeocentricFromSun(kReductionBody[static_cast<std::size_t>(body - 2)], ReductionMode(settings),
                                         t, helio.L, helio.B, helio.R, sun.Motion);
  ToMeanEquator(instant.r, g.geo.Y, g.geo.Z);
  ToTrueEquator(instant.r, g.geo.X, g.geo.Y, g.geo.Z);

  PlanetChartResult out;
  // Only g.geo was rotated, so the heliocentric values remain on the mean ecliptic, without
  // nutation or light time.
  const PolarPlace h = CartesianToPolar(g.helio.X, g.helio.Y, g.helio.Z);
  out.HelioDist = h.R;
  out.HelioLat = h.Lat;
  out.HelioLon = h.Lon;
  const PolarPlace p = CartesianToPolar(g.geo.X, g.geo.Y, g.geo.Z);
  out.Dist = p.R;
  out.Decl = p.Lat;
  out.RA = p.Lon;
  const EclipticPlace e = ToEcliptic(instant.r, out.RA, out.Decl);
  // On an old date only the longitude is replaced. RA, Decl and Lat still come from the series, so
  // Lon then cannot be recovered from RA and Decl.
  out.Lon = old_date ? lon_old : e.Lon;
  out.Lat = e.Lat;
  return out;
}

}  // namespace natalfit::ephemeris
