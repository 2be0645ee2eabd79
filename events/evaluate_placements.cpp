// Decisions of the placement, motion, speed-range, difference-speed-range and left/right types.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>

#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "events/natal_houses.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/houses_of_points.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;
using foundation::Real48ToDouble;
using foundation::SignOf;

namespace {

// Samples 1..n of an object into x; false when any sample has no value in the kind. Written
// into the caller's array: an array built here and returned in an optional would be copied out
// across its element stores.
template <std::size_t N>
bool ReadSamples(const TEvaluator& ev, std::uint8_t side, std::uint8_t kind, int obj, std::array<double, N>& x) {
  // Sample k + 1 lands in x[k], so x[1] is sample 2, the one the states are judged at, and x[2] is
  // sample 3. Sidereal longitude takes the general path below even on the natal side.
  if (side == 0 && kind != ckSiderealLongitude) {
    // The natal samples hold the kind in the same slot: one look-up for all of them.
    const std::optional<NatalKindSlot> slot = NatalKindSlotOf(kind, obj);
    if (!slot) return false;
    for (std::size_t k = 0; k < N; ++k) x[k] = slot->Read(ev.Args.NatalSample(static_cast<int>(k) + 1));
    return true;
  }
  // A sample without a value ends the loop with the earlier elements already written, so x must
  // not be used after a false result.
  for (std::size_t k = 0; k < N; ++k) {
    const std::optional<double> v = ev.Value(side, static_cast<int>(k) + 1, kind, obj);
    if (!v) return false;
    x[k] = *v;
  }
  return true;
}

// The sets of a placement are read byte by byte: they were just copied into the working single
// event, and whole-word reads across those stores would wait for them to reach the cache.
bool NoMembers(const PointSet& set) {
  for (const std::uint8_t b : set.bytes) {
    if (b != 0) return false;
  }
  return true;
}
// out = set * {n}, and out = {n}, written in place: a set made on the side and copied would be
// read back across the two overlapping stores that copy its 26 bytes.
void SetOnlyIfMember(PointSet& out, const PointSet& set, int n) {
  out.Clear();
  if (set.Contains(n)) out.Include(n);
}
void SetSingle(PointSet& out, int n) {
  out.Clear();
  out.Include(n);
}

// Passed in place of the wanted houses when the kind has no house test. As a named constant it can
// be bound by reference alongside f.P2, without a temporary copy.
constexpr PointSet kNoHouses{};

// Houses count from 1, house 1 being the slot obCusp1 itself; a house of 0 would read the slot
// before the cusps.
double TransitCusp(const PositionsRecord& rec, int house) {
  return Real48ToDouble(rec.Lon[static_cast<std::size_t>(foundation::obCusp1 + house - 1)]);
}

// Judges sample 2 alone: x gives the sign, plain gives the house. An empty set asks for nothing;
// when both sets have members, either one matching is enough.
bool PlacementState(TEvaluator& ev, const SePlacement& f, const std::array<double, 3>& x,
                    const std::array<double, 3>& plain, const PointSet& houses) {
  const foundation::Settings& settings = ev.Args.Config();
  const bool noSigns = NoMembers(f.P3);
  const bool noHouses = NoMembers(houses);
  const int s = noSigns ? 0 : SignOf(x[1]);
  ev.Out.Strength = x[1];
  int h = 0;
  if (!noHouses) {
    if (f.P5 == 0) {
      h = NatalHouseOf(ev.Args.NatalSample(2), plain[1], settings, ev.Args.NatalHouses);
    } else {
      const PositionsRecord& tr2 = ev.Args.TransitRecord(2);
      // Without defined transit cusps h stays 0, the value that stands for no house found.
      if (foundation::CuspsDefinedReal48(tr2.Lon)) h = foundation::HouseOfReal48(tr2.Lon, plain[1], settings);
    }
  }
  // The house is reported even when it is not among the wanted ones; only the output sets below
  // are narrowed to the match.
  ev.Out.SecondaryValue = h;
  SePlacement& out = std::get<SePlacement>(ev.Out.OutEvent.Fields);
  SetOnlyIfMember(out.P3, f.P3, s);
  SetOnlyIfMember(out.P2, houses, h);
  if (noHouses && noSigns) return true;
  if (noSigns) return houses.Contains(h);
  if (noHouses) return f.P3.Contains(s);
  return houses.Contains(h) || f.P3.Contains(s);
}

// Looks for an entry into a wanted sign or house between samples 2 and 3. Leaving a wanted one is
// no match, because only the new sign or house is looked up in the sets.
bool PlacementChange(TEvaluator& ev, const SePlacement& f, const std::array<double, 3>& x,
                     const std::array<double, 3>& plain, const PointSet& houses) {
  const foundation::Settings& settings = ev.Args.Config();
  SePlacement& out = std::get<SePlacement>(ev.Out.OutEvent.Fields);
  out.P3.Clear();
  out.P2.Clear();
  const std::uint8_t side = f.P0;
  // 0 until a change is found: a direction filter without a change never holds.
  int d = 0;
  bool signChanged = false, houseChanged = false;  // out.P3 and out.P2 not empty
  const bool noSigns = NoMembers(f.P3);
  const bool noHouses = NoMembers(houses);

  const int s2 = SignOf(x[1]);
  const int s3 = SignOf(x[2]);
  if (s2 != s3 && f.P3.Contains(s3)) {
    // Numbers spread 30 degrees apart let the shorter way round decide the direction: sign 12 to 1
    // is 360 to 30, which is +30 and forward, while 1 to 12 is -30 and backward.
    d = AngleDiff(30.0 * s2, 30.0 * s3) >= 0 ? 1 : -1;
    SetSingle(out.P3, s3);
    signChanged = true;
    if (ev.Args.ExactTimeFlag) {
      // Forward motion enters a sign at its lower edge, backward motion at its upper one: sign 2
      // is entered at 30 going forward from 1 and at 60 going backward from 3.
      const double boundary = d == 1 ? 30.0 * (s3 - 1) : 30.0 * s3;
      ev.Out.OutEvent.ExactMoment = CrossingTime(ev.SampleT(side, 0), x[1], ev.SampleT(side, 1), x[2], boundary);
    }
  }

  int h2 = 0;
  int h3 = 0;
  // Natal houses stay fixed, so both positions are placed among the cusps of natal sample 2.
  // Transit houses move with the time, so each position is placed among the cusps of its own
  // record.
  if (f.P5 == 0) {
    h2 = NatalHouseOf(ev.Args.NatalSample(2), plain[1], settings, ev.Args.NatalHouses);
    h3 = NatalHouseOf(ev.Args.NatalSample(2), plain[2], settings, ev.Args.NatalHouses);
  } else {
    const PositionsRecord& tr2 = ev.Args.TransitRecord(2);
    const PositionsRecord& tr3 = ev.Args.TransitRecord(3);
    // Both records' cusps are read, so both must be defined.
    if (!noHouses && foundation::CuspsDefinedReal48(tr2.Lon) && foundation::CuspsDefinedReal48(tr3.Lon)) {
      h2 = foundation::HouseOfReal48(tr2.Lon, plain[1], settings);
      h3 = foundation::HouseOfReal48(tr3.Lon, plain[2], settings);
    }
  }
  // This runs after the sign test, so when both change in one step the direction and the exact
  // moment of the house change replace those of the sign change.
  if (h2 != h3 && houses.Contains(h3)) {
    d = AngleDiff(30.0 * h2, 30.0 * h3) >= 0 ? 1 : -1;
    SetSingle(out.P2, h3);
    houseChanged = true;
    if (ev.Args.ExactTimeFlag) {
      // The cusp crossed is the one that begins the higher of the two houses along the circle:
      // going 4 to 5 it is the entered house's cusp, going 5 to 4 that of the house left, cusp 5
      // both times.
      const int cuspHouse = d == 1 ? h3 : h2;
      const double t0 = ev.SampleT(side, 0);
      const double t1 = ev.SampleT(side, 1);
      if (f.P5 == 0) {
        const double c = ev.Args.NatalSample(2).Lon[static_cast<std::size_t>(foundation::obCusp1 + cuspHouse - 1)];
        ev.Out.OutEvent.ExactMoment = CrossingTime(t0, plain[1], t1, plain[2], c);
      } else {
        // The cusp moves too, so the crossing is sought in the object's distance from it, with
        // target 0. An object at 99.5 against a cusp at 100, then at 100.5 against 100.2, gives
        // 359.5 and 0.3.
        const double c2 = TransitCusp(ev.Args.TransitRecord(2), cuspHouse);
        const double c3 = TransitCusp(ev.Args.TransitRecord(3), cuspHouse);
        ev.Out.OutEvent.ExactMoment =
            CrossingTime(t0, ModReal(360, plain[1] - c2), t1, ModReal(360, plain[2] - c3), 0);
      }
    }
  }

  bool result;
  if (noHouses && noSigns) {
    result = true;
  } else if (noSigns) {
    result = houseChanged;
  } else if (noHouses) {
    result = signChanged;
  } else {
    result = houseChanged || signChanged;
  }
  // P6 filters by direction, 1 for forward and 2 for backward; other values accept both.
  if (result && f.P6 == 1) return d == 1;
  if (result && f.P6 == 2) return d == -1;
  return result;
}

}  // namespace

bool EvaluatePlacement(TEvaluator& ev) {
  const SePlacement* pf = ev.Fields<SePlacement>();
  if (pf == nullptr) return false;
  // The working copy's fields are read in place; the decision writes only the outputs.
  const SePlacement& f = *pf;
  const std::uint8_t kind = f.P4;
  if (!TypeAcceptsKind(etPlacement, kind) || f.P5 > 1) return false;
  std::array<double, 3> x;
  if (!ReadSamples(ev, f.P0, kind, f.P1, x)) return false;
  // Houses always take the plain longitude; only the signs are sidereal.
  std::array<double, 3> lon;
  // lon is filled for the sidereal kind alone and is otherwise left uninitialised, so it may be
  // read only through plain, which refers to x for the other kinds.
  if (kind == ckSiderealLongitude && !ReadSamples(ev, f.P0, ckLongitude, f.P1, lon)) return false;
  const std::array<double, 3>& plain = kind == ckSiderealLongitude ? lon : x;
  if (ev.Work.Mode == 0) {
    const bool housesUsed = kind == ckLongitude || kind == ckSiderealLongitude;
    return PlacementState(ev, f, x, plain, housesUsed ? f.P2 : kNoHouses);
  }
  if (ev.Work.Mode == 1) {
    // Unlike the state above, a change also tests houses when the kind is the house position.
    const bool housesUsed = kind == ckLongitude || kind == ckHousePosition || kind == ckSiderealLongitude;
    return PlacementChange(ev, f, x, plain, housesUsed ? f.P2 : kNoHouses);
  }
  return false;
}

// Mode 0 classifies the motion at sample 2 by direction, speed and acceleration; mode 1 finds a
// turn of direction or of acceleration around samples 2 and 3.
bool EvaluateMotion(TEvaluator& ev) {
  const SeMotion* pf = ev.Fields<SeMotion>();
  if (pf == nullptr) return false;
  const SeMotion f = *pf;
  if (f.V5 > 1 || f.V0 > 1) return false;
  const std::uint8_t kind = f.V5 == 0 ? ckLongitude : ckRightAscension;
  std::array<double, 4> x;
  if (!ReadSamples(ev, f.V0, kind, f.V1, x)) return false;
  SeMotion& out = std::get<SeMotion>(ev.Out.OutEvent.Fields);

  if (ev.Work.Mode == 0) {
    const double step = ev.Step(f.V0);
    if (step == 0) return false;
    // The speed is taken over samples 1 to 2 and the acceleration from its change over samples 2
    // to 3. AngleDiff keeps a step across 0/360 small.
    const double v = AngleDiff(x[0], x[1]) / step;
    const double a = (AngleDiff(x[1], x[2]) / step - v) / step;
    ev.Out.Strength = v;
    ev.Out.SecondaryValue = a;
    const int direction = v > 0 ? 0 : 1;
    const int speedClass = SpeedClass(f.V0, f.V1, std::fabs(v));
    const int acceleration = a > 0 ? 0 : 1;
    // Each mask holds one bit per class, and the output keeps just the bit that was met. With v =
    // -0.1 the direction is 1, so the bit is 2 and a V4 of 2 or 3 accepts it. A zero speed or
    // acceleration falls in class 1, and an empty mask sets no condition.
    out.V4 = static_cast<std::uint8_t>((1u << direction) & f.V4);
    out.V2 = static_cast<std::uint8_t>((1u << speedClass) & f.V2);
    out.V3 = static_cast<std::uint8_t>((1u << acceleration) & f.V3);
    return (f.V4 == 0 || out.V4 != 0) && (f.V2 == 0 || out.V2 != 0) && (f.V3 == 0 || out.V3 != 0);
  }
  if (ev.Work.Mode != 1) return false;

  const double d1 = AngleDiff(x[0], x[1]);
  const double d2 = AngleDiff(x[1], x[2]);
  const double d3 = AngleDiff(x[2], x[3]);
  // The fits run on the samples unwrapped around sample 2, so a path across 0/360 stays continuous.
  const std::array<double, 4> y = {x[1] - d1, x[1], x[1] + d2, x[1] + d2 + d3};
  const std::uint8_t side = f.V0;
  // Opposite signs of the neighbouring steps mean a turn, and the later step names the new
  // direction. Steps of 0.02 and -0.01 give b = 1; a step of exactly 0 makes the product 0 and is
  // no turn.
  if (d1 * d2 < 0) {
    const int b = d2 > 0 ? 0 : 1;
    out.V4 = static_cast<std::uint8_t>((1u << b) & f.V4);
    if (ev.Args.ExactTimeFlag) {
      ev.Out.OutEvent.ExactMoment =
          ParabolaExtremumTime(ev.SampleT(side, -1), y[0], ev.SampleT(side, 0), y[1], ev.SampleT(side, 1), y[2]);
    }
  } else {
    out.V4 = 0;
  }
  // The second differences change sign where the speed peaks or bottoms out. Steps of 1, 3 and 2
  // give +2 and -1, so the speed has begun to fall and b is 1.
  if ((d2 - d1) * (d3 - d2) < 0) {
    const int b = d2 - d1 > 0 ? 1 : 0;
    out.V3 = static_cast<std::uint8_t>((1u << b) & f.V3);
  } else {
    out.V3 = 0;
  }
  if (d3 == 0) out.V3 = 0;
  // A matched change of acceleration overwrites the moment a turn may have set above.
  if (out.V3 != 0 && ev.Args.ExactTimeFlag) {
    ev.Out.OutEvent.ExactMoment = CubicInflectionTime(ev.SampleT(side, -1), y[0], ev.SampleT(side, 0), y[1],
                                                      ev.SampleT(side, 1), y[2], ev.SampleT(side, 2), y[3]);
  }
  // Here an empty mask can never match, unlike in mode 0, so with both masks empty nothing occurs.
  return (f.V4 != 0 && out.V4 != 0) || (f.V3 != 0 && out.V3 != 0);
}

bool EvaluateSpeedRange(TEvaluator& ev) {
  const SeSpeedRange* pf = ev.Fields<SeSpeedRange>();
  if (pf == nullptr) return false;
  const SeSpeedRange f = *pf;
  if (!TypeAcceptsKind(etSpeedRange, f.V3) || f.V1 > 1) return false;
  std::array<double, 4> x;
  if (!ReadSamples(ev, f.V1, f.V3, f.V2, x)) return false;
  const double step = ev.Step(f.V1);
  const double s1 = foundation::CheckedDiv(AngleDiff(x[0], x[1]), step);
  const double s2 = foundation::CheckedDiv(AngleDiff(x[1], x[2]), step);
  const double s3 = foundation::CheckedDiv(AngleDiff(x[2], x[3]), step);
  // The limits apply to the size of the speed; its sign is left to the V6 filter below, where a
  // zero speed counts with the forward ones.
  const bool result = ev.CrossingTest(f.V1, 0, std::fabs(s1), std::fabs(s2), std::fabs(s3), f.V4, f.V5);
  if (!result) return false;
  if (f.V6 == 0) return s2 < 0;
  if (f.V6 == 1) return s2 >= 0;
  return true;
}

bool EvaluateDifferenceSpeedRange(TEvaluator& ev) {
  const SeDifferenceSpeedRange* pf = ev.Fields<SeDifferenceSpeedRange>();
  if (pf == nullptr) return false;
  const SeDifferenceSpeedRange f = *pf;
  if (!TypeAcceptsKind(etDifferenceSpeedRange, f.D4) || f.D1 > 1) return false;
  std::array<double, 4> rs, os;
  const bool haveRs = ReadSamples(ev, f.D1, f.D4, f.D2, rs);
  const bool haveOs = ReadSamples(ev, f.D1, f.D4, f.D3, os);
  if (!haveRs || !haveOs) return false;
  std::array<double, 4> e{};
  // The difference is reduced to the circle, and AngleDiff then takes the shorter way between
  // samples, so 359 followed by 1 is a change of +2.
  for (std::size_t i = 0; i < 4; ++i) e[i] = ModReal(360, rs[i] - os[i]);
  double c1 = AngleDiff(e[0], e[1]);
  double c2 = AngleDiff(e[1], e[2]);
  double c3 = AngleDiff(e[2], e[3]);
  // With both limits 0 the rates keep their sign, since absolute values could never lie on both
  // sides of 0.
  if (f.D5 != 0 || f.D6 != 0) {
    c1 = std::fabs(c1);
    c2 = std::fabs(c2);
    c3 = std::fabs(c3);
  }
  const double step = ev.Step(f.D1);
  c1 = foundation::CheckedDiv(c1, step);
  c2 = foundation::CheckedDiv(c2, step);
  c3 = foundation::CheckedDiv(c3, step);
  const bool result = ev.CrossingTest(f.D1, 0, c1, c2, c3, f.D5, f.D6);
  if (!result) return false;
  // The direction is taken afresh from e because c2 may have lost its sign above. D7 of 0 wants
  // the difference D2 minus D3 to grow; a standstill belongs to D7 of 1.
  if (f.D7 == 0) return AngleDiff(e[1], e[2]) > 0;
  if (f.D7 == 1) return AngleDiff(e[1], e[2]) <= 0;
  return true;
}

bool EvaluateLeftRight(TEvaluator& ev) {
  const SeLeftRight* pf = ev.Fields<SeLeftRight>();
  if (pf == nullptr) return false;
  const SeLeftRight f = *pf;
  const std::optional<double> object = ev.Value(f.LR1, 2, ckLongitude, f.LR2);
  const std::optional<double> reference = ev.Value(f.LR3, 2, ckLongitude, f.LR4);
  if (!object || !reference) return false;
  // Negative when the object is ahead of the reference: 100 against 90 gives -10, which LR5 of 0
  // accepts if LR6 is above 10. Coinciding points count for LR5 of 0 only, and the limit itself is
  // excluded.
  const double delta = AngleDiff(*object, *reference);
  if (f.LR5 == 0) return delta <= 0 && std::fabs(delta) < f.LR6;
  if (f.LR5 == 1) return delta > 0 && delta < f.LR6;
  return false;
}

}  // namespace natalfit::events
