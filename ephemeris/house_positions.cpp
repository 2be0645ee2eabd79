#include "ephemeris/house_positions.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <utility>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::kUndefined;
using foundation::ModReal;

namespace {

constexpr double kTolerance = 1e-10;
// Beyond this |tan(phi) tan(decl)| the rising test finds no rising and setting.
constexpr double kHalfPi = 1.5707963267948966;
constexpr int kThirdOrderSteps = 10;
// The regula falsi converges within a few dozen steps on these smooth functions; the bound only
// guards against a stall, after which the last point (inside the bracket) is taken.
constexpr int kRegulaFalsiMaxSteps = 1000;

double TanDeg(double x) { return foundation::Tangent(x * kDegToRad); }

void AddRoot(TopoHouseRoots& roots, double value) {
  for (double* slot : {&roots.P1, &roots.P2, &roots.P3, &roots.P4}) {
    if (*slot == kUndefined) {
      *slot = value;
      return;
    }
  }
}

// Whether g changes sign between ends where it is ga and gb.
bool ChangesSign(double ga, double gb) { return ga * gb < 0.0; }

// A regula falsi under way on [a, b], where g is ga and gb; x its last point.
struct FalsiBracket {
  double a = 0.0, b = 0.0, ga = 0.0, gb = 0.0, x = 0.0;
};

enum class FalsiStep { kOn, kFound, kFailed };

// One step of the regula falsi: the next point, and the end it replaces.
template <typename G>
FalsiStep StepRegulaFalsi(const G& g, FalsiBracket& f) {
  f.x = (f.a * f.gb - f.b * f.ga) / (f.gb - f.ga);
  const double gx = g(f.x);
  if (!std::isfinite(gx)) return FalsiStep::kFailed;
  if (std::fabs(gx) < kTolerance) return FalsiStep::kFound;
  if (f.ga * gx > 0.0) {
    f.a = f.x;
    f.ga = gx;
  } else {
    f.b = f.x;
    f.gb = gx;
  }
  return FalsiStep::kOn;
}

// The root of g in [a, b] when g changes sign there; ga and gb are g(a) and g(b).
template <typename G>
bool RegulaFalsi(const G& g, double a, double b, double ga, double gb, double& root) {
  if (!ChangesSign(ga, gb)) return false;
  FalsiBracket f{a, b, ga, gb, a};
  for (int n = 0; n < kRegulaFalsiMaxSteps; ++n) {
    const FalsiStep step = StepRegulaFalsi(g, f);
    if (step == FalsiStep::kFailed) return false;
    if (step == FalsiStep::kFound) break;
  }
  root = f.x;
  return true;
}

// The latitude's part of every body's search, taken once for a chart.
struct HousePlace {
  double phi, tan_phi, sin_phi, cos_phi;
};

HousePlace HousePlaceAt(double phi) {
  HousePlace p{phi, TanDeg(phi), 0.0, 0.0};
  const CosSin cs = SinCosDeg(phi);
  p.sin_phi = cs.s;
  p.cos_phi = cs.c;
  return p;
}

// Bodies that rise and set: roots of g(x) = sin(x + H) + c2 + c3 x on the half circle above or below
// the horizon, split at the extrema of g into brackets, each with g at its ends.
struct RisingBrackets {
  double h = 0.0, c2 = 0.0, c3 = 0.0;
  double edges[4] = {};
  double g_edges[4] = {};
  int n = 0;
  // A body on the horizon: its one root, decided without a search.
  bool on_horizon = false;
  double horizon_root = 0.0;

  double G(double x) const { return SinDeg(x + h) + c2 + c3 * x; }
};

RisingBrackets BracketsOf(double k, double h, bool above) {
  RisingBrackets br;
  br.h = h;
  br.c3 = above ? k / 90.0 : -k / 90.0;
  br.c2 = above ? 0.0 : 2.0 * k;
  const double lo = above ? -90.0 : 90.0;
  const double hi = above ? 90.0 : 270.0;

  // On the horizon both ends of the range are roots (g(lo) = -g(hi) = cos H + k): the body stands
  // on the Ascendant when it rises (east of the meridian) and on the Descendant when it sets.
  // Rounding would tip the search to one end, the other or neither, so the case is decided here.
  const double g_lo = br.G(lo), g_hi = br.G(hi);
  if (std::fabs(g_lo) < kTolerance && std::fabs(g_hi) < kTolerance) {
    br.on_horizon = true;
    br.horizon_root = SinDeg(h) < 0.0 ? 0.0 : 180.0;
    return br;
  }

  // |c3 180 / pi| <= 1 within the limit on k; the clamp only absorbs rounding at the limit itself.
  const double f = ArcCosRad(std::clamp(-br.c3 * kRadToDeg, -1.0, 1.0)) * kRadToDeg;
  const auto counts = [&](double v) { return lo < v && v <= hi; };
  double b = f - h + 360.0 * static_cast<double>(foundation::IntPart((h + hi) / 360.0 - f / 360.0));
  double d = -f - h + 360.0 * static_cast<double>(foundation::IntPart((h + hi) / 360.0 + f / 360.0));
  const bool has_b = counts(b), has_d = counts(d);

  br.edges[0] = lo;
  int n = 1;
  if (has_b && has_d) {
    if (b > d) std::swap(b, d);
    br.edges[n++] = b;
    br.edges[n++] = d;
  } else if (has_b || has_d) {
    br.edges[n++] = has_b ? b : d;
  }
  br.edges[n++] = hi;
  br.n = n;

  // g at each edge once: an inner edge ends one bracket and starts the next.
  br.g_edges[0] = g_lo;
  for (int i = 1; i + 1 < n; ++i) br.g_edges[i] = br.G(br.edges[i]);
  br.g_edges[n - 1] = g_hi;
  return br;
}

// A rising body's root x as a house position: degrees from its rising.
double RisingPosition(double x) { return ModReal(360, x - 90.0); }

// The roots in the brackets from `first` on; with first_only the search ends at the first root.
void BracketRoots(const RisingBrackets& br, int first, bool first_only, TopoHouseRoots& roots) {
  const auto g = [&br](double x) { return br.G(x); };
  for (int i = first; i + 1 < br.n; ++i) {
    double x = 0.0;
    if (RegulaFalsi(g, br.edges[i], br.edges[i + 1], br.g_edges[i], br.g_edges[i + 1], x)) {
      AddRoot(roots, RisingPosition(x));
      if (first_only) return;
    }
  }
}

// The roots of a rising body; with first_only the search ends at the first root.
void RisingRoots(double k, double h, bool above, bool first_only, TopoHouseRoots& roots) {
  const RisingBrackets br = BracketsOf(k, h, above);
  if (br.on_horizon) {
    AddRoot(roots, br.horizon_root);
    return;
  }
  BracketRoots(br, 0, first_only, roots);
}

// Circumpolar bodies: a third-order iteration on m x - k' - sin(x - l), in radians.
void CircumpolarRoot(const HousePlace& place, double decl, double ra, double armc, double k, bool above,
                     TopoHouseRoots& roots) {
  const double l0 = ModReal(360, ra - armc + 270.0);
  const bool upper_half = l0 > 180.0;
  const double l_deg = upper_half ? l0 - 180.0 : l0;
  const double decl_used = upper_half ? -decl : decl;
  // For k > pi/2 the upper half starts from the second form; for k < -pi/2 the lower half does.
  const bool second_form = (k > kHalfPi) == upper_half;

  const double kp = place.tan_phi * TanDeg(decl_used);
  const double m = 2.0 * kp / 3.141592653589793;
  const double l = l_deg * kDegToRad;
  double x = second_form ? (l - kp) / (1.0 - m) : (l_deg > 90.0 ? 0.0 : 180.0 * kDegToRad);
  for (int i = 0; i < kThirdOrderSteps; ++i) {
    const double s = foundation::Sine(x - l);
    const double c = foundation::Cosine(x - l);
    const double f = m * x - kp - s;
    const double d = c - m;
    if (d == 0.0) return;
    const double before = x;
    x += f / d + 0.5 * s * f * f / (d * d * d);
    if (!std::isfinite(x)) return;
    // A step that leaves x as it was leaves it so for every step after.
    if (std::bit_cast<std::uint64_t>(x) == std::bit_cast<std::uint64_t>(before)) break;
  }
  roots.P1 = x * kRadToDeg + (above ? 180.0 : 0.0);
}

// What decides a body's search: k = tan phi tan decl (beyond pi/2 in size the body is circumpolar),
// the hour angle h = ARMC - RA and whether the body stands above the horizon. Not defined for a
// non-finite input or k.
struct BodySky {
  bool defined = false;
  double k = 0.0, h = 0.0;
  bool above = false;
  bool Circumpolar() const { return std::fabs(k) > kHalfPi; }
};

BodySky BodySkyOf(const HousePlace& place, double decl, double ra, double armc) {
  BodySky sky;
  if (!std::isfinite(place.phi) || !std::isfinite(decl) || !std::isfinite(ra) || !std::isfinite(armc)) return sky;
  sky.k = place.tan_phi * TanDeg(decl);
  sky.h = armc - ra;
  const CosSin d = SinCosDeg(decl);
  sky.above = d.s * place.sin_phi + d.c * place.cos_phi * CosDeg(sky.h) > 0.0;
  sky.defined = std::isfinite(sky.k);
  return sky;
}

TopoHouseRoots HouseRoots(const HousePlace& place, double decl, double ra, double armc, bool first_only) {
  TopoHouseRoots roots{kUndefined, kUndefined, kUndefined, kUndefined};
  const BodySky sky = BodySkyOf(place, decl, ra, armc);
  if (!sky.defined) return roots;
  if (sky.Circumpolar()) {
    CircumpolarRoot(place, decl, ra, armc, sky.k, sky.above, roots);
  } else {
    RisingRoots(sky.k, sky.h, sky.above, first_only, roots);
  }
  return roots;
}

}  // namespace

TopoHouseRoots TopoHousePosition(double phi, double decl, double ra, double armc) {
  return HouseRoots(HousePlaceAt(phi), decl, ra, armc, false);
}

namespace {

// One body's regula falsi in the first bracket where its g changes sign.
struct FirstRootSearch {
  RisingBrackets brackets;
  int body = 0;
  int bracket = 0;
  FalsiBracket falsi;
  FalsiStep state = FalsiStep::kOn;
};

// The regula falsi of every search, one step of each in turn: each search's iterates, and so its
// root, are RegulaFalsi's own, but the searches' steps, each a division and a sine waiting on the
// step before, overlap in the processor instead of waiting one after another.
void RunInTurns(FirstRootSearch* searches, int count) {
  int running = count;
  for (int n = 0; n < kRegulaFalsiMaxSteps && running > 0; ++n) {
    for (int j = 0; j < count; ++j) {
      FirstRootSearch& s = searches[j];
      if (s.state != FalsiStep::kOn) continue;
      s.state = StepRegulaFalsi([&s](double x) { return s.brackets.G(x); }, s.falsi);
      if (s.state != FalsiStep::kOn) --running;
    }
  }
}

void PositionsAt(const HousePlace& place, double armc, const foundation::BodyValues& ra,
                 const foundation::ObjectValues& decl, foundation::BodyValues& house_pos) {
  house_pos.fill(kUndefined);
  // The first root is the house position, as HouseRoots with first_only finds it: circumpolar bodies
  // and bodies on the horizon at once, the others' regula falsi in turns below.
  FirstRootSearch searches[foundation::kBodyCount];
  int count = 0;
  for (int b = 0; b < foundation::kBodyCount; ++b) {
    if (ra[b] == kUndefined || decl[b] == kUndefined) continue;
    const BodySky sky = BodySkyOf(place, decl[b], ra[b], armc);
    if (!sky.defined) continue;
    if (sky.Circumpolar()) {
      TopoHouseRoots roots{kUndefined, kUndefined, kUndefined, kUndefined};
      CircumpolarRoot(place, decl[b], ra[b], armc, sky.k, sky.above, roots);
      if (roots.P1 != kUndefined) house_pos[b] = ModReal(360, roots.P1);
      continue;
    }
    FirstRootSearch& s = searches[count];
    s.brackets = BracketsOf(sky.k, sky.h, sky.above);
    if (s.brackets.on_horizon) {
      house_pos[b] = ModReal(360, s.brackets.horizon_root);
      continue;
    }
    // RegulaFalsi takes the first bracket whose ends differ in sign.
    int i = 0;
    while (i + 1 < s.brackets.n && !ChangesSign(s.brackets.g_edges[i], s.brackets.g_edges[i + 1])) ++i;
    if (i + 1 >= s.brackets.n) continue;
    s.body = b;
    s.bracket = i;
    s.falsi = {s.brackets.edges[i], s.brackets.edges[i + 1], s.brackets.g_edges[i], s.brackets.g_edges[i + 1],
               s.brackets.edges[i]};
    s.state = FalsiStep::kOn;
    ++count;
  }
  RunInTurns(searches, count);
  for (int j = 0; j < count; ++j) {
    const FirstRootSearch& s = searches[j];
    if (s.state != FalsiStep::kFailed) {
      house_pos[s.body] = ModReal(360, RisingPosition(s.falsi.x));
      continue;
    }
    // A search that met a non-finite g goes on, as RisingRoots does, with the next brackets.
    TopoHouseRoots roots{kUndefined, kUndefined, kUndefined, kUndefined};
    BracketRoots(s.brackets, s.bracket + 1, true, roots);
    if (roots.P1 != kUndefined) house_pos[s.body] = ModReal(360, roots.P1);
  }
}

}  // namespace

void TopocentricHousePositions(const foundation::PersonRecord& person, const foundation::BodyValues& ra,
                               const foundation::ObjectValues& decl, foundation::BodyValues& house_pos) {
  const double tp = foundation::PersonToT(person);
  const double armc = 15.0 * SiderealTime(tp, foundation::DegMinToDecimal(person.Longitude));
  PositionsAt(HousePlaceAt(foundation::DegMinToDecimal(person.Latitude)), armc, ra, decl, house_pos);
}

void TopocentricHousePositions(const foundation::PersonRecord& person, const ChartPlace& place,
                               const foundation::BodyValues& ra, const foundation::ObjectValues& decl,
                               foundation::BodyValues& house_pos) {
  const double tp = foundation::PersonToT(person);
  const double armc = std::bit_cast<std::uint64_t>(tp) == std::bit_cast<std::uint64_t>(place.T)
                          ? place.local_angle
                          : 15.0 * SiderealTime(tp, place.lambda);
  const HousePlace at{place.phi, TanDeg(place.phi), place.sin_phi, place.cos_phi};
  PositionsAt(at, armc, ra, decl, house_pos);
}

}  // namespace natalfit::ephemeris
