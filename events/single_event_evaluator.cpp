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
  std::array<Decision, 43> d{};
  d[etPlacement] = EvaluatePlacement;
  d[etMotion] = EvaluateMotion;
  d[etSpeedRange] = EvaluateSpeedRange;
  d[etDifferenceSpeedRange] = EvaluateDifferenceSpeedRange;
  d[etLeftRight] = EvaluateLeftRight;
  d[etDegreeWindow] = EvaluateDegreeWindow;
  d[etPhaseSector] = EvaluatePhaseSector;
  d[etOrbitalPoint] = EvaluateOrbitalPoint;
  d[etNumericIndicator] = EvaluateNumericIndicator;
  d[etCycle] = EvaluateCycle;
  d[etUserWave] = EvaluateUserWave;
  return d;
}

constexpr std::array<Decision, 43> kDecisions = MakeDecisions();

}  // namespace

bool EvaluateSingleEvent(const SingleEvent& singleEvent, const EvaluationArgs& args, EvaluationOutputs& out) {
  assert(args.NatalStepDays > 0 && args.TransitStepDays > 0);
  TEvaluator ev(singleEvent, args, out);
  if (ev.Work.EventType >= kDecisions.size()) return false;
  const Decision decide = kDecisions[ev.Work.EventType];
  return decide != nullptr && decide(ev);
}

}  // namespace natalfit::events
