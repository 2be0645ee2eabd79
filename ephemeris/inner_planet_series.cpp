// Series of Mercury, Venus and Mars.
#include <cmath>

#include "ephemeris/mars_terms.h"
#include "ephemeris/mercury_terms.h"
#include "ephemeris/perturbation_series.h"
#include "ephemeris/planet_series.h"
#include "ephemeris/trig.h"
#include "ephemeris/venus_terms.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

// Evaluates the periodic series of Mercury, Venus and Mars at time t and returns longitude and
// latitude in degrees with the radius. Each position function turns t into mean anomalies, lets a
// local PerturbationSeries sum the layout's table groups into DL, DR and DB, adds a few longitude
// terms by hand, and scales the sums into an EclipticPolar. Nothing is kept between calls.
static_assert(TermsFitLayout(kMercuryLayout));
static_assert(TermsFitLayout(kVenusLayout));
static_assert(TermsFitLayout(kMarsLayout));

namespace {

// The phase a + b * t counts revolutions, not radians: Wave(0.0764, 0.4174, 1) is the sine of
// 0.4938 turns, about 177.8 degrees.
double Wave(double a, double b, double t) { return foundation::Sine(kTwoPi * (a + b * t)); }

}  // namespace

EclipticPolar MercuryPosition(double t) {
  const double m1 = Anomaly(0.4855407, 415.2014314, t);
  const double m2 = Anomaly(0.1394222, 162.5490444, t);
  const double m3 = Anomaly(0.9937861, 99.9978139, t);
  const double m5 = Anomaly(0.0558417, 8.4298417, t);
  const double m6 = Anomaly(0.8823333, 3.3943333, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kMercuryLayout;
  s.SetOwnAnomaly(m1, lay.own_lowest, lay.own_highest);
  AddTermGroup(s, lay.groups[0], m2);
  AddTermGroup(s, lay.groups[1], m3);
  AddTermGroup(s, lay.groups[2], m5);
  // Saturn's single row needs only the second multiple.
  s.SetPerturberMultiple(0, 1.0, 0.0);
  // Cosine is even and sine odd, so multiple -2 takes the cosine of 2 * m6 unchanged and the sine
  // negated.
  s.SetPerturberMultiple(-2, foundation::Cosine(2.0 * m6), -foundation::Sine(2.0 * m6));
  s.AddTerms(lay.groups[3].terms);

  s.DL += 2.8 + 3.2 * t;

  EclipticPolar out;
  // 1296000 arcseconds make one revolution, so all parts are added in turns and FracPositive drops
  // the whole ones. A DL of 3600 adds 1/360 turn, or 1 degree.
  out.L = 360.0 * FracPositive(0.2151379 + m1 / kTwoPi + ((5601.7 + 1.1 * t) * t + s.DL) / 1296000.0);
  // DR counts millionths of the radius unit: 500 adds 0.0005.
  out.R = 0.3952829 + 0.0000016 * t + s.DR * 1e-6;
  out.B = (-2522.15 + (-30.18 + 0.04 * t) * t + s.DB) / 3600.0;
  return out;
}

EclipticPolar VenusPosition(double t) {
  const double m1 = Anomaly(0.4861431, 415.2018375, t);
  const double m2 = Anomaly(0.1400197, 162.5494552, t);
  const double m3 = Anomaly(0.9944153, 99.9982208, t);
  const double m4 = Anomaly(0.0556297, 53.1674631, t);
  const double m5 = Anomaly(0.0567028, 8.4305083, t);
  const double m6 = Anomaly(0.8830539, 3.3947206, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kVenusLayout;
  // Here m2 is the planet's own anomaly and m1 a perturber, the reverse of MercuryPosition.
  s.SetOwnAnomaly(m2, lay.own_lowest, lay.own_highest);
  AddTermGroup(s, lay.groups[0], m1);
  AddTermGroup(s, lay.groups[1], m3);
  AddTermGroup(s, lay.groups[2], m4);
  AddTermGroup(s, lay.groups[3], m5);
  AddTermGroup(s, lay.groups[4], m6);

  s.DL += 2.74 * Wave(0.0764, 0.4174, t) + 0.27 * Wave(0.9201, 0.3307, t);
  s.DL += 1.9 + 1.8 * t;

  EclipticPolar out;
  out.L = 360.0 * FracPositive(0.3654783 + m2 / kTwoPi + ((5071.2 + 1.1 * t) * t + s.DL) / 1296000.0);
  out.R = 0.7233482 - 0.0000002 * t + s.DR * 1e-6;
  out.B = (-67.70 + (0.04 + 0.01 * t) * t + s.DB) / 3600.0;
  return out;
}

EclipticPolar MarsPosition(double t) {
  const double m2 = Anomaly(0.1382208, 162.5482542, t);
  const double m3 = Anomaly(0.9926208, 99.9970236, t);
  const double m4 = Anomaly(0.0538553, 53.1662736, t);
  const double m5 = Anomaly(0.0548944, 8.4290611, t);
  const double m6 = Anomaly(0.8811167, 3.3935250, t);

  PerturbationSeries s(t);
  const TermSeriesLayout& lay = kMarsLayout;
  s.SetOwnAnomaly(m4, lay.own_lowest, lay.own_highest);
  // Group indices follow this planet's layout, not the anomaly numbers; a mismatched pair would
  // still compile but combine coefficients with the wrong angles.
  AddTermGroup(s, lay.groups[0], m2);
  AddTermGroup(s, lay.groups[1], m3);
  AddTermGroup(s, lay.groups[2], m5);
  AddTermGroup(s, lay.groups[3], m6);

  // These slow waves do not run on the anomalies above, so they go straight into DL, in
  // arcseconds, before L is formed.
  s.DL += 52.49 * Wave(0.1868, 0.0549, t) + 0.61 * Wave(0.9220, 0.3307, t) + 0.32 * Wave(0.4731, 2.1485, t) +
          0.28 * Wave(0.9467, 0.1133, t);
  s.DL += 0.14 + 0.87 * t - 0.11 * t * t;

  EclipticPolar out;
  out.L = 360.0 * FracPositive(0.9334591 + m4 / kTwoPi + ((6615.5 + 1.1 * t) * t + s.DL) / 1296000.0);
  out.R = 1.5303352 + 0.0000131 * t + s.DR * 1e-6;
  // At t = 1 and DB = 0 this gives 593.30 arcseconds, about 0.165 degrees.
  out.B = (596.32 + (-2.92 - 0.10 * t) * t + s.DB) / 3600.0;
  return out;
}

}  // namespace natalfit::ephemeris
