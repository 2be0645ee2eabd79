// Before the year 1600 (ephemeris time) the geocentric longitudes of Uranus and Neptune come from mean
// orbital elements after Meeus, the principal perturbations by the other giant planets and Kepler's
// equation, instead of their series. Argument T': ephemeris time in Julian centuries from JD 2415020.0.
#pragma once

namespace natalfit::ephemeris {

enum class OuterPlanet { Uranus, Neptune };

// Mean elements at T': angles in degrees, a in AU.
struct OrbitalElements {
  double L;      // mean longitude
  double a;      // semi-major axis
  double e;      // eccentricity
  double i;      // inclination
  double Omega;  // longitude of the node
  double M;      // mean anomaly
};
OrbitalElements OuterPlanetElements(OuterPlanet planet, double T);

// Perturbations of the elements and of the heliocentric place: degrees, AU, and the eccentricity.
struct ElementPerturbations {
  double dL;
  double dM;
  double de;
  double da;
  double dl;
  double db;
  double dr;
};
ElementPerturbations OuterPlanetPerturbations(OuterPlanet planet, double T);

// Eccentric anomaly in degrees for the mean anomaly M (degrees) and the eccentricity e. The iteration
// is bounded; a non-finite value or no convergence gives foundation::kUndefined.
double SolveKepler(double M, double e);

// Geocentric ecliptic longitude in degrees at T', in [0, 720) (not reduced), from the elements and the
// Sun's apparent longitude (degrees) and distance (AU) of the same moment; kUndefined when the elements
// no longer describe an ellipse or Kepler's equation has no solution (dates far from the epoch).
double PlanetFromElements(OuterPlanet planet, double T, double sun_lon, double sun_dist);

}  // namespace natalfit::ephemeris
