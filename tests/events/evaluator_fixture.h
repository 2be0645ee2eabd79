// Hand-made natal samples and cleared transit records for the evaluator's tests.
#pragma once

#include <array>
#include <memory>

#include "events/evaluation_args.h"
#include "events/positions_record.h"
#include "events/single_event_evaluator.h"
#include "foundation/chart_record.h"
#include "foundation/angles.h"
#include "foundation/real48.h"

namespace natalfit::events::testing {

// Holds four consecutive natal and transit samples and runs EvaluateSingleEvent on them. The
// constructor points Args at this object's own arrays, so values set later reach Evaluate without
// further wiring, but a copy would still refer to the samples of its source. Sample numbers run
// from 1 to 4 while the arrays count from 0, as in TransitCusps.
struct EvaluatorSamples {
  std::array<foundation::ChartRecord, 4> Natal;
  std::array<PositionsRecord, 4> Transit{};
  EvaluationArgs Args;

  EvaluatorSamples() {
    for (std::size_t k = 0; k < 4; ++k) {
      ClearPositionsRecord(Transit[k]);
      // The second sample falls on BirthT: k = 1 gives 0.5, k = 0 lies one DAY before it and k = 3
      // two after.
      Natal[k].T = 0.5 + (static_cast<double>(k) - 1) * foundation::DAY;
      Args.Natal[k] = &Natal[k];
      Args.Transit[k] = &Transit[k];
    }
    Args.NatalStepDays = 1.0;
    Args.TransitStepDays = 1.0;
    Args.BirthT = 0.5;
  }

  // Longitudes of a natal object at samples 1..4.
  void NatalLon(int obj, std::array<double, 4> lon) {
    for (std::size_t k = 0; k < 4; ++k) Natal[k].Lon[static_cast<std::size_t>(obj)] = lon[k];
  }
  void TransitLon(int obj, std::array<double, 4> lon) {
    for (std::size_t k = 0; k < 4; ++k) {
      Transit[k].Lon[static_cast<std::size_t>(obj)] = foundation::DoubleToReal48(lon[k]);
    }
  }
  // Equal houses from the ascendant in every natal sample.
  void NatalCusps(double asc) {
    for (auto& chart : Natal) {
      // Cusp h sits in slot 17 + h. With asc 350, house 2 wraps from 380 to 20.
      for (int h = 1; h <= 12; ++h) chart.Lon[static_cast<std::size_t>(17 + h)] = foundation::ModReal(360, asc + 30.0 * (h - 1));
    }
  }
  void TransitCusps(int k, double asc) {
    for (int h = 1; h <= 12; ++h) {
      Transit[static_cast<std::size_t>(k - 1)].Lon[static_cast<std::size_t>(17 + h)] =
          foundation::DoubleToReal48(foundation::ModReal(360, asc + 30.0 * (h - 1)));
    }
  }

  bool Evaluate(const SingleEvent& e, EvaluationOutputs& out) const { return EvaluateSingleEvent(e, Args, out); }
  bool Evaluate(const SingleEvent& e) const {
    EvaluationOutputs out;
    return EvaluateSingleEvent(e, Args, out);
  }
};

}  // namespace natalfit::events::testing
