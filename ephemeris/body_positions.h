// Apparent geocentric places of the Sun, the Moon and the planets for a moment T in universal time
// (Julian centuries from JD 2415020.0): delta-T, the series, light time and aberration, the rotation to
// the mean equator, the nutation, and back to the ecliptic of date with the true obliquity. Longitudes,
// right ascensions and heliocentric longitudes in [0, 360); angles in degrees, distances in AU.
//
// Time arguments: T (universal time), T' = ApplyDeltaT(T) (ephemeris time from the same origin) and
// t = T' - 1 (ephemeris centuries from J2000.0), the argument of the series and of the reductions.
#pragma once

#include "foundation/settings.h"

namespace natalfit::ephemeris {

struct Vector3 {
  double X;
  double Y;
  double Z;
};

struct PositionVelocity {
  Vector3 position;
  Vector3 velocity;
};

// What the reductions of every body at one moment share: the rotation to the mean equator, the
// nutation, and the true obliquity of the way back to the ecliptic.
struct Reduction {
  double rot_c, rot_s;        // of the mean obliquity
  double nut_c, nut_s, deps;  // nutation in longitude times cos and sin of the obliquity, in obliquity
  double ecl_s, ecl_c;        // of the true obliquity
};

// One moment of a chart as every body's place needs it, computed once: the ephemeris time T' and
// t = T' - 1, and the reduction at t. A non-finite or undefined T raises foundation::FloatError.
struct BodyInstant {
  double TEph;
  double t;
  Reduction r;
};
BodyInstant BodyInstantAt(double T, const foundation::Settings& settings);

// The Sun at the moment of one chart computation, passed from the Sun's routine to the planets'.
struct LastSunPosition {
  double L = 0.0;            // geometric geocentric longitude, mean equinox of date
  double B = 0.0;            // its latitude
  double R = 0.0;            // its distance, AU
  double ApparentLon = 0.0;  // the longitude SunChartPosition returned
  double Dist = 0.0;         // the distance SunChartPosition returned (= R)
  PositionVelocity Motion{};  // the Sun's geocentric rectangular place and rates at the same moment
};

struct SunChartResult {
  double Lon;
  double Lat;
  double Dist;           // the series distance R
  double RA;
  double Decl;
  double EarthHelioLat;  // the Earth's heliocentric latitude (minus the Sun's latitude)
  LastSunPosition Sun;   // for the planets of the same computation
};

struct MoonChartResult {
  double Lon;
  double Lat;
  double Dist;        // AU
  double MeanApogee;  // the mean lunar apogee (chart object 33)
  double RA;
  double Decl;
};

struct PlanetChartResult {
  double HelioLon;
  double HelioLat;
  double HelioDist;
  double Lon;
  double Lat;
  double Dist;  // length of the reduced geocentric vector
  double RA;
  double Decl;
};

// Settings read: DeltaTMode, ApparentPositions. A non-finite or undefined T raises
// foundation::FloatError before any series runs.
SunChartResult SunChartPosition(double T, const foundation::Settings& settings);
MoonChartResult MoonChartPosition(double T, const foundation::Settings& settings);
// The Sun's and the Moon's place at one moment, each field as SunChartPosition and MoonChartPosition give
// it, bit for bit, with the delta-T and the reduction both share computed once.
struct LuminaryPlaces {
  double SunLon, SunLat, SunDist;
  double MoonLon, MoonLat, MoonDist;
};
LuminaryPlaces LuminariesChartPosition(double T, const foundation::Settings& settings);
// The longitudes alone, each as SunChartPosition and MoonChartPosition give it, bit for bit.
struct LuminaryLongitudes {
  double Sun, Moon;
};
LuminaryLongitudes LuminaryLongitudesAt(double T, const foundation::Settings& settings);
double MoonLongitudeAt(double T, const foundation::Settings& settings);
// Body: chart object 2 (Mercury) .. 9 (Pluto); sun: the record of SunChartPosition for the same T.
// Uranus and Neptune before T' = -3 take their longitude from the element method (kUndefined when that
// finds none); every other output still comes from the series.
PlanetChartResult PlanetChartPosition(int body, double T, const LastSunPosition& sun,
                                      const foundation::Settings& settings);
// The same three for a moment computed once: each field as the functions above give it, bit for bit.
SunChartResult SunChartPosition(const BodyInstant& instant, const foundation::Settings& settings);
MoonChartResult MoonChartPosition(const BodyInstant& instant);
PlanetChartResult PlanetChartPosition(int body, const BodyInstant& instant, const LastSunPosition& sun,
                                      const foundation::Settings& settings);

// Reduction mode of GeocentricPosition.
inline constexpr int kGeometricPlace = 0;
inline constexpr int kApparentPlace = 2;  // light time and aberration

struct GeocentricVector {
  Vector3 helio;  // heliocentric rectangular ecliptic coordinates of the body
  Vector3 geo;    // geocentric, after the reduction of the mode
  double Delta0;  // geometric distance from the Earth
};

// Reduction body numbers: 0 Sun, 1 Mercury, 2 Venus, 4 Mars, 5 Jupiter ... 9 Pluto (never 3).
// LP, BP, RP: heliocentric place of the body; LS, BS, RS: geocentric place of the Sun.
GeocentricVector GeocentricPosition(int body, int mode, double t, double LP, double BP, double RP, double LS,
                                    double BS, double RS);

// Rectangular coordinates and their rates from polar ones (L, B in degrees) and their rates.
PositionVelocity PositionAndVelocity(double L, double B, double R, double DL, double DB, double DR);

// Mean ecliptic of date to mean equator of date.
void RotateEclipticToEquatorial(double t, double& X, double& Y, double& Z);
// Mean equator and equinox to the true ones (nutation in longitude and obliquity).
void NutationEquatorial(double t, double& X, double& Y, double& Z);

struct MoonEquatorialPlace {
  double RA;
  double Decl;
  double R;  // Earth radii
};
MoonEquatorialPlace MoonEquatorial(double t);

struct EclipticPlace {
  double Lon;
  double Lat;
};
// Right ascension and declination of date to the ecliptic of date with the true obliquity at T'.
EclipticPlace EquatorialToEcliptic(double T, double RA, double Decl);

Vector3 PolarToCartesian(double R, double Lat, double Lon);
struct PolarPlace {
  double R;
  double Lat;  // (-90, 90]
  double Lon;  // [0, 360); 0 when X = Y = 0
};
PolarPlace CartesianToPolar(double X, double Y, double Z);

// The angle of (X, Y) in degrees in (-180, 180]; 0 for (0, 0).
double ArcTan2DegSigned(double Y, double X);

}  // namespace natalfit::ephemeris
