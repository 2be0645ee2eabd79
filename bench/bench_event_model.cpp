// Cost of evaluating a whole event model for one person and of loading its file, against the
// computation of one of the person's charts measured in the same run.
//   build/bench/bench_event_model
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "ephemeris/chart_engine.h"
#include "events/event_model_list.h"
#include "events/positions_record.h"
#include "tests/fixtures/event_model_writer.h"

namespace {

using natalfit::events::EvaluationArgs;
using natalfit::events::PositionsRecord;
using natalfit::events::TEvList;
using natalfit::foundation::ChartRecord;

constexpr int kEvents = 1000;

std::filesystem::path ModelFile() {
  static const std::filesystem::path path = [] {
    const auto p = std::filesystem::temp_directory_path() /
                   ("bench_event_model_" + std::to_string(::getpid()) + ".NN2");
    std::ofstream(p, std::ios::binary) << natalfit::fixtures::GeneratedEventModel(kEvents);
    return p;
  }();
  return path;
}

// The model with the person's two charts (birth and 15 minutes later) and cleared transit
// records, as the scorer evaluates it for a person without an event date.
struct Person {
  Person() {
    model.LoadFromFile(ModelFile(), "", 0);
    natalfit::foundation::PointSet first, second;
    model.GetRequiredObjects(first, second);
    birth.Person.Latitude = 52.3;
    birth.Person.Longitude = 13.2;
    birth.Person.Zone = 1;
    natalfit::foundation::SetComputeFlags(birth, first, second);
    birth.T = 0.8123;
    later = birth;
    later.T = birth.T + natalfit::foundation::DAY / 96;
    Compute(birth);
    Compute(later);
    for (auto& t : transit) natalfit::events::ClearPositionsRecord(t);
    for (std::size_t k = 0; k < 4; ++k) args.Transit[k] = &transit[k];
    args.Natal = {nullptr, &birth, &later, nullptr};
    args.TransitStepDays = 1.0;
    args.NoEventDate = true;
  }
  static void Compute(ChartRecord& chart) {
    natalfit::ephemeris::CalculateChartWithMotion(chart, natalfit::ephemeris::kCivilFromDate,
                                                  natalfit::ephemeris::kTwoInstants,
                                                  natalfit::foundation::kDefaultSettings);
  }
  TEvList model;
  ChartRecord birth, later;
  std::array<PositionsRecord, 4> transit;
  EvaluationArgs args;
};

const Person& ThePerson() {
  static const auto person = std::make_unique<Person>();
  return *person;
}

// Reference: one chart of the person with motion, the work the scorer does twice per person.
void BM_PersonChart(benchmark::State& state) {
  ChartRecord chart = ThePerson().birth;
  for (auto _ : state) {
    Person::Compute(chart);
    benchmark::DoNotOptimize(chart.Lon.data());
  }
}
BENCHMARK(BM_PersonChart)->Unit(benchmark::kMicrosecond);

// One evaluation of the whole model; every thread evaluates the same list and charts.
void BM_EvaluateAll(benchmark::State& state) {
  const Person& p = ThePerson();
  std::vector<natalfit::events::TEvInfoElementAbout> found;
  for (auto _ : state) {
    benchmark::DoNotOptimize(p.model.EvaluateAll(p.args, 0, &found, true));
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["events_found"] = benchmark::Counter(static_cast<double>(found.size()), benchmark::Counter::kAvgThreads);
}
BENCHMARK(BM_EvaluateAll)->Unit(benchmark::kMicrosecond)->Threads(1)->Threads(8)->UseRealTime();

void BM_LoadModelFile(benchmark::State& state) {
  const auto path = ModelFile();
  for (auto _ : state) {
    TEvList list;
    benchmark::DoNotOptimize(list.LoadFromFile(path, "", 0));
  }
}
BENCHMARK(BM_LoadModelFile)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::filesystem::remove(ModelFile());
  return 0;
}
