// Geometric geocentric places of the Sun and the Moon from truncated analytical series after
// Montenbruck and Pfleger. Argument t: ephemeris time in Julian centuries from J2000.0. Results are
// referred to the ecliptic and the mean equinox of date.
#pragma once

namespace natalfit::ephemeris {

// Ecliptic longitude and latitude in degrees and a distance.
struct EclipticPolar {
  double L;
  double B;
  double R;
};

// The Sun: L in [0, 360), B in degrees, R in AU.
EclipticPolar SunPosition(double t);

// The Moon: L in [0, 360), B in degrees, R in Earth radii.
EclipticPolar MoonPosition(double t);

}  // namespace natalfit::ephemeris
