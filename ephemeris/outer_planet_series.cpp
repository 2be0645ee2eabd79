// Series of Jupiter, Saturn, Uranus, Neptune and Pluto.
#include <cmath>

#include "ephemeris/jupiter_terms.h"
#include "ephemeris/neptune_terms.h"
#include "ephemeris/perturbation_series.h"
#include "ephemeris/planet_series.h"
#include "ephemeris/pluto_terms.h"
#include "ephemeris/saturn_terms.h"
#include "ephemeris/trig.h"
#include "ephemeris/uranus_terms.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

// Computes the heliocentric ecliptic longitude and latitude in degrees and the radius in AU of the
// five outer planets by summing periodic perturbations. Each position function turns t into mean
// anomalies in radians, loads the multiples of the planet's own anomaly into a PerturbationSeries,
// then adds one group of table terms per perturbing planet. Terms whose argument mixes two
// perturbers are added by hand, and the accumulated DL, DR and DB are finally scaled onto mean
// values. Pluto alone is summed in the fixed B1950 ecliptic and rotated to the ecliptic of date at
// the end. The compile-time checks tie the tables to the index ranges the functions load.
static_assert(TermsFitLayout(kJupiterLayout));
static_assert(TermsFitLayout(kSaturnLayout));
static_assert(TermsFitLayout(kUranusLayout));
static_assert(TermsFitLayout(kNeptuneLayout));

namespace {

constexpr bool PlutoTermsFit(std::span<const PlutoTerm> rows) {
  for (const PlutoTerm& r : rows) {
    if (r.I1 < kPlutoOwnLowest || r.I1 > kPlutoOwnHighest || r.I < kPlutoGroupLowest || r.I > kPlutoGroupHighest) {
      return false;
    }
  }
  return true;
}
static_assert(PlutoTermsFit(kPlutoTermsJupiter) && PlutoTermsFit(kPlutoTermsSaturn));

// The rows are summed against whichever perturber was loaded last, so SetPerturber has to run
// before each call.
void AddPlutoTerms(PerturbationSeries& s, std::span<const PlutoTerm> rows) {
  for (const PlutoTerm& r : rows) s.AddPerturbationTerm(r.I1, r.I, 0, r.DLC, r.DLS, r.DRC, r.DRS, r.DBC, r.DBS);
}

}  // namespace

EclipticPolar JupiterPosition(double t) {
  // Jupiter, Saturn and Pluto share these constants for m5 and m6, but Uranus and Neptune use
  // slightly different ones, so anomalies cannot be computed once and passed between the
  // functions.
  const double m5 = Anomaly(0.0565314, 8.4302963, t);
  const double m6 = Anomaly(0.8829867, 3.3947688, t);
  const double m7 = Anomaly(0.3969537, 1.1902586, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kJupiterLayout;
  s.SetOwnAnomaly(m5, lay.own_lowest, lay.own_highest);
  AddTermGroup(s, lay.groups[0], m6);
  AddTermGroup(s, lay.groups[1], m7);

  // The great inequality's neighbour: Saturn and Uranus together.
  const double phi = 2.0 * m5 - 6.0 * m6 + 3.0 * m7;
  s.DL += -0.8 * foundation::Cosine(phi) + 8.5 * foundation::Sine(phi);
  s.DR += -0.1 * foundation::Cosine(phi);
  // Adding the planet's own anomaly to phi gives the argument 3 M5 - 6 M6 + 3 M7 without another
  // sine and cosine call. C1(1) and S1(1) exist only after SetOwnAnomaly.
  const CosSin xy = AddTheorem(foundation::Cosine(phi), foundation::Sine(phi), s.C1(1), s.S1(1));
  s.DL += 0.4 * xy.c + 0.5 * xy.s;
  s.DR += -0.7 * xy.c + 0.5 * xy.s;
  s.DB += -0.1 * xy.c;

  EclipticPolar out;
  // The sum is in revolutions: the anomaly is divided by a full turn, and arcseconds by 1296000
  // (360 * 3600). A DL of 3600 therefore shifts L by 1 degree. Taking the positive fraction before
  // scaling wraps L into one turn.
  out.L = 360.0 * FracPositive(0.0388910 + m5 / kTwoPi + ((5025.2 + 0.8 * t) * t + s.DL) / 1296000.0);
  // DR counts units of 0.00001 AU, so a DR of 100 adds 0.001 AU.
  out.R = 5.208873 + 0.000041 * t + s.DR * 1e-5;
  out.B = (227.3 - 0.3 * t + s.DB) / 3600.0;
  return out;
}

EclipticPolar SaturnPosition(double t) {
  const double m5 = Anomaly(0.0565314, 8.4302963, t);
  const double m6 = Anomaly(0.8829867, 3.3947688, t);
  const double m7 = Anomaly(0.3969537, 1.1902586, t);
  const double m8 = Anomaly(0.7208473, 0.6068623, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kSaturnLayout;
  s.SetOwnAnomaly(m6, lay.own_lowest, lay.own_highest);
  AddTermGroup(s, lay.groups[0], m5);
  AddTermGroup(s, lay.groups[1], m7);
  AddTermGroup(s, lay.groups[2], m8);

  // Jupiter and Uranus together.
  const double phi = -2.0 * m5 + 5.0 * m6 - 3.0 * m7;
  s.DL += -0.8 * foundation::Cosine(phi) - 0.1 * foundation::Sine(phi);
  s.DR += -0.2 * foundation::Cosine(phi) + 1.8 * foundation::Sine(phi);
  s.DB += 0.3 * foundation::Cosine(phi) + 0.5 * foundation::Sine(phi);
  CosSin xy = AddTheorem(foundation::Cosine(phi), foundation::Sine(phi), s.C1(1), s.S1(1));
  s.DL += (2.4 - 0.7 * t) * xy.c + (27.8 - 0.4 * t) * xy.s;
  s.DR += 2.1 * xy.c - 0.2 * xy.s;
  // Advances the previous result by another M6, from -2 M5 + 6 M6 - 3 M7 to -2 M5 + 7 M6 - 3 M7.
  // It overwrites xy, so the terms of the first argument must already be added.
  xy = AddTheorem(xy.c, xy.s, s.C1(1), s.S1(1));
  s.DL += 0.1 * xy.c + 1.6 * xy.s;
  s.DR += -3.6 * xy.c + 0.3 * xy.s;
  s.DB += -0.2 * xy.c + 0.6 * xy.s;

  EclipticPolar out;
  out.L = 360.0 * FracPositive(0.2561136 + m6 / kTwoPi + ((5018.6 + 1.9 * t) * t + s.DL) / 1296000.0);
  out.R = 9.557584 - 0.000186 * t + s.DR * 1e-5;
  out.B = (175.1 - 10.2 * t + s.DB) / 3600.0;
  return out;
}

EclipticPolar UranusPosition(double t) {
  const double m5 = Anomaly(0.0564472, 8.4302889, t);
  const double m6 = Anomaly(0.8829611, 3.3947583, t);
  const double m7 = Anomaly(0.3967117, 1.1902849, t);
  const double m8 = Anomaly(0.7216833, 0.6068528, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kUranusLayout;
  s.SetOwnAnomaly(m7, lay.own_lowest, lay.own_highest);
  AddTermGroup(s, lay.groups[0], m5);
  AddTermGroup(s, lay.groups[1], m6);
  AddTermGroup(s, lay.groups[2], m8);

  // Jupiter and Saturn on the combined arguments 2 M5 - k M6, k = 4, 5, 6.
  s.SetPerturberMultiple(0, 1.0, 0.0);
  s.SetPerturberMultiple(-1, foundation::Cosine(m6), -foundation::Sine(m6));
  s.SetPerturberMultiple(-4, foundation::Cosine(2.0 * m5 - 4.0 * m6), foundation::Sine(2.0 * m5 - 4.0 * m6));
  // Slot -1 serves as the step: k = -4 fills slot -5 with 2 M5 - 5 M6, and k = -5 fills slot -6
  // with 2 M5 - 6 M6. Slots -2 and -3 are not set here.
  for (int k = -4; k > -6; --k) {
    const CosSin cs = AddTheorem(s.C(k), s.S(k), s.C(-1), s.S(-1));
    s.SetPerturberMultiple(k - 1, cs.c, cs.s);
  }
  s.AddTerms(lay.groups[3].terms);

  EclipticPolar out;
  out.L = 360.0 * FracPositive(0.4734843 + m7 / kTwoPi + ((5082.3 + 34.2 * t) * t + s.DL) / 1296000.0);
  out.R = 19.211991 + (-0.000333 - 0.000005 * t) * t + s.DR * 1e-5;
  out.B = (-130.61 + (-0.54 + 0.04 * t) * t + s.DB) / 3600.0;
  return out;
}

EclipticPolar NeptunePosition(double t) {
  const double m5 = Anomaly(0.0563867, 8.4298907, t);
  const double m6 = Anomaly(0.8825086, 3.3957748, t);
  const double m7 = Anomaly(0.3965358, 1.1902851, t);
  const double m8 = Anomaly(0.7214906, 0.6068526, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kNeptuneLayout;
  s.SetOwnAnomaly(m8, lay.own_lowest, lay.own_highest);
  AddTermGroup(s, lay.groups[0], m5);
  AddTermGroup(s, lay.groups[1], m6);
  AddTermGroup(s, lay.groups[2], m7);

  EclipticPolar out;
  out.L = 360.0 * FracPositive(0.1254046 + m8 / kTwoPi + ((4982.8 - 21.3 * t) * t + s.DL) / 1296000.0);
  out.R = 30.072984 + (0.001234 + 0.000003 * t) * t + s.DR * 1e-5;
  out.B = (54.77 + (0.26 + 0.06 * t) * t + s.DB) / 3600.0;
  return out;
}

EclipticPolar PlutoPosition(double t) {
  const double m5 = Anomaly(0.0565314, 8.4302963, t);
  const double m6 = Anomaly(0.8829867, 3.3947688, t);
  const double m9 = Anomaly(0.0385795, 0.4026667, t);

  PerturbationSeries s(t);
  s.SetOwnAnomaly(m9, kPlutoOwnLowest, kPlutoOwnHighest);
  s.SetPerturber(m5, kPlutoGroupLowest, kPlutoGroupHighest);
  AddPlutoTerms(s, kPlutoTermsJupiter);
  s.SetPerturber(m6, kPlutoGroupLowest, kPlutoGroupHighest);
  AddPlutoTerms(s, kPlutoTermsSaturn);

  // Jupiter and Saturn together.
  const double phi = m5 - m6;
  s.DL += -9.11 * foundation::Cosine(phi) + 0.12 * foundation::Sine(phi);
  s.DR += -3.4 * foundation::Cosine(phi) - 3.3 * foundation::Sine(phi);
  s.DB += 0.81 * foundation::Cosine(phi) + 0.78 * foundation::Sine(phi);
  const CosSin xy = AddTheorem(foundation::Cosine(phi), foundation::Sine(phi), s.C1(1), s.S1(1));
  s.DL += 5.92 * xy.c + 0.25 * xy.s;
  s.DR += 2.3 * xy.c - 3.8 * xy.s;
  s.DB += -0.67 * xy.c - 0.51 * xy.s;

  EclipticPolar out;
  // No polynomial in t appears beside DL, unlike the other planets, because the longitude still
  // refers to the fixed B1950 equinox; precession is added below.
  out.L = 360.0 * FracPositive(0.6232469 + m9 / kTwoPi + s.DL / 1296000.0);
  out.R = 40.7247248 + s.DR * 1e-5;
  // The constant is already in degrees, so only DB is divided by 3600.
  out.B = -3.909434 + s.DB / 3600.0;
  PrecessEclipticB1950ToDate(out.L, out.B, t);
  return out;
}

// Rotates L and B, in degrees, in place; the radius is unaffected by a rotation.
void PrecessEclipticB1950ToDate(double& L, double& B, double t) {
  constexpr double kDegPerRad = 57.2957795;
  const double lambda = L / kDegPerRad;
  const double beta = B / kDegPerRad;
  // Centuries since 1950. At t = -0.5 both pi and p vanish and the rotation leaves the place
  // unchanged; at t = 0, p is about 0.01219 radians, or 0.70 degrees.
  const double t1 = t + 0.5;
  // pi is the small tilt between the two ecliptics, not the circle constant; pin is the longitude
  // of the line where they meet, and p the precession in longitude, all in radians.
  const double pi = 0.000228 * t1;
  const double pin = 3.044;
  const double p = (0.0243764 + 0.00000539 * t1) * t1;

  const double x = foundation::Cosine(beta) * foundation::Cosine(pin - lambda);
  const double y = foundation::Cosine(pi) * foundation::Cosine(beta) * foundation::Sine(pin - lambda) -
                   foundation::Sine(pi) * foundation::Sine(beta);
  const double h = foundation::Sine(pi) * foundation::Cosine(beta) * foundation::Sine(pin - lambda) +
                   foundation::Cosine(pi) * foundation::Sine(beta);

  // Two-argument arctangents: the same angles as arctan(H / sqrt(1 - H^2)) and arctan(Y / X) plus a half
  // turn for X <= 0, without a division that fails at the poles or at X = 0.
  B = foundation::ArcTangent2(h, std::sqrt((1.0 - h) * (1.0 + h))) * kDegPerRad;
  L = 360.0 * FracPositive((pin + p - foundation::ArcTangent2(y, x)) / kTwoPi);
}

}  // namespace natalfit::ephemeris
