// Decisions of the angle-combination and numeric-angle types: the difference or midpoint of two
// objects' values (or the heliocentric angle between two bodies) near a target angle, and numeric
// functions of a difference of two objects' values or of one object's value.
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/trig.h"
#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/real48.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::CheckedDiv;
using foundation::FloatError;
using foundation::IsBetween;
using foundation::ModReal;
using foundation::Real48ToDouble;

Vector3 SphericalToVector(double r, double lon, double lat) {
  const double cl = ephemeris::CosDeg(lat);
  return {r * cl * ephemeris::CosDeg(lon), r * cl * ephemeris::SinDeg(lon), r * ephemeris::SinDeg(lat)};
}

double VectorDistance(const Vector3& p, const Vector3& q) {
  const double dx = p[0] - q[0];
  const double dy = p[1] - q[1];
  const double dz = p[2] - q[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

double AngleBetweenBodies(int a, int b, const PositionsRecord& positions) {
  if (a < b) std::swap(a, b);
  const auto ia = static_cast<std::size_t>(a);
  const auto ib = static_cast<std::size_t>(b);
  const double helioA = Real48ToDouble(positions.Helio.at(ia));
  const double helioB = Real48ToDouble(positions.Helio.at(ib));
  const Vector3 va =
      SphericalToVector(Real48ToDouble(positions.HelioDist.at(ia)), helioA, Real48ToDouble(positions.HelioLat.at(ia)));
  const Vector3 vb =
      SphericalToVector(Real48ToDouble(positions.HelioDist.at(ib)), helioB, Real48ToDouble(positions.HelioLat.at(ib)));
  const Vector3 origin{0, 0, 0};
  const double da = VectorDistance(origin, va);
  const double db = VectorDistance(origin, vb);
  const double dc = VectorDistance(va, vb);
  if (da == 0 || db == 0 || dc == 0) throw FloatError("angle between bodies: a zero distance");
  const double s = (da + db + dc) / 2;
  // The half-angle formula at VB; a degenerate triangle divides by zero or leaves the domain.
  const double ratio = CheckedDiv((s - db) * (s - dc), s * (s - da));
  if (!(ratio >= 0) || !std::isfinite(ratio)) throw FloatError("angle between bodies: a degenerate triangle");
  const double x = 2 * std::atan(std::sqrt(ratio)) * ephemeris::kRadToDeg;
  const double angle = 180 - x;
  return ModReal(360, helioB - helioA) > 180 ? 360 - angle : angle;
}

namespace {

using Triple = std::array<double, 3>;

// 1 applying when the deviation shrank from the first to the second sample, else 2; a mask of 1
// or 2 keeps only its own bit, 0 and 3 take either.
bool MotionHolds(SeAngleCombination& out, std::uint8_t mask, double before, double now) {
  out.AN8 = std::fabs(before) > std::fabs(now) ? 1 : 2;
  if (mask == 0 || mask == 3) return true;
  out.AN8 &= mask;
  return out.AN8 != 0;
}

bool IsLinearKind(std::uint8_t kind) {
  return kind == ckLatitude || kind == ckDeclination || kind == ckHelioLatitude;
}

// The deviation of the target from a combined value: linear for the latitudes and declination,
// on the circle otherwise.
double Deviation(std::uint8_t kind, double target, double c) {
  return IsLinearKind(kind) ? target - c : AngleDiff(c, target);
}

bool AngleBetweenBodiesDecision(TEvaluator& ev, const SeAngleCombination& f) {
  if (f.AN2 >= foundation::kBodyCount || f.AN4 >= foundation::kBodyCount) return false;
  const double a1 = AngleBetweenBodies(f.AN2, f.AN4, ev.Args.TransitRecord(1));
  const double a2 = AngleBetweenBodies(f.AN2, f.AN4, ev.Args.TransitRecord(2));
  const double x = AngleDiff(a2, f.AN5);
  if (!IsBetween(a1, f.AN5, a2) && !(std::fabs(x) <= f.AN6)) return false;
  const foundation::Settings& settings = ev.Args.Config();
  ev.Out.SecondaryValue = x;
  ev.Out.Strength = OrbWeight(settings.OrbCurve, f.AN6, 0.0, settings.OrbCurveWidth, x, settings);
  return MotionHolds(ev.Out.OutEvent.As<SeAngleCombination>(), f.AN8, AngleDiff(a1, f.AN5), x);
}

}  // namespace

bool EvaluateAngleCombination(TEvaluator& ev) {
  const SeAngleCombination* pf = ev.Fields<SeAngleCombination>();
  if (pf == nullptr) return false;
  const SeAngleCombination f = *pf;
  if (!TypeAcceptsKind(etAngleCombination, f.AN7) || f.AN61 > 1) return false;
  // The bodies' angle is always measured in the transit records, whatever the sides say.
  if (f.AN7 == ckNone) return AngleBetweenBodiesDecision(ev, f);
  if (f.AN1 > 1 || f.AN3 > 1) return false;

  // A natal object stands still against a transit object, whether or not there is an event date.
  const auto v1 = ObjectSamples(ev, f.AN1, f.AN7, f.AN2, f.AN1 == 0 && f.AN3 == 1);
  const auto v2 = ObjectSamples(ev, f.AN3, f.AN7, f.AN4, f.AN3 == 0 && f.AN1 == 1);
  if (!v1 || !v2) return false;
  // One object on one side is tested by its own value: the difference from 0.
  const bool single = f.AN1 == f.AN3 && f.AN2 == f.AN4;
  const int op = single || f.AN61 == 0 ? -1 : 1;
  Triple c{};
  for (std::size_t i = 0; i < 3; ++i) {
    const std::optional<double> x = CombineValues(f.AN7, op, (*v2)[i], single ? 0.0 : (*v1)[i]);
    if (!x) return false;
    c[i] = *x;
  }

  if (ev.Work.Mode == 0) {
    const double x1 = Deviation(f.AN7, f.AN5, c[0]);
    const double x2 = Deviation(f.AN7, f.AN5, c[1]);
    if (!IsBetween(c[0], f.AN5, c[1]) && !(std::fabs(x2) <= f.AN6)) return false;
    const foundation::Settings& settings = ev.Args.Config();
    ev.Out.SecondaryValue = x2;
    ev.Out.Strength = OrbWeight(settings.OrbCurve, f.AN6, 0.0, settings.OrbCurveWidth, x2, settings);
    return MotionHolds(ev.Out.OutEvent.As<SeAngleCombination>(), f.AN8, x1, x2);
  }
  if (ev.Work.Mode != 1) return false;

  const double x2 = AngleDiff(c[1], f.AN5);
  const double x3 = AngleDiff(c[2], f.AN5);
  if (!IsBetween(c[1], f.AN5, c[2]) || !(x2 * x3 < 0)) return false;
  ev.Out.Strength = 1.0;
  if (ev.Args.ExactTimeFlag) {
    const std::uint8_t side = f.AN1 == 0 && f.AN3 == 0 ? 0 : 1;
    ev.Out.OutEvent.ExactMoment = CrossingTime(ev.SampleT(side, 0), x2, ev.SampleT(side, 1), x3, 0.0);
  }
  return true;
}

namespace {

enum class Group { None, Angular, Linear };

Group GroupOf(std::uint8_t kind, std::uint8_t quantity) {
  switch (kind) {
    case ckLongitude:
    case ckHelioLongitude:
    case ckPhaseAngle:
      return Group::Angular;
    case ckHousePosition:
      return quantity == 0 ? Group::Angular : Group::None;
    case ckLatitude:
    case ckDeclination:
    case ckHelioLatitude:
    case ckGeoDistance:
    case ckHelioDistance:
      return Group::Linear;
    default:
      return Group::None;
  }
}

// This type reads no longitude beside a latitude and no sidereal longitude.
bool NumericKindReads(std::uint8_t kind) {
  return kind <= ckHelioDistance && kind != ckSpaceAngle && kind != ckNone && kind != ckSiderealLongitude;
}

// The object's values at samples 1..3 of the side; the distances are taken from the body's mean
// geocentric distance or semi-major axis. None when the kind's array does not hold the object.
std::optional<Triple> NumericSamples(const TEvaluator& ev, std::uint8_t side, std::uint8_t kind, int obj) {
  const auto v = ObjectSamples(ev, side, kind, obj, false);
  if (!v) return std::nullopt;
  Triple x = *v;
  if (kind == ckGeoDistance || kind == ckHelioDistance) {
    const auto& mean = kind == ckGeoDistance ? foundation::MeanGeoDistances : foundation::SemiMajorAxes;
    for (double& xi : x) xi -= mean[static_cast<std::size_t>(obj)];
  }
  return x;
}

struct NumericInput {
  Triple A, B;
  bool Equal;
  double H;
  std::uint8_t Function;
  double Power, Phase;
  std::uint8_t Side;
};

// A maximum (3), minimum (4) or either (5) of the middle sample.
bool IsExtremum(std::uint8_t kind, const Triple& v) {
  if (!((v[1] - v[0]) * (v[1] - v[2]) > 0)) return false;
  if (kind == 3) return v[1] > v[2];
  if (kind == 4) return v[1] < v[2];
  return true;
}

void ExtremumMoment(TEvaluator& ev, std::uint8_t side, const Triple& v) {
  if (!ev.Args.ExactTimeFlag) return;
  ev.Out.OutEvent.ExactMoment =
      ParabolaExtremumTime(ev.SampleT(side, -1), v[0], ev.SampleT(side, 0), v[1], ev.SampleT(side, 1), v[2]);
}

bool AngularValue(TEvaluator& ev, const NumericInput& in) {
  Triple v{};
  for (std::size_t i = 0; i < 3; ++i) {
    const double a = ModReal(360, in.H * in.A[i]);
    v[i] = in.Equal ? a : AngleDiff(a, ModReal(360, in.H * in.B[i]));
  }
  if (v[1] == 0) return false;
  switch (in.Function) {
    case 0:
      ev.Out.Strength = v[1];
      return false;
    case 1:
      ev.Out.Strength = SinNorm(v[1] * foundation::DegToRad);
      return false;
    case 2:
      ev.Out.Strength = CosNorm(v[1] * foundation::DegToRad);
      return false;
    case 18:
      ev.Out.Strength = ephemeris::SinWave(v[1] + in.Phase, in.Power);
      return false;
    case 19:
      ev.Out.Strength = ephemeris::CosWave(v[1] + in.Phase, in.Power);
      return false;
    case 3:
    case 4:
    case 5:
      // A step of 120 degrees or more is a wrap of the circle, not a turn.
      if (!(std::fabs(v[0] - v[1]) < 120 && std::fabs(v[1] - v[2]) < 120 && IsExtremum(in.Function, v))) return false;
      ev.Out.Strength = 1.0;
      ExtremumMoment(ev, in.Side, v);
      return true;
    case 6: {
      Triple w{};
      for (std::size_t i = 0; i < 3; ++i) {
        w[i] = in.Equal ? ModReal(360, in.H * in.A[i]) : ModReal(360, in.H * in.A[i] - in.H * in.B[i]);
      }
      if (!(std::fabs(AngleDiff(w[1], w[2])) < 120 && IsBetween(w[1], 0, w[2]))) return false;
      ev.Out.Strength = 1.0;
      if (ev.Args.ExactTimeFlag) {
        ev.Out.OutEvent.ExactMoment =
            foundation::InterpolateFromAngle(ev.SampleT(in.Side, 0), ev.SampleT(in.Side, 1), w[1], w[2], 0);
      }
      return true;
    }
    case 17:
      ev.Out.Strength = foundation::AngleDist(ModReal(360, in.H * in.A[1]) - ModReal(360, in.H * in.B[1]));
      return true;
    default:
      return false;
  }
}

bool LinearValue(TEvaluator& ev, const NumericInput& in, std::uint8_t kind) {
  Triple v{};
  for (std::size_t i = 0; i < 3; ++i) v[i] = in.Equal ? in.A[i] : in.B[i] - in.A[i];
  const double base = ev.BaseT(in.Side);
  switch (in.Function) {
    case 0:
    case 1:
    case 2:
      ev.Out.Strength = v[1];
      return false;
    case 3:
    case 4:
    case 5:
    case 14:
    case 15:
    case 16: {
      const std::uint8_t extremum = in.Function >= 14 ? static_cast<std::uint8_t>(in.Function - 11) : in.Function;
      if (!IsExtremum(extremum, v)) return false;
      if (in.Function >= 14 && !(std::fabs(v[1]) >= ephemeris::Obliquity(base))) return false;
      ev.Out.Strength = 1.0;
      ExtremumMoment(ev, in.Side, v);
      return true;
    }
    case 6:
    case 7:
    case 8:
      if (!(v[1] * v[2] < 0)) return false;
      if ((in.Function == 7 && !(v[2] > 0)) || (in.Function == 8 && !(v[2] < 0))) return false;
      ev.Out.Strength = 1.0;
      if (ev.Args.ExactTimeFlag) {
        ev.Out.OutEvent.ExactMoment = foundation::Interpolate(base, ev.SampleT(in.Side, 1), v[1], v[2], 0);
      }
      return true;
    case 9:
    case 10: {
      if (!IsLinearKind(kind)) return false;
      const bool occurs = in.Function == 9 ? v[1] > 0 : v[1] < 0;
      if (occurs) ev.Out.Strength = std::fabs(v[1]);
      return occurs;
    }
    case 11:
    case 12:
    case 13: {
      if (kind != ckDeclination) return false;
      const double e = ephemeris::Obliquity(base);
      bool occurs = false;
      if (in.Function == 11) occurs = std::fabs(v[1]) >= e;
      if (in.Function == 12) occurs = v[1] >= e;
      if (in.Function == 13) occurs = v[1] <= -e;
      if (!occurs) return false;
      const double excess = std::fabs(v[1]) - e;
      ev.Out.Strength = in.Function == 11 && v[1] < 0 ? -excess : excess;
      return true;
    }
    case 17:
      ev.Out.Strength = in.H * in.A[1] - in.H * in.B[1];
      return true;
    default:
      return false;
  }
}

// The difference b - a: on the circle for the angular kinds, plain otherwise.
double Step(bool angular, double a, double b) { return angular ? AngleDiff(a, b) : b - a; }

// Quantity 1: the object's rate, or the change of the rate of two objects' separation.
void RateOrSeparationChange(TEvaluator& ev, const NumericInput& in, bool angular) {
  const double a32 = Step(angular, in.A[1], in.A[2]);
  if (in.Equal) {
    ev.Out.Strength = a32;
    return;
  }
  const double a21 = Step(angular, in.A[0], in.A[1]);
  const double b32 = Step(angular, in.B[1], in.B[2]);
  const double b21 = Step(angular, in.B[0], in.B[1]);
  ev.Out.Strength = (b32 - a32) - (b21 - a21);
}

// Quantity 2: the object's change of rate, or the rate of two objects' separation.
void RateChangeOrSeparationRate(TEvaluator& ev, const NumericInput& in, bool angular) {
  const double a32 = Step(angular, in.A[1], in.A[2]);
  if (in.Equal) {
    ev.Out.Strength = a32 - Step(angular, in.A[0], in.A[1]);
    return;
  }
  ev.Out.Strength = Step(angular, in.B[1], in.B[2]) - a32;
}

bool IsAngularRateKind(std::uint8_t kind) {
  return kind == ckLongitude || kind == ckHelioLongitude || kind == ckPhaseAngle;
}

}  // namespace

bool EvaluateNumericAngle(TEvaluator& ev) {
  const SeNumericAngle* pf = ev.Fields<SeNumericAngle>();
  if (pf == nullptr) return false;
  const SeNumericAngle f = *pf;
  if (f.NUMANGL1 > 1) return false;
  ev.Out.Strength = 0;
  const std::uint8_t kind = f.NUMANGL4;
  const std::uint8_t quantity = f.NUMANGL5;
  bool occurs = false;
  if (NumericKindReads(kind)) {
    const auto a = NumericSamples(ev, f.NUMANGL1, kind, f.NUMANGL2);
    const auto b = NumericSamples(ev, f.NUMANGL1, kind, f.NUMANGL3);
    if (!a || !b) return false;
    const NumericInput in{*a, *b, f.NUMANGL2 == f.NUMANGL3, static_cast<double>(f.NUMANGL7), f.NUMANGL6,
                          f.NUMANGL8, f.NUMANGL9, f.NUMANGL1};
    if (quantity == 0) {
      const Group group = GroupOf(kind, quantity);
      if (group == Group::Angular) occurs = AngularValue(ev, in);
      if (group == Group::Linear) occurs = LinearValue(ev, in, kind);
    } else if (quantity == 1) {
      if (IsAngularRateKind(kind) || kind == ckDeclination) RateOrSeparationChange(ev, in, IsAngularRateKind(kind));
    } else if (quantity == 2) {
      if (IsAngularRateKind(kind) || GroupOf(kind, 0) == Group::Linear) {
        RateChangeOrSeparationRate(ev, in, IsAngularRateKind(kind));
      }
    }
  }
  // The value functions occur on every path, with no strength when nothing was computed.
  switch (f.NUMANGL6) {
    case 0:
    case 1:
    case 2:
    case 18:
    case 19:
      return true;
    default:
      return occurs;
  }
}

}  // namespace natalfit::events
