/*
 * Holds the state of one evaluation and the sample arithmetic that the decisions draw on.
 * Construction copies the single event into both the working copy and the output event, so a later
 * change to Work does not reach OutEvent by itself. Values are read by sample number 1 to 4, while
 * moments count steps from sample 2, so sample 3 is step 1.
 */
#include "events/evaluator_state.h"

#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "events/evaluator_helpers.h"
#include "foundation/angles.h"
#include "foundation/constants.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::IsBetween;
using foundation::kUndefined;

TEvaluator::TEvaluator(const SingleEvent& singleEvent, const EvaluationArgs& args, EvaluationOutputs& out)
    : Work(singleEvent), Args(args), Out(out) {
  Out.OutEvent = Work;
  Out.OutEvent.ExactMoment = kUndefined;
  // Zero bytes are +0.0L: cleared as memory rather than through the x87 unit one value at a time.
  for (long double* v : {&Out.Strength, &Out.SecondaryValue, &Out.Aux1, &Out.Aux2}) std::memset(v, 0, sizeof *v);
}

double TEvaluator::Step(std::uint8_t side) const { return side == 0 ? Args.NatalStepDays : Args.TransitStepDays; }

double TEvaluator::BaseT(std::uint8_t side) const { return side == 0 ? Args.BirthT : Args.EventT; }

double TEvaluator::SampleT(std::uint8_t side, double k) const { return BaseT(side) + k * Step(side) * foundation::DAY; }

bool TEvaluator::CrossingTest(std::uint8_t sampleSel, std::uint8_t kind, double a, double b, double c, double d,
                              double e) {
  // B and C belong to samples 2 and 3. The equality is exact: a target that moves by the least
  // amount takes the moving-target branches and gets no exact moment.
  const bool fixed = d == e;
  Work.Mode = fixed ? 1 : 0;
  bool crossed = false;
  if (kind == 1) {
    if (fixed) {
      crossed = IsBetween(b, d, c);
    } else if (std::fabs(AngleDiff(d, e)) > std::fabs(AngleDiff(a, b))) {
      crossed = IsBetween(d, b, e);
    } else {
      crossed = IsBetween(a, d, b) && (IsBetween(b, e, c) || IsBetween(a, e, b));
    }
  } else if (kind == 0) {
    if (fixed) {
      crossed = BetweenLinear(b, d, c);
    } else if (std::fabs(e - d) > std::fabs(a - b)) {
      // The target moves farther than the value, so the test is whether it swept over B.
      crossed = BetweenLinear(d, b, e);
    } else {
      // With A = 10, B = 11, D = 10.5 and E = 10.6 both target positions lie within A..B, which
      // counts as crossed; Mode is then 0.
      crossed = BetweenLinear(a, d, b) && (BetweenLinear(b, e, c) || BetweenLinear(a, e, b));
    }
  } else {
    return false;
  }
  if (crossed && fixed && Args.ExactTimeFlag) {
    const double t0 = SampleT(sampleSel, 0);
    const double t1 = SampleT(sampleSel, 1);
    Out.OutEvent.ExactMoment = CrossingTime(t0, b, t1, c, d);
  }
  return crossed;
}

std::optional<double> TEvaluator::CompositePoint(int sample) {
  static constexpr std::array<double, 7> kCoefficients = {1, -1, 0, 0.5, -0.5, 1.0 / 3, -1.0 / 3};
  const SeCompositePoint* f = Fields<SeCompositePoint>();
  if (f == nullptr) return std::nullopt;
  const std::uint8_t side = f->PT9 == 0 || f->PT9 == 2 ? 1 : 0;
  const std::uint8_t kind = f->PT12;
  const bool read = kind == ckLongitude || kind == ckRightAscension || kind == ckHelioLongitude ||
                    kind == ckLatitude || kind == ckDeclination;
  const std::array<std::uint8_t, 4> objects = {f->PT1, f->PT2, f->PT3, f->PT35};
  const std::array<std::uint8_t, 4> codes = {f->PT4, f->PT5, f->PT6, f->PT65};
  double sum = f->PT100;
  for (std::size_t i = 0; i < 4; ++i) {
    if (codes[i] >= kCoefficients.size()) return std::nullopt;
    const double c = kCoefficients[codes[i]];
    double v = 0;
    if (read) {
      // Code 2 weighs 0, yet its object is still read, so an object outside the array leaves the
      // whole point without a value.
      const std::optional<double> x = Value(side, sample, kind, objects[i]);
      if (!x) return std::nullopt;
      v = *x;
    }
    sum += c * v;
  }
  // Longitudes 350 and 20 with code 0, the other two with code 2 and PT100 = 0, sum to 370, which
  // becomes 10.
  if (kind == ckLongitude || kind == ckRightAscension || kind == ckHelioLongitude) return foundation::ModReal(360, sum);
  return sum;
}

bool TEvaluator::SameDirection(int aspectNo, double a, double b, double c, double d) {
  if (aspectNo == 1 || aspectNo == 5) return true;
  return AngleDiff(a, b) * AngleDiff(c, d) >= 0;
}

}  // namespace natalfit::events
