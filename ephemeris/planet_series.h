// Heliocentric places of the planets from truncated analytical series after Montenbruck and Pfleger.
// Argument t: ephemeris time in Julian centuries from J2000.0. Results: L in [0, 360) and B in
// degrees, R in AU, referred to the ecliptic and the mean equinox of date.
#pragma once

#include "ephemeris/sun_moon_series.h"

namespace natalfit::ephemeris {

EclipticPolar MercuryPosition(double t);
EclipticPolar VenusPosition(double t);
EclipticPolar MarsPosition(double t);
EclipticPolar JupiterPosition(double t);
EclipticPolar SaturnPosition(double t);
EclipticPolar UranusPosition(double t);
EclipticPolar NeptunePosition(double t);
// Pluto's series is referred to B1950.0; the result is carried to the date.
EclipticPolar PlutoPosition(double t);

// Carries a longitude and latitude (degrees) from the mean ecliptic and equinox of B1950.0 to those of
// the date t; the longitude comes back in [0, 360).
void PrecessEclipticB1950ToDate(double& L, double& B, double t);

}  // namespace natalfit::ephemeris
