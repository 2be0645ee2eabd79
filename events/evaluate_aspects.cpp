// Decisions of the aspect types: an aspect between two objects, between a composite point and
// an object, and between a chart object and an extra body of the external ephemeris; with the
// sample and change-test helpers that the other aspect-like types share.
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "ephemeris/chart_helpers.h"
#include "ephemeris/external_ephemeris.h"
#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "foundation/angles.h"
#include "foundation/aspect_points.h"
#include "foundation/aspect_tests.h"
#include "foundation/constants.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::SignedOrb;

// The limit for Mode 1 tests, where both samples must find the same row before a crossing is
// looked for; scaled harmonics take their own limit because scaling multiplies the movement
// between samples.
double ChangeTestOrb(std::uint8_t harmonic) { return harmonic == 1 ? CrossingOrbLimit : kWideOrbOtherHarmonics; }

// Only a side 0 object facing a side 1 object is held, and only while there is an event date. Two
// objects on the same side both keep moving.
bool NatalHeldStill(const TEvaluator& ev, std::uint8_t side, std::uint8_t otherSide) {
  return side == 0 && otherSide == 1 && !ev.Args.NoEventDate;
}

// Element 0, 1 and 2 of the result are samples 1, 2 and 3. With hold, a side 0 object repeats
// sample 2 in all three places, so any change of angle comes from the other object; hold has no
// effect on side 1. One missing sample voids the whole result.
std::optional<std::array<double, 3>> ObjectSamples(const TEvaluator& ev, std::uint8_t side, std::uint8_t kind,
                                                   int obj, bool hold) {
  if (side > 1) return std::nullopt;
  std::array<double, 3> x{};
  for (int k = 1; k <= 3; ++k) {
    const std::optional<double> v = ev.Value(side, hold && side == 0 ? 2 : k, kind, obj);
    if (!v) return std::nullopt;
    x[static_cast<std::size_t>(k - 1)] = *v;
  }
  return x;
}

// Tests a single row by wrapping it in a set of one; 0 means no aspect within orb.
std::uint8_t FindAspectRow(int row, double orb, double m, double r) {
  return foundation::FindAspect(foundation::PointSet{row}, orb, m, r);
}

// A crossing needs the same row at both moments, signed orbs of opposite sign and agreement of
// SameDirection. Orbs of -0.4 and 0.2 multiply to -0.08 and pass the sign test; an orb of exactly
// 0 at either end gives a product of 0 and does not count. D0 and D1 are filled even when Happened
// is false, so callers must check Happened first.
AspectCrossing FindAspectCrossing(int row, double wideOrb, double m0, double r0, double m1, double r1) {
  AspectCrossing c;
  const std::uint8_t a0 = FindAspectRow(row, wideOrb, m0, r0);
  const std::uint8_t a1 = FindAspectRow(row, wideOrb, m1, r1);
  if (a1 == 0 || a0 != a1) return c;
  c.Row = a1;
  c.D0 = SignedOrb(a0, m0, r0);
  c.D1 = SignedOrb(a1, m1, r1);
  c.Happened = c.D0 * c.D1 < 0 && TEvaluator::SameDirection(a0, m0, r0, m1, r1);
  return c;
}

namespace {

using Triple = std::array<double, 3>;

// The state test shared by the two-object and composite-point types on the scaled values:
// R the reference, M the moving value, at samples 1 and 2.
struct AspectState {
  // Callers must test this first: a rejected state may still carry a row and orbs from the wider
  // search.
  bool Admitted = false;
  bool Passed = false;  // the exact aspect was passed between the samples (orb below 5 only)
  std::uint8_t Row = 0;
  double D1 = 0;
  double D2 = 0;
};

// Searches with at least kStateAdmissionOrb so that a passage is noticed even when neither sample
// lies within a narrow orb. With an orb of 1, signed orbs of -3 and 2 are admitted as a passage.
AspectState StateTest(int row, double orb, const Triple& r, const Triple& m) {
  AspectState s;
  const std::uint8_t a1 = FindAspectRow(row, std::fmax(kStateAdmissionOrb, orb), m[0], r[0]);
  const std::uint8_t a2 = FindAspectRow(row, std::fmax(kStateAdmissionOrb, orb), m[1], r[1]);
  if (a2 == 0 || a1 != a2) return s;
  s.Row = a2;
  s.D1 = SignedOrb(row, m[0], r[0]);
  s.D2 = SignedOrb(row, m[1], r[1]);
  s.Admitted = true;
  // From kStateAdmissionOrb upwards the search above already used the requested orb, so nothing is
  // left to narrow and Passed stays false even if the sign changes.
  if (orb < kStateAdmissionOrb) {
    if (s.D1 * s.D2 < 0) {
      s.Passed = true;
      return s;
    }
    // Without a passage both samples must lie within the requested orb: with an orb of 1, signed
    // orbs of 3 and 0.5 passed the wide search but are rejected here.
    const std::uint8_t b1 = FindAspectRow(row, orb, m[0], r[0]);
    const std::uint8_t b2 = FindAspectRow(row, orb, m[1], r[1]);
    if (b2 == 0 || b1 != b2) s.Admitted = false;
  }
  return s;
}

// Writes the strength of an admitted state test: 1 for a passage, else the orb curve at the
// signed orb of sample 2, which also becomes the secondary value.
void StateStrength(TEvaluator& ev, const AspectState& s, double orb) {
  // A passage leaves the secondary value untouched.
  if (s.Passed) {
    ev.Out.Strength = 1.0;
    return;
  }
  const foundation::Settings& settings = ev.Args.Config();
  ev.Out.SecondaryValue = s.D2;
  ev.Out.Strength = OrbWeight(settings.OrbCurve, orb, 0.0, settings.OrbCurveWidth, s.D2, settings);
}

std::optional<Triple> Scaled(std::uint8_t harmonic, std::uint8_t kind, const Triple& v) {
  Triple s{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> x = ScaledAngle(harmonic, kind, v[i]);
    if (!x) return std::nullopt;
    s[i] = *x;
  }
  return s;
}

// Rows 1 and 5 have no side to distinguish and are exempt. Otherwise A8 chooses the sign of the
// difference from the first to the second object, with 0 counted under A8 1; values other than 1
// and 2 accept both.
bool DirectionHolds(const SeAspect& f, double first2, double second2) {
  if (f.A2 == 1 || f.A2 == 5) return true;
  if (f.A8 == 1) return AngleDiff(first2, second2) <= 0;
  if (f.A8 == 2) return AngleDiff(first2, second2) > 0;
  return true;
}

// Conjunction and opposition in space: the separation of the two bodies from their longitudes
// and latitudes, scanned between samples 2 and 3.
bool SpaceAngleScan(TEvaluator& ev, const SeAspect& f, const Triple& lon1, const Triple& lon2) {
  // The latitudes use the same hold rule as the longitudes passed in, so each pair describes the
  // body at one moment.
  const auto lat1 = ObjectSamples(ev, f.A0, ckLatitude, f.A1, NatalHeldStill(ev, f.A0, f.A3));
  const auto lat2 = ObjectSamples(ev, f.A3, ckLatitude, f.A4, NatalHeldStill(ev, f.A3, f.A0));
  if (!lat1 || !lat2) return false;
  // Side 0 moments apply only when both objects are on side 0; otherwise the interval is that of
  // side 1.
  const std::uint8_t side = f.A0 == 0 && f.A3 == 0 ? 0 : 1;
  const double t0 = ev.SampleT(side, 0);
  const double t1 = ev.SampleT(side, 1);
  double min = CrossingOrbLimit;
  bool found;
  if (f.A2 == 1) {
    // Both components are the second object minus the first, so they form one consistent offset at
    // each end of the interval.
    found = ephemeris::MinSeparationScan(min, AngleDiff(lon1[1], lon2[1]), (*lat2)[1] - (*lat1)[1], t0,
                                         AngleDiff(lon1[2], lon2[2]), (*lat2)[2] - (*lat1)[2], t1, f.A6,
                                         CrossingOrbLimit);
  } else {
    found = ephemeris::IntervalSupplementScan(min, lon2[1], lon1[1], (*lat2)[1], (*lat1)[1], t0, lon2[2], lon1[2],
                                              (*lat2)[2], (*lat1)[2], t1, f.A6, CrossingOrbLimit);
  }
  if (!found) return false;
  const foundation::Settings& settings = ev.Args.Config();
  SeAspect& out = ev.Out.OutEvent.As<SeAspect>();
  // The scan does not tell applying from separating, so no motion bit is reported and the
  // requested A5 mask is not consulted.
  out.A5 = 0;
  out.A2 = f.A2;
  ev.Out.SecondaryValue = min;
  ev.Out.Strength = OrbWeight(settings.OrbCurve, f.A6, 0.0, settings.OrbCurveWidth, min, settings);
  return true;
}

}  // namespace

bool EvaluateAspect(TEvaluator& ev) {
  const SeAspect* pf = ev.Fields<SeAspect>();
  if (pf == nullptr) return false;
  // The tests below read the requested A2 and A5 from this copy while the result fields of the
  // same names are being written.
  const SeAspect f = *pf;
  if (!TypeAcceptsKind(etAspect, f.V7) || f.A0 > 1 || f.A3 > 1) return false;
  const auto v1 = ObjectSamples(ev, f.A0, f.V7, f.A1, NatalHeldStill(ev, f.A0, f.A3));
  const auto v2 = ObjectSamples(ev, f.A3, f.V7, f.A4, NatalHeldStill(ev, f.A3, f.A0));
  if (!v1 || !v2) return false;
  // The first object is the reference and the second the moving value. Aspects are tested on these
  // scaled angles, the direction on the unscaled ones.
  const auto r = Scaled(f.A9, f.V7, *v1);
  const auto m = Scaled(f.A9, f.V7, *v2);
  if (!r || !m) return false;
  const bool spaceAngle = f.V7 == ckSpaceAngle && (f.A2 == 1 || f.A2 == 5);
  const bool direction = DirectionHolds(f, (*v1)[1], (*v2)[1]);
  SeAspect& out = ev.Out.OutEvent.As<SeAspect>();

  if (ev.Work.Mode == 0) {
    if (spaceAngle) return SpaceAngleScan(ev, f, *v1, *v2);
    const AspectState s = StateTest(f.A2, f.A6, *r, *m);
    if (!s.Admitted) return false;
    // Bit 1 means the orb shrank, bit 2 that it grew or stayed equal. Orbs of 3 then 2 give 1; a
    // mask of 2 turns that into 0 and the motion fails, while a mask of 0 also stores 0 but
    // accepts either motion.
    out.A5 = static_cast<std::uint8_t>((std::fabs(s.D1) > std::fabs(s.D2) ? 1 : 2) & f.A5);
    const bool motion = out.A5 != 0 || f.A5 == 0;
    StateStrength(ev, s, f.A6);
    out.A2 = s.Row;
    return motion && direction;
  }
  // A space angle in rows 1 and 5 is decided only in Mode 0.
  if (ev.Work.Mode != 1 || spaceAngle) return false;

  // Mode 0 compares samples 1 and 2, this mode samples 2 and 3. The requested orb A6 plays no part
  // in a crossing.
  const AspectCrossing c = FindAspectCrossing(f.A2, ChangeTestOrb(f.A9), (*m)[1], (*r)[1], (*m)[2], (*r)[2]);
  if (!c.Happened) return false;
  ev.Out.Strength = 1.0;
  out.A2 = c.Row;
  if (ev.Args.ExactTimeFlag) {
    const std::uint8_t side = f.A0 == 0 && f.A3 == 0 ? 0 : 1;
    ev.Out.OutEvent.ExactMoment = CrossingTime(ev.SampleT(side, 0), c.D0, ev.SampleT(side, 1), c.D1, 0.0);
  }
  // Strength, row and moment are already written here, so they mean something only when the result
  // is true.
  return direction;
}

bool EvaluateCompositePointAspect(TEvaluator& ev) {
  const SeCompositePoint* pf = ev.Fields<SeCompositePoint>();
  if (pf == nullptr) return false;
  const SeCompositePoint f = *pf;
  if (!TypeAcceptsKind(etCompositePoint, f.PT12)) return false;
  Triple c{};
  for (int i = 1; i <= 3; ++i) {
    const std::optional<double> x = ev.CompositePoint(i);
    if (!x) return false;
    c[static_cast<std::size_t>(i - 1)] = *x;
  }
  // PT9 0 and 3 read the object from side 0, other values from side 1. It is never held still.
  const std::uint8_t objectSide = f.PT9 == 0 || f.PT9 == 3 ? 0 : 1;
  const auto o = ObjectSamples(ev, objectSide, f.PT12, f.PT8, false);
  if (!o) return false;
  Triple r{};
  Triple m{};
  for (std::size_t i = 0; i < 3; ++i) {
    // Scaling wraps to the circle: a factor of 4 turns 100 degrees into 400, then 40.
    r[i] = ModReal(360, f.PT11 * c[i]);
    m[i] = ModReal(360, f.PT11 * (*o)[i]);
  }
  SeCompositePoint& out = ev.Out.OutEvent.As<SeCompositePoint>();

  if (ev.Work.Mode == 0) {
    const AspectState s = StateTest(f.PT7, f.PT10, r, m);
    if (!s.Admitted) return false;
    StateStrength(ev, s, f.PT10);
    out.PT7 = s.Row;
    return true;
  }
  if (ev.Work.Mode != 1) return false;

  const AspectCrossing x = FindAspectCrossing(f.PT7, ChangeTestOrb(f.PT11), m[1], r[1], m[2], r[2]);
  if (!x.Happened) return false;
  ev.Out.Strength = 1.0;
  out.PT7 = x.Row;
  if (ev.Args.ExactTimeFlag) {
    // Only PT9 3 takes the moments of side 0; with PT9 0 the object is on side 0 but the moments
    // are those of side 1.
    const std::uint8_t side = f.PT9 == 3 ? 0 : 1;
    ev.Out.OutEvent.ExactMoment = CrossingTime(ev.SampleT(side, 0), x.D0, ev.SampleT(side, 1), x.D1, 0.0);
  }
  return true;
}

bool EvaluateExtraBodyAspect(TEvaluator& ev) {
  return EvaluateExtraBodyAspect(ev, ephemeris::ProcessExternalEphemeris());
}

bool EvaluateExtraBodyAspect(TEvaluator& ev, const ephemeris::ExternalEphemeris& ephemeris) {
  const SeExtraBodyAspect* pf = ev.Fields<SeExtraBodyAspect>();
  if (pf == nullptr) return false;
  const SeExtraBodyAspect f = *pf;
  if (!ephemeris.Available() || f.ATA2 == 0 || f.ATA4 > 1) return false;
  // Samples 2 and 3 pair with the two body moments below; Mode 0 uses only the first pair.
  const std::optional<double> l1 = ev.Value(f.ATA4, 2, ckLongitude, f.ATA5);
  const std::optional<double> l2 = ev.Value(f.ATA4, 3, ckLongitude, f.ATA5);
  if (!l1 || !l2) return false;
  // The body's moments follow the natal samples or the event moment, whatever the object's side.
  const std::uint8_t side = f.ATA1 == 0 ? 0 : 1;
  const double m1 = ev.SampleT(side, 0);
  const double m2 = ev.SampleT(side, 1);
  // The number is a 32-bit model value: the sum is formed wide so that no value overflows it.
  const std::int64_t body = static_cast<std::int64_t>(f.ATA2) + ExtraBodyOffset;
  // Keeps the narrowing cast to int below within range.
  if (body > std::numeric_limits<int>::max()) return false;
  std::array<double, 2> x{};
  const std::array<double, 2> moments = {m1, m2};
  for (std::size_t j = 0; j < 2; ++j) {
    ephemeris::ExternalBodyValues values;
    if (!ephemeris::ExternalEphemerisBody(ephemeris, static_cast<int>(body), moments[j], ev.Args.Config(), values) ||
        values.Lon == kUndefined) {
      return false;
    }
    x[j] = values.Lon;
  }

  if (ev.Work.Mode == 0) {
    const std::uint8_t a = FindAspectRow(f.ATA3, f.ATA6, *l1, x[0]);
    if (a != 0) {
      // The decision rests on the row alone, whatever becomes of the strength.
      GuardedStrength(ev, [&] {
        const foundation::Settings& settings = ev.Args.Config();
        ev.Out.SecondaryValue = SignedOrb(a, *l1, x[0]);
        ev.Out.Strength = OrbWeight(settings.OrbCurve, f.ATA6, 0.0, settings.OrbCurveWidth,
                                    static_cast<double>(ev.Out.SecondaryValue), settings);
      });
    }
    return a != 0;
  }
  if (ev.Work.Mode != 1) return false;

  // The body's longitudes are not scaled, so the wide orb is that of harmonic 1.
  const AspectCrossing c = FindAspectCrossing(f.ATA3, CrossingOrbLimit, *l1, x[0], *l2, x[1]);
  if (!c.Happened) return false;
  ev.Out.Strength = 1.0;
  // The moment is stored for every crossing found, without consulting ExactTimeFlag.
  ev.Out.OutEvent.ExactMoment = CrossingTime(m1, c.D0, m2, c.D1, 0.0);
  return true;
}

}  // namespace natalfit::events
