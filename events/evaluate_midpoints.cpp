// Decisions of the types built on the distance between a point and a pair: an object standing
// between two others that lie close together, and an object approaching or leaving a given
// separation from a reference object or from the fixed angle 0.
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
using foundation::SignedOrb;
using foundation::SignedOrbByAngle;

namespace {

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
