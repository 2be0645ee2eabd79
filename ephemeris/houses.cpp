#include "ephemeris/houses.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::kUndefined;
using foundation::ModReal;
using foundation::Settings;

namespace {

// Far more than the search needs: 36 steps of 10 degrees reach a full revolution, and each halving of
// the step costs at most two more.
constexpr int kSemiArcMaxSteps = 10000;

double TanDeg(double x) { return foundation::Tangent(x * kDegToRad); }

// The ecliptic point on the great circle through the point of right ascension a whose pole term is p;
// p = tan(latitude) gives the Ascendant of the sidereal angle a - 90.
double Asc(double a, double p, double sin_eps, double cos_eps) {
  const CosSin cs = SinCosDeg(a);
  return ArcTan2Deg(cs.s, cs.c * cos_eps - sin_eps * p);
}

// The East Point of the sidereal angle a: the ecliptic point of right ascension a + 90.
double EastPoint(double a, double eps) {
  const CosSin cs = SinCosDeg(a);
  return ArcTan2Deg(cs.c, -cs.s * CosDeg(eps));
}

// The cusps of the topocentric system from the ARMC a, the obliquity b and the latitude c (radians),
// the sines, cosines and tangent of the three taken once for all six.
class TopocentricCusps {
 public:
  TopocentricCusps(double a, double b, double c)
      : sa_(foundation::Sine(a)),
        ca_(foundation::Cosine(a)),
        sb_(foundation::Sine(b)),
        cb_(foundation::Cosine(b)),
        sc_(foundation::Sine(c)),
        cc_(foundation::Cosine(c)),
        tc_(foundation::Tangent(c)) {}

  double Cusp(int j) const {
    const double k = tc_ * (1.0 - (j - 1) / 3.0);
    const double w = std::sqrt(1.0 + k * k);
    const double h = (j - 1) * std::numbers::pi / 6.0;
    const double n[3] = {foundation::Sine(h) / w, -foundation::Cosine(h) / w, k / w};
    const double e[3] = {-sb_ * ca_, sb_ * sa_, cb_};
    double d[3] = {e[1] * n[2] - e[2] * n[1], e[2] * n[0] - e[0] * n[2], e[0] * n[1] - e[1] * n[0]};
    const bool flip = j == 1 ? d[0] < 0.0 : d[1] * -cc_ + d[2] * sc_ > 0.0;
    if (flip) {
      for (double& v : d) v = -v;
    }
    const double y = d[0] * ca_ * cb_ - d[1] * sa_ * cb_ + d[2] * sb_;
    const double x = -d[0] * sa_ - d[1] * ca_;
    return foundation::ArcTan2Pos(y, x);
  }

 private:
  double sa_, ca_, sb_, cb_, sc_, cc_, tc_;
};

void SetUndefined(HouseCusps& cusps) { cusps.fill(kUndefined); }

bool Finite(double a, double b, double c) { return std::isfinite(a) && std::isfinite(b) && std::isfinite(c); }

// The cusps that depend only on the ARMC, the obliquity and the latitude (systems 0..5, 10, 11).
// False, with the cusps untouched, when a quadrant system has no solution.
bool ArmcCusps(int system, double armc, double eps, double sin_eps, double cos_eps, double phi, HouseCusps& cusps) {
  HouseCusps c{};
  switch (system) {
    case foundation::hsTopocentric: {
      const TopocentricCusps topocentric(armc * kDegToRad, eps * kDegToRad, phi * kDegToRad);
      for (int j = 1; j <= 6; ++j) {
        c[j - 1] = topocentric.Cusp(j) * kRadToDeg;
        c[j + 5] = c[j - 1] + 180.0;
      }
      break;
    }
    case foundation::hsPlacidus: {
      const double k = TanDeg(phi) * TanDeg(eps);
      for (int i = 7; i <= 12; ++i) {
        const double f = (i - 10) / 3.0;
        const double x = SolveSemiArc(0.0, armc, f, k);
        if (x == kUndefined) return false;
        const double a = armc + f * x;
        const CosSin cs = SinCosDeg(a);
        c[i - 1] = ArcTan2Deg(cs.s, cs.c * cos_eps);
      }
      for (int i = 7; i <= 12; ++i) c[i - 7] = c[i - 1] + 180.0;
      break;
    }
    case foundation::hsRegiomontanus:
      for (int i = 1; i <= 12; ++i) {
        const double h = HouseOffset(i);
        c[i - 1] = Asc(armc + h, TanDeg(phi) * SinDeg(h), sin_eps, cos_eps);
      }
      break;
    case foundation::hsCampanus:
      for (int i = 1; i <= 12; ++i) {
        const double h = HouseOffset(i);
        const CosSin hs = SinCosDeg(h);
        const double hp = ArcTan2Deg(CosDeg(phi) * hs.s, hs.c);
        c[i - 1] = Asc(armc + hp, TanDeg(phi) * SinDeg(hp), sin_eps, cos_eps);
      }
      break;
    case foundation::hsKoch: {
      // The ascensional difference of the MC degree; beyond +-1 the MC degree never rises.
      const double arg = TanDeg(phi) * TanDeg(eps) * SinDeg(armc);
      if (!(std::fabs(arg) <= 1.0)) return false;
      const double d = ArcSinRad(arg) * kRadToDeg;
      for (int i = 1; i <= 12; ++i) {
        const double h = ModReal(360, HouseOffset(i));
        const bool east = h >= 0.0 && h < 180.0;
        const double f = east ? h / 90.0 - 1.0 : h / 90.0 - 3.0;
        const double s = east ? 1.0 : -1.0;
        c[i - 1] = Asc(armc + h + f * d, s * TanDeg(phi), sin_eps, cos_eps);
      }
      break;
    }
    case foundation::hsEqualAsc: {
      const double asc = Asc(armc + 90.0, TanDeg(phi), sin_eps, cos_eps);
      for (int i = 1; i <= 12; ++i) c[i - 1] = asc + 30.0 * (i - 1);
      break;
    }
    case foundation::hsMorinus:
      for (int i = 1; i <= 12; ++i) {
        const double a = armc + HouseOffset(i);
        const CosSin cs = SinCosDeg(a);
        c[i - 1] = ArcTan2Deg(cos_eps * cs.s, cs.c);
      }
      break;
    case foundation::hsWholeSign: {
      const double first = 30.0 * foundation::Trunc(Asc(armc + 90.0, TanDeg(phi), sin_eps, cos_eps) / 30.0);
      for (int i = 1; i <= 12; ++i) c[i - 1] = first + 30.0 * (i - 1);
      break;
    }
    default:
      return false;
  }
  cusps = c;
  return true;
}

bool ArmcCusps(int system, double armc, double eps, double phi, HouseCusps& cusps) {
  const CosSin e = SinCosDeg(eps);
  return ArmcCusps(system, armc, eps, e.s, e.c, phi, cusps);
}

// Leaves the array untouched on failure, so callers fill it with undefined beforehand.
bool FromFirstCusp(double first, HouseCusps& cusps) {
  if (first == kUndefined || !std::isfinite(first)) return false;
  for (int i = 1; i <= 12; ++i) cusps[i - 1] = first + 30.0 * (i - 1);
  return true;
}

}  // namespace

double HouseOffset(int i) { return 30.0 * i + 60.0; }

namespace {

// g(x) = k sin(f x + c) + cos(x) (degrees) at one point of the semi-arc search. The search only asks
// for the sign of g(x) g(x + s), so a point takes g from the fast sines when that value lies farther
// from 0 than its error can carry it: the library's g then has the same sign and is not 0. Otherwise,
// and wherever the other point of a product is not so certain, the library's own g is taken.
class SemiArcFunction {
 public:
  SemiArcFunction(double c, double f, double k)
      : c_(c), f_(f), k_(k),
        fast_(std::isfinite(c) && std::isfinite(f) && std::isfinite(k) && std::fabs(k) <= 1000.0),
        bound_((std::fabs(k) + 1.0) * 2.0 * kFastTrigError),
        rough_bound_((std::fabs(k) + 1.0) * 2.0 * kRoughTrigError) {}

  struct Point {
    double x;
    double value;    // the fast g when certain, else the library's
    bool certain;
    bool exact;      // value is the library's g
  };

  Point At(double x) const {
    const double a = (f_ * x + c_) * kDegToRad;
    const double b = x * kDegToRad;
    if (fast_ && std::fabs(a) <= kFastTrigRange && std::fabs(b) <= kFastTrigRange) {
      // Most points lie far enough from the root for the rough sines to settle the sign.
      const double rough = k_ * RoughCosSin(a).s + RoughCosSin(b).c;
      if (std::fabs(rough) > rough_bound_) return {x, rough, true, false};
      const double g = k_ * FastCosSin(a).s + FastCosSin(b).c;
      if (std::fabs(g) > bound_) return {x, g, true, false};
    }
    return {x, Exact(x), false, true};
  }

  // The fast g and its derivative per degree, for the root's estimate only.
  void Newton(double x, double& value, double& slope) const {
    const CosSin a = FastCosSin((f_ * x + c_) * kDegToRad);
    const CosSin b = FastCosSin(x * kDegToRad);
    value = k_ * a.s + b.c;
    slope = kDegToRad * (k_ * f_ * a.c - b.s);
  }

  // True when g is surely monotone on [a, a + 10]: its derivative per degree, D (k f cos(f x + c) -
  // sin x) with D = pi / 180, changes by at most 5 D^2 (|k| f^2 + 1) from the middle to either end.
  bool MonotoneOnStep(double a) const {
    if (!fast_) return false;
    const double m = a + 5.0;
    const double p = (f_ * m + c_) * kDegToRad, q = m * kDegToRad;
    if (!(std::fabs(p) <= kFastTrigRange && std::fabs(q) <= kFastTrigRange)) return false;
    const double slope = k_ * f_ * FastCosSin(p).c - FastCosSin(q).s;
    const double change = 5.0 * kDegToRad * (std::fabs(k_) * f_ * f_ + 1.0);
    const double error = 10.0 * kFastTrigError * (std::fabs(k_ * f_) + 1.0);
    return std::fabs(slope) > change + error;
  }

  // The product whose sign the search tests: of certain values, or else of the library's values.
  double Product(Point& left, Point& right) const {
    if (left.certain && right.certain) return left.value * right.value;
    for (Point* p : {&left, &right}) {
      if (!p->exact) {
        p->value = Exact(p->x);
        p->exact = true;
        p->certain = false;
      }
    }
    return left.value * right.value;
  }

 private:
  double Exact(double x) const { return k_ * SinDeg(f_ * x + c_) + CosDeg(x); }

  double c_, f_, k_;
  bool fast_;
  double bound_, rough_bound_;
};

// The halvings of a first bracket [a, a + 10] (both ends' signs certain, opposite) end at the left end of
// the 10 / 2^14 wide cell in which g changes sign. Where g is surely monotone on the bracket, that cell is
// the one holding the root, found by Newton's method on the fast g, once the signs at both its ends are
// certain and right: every point the halvings would test then lies farther from the root on its side and
// has that side's sign. False (the halvings are to be done) when anything is not certain.
bool CellOfTheRoot(const SemiArcFunction& g, double a, const SemiArcFunction::Point& left,
                   const SemiArcFunction::Point& right, double limit, double& cell) {
  // A halving that steps past the limit ends the search undefined; those brackets take the halvings.
  if (!(a + 10.0 <= limit) || !left.certain || !right.certain || !g.MonotoneOnStep(a)) return false;
  double r = a + 10.0 * left.value / (left.value - right.value);
  for (int i = 0;; ++i) {
    if (i == 8 || !(r >= a && r <= a + 10.0)) return false;
    double value = 0.0, slope = 0.0;
    g.Newton(r, value, slope);
    const double step = value / slope;
    if (!std::isfinite(step)) return false;
    r -= step;
    if (std::fabs(step) < 1e-9) break;
  }
  constexpr double kWidth = 10.0 / 16384.0;
  const double j = std::floor((r - a) / kWidth);
  if (!(j >= 0.0 && j < 16384.0)) return false;
  const double x = a + j * kWidth;
  const SemiArcFunction::Point lo = j == 0.0 ? left : g.At(x);
  const SemiArcFunction::Point hi = j == 16383.0 ? right : g.At(x + kWidth);
  if (!lo.certain || !hi.certain) return false;
  if (!((lo.value > 0.0) == (left.value > 0.0) && (hi.value > 0.0) == (right.value > 0.0))) return false;
  cell = x;
  return true;
}

}  // namespace

double SolveSemiArc(double x0, double c, double f, double k) {
  const SemiArcFunction g(c, f, k);
  const double limit = x0 + 360.0;
  double x = x0, s = 10.0, p = 1.0;
  // Each step needs g at both ends of [x, x + s]; the left end is always a point of the step before
  // (its right end after a step forward, its left end after a halving), so g is taken once a point.
  SemiArcFunction::Point left = g.At(x);
  // The right end of the bracket the last halving kept: after a step forward over the half without
  // the sign change, it is the right end of the next step too.
  SemiArcFunction::Point bracket_end = left;
  for (int n = 0; p > 0.0 || s > 0.0005; ++n) {
    if (n == kSemiArcMaxSteps) return kUndefined;
    const double next = x + s;
    SemiArcFunction::Point right =
        std::bit_cast<std::uint64_t>(next) == std::bit_cast<std::uint64_t>(bracket_end.x) ? bracket_end : g.At(next);
    p = g.Product(left, right);
    if (!std::isfinite(p)) return kUndefined;
    x += s;
    if (p < 0.0) {
      double cell = 0.0;
      if (s == 10.0 && CellOfTheRoot(g, x - s, left, right, limit, cell)) return cell;
      bracket_end = right;
      x -= s;
      s /= 2.0;
      // x + s - s is x itself on the search's grid; elsewhere g is taken at the point reached.
      if (std::bit_cast<std::uint64_t>(x) != std::bit_cast<std::uint64_t>(left.x)) left = g.At(x);
    } else if (x > limit) {
      return kUndefined;
    } else {
      left = right;
    }
  }
  return x;
}

double TopocentricCusp(int j, double a, double b, double c) { return TopocentricCusps(a, b, c).Cusp(j); }

std::uint8_t PolarHouseSystem(std::uint8_t house_system, double packed_latitude, std::uint8_t polar_fallback_mode) {
  const bool keeps = house_system >= foundation::hsEqualAsc && house_system <= foundation::hsWholeSign;
  if (std::fabs(packed_latitude) > PolarLatitude && !keeps && polar_fallback_mode <= 1) {
    return foundation::hsEastPointDay;
  }
  return house_system;
}

void ChartHouses(const foundation::ChartRecord& chart, double geo_lat, double geo_lon, double T,
                 const Settings& settings, HouseCusps& cusps) {
  SetUndefined(cusps);
  const std::uint8_t system =
      PolarHouseSystem(settings.HouseSystem, chart.Person.Latitude, settings.PolarFallbackMode);
  if (system > foundation::hsWholeSign || !Finite(geo_lat, geo_lon, T)) return;
  ChartHouses(chart, geo_lat, geo_lon, InstantAngles(T), settings, cusps);
}

void ChartHouses(const foundation::ChartRecord& chart, double geo_lat, double geo_lon, const InstantAngles& angles,
                 const Settings& settings, HouseCusps& cusps) {
  SetUndefined(cusps);
  const double T = angles.Clock.Moment();
  const std::uint8_t system =
      PolarHouseSystem(settings.HouseSystem, chart.Person.Latitude, settings.PolarFallbackMode);
  if (system > foundation::hsWholeSign || !Finite(geo_lat, geo_lon, T)) return;

  const double gmst = 15.0 * angles.Clock.At(0.0);
  const double eps = angles.Eps;
  const CosSin lat = SinCosDeg(geo_lat);
  const double phi = foundation::ArcTangent(foundation::CheckedDiv(lat.s, lat.c)) * kRadToDeg;
  const double armc = gmst + geo_lon;

  switch (system) {
    case foundation::hsEqualFromMC: {
      const double local = 15.0 * angles.Clock.At(geo_lon);
      const CosSin cs = SinCosDeg(local);
      const double mc = ModReal(360, ArcTan2Deg(cs.s, cs.c * angles.CosEps));
      for (int i = 1; i <= 12; ++i) cusps[i - 1] = ModReal(360, mc + 30.0 * (i - 10));
      return;
    }
    case foundation::hsSolar:
      FromFirstCusp(chart.Lon[foundation::obSun], cusps);
      return;
    case foundation::hsEastPoint: {
      const double tp = foundation::PersonToT(chart.Person);
      const double a = 15.0 * (tp == T ? angles.Clock.At(geo_lon) : SiderealTime(tp, geo_lon));
      const double ep = EastPoint(a, eps);
      for (int i = 1; i <= 12; ++i) cusps[i - 1] = ModReal(360, ep + 30.0 * (i - 1));
      return;
    }
    case foundation::hsEastPointDay: {
      const double tp = foundation::PersonToT(chart.Person);
      for (int i = 1; i <= 12; ++i) {
        const double ti = tp + (i - 1) * (1.0 - 1.0 / foundation::TropicalYear) * foundation::DAY / 12.0;
        cusps[i - 1] = ModReal(360, EastPoint(15.0 * SiderealTime(ti, geo_lon), eps));
      }
      return;
    }
    default:
      ArmcCusps(system, armc, eps, angles.SinEps, angles.CosEps, phi, cusps);
      return;
  }
}

void HousesFromMC(double mc, double sun_lon, double T, double /*geo_lon*/, double geo_lat, const Settings& settings,
                  HouseCusps& cusps) {
  const int system = settings.HouseSystem;
  if (system > foundation::hsWholeSign) return;
  HouseCusps c;
  c.fill(kUndefined);
  if (Finite(mc, T, geo_lat)) {
    const double eps = Obliquity(T);
    const double armc = RightAscension(mc, eps);
    switch (system) {
      case foundation::hsEqualFromMC:
        for (int i = 1; i <= 12; ++i) c[i - 1] = mc + 30.0 * (i - 10);
        break;
      case foundation::hsSolar:
        FromFirstCusp(sun_lon, c);
        break;
      case foundation::hsEastPoint: {
        const double ep = EastPoint(armc, eps);
        for (int i = 1; i <= 12; ++i) c[i - 1] = ep + 30.0 * (i - 1);
        break;
      }
      case foundation::hsEastPointDay:
        // Departs from the plain from-MC steps, which give the one East Point of this ARMC for all
        // twelve cusps: twelve equal cusps are no house division. As in a chart, each cusp is the
        // East Point two sidereal hours (30 degrees of ARMC) after the one before.
        for (int i = 1; i <= 12; ++i) c[i - 1] = EastPoint(armc + 30.0 * (i - 1), eps);
        break;
      default:
        ArmcCusps(system, armc, eps, geo_lat, c);
        break;
    }
  }
  for (double& v : c) {
    if (v != kUndefined) v = ModReal(360, v);
  }
  cusps = c;
}

}  // namespace natalfit::ephemeris
