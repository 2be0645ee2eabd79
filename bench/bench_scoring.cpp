// Cost of scoring one birth with the bundled demonstration model, as one request does it, and split
// into its parts: loading the two model files, the two charts, the evaluation of the events and the
// forward pass. Run from the source directory (or set NATALFIT_SOURCE_DIR):
//   build/bench/bench_scoring
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "events/evaluation_args.h"
#include "events/event_model_list.h"
#include "events/pair_series.h"
#include "events/positions_record.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/person_record.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "neural/natal_scoring.h"

namespace {

using natalfit::foundation::ChartRecord;
using natalfit::foundation::PackedBirthRecord;
using natalfit::foundation::PointSet;
using natalfit::neural::TSingleNeuro;

std::filesystem::path ModelPath() {
  const char* root = std::getenv("NATALFIT_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / "data" / "Vodex7-krt352m.NN1";
}

// A birth as the page sends it: no name, so no event date.
PackedBirthRecord Birth() {
  PackedBirthRecord r;
  r.Year = 1975;
  r.Month = 6;
  r.Day = 21;
  r.Time = 14.30;
  r.Zone = 2.0;
  r.Latitude = 48.08;
  r.Longitude = 11.34;
  return r;
}

natalfit::foundation::Settings RequestSettings() {
  natalfit::foundation::Settings s = natalfit::foundation::kDefaultSettings;
  s.HouseSystem = natalfit::foundation::hsTopocentric;
  s.TopocentricCorrection = 0;
  return s;
}

// Create, run and destroy, as one request.
void BM_ScoreOneBirth(benchmark::State& state) {
  const std::vector<PackedBirthRecord> records{Birth()};
  const auto settings = RequestSettings();
  for (auto _ : state) {
    TSingleNeuro scorer(ModelPath());
    scorer.Run(records, settings);
    benchmark::DoNotOptimize(scorer.Results.Get(0));
  }
}
BENCHMARK(BM_ScoreOneBirth)->Unit(benchmark::kMicrosecond);

// The same with both files read for every request.
void BM_ScoreOneBirthReadingTheFiles(benchmark::State& state) {
  const std::vector<PackedBirthRecord> records{Birth()};
  const auto settings = RequestSettings();
  for (auto _ : state) {
    TSingleNeuro scorer(ModelPath(), natalfit::neural::ModelSource::Files);
    scorer.Run(records, settings);
    benchmark::DoNotOptimize(scorer.Results.Get(0));
  }
}
BENCHMARK(BM_ScoreOneBirthReadingTheFiles)->Unit(benchmark::kMicrosecond);

// A scorer made from the model read once: the files checked for changes, its own state started.
void BM_LoadModel(benchmark::State& state) {
  for (auto _ : state) {
    TSingleNeuro scorer(ModelPath());
    benchmark::DoNotOptimize(scorer.Events.Count());
  }
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMicrosecond);

void BM_LoadModelReadingTheFiles(benchmark::State& state) {
  for (auto _ : state) {
    TSingleNeuro scorer(ModelPath(), natalfit::neural::ModelSource::Files);
    benchmark::DoNotOptimize(scorer.Events.Count());
  }
}
BENCHMARK(BM_LoadModelReadingTheFiles)->Unit(benchmark::kMicrosecond);

// The two charts of a person: every object the events need.
struct Charts {
  ChartRecord Birth;
  ChartRecord Later;
};

Charts ComputeCharts(const natalfit::events::TEvList& events, const natalfit::foundation::Settings& settings) {
  PointSet natal, transit;
  events.GetRequiredObjects(natal, transit);
  natalfit::foundation::PersonRecord person;
  natalfit::foundation::PackedBirthToPerson(Birth(), person);
  Charts c;
  natalfit::foundation::SetChartPerson(c.Birth, person, "");
  natalfit::foundation::SetComputeFlags(c.Birth, natal + transit, PointSet{});
  natalfit::ephemeris::CalculateChart(c.Birth, natalfit::ephemeris::kDateFromCivil, settings);
  c.Later = c.Birth;
  c.Later.T = c.Birth.T + natalfit::foundation::DAY / 96;
  natalfit::ephemeris::CalculateChart(c.Later, natalfit::ephemeris::kCivilFromDate, settings);
  return c;
}

void BM_TwoCharts(benchmark::State& state) {
  const TSingleNeuro scorer(ModelPath());
  const auto settings = RequestSettings();
  for (auto _ : state) {
    const Charts c = ComputeCharts(scorer.Events, settings);
    benchmark::DoNotOptimize(c.Later.Lon[0]);
  }
}
BENCHMARK(BM_TwoCharts)->Unit(benchmark::kMicrosecond);

void BM_EvaluateEvents(benchmark::State& state) {
  const TSingleNeuro scorer(ModelPath());
  const auto settings = RequestSettings();
  const Charts c = ComputeCharts(scorer.Events, settings);
  std::array<natalfit::events::PositionsRecord, 4> transit;
  for (auto& rec : transit) natalfit::events::ClearPositionsRecord(rec);
  natalfit::events::EvaluationArgs args;
  args.Transit = {&transit[0], &transit[1], &transit[2], &transit[3]};
  args.Natal = {nullptr, &c.Birth, &c.Later, nullptr};
  args.TransitStepDays = 1.0;
  args.NoEventDate = true;
  args.AstroSettings = &settings;
  args.PairSeries = &natalfit::events::PlanetarySeries();
  std::vector<natalfit::events::TEvInfoElementAbout> found;
  for (auto _ : state) {
    scorer.Events.EvaluateAll(args, 1, &found, true);
    benchmark::DoNotOptimize(found.size());
  }
}
BENCHMARK(BM_EvaluateEvents)->Unit(benchmark::kMicrosecond);

// The scorer's pass: the network as read, laid out once, with a state of its own.
void BM_ForwardPass(benchmark::State& state) {
  const TSingleNeuro scorer(ModelPath());
  natalfit::neural::TNatalPerson person(Birth(), natalfit::foundation::kUndefined, 0.0, 0.0);
  person.Evaluate(scorer.Events, RequestSettings());
  const natalfit::neural::TNatalPersonInput input(person);
  const natalfit::neural::NetworkPass pass(scorer.Net);
  natalfit::neural::NetworkPassState run;
  pass.Start(run);
  for (auto _ : state) {
    benchmark::DoNotOptimize(pass.Compute(input, run)[0]);
  }
}
BENCHMARK(BM_ForwardPass)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  // Without the model every benchmark would stop on the scorer's exception; say how to run instead.
  const std::filesystem::path model = ModelPath();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(model, ec) ||
      !std::filesystem::is_regular_file(std::filesystem::path(model).replace_extension(".NN2"), ec)) {
    std::fprintf(stderr,
                 "bench_scoring: the demonstration model is not at %s.\n"
                 "Run it from the source directory (cd <source> && build/bench/bench_scoring), or name the\n"
                 "source directory: NATALFIT_SOURCE_DIR=<source> build/bench/bench_scoring\n",
                 model.string().c_str());
    return 2;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
