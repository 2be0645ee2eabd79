// The event expander: one event definition turned into its single events (one object per role,
// one aspect row, one sign ...), each decided by the single-event evaluator, with the hits
// counted and their strengths summed.
#pragma once

#include <functional>

#include "events/evaluation_args.h"
#include "events/event_definition.h"
#include "events/single_event.h"
#include "events/single_event_evaluator.h"
#include "events/single_events_list.h"

namespace natalfit::events {

// What one expansion leaves besides its hit count. All start at 0.
struct ExpansionSums {
  // Over the hits whose single event has Mode 0: the evaluator's Strength and SecondaryValue.
  long double SumStrength = 0;
  long double SumSecondary = 0;
  // The evaluator's further outputs as the last evaluation left them.
  long double Aux1 = 0;
  long double Aux2 = 0;
  // Over all hits: 1 per hit of a counting type, the Strength of a strength type.
  long double Accumulator = 0;
};

// Working space of the expander kept over many expansions (the events of a model): the outputs
// of the single events, which the evaluator rewrites in full on every call. One per thread.
struct ExpansionScratch {
  EvaluationOutputs Outputs;
};

// Decides one single event; the expander calls the evaluator through this, so that a test can
// see what the expander hands over.
using SingleEventDecider = std::function<bool(const SingleEvent&, const EvaluationArgs&, EvaluationOutputs&)>;

// The types whose hits add their strength to the accumulator (the others add 1 per hit).
bool IsStrengthType(std::uint8_t type);

// Expands the definition over the samples of args and decides each single event. Returns the
// number of single events that occurred; the decisions are EvaluateSingleEvent's unless a
// decider is given. hitList, when given, receives each occurred single
// event (only once when it is a state, Mode 0). Exceptions of the evaluator pass through.
int ExpandAndEvaluateEvent(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList,
                           ExpansionSums& sums);
int ExpandAndEvaluateEvent(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList,
                           ExpansionSums& sums, const SingleEventDecider& decide);
// The evaluator's decisions, with the outputs in `scratch` instead of cleared ones per single event.
int ExpandAndEvaluateEvent(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList,
                           ExpansionSums& sums, ExpansionScratch& scratch);

}  // namespace natalfit::events
