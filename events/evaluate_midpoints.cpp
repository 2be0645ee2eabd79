// Decisions of the types built on the distance between a point and a pair: an aspect between an
// object and the midpoint of two others, an object standing between two others that lie close
// together, and an object approaching or leaving a given separation from a reference object or
// from the fixed angle 0.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "ephemeris/chart_helpers.h"
#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "foundation/angles.h"
#include "foundation/aspect_points.h"
#include "foundation/numeric.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::ModReal;
using foundation::SignedOrb;
using foundation::SignedOrbByAngle;

namespace {

using Triple = std::array<double, 3>;

// Harmonic x value reduced into [0, 360), for every kind the midpoint type reads.
std::optional<Triple> ScaledCircle(std::uint8_t harmonic, std::uint8_t kind, const Triple& v) {
  Triple s{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> x = ScaledAngle(harmonic, kind, v[i]);
    if (!x) return std::nullopt;
    s[i] = ModReal(360, *x);
  }
  return s;
}

// The separation type numbers its values in its own way: longitude, heliocentric longitude,
// phase angle, house position.
std::optional<std::uint8_t> SeparationKind(std::uint8_t ct0) {
  static constexpr std::array<std::uint8_t, 4> kKinds = {ckLongitude, ckHelioLongitude, ckPhaseAngle,
                                                         ckHousePosition};
  if (ct0 >= kKinds.size()) return std::nullopt;
  return kKinds[ct0];
}

// The values at samples 2 and 3; a held object keeps natal sample 2's value at both.
std::optional<std::array<double, 2>> SeparationSamples(const TEvaluator& ev, std::uint8_t side, std::uint8_t kind,
                                                       int obj, bool hold) {
  const std::optional<double> v2 = ev.Value(side, 2, kind, obj);
  const std::optional<double> v3 = ev.Value(side, hold ? 2 : 3, kind, obj);
  if (!v2 || !v3) return std::nullopt;
  return std::array<double, 2>{*v2, *v3};
}

}  // namespace

bool EvaluateMidpoint(TEvaluator& ev) {
  const SeMidpoint* pf = ev.Fields<SeMidpoint>();
  if (pf == nullptr) return false;
  const SeMidpoint f = *pf;
  if (!TypeAcceptsKind(etMidpoint, f.M7) || f.M0 > 1 || f.M4 > 1) return false;
  const bool holdPair = NatalHeldStill(ev, f.M0, f.M4);
  const auto a = ObjectSamples(ev, f.M0, f.M7, f.M1, holdPair);
  const auto b = ObjectSamples(ev, f.M0, f.M7, f.M2, holdPair);
  const auto x = ObjectSamples(ev, f.M4, f.M7, f.M5, NatalHeldStill(ev, f.M4, f.M0));
  if (!a || !b || !x) return false;
  const auto sx = ScaledCircle(f.M8, f.M7, *x);
  // Either the pair is scaled before its midpoint is taken, or its plain midpoint is multiplied.
  const bool harmonicOne = ev.Args.Config().MidpointHarmonicOne != 0;
  const std::uint8_t pairHarmonic = harmonicOne ? 1 : f.M8;
  const auto sa = ScaledCircle(pairHarmonic, f.M7, *a);
  const auto sb = ScaledCircle(pairHarmonic, f.M7, *b);
  if (!sx || !sa || !sb) return false;
  Triple mid{};
  for (std::size_t i = 0; i < 3; ++i) {
    mid[i] = harmonicOne ? ephemeris::HarmonicMidpoint(f.M8, (*sa)[i], (*sb)[i])
                         : ephemeris::Midpoint((*sa)[i], (*sb)[i]);
  }
  // An object conjunct the midpoint of a pair it belongs to.
  const auto excluded = [&](std::uint8_t row) {
    return row == 1 && f.M0 == f.M4 && (f.M5 == f.M1 || f.M5 == f.M2);
  };
  SeMidpoint& out = ev.Out.OutEvent.As<SeMidpoint>();

  if (ev.Work.Mode == 0) {
    const std::uint8_t a1 = FindAspectRow(f.M3, f.M6, (*sx)[0], mid[0]);
    const std::uint8_t a2 = FindAspectRow(f.M3, f.M6, (*sx)[1], mid[1]);
    if (a2 == 0 || a1 != a2) return false;
    GuardedStrength(ev, [&] {
      const foundation::Settings& settings = ev.Args.Config();
      ev.Out.SecondaryValue = SignedOrb(a2, (*sx)[1], mid[1]);
      ev.Out.Strength = OrbWeight(settings.OrbCurve, f.M6, 0.0, settings.OrbCurveWidth,
                                  static_cast<double>(ev.Out.SecondaryValue), settings);
    });
    out.M3 = a2;
    return !excluded(a2);
  }
  if (ev.Work.Mode != 1) return false;

  const AspectCrossing c = FindAspectCrossing(f.M3, ChangeTestOrb(f.M8), (*sx)[1], mid[1], (*sx)[2], mid[2]);
  if (!c.Happened) return false;
  ev.Out.Strength = 1.0;
  out.M3 = c.Row;
  if (ev.Args.ExactTimeFlag) {
    const std::uint8_t side = f.M0 == 0 && f.M4 == 0 ? 0 : 1;
    ev.Out.OutEvent.ExactMoment = CrossingTime(ev.SampleT(side, 0), c.D0, ev.SampleT(side, 1), c.D1, 0.0);
  }
  return !excluded(c.Row);
}

bool EvaluateBetween(TEvaluator& ev) {
  const SeBetween* pf = ev.Fields<SeBetween>();
  if (pf == nullptr) return false;
  const SeBetween f = *pf;
  const std::optional<double> o = ev.Value(f.BT1, 2, ckLongitude, f.BT2);
  const std::optional<double> p = ev.Value(f.BT3, 2, ckLongitude, f.BT4);
  const std::optional<double> q = ev.Value(f.BT3, 2, ckLongitude, f.BT5);
  if (!o || !p || !q) return false;
  const double span = std::fabs(AngleDiff(*p, *q));
  const bool occurs = foundation::IsBetween(*p, *o, *q) && span < f.BT6;
  // 1 at the midpoint, 0.5 at either end; two coinciding outer objects have no span to divide by.
  GuardedStrength(ev, [&] {
    const double fromMid = std::fabs(SignedOrb(1, *o, ephemeris::Midpoint(*p, *q)));
    ev.Out.Strength = foundation::CheckedDiv(span - fromMid, span);
  });
  return occurs;
}

bool EvaluateSeparation(TEvaluator& ev) {
  const SeSeparation* pf = ev.Fields<SeSeparation>();
  if (pf == nullptr) return false;
  const SeSeparation f = *pf;
  const std::optional<std::uint8_t> kind = SeparationKind(f.CT0);
  if (!kind || f.CT1 > 1 || f.CT3 > 1) return false;
  const auto o = SeparationSamples(ev, f.CT1, *kind, f.CT2, f.CT1 == 0 && f.CT3 == 1);
  if (!o) return false;
  // The object measured against itself is measured against the fixed angle 0.
  std::array<double, 2> r = {0.0, 0.0};
  if (f.CT1 != f.CT3 || f.CT2 != f.CT4) {
    const auto ref = SeparationSamples(ev, f.CT3, *kind, f.CT4, f.CT3 == 0 && f.CT1 == 1);
    if (!ref) return false;
    r = *ref;
  }
  const double d2 = std::fabs(SignedOrbByAngle((*o)[0], r[0], f.CT6));
  const double d3 = std::fabs(SignedOrbByAngle((*o)[1], r[1], f.CT6));
  bool occurs;
  if (f.CT5 == 0) {
    occurs = d3 < d2;
  } else if (f.CT5 == 1) {
    occurs = d3 > d2;
  } else {
    return false;
  }
  const std::int32_t strengthMode = ev.Args.Config().SeparationStrengthMode;
  if (strengthMode == 0) {
    ev.Out.Strength = 1.0;
  } else if (strengthMode == 1) {
    const double w = AngleOrSupplement((*o)[1], r[1], f.CT6);
    ev.Out.Strength = QuantisedFraction(w, 0.0, d3);
  }
  return occurs;
}

}  // namespace natalfit::events
