// The state of one call of the single-event evaluator, shared by the decision families: the
// working copy of the single event, the arguments, the outputs, and the helpers that read
// or change them. One object lives for one call.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

#include "events/coord_kinds.h"
#include "events/single_event_evaluator.h"
#include "foundation/numeric.h"

namespace natalfit::ephemeris {
class ExternalEphemeris;
}

namespace natalfit::events {

class TEvaluator {
 public:
  TEvaluator(const SingleEvent& singleEvent, const EvaluationArgs& args, EvaluationOutputs& out);

  // The fields of the working copy, when its type has them.
  template <typename T>
  T* Fields() {
    return std::get_if<T>(&Work.Fields);
  }

  // The value of obj in the kind at sample k (1..4) of the side: natal sample k for side 0,
  // transit record k for side 1. None for any other side, kind or an object outside the array.
  std::optional<double> Value(std::uint8_t side, int k, std::uint8_t kind, int obj) const {
    if (k < 1 || k > 4) return std::nullopt;
    if (side == 0) return NatalKindValue(Args.NatalSample(k), kind, obj, Args.BirthT, Args.Config());
    if (side == 1) return TransitKindValue(Args.TransitRecord(k), kind, obj, Args.EventT, Args.Config());
    return std::nullopt;
  }

  // Step of a side in days and its base moment; side 0 the natal samples, else the transit records.
  double Step(std::uint8_t side) const;
  double BaseT(std::uint8_t side) const;
  // t(k) = base + k x step x DAY: the moment k steps after sample 2.
  double SampleT(std::uint8_t side, double k) const;

  // Whether a value (A one sample earlier, B and C at the two samples) crossed a target (D and E
  // at the same samples) on the number line (kind 0) or the circle (kind 1). Sets the working
  // Mode to 1 for a fixed target (D = E) and 0 otherwise; with the exact-time flag a crossed
  // fixed target writes the crossing moment.
  bool CrossingTest(std::uint8_t sampleSel, std::uint8_t kind, double a, double b, double c, double d, double e);

  // The weighted composite point of the composite-point type at sample 1..4; none for a
  // coefficient code above 6 or an object outside the kind's array. An undefined value enters
  // the sum as it stands.
  std::optional<double> CompositePoint(int sample);

  // Rows 1 and 5, or the two differences do not point in opposite directions.
  static bool SameDirection(int aspectNo, double a, double b, double c, double d);

  SingleEvent Work;
  const EvaluationArgs& Args;
  EvaluationOutputs& Out;
};

// Runs a strength step under the guard of the types that catch floating-point faults there:
// a fault leaves the strength 0 and the decision goes on. A real that no integer holds is an
// invalid operation like any other, so a failed checked conversion counts too.
template <typename Step>
void GuardedStrength(TEvaluator& ev, Step&& step) {
  try {
    step();
  } catch (const foundation::FloatError&) {
    ev.Out.Strength = 0;
  } catch (const foundation::ConversionError&) {
    ev.Out.Strength = 0;
  }
}

// Shared by the aspect-like types (aspects, midpoints, separations, angle combinations).

// The wide orb of a change test with harmonic 1, and the end-point limit of the space-angle scans.
inline constexpr double CrossingOrbLimit = 17.0;
// The wide orb of a change test with any other harmonic.
inline constexpr double kWideOrbOtherHarmonics = 120.0;
// The least orb that admits the samples of an aspect's state test.
inline constexpr double kStateAdmissionOrb = 5.0;
// Added to an extra body's number to form the body number asked of the external ephemeris.
inline constexpr int ExtraBodyOffset = 10000;

// CrossingOrbLimit for harmonic 1, kWideOrbOtherHarmonics otherwise.
double ChangeTestOrb(std::uint8_t harmonic);

// A natal object (side 0) stands still at its birth value against a transit object (side 1)
// when the person has an event date.
bool NatalHeldStill(const TEvaluator& ev, std::uint8_t side, std::uint8_t otherSide);

// Values of obj in the kind at samples 1..3 of its side; with `hold` (side 0 only) all three are
// natal sample 2's value. None when any sample has no value, or for a side other than 0 and 1.
std::optional<std::array<double, 3>> ObjectSamples(const TEvaluator& ev, std::uint8_t side, std::uint8_t kind,
                                                   int obj, bool hold);

// FindAspect on the one-member set of the row: the row when the moving value m stands within
// orb of the row's aspect to the reference r, else 0.
std::uint8_t FindAspectRow(int row, double orb, double m, double r);

// The change test of the aspect types between two consecutive samples (m0, r0) and (m1, r1):
// both admitted to the row within the harmonic's wide orb, the signed orbs D0 and D1 of opposite
// signs, and the two values in the same order at both samples (always so for rows 1 and 5).
struct AspectCrossing {
  bool Happened = false;
  std::uint8_t Row = 0;  // the row admitted at both samples, 0 when not
  double D0 = 0;
  double D1 = 0;
};
AspectCrossing FindAspectCrossing(int row, double wideOrb, double m0, double r0, double m1, double r1);

// The heliocentric triangle of two bodies with the Sun.
using Vector3 = std::array<double, 3>;
// (R cos Lat cos Lon, R cos Lat sin Lon, R sin Lat), angles in degrees.
Vector3 SphericalToVector(double r, double lon, double lat);
double VectorDistance(const Vector3& p, const Vector3& q);
// The angle in [0, 360) between bodies a and b (0..9; slot 0 the Earth) of the record, from the
// triangle's angle at the lower-numbered body: 180 minus it, mirrored (360 minus) when the
// higher-numbered body lies less than half a circle ahead of the other in heliocentric longitude.
// Symmetric in a and b.
// A zero distance or a degenerate triangle raises FloatError.
double AngleBetweenBodies(int a, int b, const PositionsRecord& positions);

// Decisions, one family per file. Each returns whether the working single event occurs.
bool EvaluatePlacement(TEvaluator& ev);
bool EvaluateMotion(TEvaluator& ev);
bool EvaluateSpeedRange(TEvaluator& ev);
bool EvaluateDifferenceSpeedRange(TEvaluator& ev);
bool EvaluateLeftRight(TEvaluator& ev);
bool EvaluateMidpoint(TEvaluator& ev);
bool EvaluateBetween(TEvaluator& ev);
bool EvaluateSeparation(TEvaluator& ev);
bool EvaluateAspect(TEvaluator& ev);
bool EvaluateCompositePointAspect(TEvaluator& ev);
bool EvaluateExtraBodyAspect(TEvaluator& ev);
// The same against the given external ephemeris (the process's has no library).
bool EvaluateExtraBodyAspect(TEvaluator& ev, const ephemeris::ExternalEphemeris& ephemeris);
bool EvaluateDegreeWindow(TEvaluator& ev);
bool EvaluatePhaseSector(TEvaluator& ev);
bool EvaluateOrbitalPoint(TEvaluator& ev);
bool EvaluateNumericIndicator(TEvaluator& ev);
bool EvaluateCycle(TEvaluator& ev);
bool EvaluateUserWave(TEvaluator& ev);
bool EvaluateNextBodyAhead(TEvaluator& ev);
bool EvaluateIntercepted(TEvaluator& ev);
bool EvaluateSignRuler(TEvaluator& ev);
bool EvaluateHouseRuler(TEvaluator& ev);
bool EvaluateRelation(TEvaluator& ev);
bool EvaluateHarmonicCluster(TEvaluator& ev);
bool EvaluateDignity(TEvaluator& ev);
bool EvaluateSharedSignHouse(TEvaluator& ev);
bool EvaluateDegreeRuler(TEvaluator& ev);
bool EvaluateAngleCombination(TEvaluator& ev);
bool EvaluateNumericAngle(TEvaluator& ev);

bool EvaluateAspectFigure(TEvaluator& ev);
bool EvaluateCalendar(TEvaluator& ev);
bool EvaluateVoidOfCourse(TEvaluator& ev);
bool EvaluateMoonNextAspect(TEvaluator& ev);
bool EvaluatePlanetaryHour(TEvaluator& ev);
bool EvaluatePairSeries(TEvaluator& ev);
bool EvaluateBeforeAfter(TEvaluator& ev);
bool EvaluatePriceBar(TEvaluator& ev);
bool EvaluatePriceDate(TEvaluator& ev);
bool EvaluatePriceMonth(TEvaluator& ev);

}  // namespace natalfit::events
