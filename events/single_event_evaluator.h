// The single-event evaluator: whether one single event occurs for one person at one moment.
#pragma once

#include "events/evaluation_args.h"
#include "events/single_event.h"

namespace natalfit::events {

struct EvaluationOutputs {
  // The single event as decided: a copy of the input into which decisions write what they
  // found (sets, masks, rows, the exact moment of a change); ExactMoment undefined otherwise.
  SingleEvent OutEvent;
  long double Strength = 0;
  long double SecondaryValue = 0;
  // No decision writes these; they are cleared on every call.
  long double Aux1 = 0;
  long double Aux2 = 0;
};

// Decides the single event on the samples and records of `args` (both steps positive). Every
// output is rewritten; nothing is kept between calls, so calls may run on many threads at once.
// A floating-point fault outside the guarded strength steps raises foundation::FloatError.
bool EvaluateSingleEvent(const SingleEvent& singleEvent, const EvaluationArgs& args, EvaluationOutputs& out);

}  // namespace natalfit::events
