// Decisions of the types built on angles that run through cycles: degree windows, phase sectors,
// orbital points, numeric indicators, fixed cycles and user waves.
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <optional>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/chart_engine.h"
#include "ephemeris/new_moons.h"
#include "ephemeris/phases.h"
#include "events/data_feed.h"
#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "events/user_wave.h"
#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/constants.h"
#include "foundation/time_scale.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::DAY;
using foundation::DegToRad;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::RadToDeg;

namespace {

// Multiplying an astronomical-unit distance by kKmPerAu / kSolarRadiusKm turns it into solar
// radii, so 0.01 becomes about 2.149.
constexpr double kKmPerAu = 149597870.0;
constexpr double kSolarRadiusKm = 696000.0;
constexpr double kPi = std::numbers::pi;

// The values of one body in one sample that the phase and the barycentre need.
struct BodySample {
  double Lon, Helio, HelioLat, HelioDist;
};

// Absence in one of the four arrays makes the whole body absent, so callers test a single optional
// and can't combine half a record.
std::optional<BodySample> ReadBody(const TEvaluator& ev, std::uint8_t side, int k, int obj) {
  const auto lon = ev.Value(side, k, ckLongitude, obj);
  const auto helio = ev.Value(side, k, ckHelioLongitude, obj);
  const auto lat = ev.Value(side, k, ckHelioLatitude, obj);
  const auto dist = ev.Value(side, k, ckHelioDistance, obj);
  if (!lon || !helio || !lat || !dist) return std::nullopt;
  return BodySample{*lon, *helio, *lat, *dist};
}

// The phase number of a body (-1 when it has none) with its angle, from one sample; slot 0 of the
// heliocentric arrays holds the Earth.
std::optional<int> BodyPhase(const TEvaluator& ev, std::uint8_t side, int k, int obj, double& angle) {
  const auto body = ReadBody(ev, side, k, obj);
  const auto sun = ReadBody(ev, side, k, 0);
  if (!body || !sun) return std::nullopt;
  // The samples are numbered from 1 with 2 as the current one, while SampleT counts from the
  // current one, hence k - 2: samples 1, 2 and 3 map to -1, 0 and 1.
  return ephemeris::PhaseOfBody(static_cast<std::uint8_t>(obj), angle, ev.SampleT(side, k - 2), body->Lon,
                                body->Helio, body->HelioLat, body->HelioDist, sun->Lon, sun->Helio, sun->HelioDist);
}

// Longitudes of the perihelion and of the ascending node of the planets 2..9 at T' Julian
// centuries from 1950.0.
struct OrbitalElements {
  // P0 and N0 are degrees at 1950.0, and the rates are degrees per century added to them linearly.
  double P0, PRate, N0, NRate;
};
// Row i belongs to planet i + 2, so the order of the rows must not change.
constexpr std::array<OrbitalElements, 8> kElements = {{
    {76.67, 0.15976944444, 47.74, -0.12559166667},
    {130.86, 0.00818055556, 76.23, -0.27821944444},
    {335.13, 0.44298611111, 49.16, -0.29502777778},
    {13.3, -0.00804166667, 99.78, 0.00183611111},
    {91.53, 0.02619166667, 113.48, 0.00172222222},
    {172.06, -0.09923055556, 73.7, 0.03683888889},
    {38.31, -10.38154722222, 131.23, 0.00255944444},
    {222.91, -1.04696388889, 109.63, 0.00058888889},
}};
constexpr int kNeptune = 8;

// The target longitude of point kind 0..3 for planet 2..9; none for the Sun and the Moon.
std::optional<double> OrbitalTarget(int obj, std::uint8_t pointKind, double t) {
  // This guard also keeps the table index obj - 2 within 0..7.
  if (obj < 2 || obj > 9) return std::nullopt;
  const OrbitalElements& e = kElements[static_cast<std::size_t>(obj - 2)];
  // The argument counts centuries from 1900, and taking off half a century moves the origin to
  // 1950.0, the epoch of the table.
  const double tp = t - 0.5;
  double p = e.P0 + e.PRate * tp;
  // This perihelion falls by about 10.38 degrees a century from 38.31, so it drops below zero some
  // 3.7 centuries after 1950 and has to be wrapped.
  if (obj == kNeptune) p = ModReal(360, p);
  const double n = e.N0 + e.NRate * tp;
  switch (pointKind) {
    case 0: return p;
    // The opposite end of each axis is found by adding half a turn: at tp = 0 planet 2 has its
    // perihelion at 76.67 and its aphelion at 256.67.
    case 1: return ModReal(360, p + 180);
    case 2: return n;
    case 3: return ModReal(360, n + 180);
    default: return std::nullopt;
  }
}

// The current bar of the feed; none without a feed or a bar.
std::optional<std::int32_t> FeedBar(const TEvaluator& ev) {
  if (ev.Args.DataFeed == nullptr) return std::nullopt;
  const std::int32_t n = ev.Args.DataFeed->CurrentBar();
  // The feed reports -1 when it has no current bar, which must not enter a wave as a bar number.
  if (n == -1) return std::nullopt;
  return n;
}

// X, Y and R are in the unit of the heliocentric distances; B is the direction of the barycentre
// from the Sun in degrees.
struct Barycentre {
  double X, Y, R, B;
};

// The barycentre of the Sun, the Earth with the Moon and the planets 2..9, in the Sun's frame.
std::optional<Barycentre> BarycentreAt(const TEvaluator& ev, std::uint8_t side, int k, double* z) {
  const auto& m = ephemeris::PlanetMasses;
  // Masses are in units of the Sun's. The Sun sits at the origin, so it adds 1 to the total but
  // nothing to the weighted sums below.
  double total = 1 + m[0];
  for (std::size_t b = 2; b <= 9; ++b) total += m[b];
  double x = 0, y = 0, zs = 0;
  for (int b = 0; b <= 9; ++b) {
    // Index 1 is left out here and in the total above, because entry 0 already stands for the
    // Earth together with the Moon.
    if (b == 1) continue;
    const auto s = ReadBody(ev, side, k, b);
    // One missing body voids the result, since dividing a partial sum by the full mass would shift
    // the barycentre.
    if (!s) return std::nullopt;
    const double mb = m[static_cast<std::size_t>(b)];
    x += mb * s->HelioDist * std::cos(DegToRad * s->Helio);
    y += mb * s->HelioDist * std::sin(DegToRad * s->Helio);
    zs += mb * s->HelioDist * std::sin(DegToRad * s->HelioLat);
  }
  x /= total;
  y /= total;
  if (z != nullptr) *z = zs / total;
  return Barycentre{x, y, std::sqrt(x * x + y * y), foundation::ArcTan2Pos(y, x) * RadToDeg};
}

// The distance indicators 6..17 of object obj from transit records 2 (d) and 1 (d1).
bool DistanceIndicator(TEvaluator& ev, std::uint8_t indicator, int obj) {
  if (obj < 0 || obj > 9) return false;
  // Indicators 6..11 use geocentric distances and 12..17 repeat the same six formulas with
  // heliocentric ones.
  const bool helio = indicator >= 12;
  const std::uint8_t kind = helio ? ckHelioDistance : ckGeoDistance;
  const auto d = ev.Value(1, 2, kind, obj);
  const auto d1 = ev.Value(1, 1, kind, obj);
  // The formulas divide by d directly, so a zero is refused here; divisions by d1 go through
  // CheckedDiv instead.
  if (!d || !d1 || *d == kUndefined || *d == 0) return false;
  const double m = (helio ? foundation::SemiMajorAxes : foundation::MeanGeoDistances)[static_cast<std::size_t>(obj)];
  using foundation::CheckedDiv;
  // Indicators 6 and 12 both land on case 0, and 14 lands on case 2. Even cases compare d with the
  // mean distance m, odd ones with the preceding sample d1, using the powers 2, 3 and 1 in turn.
  // At d = m / 2 the cases 0, 2 and 4 give 3, 7 and 1; at d = m they give 0.
  switch ((indicator - 6) % 6) {
    case 0: ev.Out.Strength = m * m * (1 / (*d * *d) - 1 / (m * m)); break;
    case 1: ev.Out.Strength = m * m * (1 / (*d * *d) - CheckedDiv(1, *d1 * *d1)); break;
    case 2: ev.Out.Strength = Cube(m) * (1 / Cube(*d) - 1 / Cube(m)); break;
    case 3: ev.Out.Strength = Cube(m) * (1 / Cube(*d) - CheckedDiv(1, Cube(*d1))); break;
    case 4: ev.Out.Strength = m * (1 / *d - 1 / m); break;
    default: ev.Out.Strength = m * (1 / *d - CheckedDiv(1, *d1)); break;
  }
  return true;
}

// Indicators 4 and 25: waves over time (the event moment or the age) or over the bars of the feed.
bool TimeWaveIndicator(TEvaluator& ev, const SeNumericIndicator& f) {
  const double period = f.NEV3;
  const double offset = f.NEV4 * kPi / 180;
  double a;
  // The sign of the period picks the clock: positive means days, negative means bars of the feed,
  // and zero has no wave.
  if (period > 0) {
    const std::uint8_t origin = ev.Args.Config().WaveTimeOrigin;
    // An unknown origin still counts as an occurrence, but with zero strength.
    if (origin > 1) {
      ev.Out.Strength = 0;
      return true;
    }
    const double t = origin == 0 ? ev.Args.EventT : ev.Args.EventT - ev.Args.BirthT;
    // One full turn takes period days: with a period of 28 and no offset, 7 days give a quarter
    // turn.
    a = 2 * kPi * t / (period * DAY) + offset;
  } else {
    if (period == 0) return false;
    const auto bar = FeedBar(ev);
    if (!bar) return false;
    a = 2 * kPi * *bar / std::fabs(period) + offset;
  }
  // The angle a is in radians, as SinNorm takes it, but SinWave is given degrees, so indicator 25
  // converts it back.
  ev.Out.Strength = f.NEV1 == 4 ? SinNorm(a) : ephemeris::SinWave(a * 180 / kPi, f.NEV9);
  return true;
}

// Both samples are read before the indicator is chosen, so a missing sample 3 fails even the cases
// that use sample 2 alone.
bool BarycentreIndicator(TEvaluator& ev, const SeNumericIndicator& f) {
  double z2 = 0;
  const auto b2 = BarycentreAt(ev, f.NEV2, 2, &z2);
  const auto b3 = BarycentreAt(ev, f.NEV2, 3, nullptr);
  if (!b2 || !b3) return false;
  switch (f.NEV1) {
    case 1: {
      // Height of the barycentre above the Sun's surface in solar radii: -1 at the centre, 0 at
      // the surface. The limits -1 and 1.2 go to Interpolate as the input range for a strength
      // between 0 and 1.
      const double r = b2->R * kKmPerAu / kSolarRadiusKm - 1;
      ev.Out.Strength = foundation::Interpolate(0.0, 1.0, -1.0, 1.2, r);
      break;
    }
    case 2: {
      const auto jupiter = ev.Value(f.NEV2, 2, ckHelioLongitude, 5);
      if (!jupiter) return false;
      ev.Out.Strength = foundation::Interpolate(0.0, 1.0, -180.0, 180.0, AngleDiff(*jupiter, b2->B));
      break;
    }
    case 3: {
      // Change of the barycentre's distance in solar radii per day, positive while it moves away
      // from the Sun's centre.
      const double v = (b3->R - b2->R) * kKmPerAu / kSolarRadiusKm / ev.Step(f.NEV2);
      ev.Out.Strength = foundation::Interpolate(0.0, 1.0, -0.00123, 0.00123, v);
      break;
    }
    case 18:
      GuardedStrength(ev, [&] {
        double lat = foundation::ArcTan2Pos(z2, b2->R) * RadToDeg;
        // Folds the angle into a signed latitude, so 350 becomes -10.
        if (lat > 180) lat -= 360;
        ev.Out.Strength = lat;
      });
      break;
    // Indicators 19 and 20 are sent here by the dispatcher and end with zero strength, yet still
    // report an occurrence.
    default:
      ev.Out.Strength = 0;
      break;
  }
  return true;
}

}  // namespace

// Collects the object's coordinate at samples 1 to 3 and leaves the decision to CrossingTest,
// which receives the two window limits. One absent or undefined sample is enough to give no
// occurrence.
bool EvaluateDegreeWindow(TEvaluator& ev) {
  const SeDegreeWindow* pf = ev.Fields<SeDegreeWindow>();
  if (pf == nullptr) return false;
  const SeDegreeWindow f = *pf;
  const std::uint8_t kind = f.C3;
  if (kind == ckSpaceAngle || kind > ckPhaseAngle) return false;
  std::array<double, 3> x{};
  for (int k = 1; k <= 3; ++k) {
    std::optional<double> v;
    if (kind == ckPhaseAngle) {
      // BodyPhase's number is ignored here and only its angle is kept; starting from kUndefined
      // lets the test below reject an angle that was not set.
      double angle = kUndefined;
      if (BodyPhase(ev, f.C0, k, f.C1, angle)) v = angle;
    } else {
      v = ev.Value(f.C0, k, kind, f.C1);
    }
    if (!v || *v == kUndefined) return false;
    x[static_cast<std::size_t>(k - 1)] = *v;
  }
  // These coordinates are not positions round the zodiac, so the limits C4 and C5 are used without
  // a sign offset and the second argument is 0 instead of 1.
  if (kind == ckLatitude || kind == ckDeclination || kind == ckHelioLatitude) {
    return ev.CrossingTest(f.C0, 0, x[0], x[1], x[2], f.C4, f.C5);
  }
  // C2 is a sign number counted from 1: sign 4 with limits 10 and 15 gives the window 100 to 105.
  const double d = 30.0 * (f.C2 - 1) + f.C4;
  const double e = 30.0 * (f.C2 - 1) + f.C5;
  return ev.CrossingTest(f.C0, 1, x[0], x[1], x[2], d, e);
}

bool EvaluatePhaseSector(TEvaluator& ev) {
  const SePhaseSector* pf = ev.Fields<SePhaseSector>();
  if (pf == nullptr) return false;
  const SePhaseSector f = *pf;
  const std::uint8_t side = f.F1 == 0 ? 0 : 1;
  int p;
  int q;
  if (f.F0 == 1) {
    const auto moon = ev.Value(side, 2, ckLongitude, 1);
    const auto sun = ev.Value(side, 2, ckLongitude, 0);
    if (!moon || !sun) return false;
    const double e = ModReal(360, *moon - *sun);
    // The circle is cut into eight phases of 45 degrees, each split into thirds of 15. An
    // elongation of 100 gives phase 3 and third 1, as 90 to 105 is the first third of the third
    // phase.
    p = foundation::Trunc(e / 45) + 1;
    q = foundation::Trunc(e / 15) % 3 + 1;
  } else if (f.F0 >= 2 && f.F0 <= 9) {
    double angle = kUndefined;
    const auto phase = BodyPhase(ev, side, 2, f.F0, angle);
    if (!phase) return false;
    p = *phase;
    // For a planet the phase number comes from BodyPhase, while the third is still counted in
    // 15-degree pieces of its angle.
    q = foundation::Trunc(ModReal(360, angle) / 15) % 3 + 1;
  } else {
    return false;
  }
  if (p != f.F2 || !f.F3.Contains(q)) return false;
  ev.Out.Strength = 1.0;
  return true;
}

bool EvaluateOrbitalPoint(TEvaluator& ev) {
  const SeOrbitalPoint* pf = ev.Fields<SeOrbitalPoint>();
  if (pf == nullptr) return false;
  const SeOrbitalPoint f = *pf;
  const std::uint8_t side = f.O1;
  // Kinds 0..3 are points of the orbit matched by heliocentric longitude; kinds 4 and 5 are
  // extremes of the geocentric distance.
  if (f.O3 <= 3) {
    // The Moon (and the Sun) have no orbital elements here.
    const auto target = OrbitalTarget(f.O2, f.O3, ev.BaseT(side));
    const auto h2 = ev.Value(side, 2, ckHelioLongitude, f.O2);
    const auto h3 = ev.Value(side, 3, ckHelioLongitude, f.O2);
    if (!target || !h2 || !h3) return false;
    // A nonzero O4 is an orb, which makes this a nearness test at sample 2; with zero the target
    // must be passed between samples 2 and 3.
    if (f.O4 != 0) return foundation::AngleDist(*h2 - *target) < f.O4;
    if (!foundation::IsBetween(*h2, *target, *h3)) return false;
    if (ev.Args.ExactTimeFlag) {
      ev.Out.OutEvent.ExactMoment = CrossingTime(ev.SampleT(side, 0), *h2, ev.SampleT(side, 1), *h3, *target);
    }
    return true;
  }
  if (f.O3 > 5) return false;
  std::array<double, 3> g{};
  for (int k = 1; k <= 3; ++k) {
    const auto v = ev.Value(side, k, ckGeoDistance, f.O2);
    if (!v || *v == kUndefined) return false;
    g[static_cast<std::size_t>(k - 1)] = *v;
  }
  // The product is positive when the middle distance lies strictly below or strictly above both
  // neighbours: 1.02, 1.00, 1.01 passes, while a tie gives 0 and fails.
  if (!((g[1] - g[0]) * (g[1] - g[2]) > 0)) return false;
  // The test above has put g[0] on the same side as g[2], so one comparison tells a minimum (kind
  // 4) from a maximum (kind 5).
  const bool occurs = f.O3 == 4 ? g[1] < g[2] : g[1] > g[2];
  if (!occurs || !ev.Args.ExactTimeFlag) return occurs;
  double e = ParabolaExtremumTime(ev.SampleT(side, -1), g[0], ev.SampleT(side, 0), g[1], ev.SampleT(side, 1), g[2]);
  ev.Out.OutEvent.ExactMoment = e;
  const double stepT = ev.Step(side) * DAY;
  // Refinement is limited to object 1 and to steps from one hour to two days; otherwise the
  // parabola through the three samples stands.
  if (f.O2 == 1 && DAY / 24 <= stepT && stepT <= 2 * DAY) {
    const foundation::Settings& settings = ev.Args.Config();
    const auto r = [&](double t) { return ephemeris::LuminaryDistance(1, t, settings); };
    // Half-width of the fitted window in days. It is halved after each pass, from 1 down to
    // 0.0625, with the window centred on the latest estimate.
    double w = 1;
    // A fit through collinear distances has no moment to refine from.
    for (int pass = 0; pass < 5 && e != kUndefined; ++pass, w /= 2) {
      const double a = e - w * DAY;
      const double c = e + w * DAY;
      e = ParabolaExtremumTime(a, r(a), e, r(e), c, r(c));
      ev.Out.OutEvent.ExactMoment = e;
    }
  }
  return true;
}

bool EvaluateNumericIndicator(TEvaluator& ev) {
  const SeNumericIndicator* pf = ev.Fields<SeNumericIndicator>();
  if (pf == nullptr) return false;
  const SeNumericIndicator f = *pf;
  switch (f.NEV1) {
    case 0:
      ev.Out.Strength = 1.0;
      return true;
    case 1:
    case 2:
    case 3:
    case 18:
    case 19:
    case 20:
      return BarycentreIndicator(ev, f);
    case 4:
    case 25:
      return TimeWaveIndicator(ev, f);
    default:
      if (f.NEV1 >= 6 && f.NEV1 <= 17) return DistanceIndicator(ev, f.NEV1, f.NEV8);
      return false;
  }
}

bool EvaluateCycle(TEvaluator& ev) {
  const SeCycle* pf = ev.Fields<SeCycle>();
  if (pf == nullptr) return false;
  const SeCycle f = *pf;
  const double period = f.INTERACT_1;
  double phi;
  if (period > 0) {
    const double t0 = foundation::DateToT(1900, 1, 1, 0.0);
    // Phase zero is the start of 1 January 1900: 100 days later a 90-day cycle has turned 400
    // degrees, which is reduced to 40.
    phi = ModReal(360, (ev.Args.EventT - t0) * 360 / (period * DAY));
  } else {
    if (period == 0) return false;
    const auto bar = FeedBar(ev);
    if (!bar) return false;
    phi = ModReal(360, 360.0 * *bar / std::fabs(period));
  }
  const double delta = AngleDiff(f.INTERACT_2, phi);
  // INTERACT_3 is the orb either side of the wanted phase; the signed difference is kept for
  // output once it is inside.
  if (std::fabs(delta) > f.INTERACT_3) return false;
  ev.Out.SecondaryValue = delta;
  if (f.INTERACT_4 == 0) {
    ev.Out.Strength = OrbWeight(1, f.INTERACT_3, kUndefined, 1.0, delta, ev.Args.Config());
  } else if (f.INTERACT_4 == 1) {
    ev.Out.Strength = OrbWeight(4, f.INTERACT_3, kUndefined, 1.0, delta, ev.Args.Config());
  } else {
    ev.Out.Strength = 0;
  }
  return true;
}

bool EvaluateUserWave(TEvaluator& ev) {
  const SeUserWave* pf = ev.Fields<SeUserWave>();
  if (pf == nullptr) return false;
  const UserWave& w = pf->UWAVE;
  if (w.Mode == 1) {
    ev.Out.Strength = WaveValueTime(w, ev.Args.EventT);
    ev.Out.SecondaryValue = 1.0;
    return true;
  }
  // Modes other than 0 and 1 report an occurrence with zero strength.
  if (w.Mode != 0) {
    ev.Out.Strength = 0;
    return true;
  }
  const std::array<std::int8_t, 4> coefs = {w.Coef1, w.Coef2, w.Coef3, w.Coef4};
  const std::array<std::uint8_t, 4> objs = {w.Obj1, w.Obj2, w.Obj3, w.Obj4};
  double x = 0;
  for (std::size_t k = 0; k < 4; ++k) {
    // A term with a zero coefficient is skipped before its value is read, so an undefined object
    // there can't spoil the sum.
    if (coefs[k] == 0) continue;
    double v = 0;
    std::optional<std::uint8_t> kind;
    switch (w.CoordKind) {
      case 0: kind = ckLongitude; break;
      case 1: kind = ckHelioLongitude; break;
      case 2: kind = ckHousePosition; break;
      case 3: kind = ckPhaseAngle; break;
      default: break;
    }
    // An object outside the kind's array has no value.
    if (kind) v = ev.Value(1, 2, *kind, objs[k]).value_or(kUndefined);
    // An undefined term marks the whole sum, and the next line then stops later terms from
    // altering the marker.
    if (v == kUndefined) x = kUndefined;
    if (x != kUndefined) x += coefs[k] * v;
  }
  if (x == kUndefined) return false;
  // The weighted sum can leave the circle: coefficients 1 and -1 with values 30 and 80 give -50,
  // which becomes 310.
  const double angle = ModReal(360, x);
  ev.Out.Strength = WaveValueDeg(w, angle);
  ev.Out.SecondaryValue = angle;
  return true;
}

}  // namespace natalfit::events
