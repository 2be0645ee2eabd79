/*
 * Derives the geocentric longitude of Uranus or Neptune from mean orbital elements.
 * PlanetFromElements drives the rest: it takes the polynomial elements, adds the perturbations of
 * four of them, solves Kepler's equation and converts the result to a heliocentric place. Three
 * further perturbations correct that place before the Sun's position moves the origin to the
 * Earth. Angles are carried in degrees, and a failed solution travels up as kUndefined.
 */
#include "ephemeris/old_date_path.h"

#include <cmath>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/trig.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {

namespace {

double Poly(double a0, double a1, double a2, double a3, double x) { return a0 + (a1 + (a2 + a3 * x) * x) * x; }

// Mean longitudes of Jupiter (P), Saturn (Q), Uranus (S) and Neptune (G), and two combinations.
struct PerturbationArguments {
  double P, Q, S, G, H, W;
};

PerturbationArguments Arguments(double T) {
  PerturbationArguments a;
  a.P = 237.47555 + 3034.9061 * T;
  a.Q = 265.91650 + 1222.1139 * T;
  a.S = 243.51721 + 428.4677 * T;
  a.G = 83.76922 + 218.4901 * T;
  // The two motions nearly cancel: 2 * 218.4901 - 428.4677 = 8.5125 degrees per century, a period
  // of about 42 centuries. Terms in H therefore act almost like a slow drift of the elements.
  a.H = 2.0 * a.G - a.S;
  a.W = 2.0 * a.P - 6.0 * a.Q + 3.0 * a.S;
  return a;
}

}  // namespace

// Any value other than Uranus takes the Neptune branch. The semi-major axis has no term in T; its
// variation comes from da alone.
OrbitalElements OuterPlanetElements(OuterPlanet planet, double T) {
  OrbitalElements el;
  if (planet == OuterPlanet::Uranus) {
    el.L = Poly(244.19747, 429.863546, 0.000316, -0.0000006, T);
    el.a = 19.21814;
    el.e = Poly(0.0463444, -0.00002658, 0.000000077, 0.0, T);
    el.i = Poly(0.772464, 0.0006253, 0.0000395, 0.0, T);
    el.Omega = Poly(73.477111, 0.4986678, 0.0013117, 0.0, T);
    el.M = Poly(72.64878, 428.37911, 0.000079, 0.0, T);
  } else {
    el.L = Poly(84.457994, 219.885914, 0.0003205, -0.0000006, T);
    el.a = 30.10957;
    el.e = Poly(0.00899704, 0.00000633, -0.000000002, 0.0, T);
    el.i = Poly(1.779242, -0.0095436, -0.0000091, 0.0, T);
    el.Omega = Poly(130.681389, 1.098935, 0.00024987, -0.000004718, T);
    el.M = Poly(37.73063, 218.46134, -0.00007, 0.0, T);
  }
  return el;
}

ElementPerturbations OuterPlanetPerturbations(OuterPlanet planet, double T) {
  // Slow time variable in units of five centuries that lets the coefficients drift. T = -3 gives
  // nu = -0.5, which turns 864.319 - 1.583 * nu into 865.11.
  const double nu = T / 5.0 + 0.1;
  const PerturbationArguments a = Arguments(T);
  // dM divides by the eccentricity of the table, before its own perturbation.
  const double e = OuterPlanetElements(planet, T).e;
  const double H = a.H, S = a.S, Q = a.Q, G = a.G, P = a.P;
  ElementPerturbations d;
  if (planet == OuterPlanet::Uranus) {
    d.dL = 0.001 * ((82.222 - 6.833 * nu) * CosDeg(H) + (864.319 - 1.583 * nu) * SinDeg(H) + 36.017 * SinDeg(2 * H) -
                    3.019 * CosDeg(2 * H) + 8.122 * SinDeg(a.W));
    d.dM = d.dL - (0.120303 * SinDeg(H) + (0.019472 - 0.000947 * nu) * CosDeg(H) + 0.006197 * SinDeg(2 * H)) / e;
    d.de = 1e-7 * (20981 * CosDeg(H) + (-3349 + 163 * nu) * SinDeg(H) + 1311 * CosDeg(2 * H));
    d.da = -0.003825 * CosDeg(H);
    d.dl = 0.001 * ((-38.581 + 2.031 * nu - 1.910 * nu * nu) * CosDeg(2 * S - Q) +
                    (10.122 - 0.988 * nu) * SinDeg(2 * S - Q) +
                    (34.964 - 1.038 * nu + 0.868 * nu * nu) * CosDeg(3 * S - Q) + 5.594 * SinDeg(3 * G - 2 * S) -
                    14.808 * SinDeg(S - P) - 5.794 * SinDeg(S - Q) + 2.347 * CosDeg(S - Q) + 9.872 * SinDeg(G - S) +
                    8.803 * SinDeg(2 * (G - S)) - 4.308 * SinDeg(3 * (G - S)));
    // The 4(S - Q) of the second bracket stands as the published formula has it.
    d.db = 1e-6 * ((458 * SinDeg(S - Q) - 642 * CosDeg(S - Q) - 517 * CosDeg(4 * (G - S))) * SinDeg(S) -
                   (853 * CosDeg(S - Q) + 347 * SinDeg(S - Q) + 517 * SinDeg(4 * (S - Q))) * CosDeg(S) +
                   403 * (CosDeg(2 * (G - S)) * SinDeg(2 * S) + SinDeg(2 * (G - S)) * CosDeg(2 * S)));
    d.dr = 1e-6 * (-25948 + 4985 * CosDeg(S - P) - 1230 * CosDeg(S) + 3354 * CosDeg(S - Q) +
                   904 * CosDeg(2 * (G - S)) + 894 * (CosDeg(G - S) - CosDeg(3 * (G - S))) +
                   (5795 * CosDeg(S) - 1165 * SinDeg(S) + 1388 * CosDeg(2 * S)) * SinDeg(S - Q) +
                   (1351 * CosDeg(S) + 5702 * SinDeg(S) + 1388 * SinDeg(2 * S)) * CosDeg(S - Q));
  } else {
    d.dL = (-0.056094 + 0.004658 * nu) * CosDeg(H) + (-0.589833 + 0.001089 * nu) * SinDeg(H) -
           0.024286 * SinDeg(2 * H);
    // Uses dL, so dL must be set first; the part subtracted is the shift of the perihelion.
    // Dividing by Neptune's small eccentricity enlarges it: 0.0253 / 0.009 is about 2.8 degrees.
    d.dM = d.dL - 0.001 * (24.039 * SinDeg(H) - 25.303 * CosDeg(H) + 6.206 * SinDeg(2 * H) - 5.992 * CosDeg(2 * H)) / e;
    d.de = 1e-7 * (4262 * CosDeg(H) + 4389 * SinDeg(H) + 1129 * SinDeg(2 * H) + 1089 * CosDeg(2 * H));
    d.da = 1e-6 * (8189 * CosDeg(H) - 817 * SinDeg(H) + 781 * CosDeg(2 * H));
    d.dl = 0.001 * (-9.556 * SinDeg(G - P) - 5.178 * SinDeg(G - Q) + 2.572 * SinDeg(2 * (G - S)) -
                    2.972 * CosDeg(2 * (G - S)) * SinDeg(G) - 2.833 * SinDeg(2 * (G - S)) * CosDeg(G));
    d.db = 0.000336 * CosDeg(2 * (G - S)) * SinDeg(G) + 0.000364 * SinDeg(2 * (G - S)) * CosDeg(G);
    d.dr = 1e-6 * (-40596 + 4992 * CosDeg(G - P) + 2744 * CosDeg(G - Q) + 2044 * CosDeg(G - S) +
                   1051 * CosDeg(2 * (G - S)));
  }
  return d;
}

double SolveKepler(double M, double e) {
  // The eccentricities of Uranus and Neptune converge in a few steps; the bound only stops bad input.
  constexpr int kMaxIterations = 200;
  if (!std::isfinite(M) || !std::isfinite(e)) return foundation::kUndefined;
  double E = M;
  for (int k = 0; k < kMaxIterations; ++k) {
    // Fixed-point step, with the factor 180/pi keeping E in degrees. Each pass shrinks the error
    // at least by the factor e: M = 90 and e = 0.0463 give 92.6553, then 92.6525, and the third
    // pass changes less than 1e-5.
    const double next = M + 57.29577951308232 * e * SinDeg(E);
    if (!std::isfinite(next)) return foundation::kUndefined;
    const double d = std::fabs(E - next);
    E = next;
    if (d <= 1e-5) return E;
  }
  return foundation::kUndefined;
}

double PlanetFromElements(OuterPlanet planet, double T, double sun_lon, double sun_dist) {
  OrbitalElements el = OuterPlanetElements(planet, T);
  const ElementPerturbations d = OuterPlanetPerturbations(planet, T);
  // These four must be added before Kepler's equation is solved, since E, v and r depend on them.
  // The other three, dl, db and dr, correct the finished place further down.
  el.L += d.dL;
  el.M += d.dM;
  el.a += d.da;
  el.e += d.de;

  // Far from the epoch the polynomials leave the range of an ellipse; there is no longitude then.
  if (!(el.e >= 0.0 && el.e < 1.0)) return foundation::kUndefined;
  const double E = SolveKepler(el.M, el.e);
  if (E == foundation::kUndefined) return foundation::kUndefined;
  // Half angles keep the quadrant of the true anomaly. Whole turns in v do not matter, because u
  // enters only through sines and cosines.
  const double v = 2.0 * ArcTan2Deg(std::sqrt((1.0 + el.e) / (1.0 - el.e)) * SinDeg(E / 2.0), CosDeg(E / 2.0));
  const double r = el.a * (1.0 - el.e * CosDeg(E)) + d.dr;
  // L - M is the longitude of the perihelion, so u is the angle from the ascending node. For
  // Uranus at T = 0, unperturbed, L - M - Omega is 98.07 degrees.
  const double u = el.L + v - el.M - el.Omega;
  const double l = ArcTan2Deg(SinDeg(u) * CosDeg(el.i), CosDeg(u)) + el.Omega + d.dl;
  const double b = ArcSinRad(SinDeg(u) * SinDeg(el.i)) * (180.0 / 3.14159265359) + d.db;
  // The x axis points from the Earth to the Sun, so changing origin only adds sun_dist to x. At
  // opposition, l = sun_lon + 180, y vanishes and x is negative, giving sun_lon + 180 again.
  const double y = r * CosDeg(b) * SinDeg(l - sun_lon);
  const double x = r * CosDeg(b) * CosDeg(l - sun_lon) + sun_dist;
  const double lon = ArcTan2Deg(y, x) + sun_lon;
  return std::isfinite(lon) ? lon : foundation::kUndefined;
}

}  // namespace natalfit::ephemeris
