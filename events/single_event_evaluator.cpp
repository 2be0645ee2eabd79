/*
 * Decides a single event by looking up its type in a table of decision functions built at compile
 * time and calling the one found. EvaluateSingleEvent first builds a TEvaluator from the event,
 * the arguments and the outputs, and that object is the sole thing a decision receives. Its
 * boolean answer goes straight back to the caller. A new event type therefore needs its decision
 * entered in MakeDecisions, and a number above 42 needs a longer array too.
 */
#include "events/single_event_evaluator.h"

#include <array>
#include <cassert>

#include "events/evaluator_state.h"

namespace natalfit::events {

namespace {

using Decision = bool (*)(TEvaluator&);

// One entry per event type 0..42; a type without a decision does not occur (22, 28, 29, 36
// and 38 have none by design: 29 is decided by the expander).
constexpr std::array<Decision, 43> MakeDecisions() {
  // The empty braces make each slot null, so a type not assigned below can be recognised later.
  // Since the table is a compile-time constant, an index past the end stops the build instead of
  // corrupting memory.
  std::array<Decision, 43> d{};
  d[etPlacement] = EvaluatePlacement;
  d[etMotion] = EvaluateMotion;
  d[etSpeedRange] = EvaluateSpeedRange;
  d[etDifferenceSpeedRange] = EvaluateDifferenceSpeedRange;
  d[etLeftRight] = EvaluateLeftRight;
  d[etMidpoint] = EvaluateMidpoint;
  d[etBetween] = EvaluateBetween;
  d[etSeparation] = EvaluateSeparation;
  d[etAspect] = EvaluateAspect;
  d[etCompositePoint] = EvaluateCompositePointAspect;
  d[etExtraBodyAspect] = EvaluateExtraBodyAspect;
  d[etDegreeWindow] = EvaluateDegreeWindow;
  d[etPhaseSector] = EvaluatePhaseSector;
  d[etOrbitalPoint] = EvaluateOrbitalPoint;
  d[etNumericIndicator] = EvaluateNumericIndicator;
  d[etCycle] = EvaluateCycle;
  d[etUserWave] = EvaluateUserWave;
  d[etAspectFigure] = EvaluateAspectFigure;
  d[etCalendar] = EvaluateCalendar;
  d[etVoidOfCourse] = EvaluateVoidOfCourse;
  d[etMoonNextAspect] = EvaluateMoonNextAspect;
  d[etPlanetaryHour] = EvaluatePlanetaryHour;
  d[etPairSeries] = EvaluatePairSeries;
  d[etPriceBar] = EvaluatePriceBar;
  d[etPriceDate] = EvaluatePriceDate;
  d[etPriceMonth] = EvaluatePriceMonth;
  d[etBeforeAfter] = EvaluateBeforeAfter;
  d[etNextBodyAhead] = EvaluateNextBodyAhead;
  d[etIntercepted] = EvaluateIntercepted;
  d[etSignRuler] = EvaluateSignRuler;
  d[etHouseRuler] = EvaluateHouseRuler;
  d[etRelation] = EvaluateRelation;
  d[etHarmonicCluster] = EvaluateHarmonicCluster;
  d[etDignity] = EvaluateDignity;
  d[etSharedSignHouse] = EvaluateSharedSignHouse;
  d[etDegreeRuler] = EvaluateDegreeRuler;
  d[etAngleCombination] = EvaluateAngleCombination;
  d[etNumericAngle] = EvaluateNumericAngle;
  return d;
}

constexpr std::array<Decision, 43> kDecisions = MakeDecisions();

}  // namespace

bool EvaluateSingleEvent(const SingleEvent& singleEvent, const EvaluationArgs& args, EvaluationOutputs& out) {
  assert(args.NatalStepDays > 0 && args.TransitStepDays > 0);
  // Built before the type is checked, because the check and the lookup both read the type from its
  // Work record.
  TEvaluator ev(singleEvent, args, out);
  if (ev.Work.EventType >= kDecisions.size()) return false;
  const Decision decide = kDecisions[ev.Work.EventType];
  // The null test must come first: calling an empty slot would be undefined behaviour.
  return decide != nullptr && decide(ev);
}

}  // namespace natalfit::events
