// The small astronomical kernel under the house systems and the chart engine: local sidereal time,
// the obliquity with the principal nutation term, ecliptic to equatorial conversion, the parallax
// correction, the slow periodic point and two shaped waves. Angles in degrees, sidereal time in hours,
// T in Julian centuries from JD 2415020.0 (universal time unless said otherwise). All pure.
#pragma once

namespace natalfit::ephemeris {

// Local sidereal time in hours, [0, 24), for the moment T and an east-positive longitude in degrees.
double SiderealTime(double T, double longitude);

// SiderealTime for many longitudes at one moment: what depends on the moment alone is computed once.
// At(longitude) equals SiderealTime(T, longitude) bit for bit.
class SiderealClock {
 public:
  explicit SiderealClock(double T);
  double At(double longitude) const;
  double Moment() const { return moment_; }

 private:
  double moment_;     // T
  double greenwich_;  // the polynomial in T, not reduced
  double hours_;      // the hours of the day of T
};

// True obliquity of the ecliptic in degrees: the 1900-based polynomial plus the nutation in obliquity
// (9.21 arcseconds times the cosine of the Moon's node).
double Obliquity(double T);

// What many angles of one chart moment share, each taken once: the sidereal clock, and the obliquity
// with its sine, cosine and tangent. Each value is the one SiderealTime, Obliquity, SinDeg and CosDeg
// give (the tangent std::tan of the obliquity in radians). A T whose calendar year no 32-bit integer
// holds raises foundation::ConversionError, as SiderealTime does.
struct InstantAngles {
  explicit InstantAngles(double T);
  SiderealClock Clock;
  double Eps, SinEps, CosEps, TanEps;
};

struct Equatorial {
  double RA;    // [0, 360)
  double Decl;  // [-90, 90]
};
Equatorial EclipticToEquatorial(double lon, double lat, double T);

// Right ascension in [0, 360) of the ecliptic point lon for the obliquity eps.
double RightAscension(double lon, double eps);

struct EclipticPoint {
  double Lon;
  double Lat;
};
// The place of a body at dist AU seen from the geographic latitude geo_lat and east longitude
// geo_lon (no reduction to the geocentric latitude, no height). A zero distance raises
// foundation::FloatError.
EclipticPoint TopocentricEcliptic(double lon, double lat, double geo_lat, double geo_lon, double T, double dist);

// TopocentricEcliptic for many bodies seen from one place at one moment: what depends on the place
// and the moment alone is taken once. Place(lon, lat, dist) equals TopocentricEcliptic(lon, lat,
// geo_lat, geo_lon, T, dist) bit for bit.
class TopocentricFrame {
 public:
  TopocentricFrame(double geo_lat, double geo_lon, const InstantAngles& angles);
  EclipticPoint Place(double lon, double lat, double dist) const;

 private:
  double cos_lat_, cos_theta_;  // of the place's latitude and of the local sidereal angle
  double y_term_, z_term_;      // the parallax directions of y and z per unit of its sine
};

// deg(ArcTan2Pos(y, x)): the angle of (x, y) in [0, 360).
double ArcTan2Deg(double y, double x);

// Longitude of the slow periodic point (chart object 37) in degrees, not reduced.
double SlowPoint(double T);

// A triangle wave of an angle, 0 at 0 and 180 and +-1 at 90 and 270, raised to `power` when that is
// positive (otherwise the wave is the sign alone); in [-1, 1].
double SinWave(double angle, double power);
double CosWave(double angle, double power);

}  // namespace natalfit::ephemeris
