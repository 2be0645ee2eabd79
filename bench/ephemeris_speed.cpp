// Speed of the apparent places of all ten bodies for one moment: our analytical series against the
// Swiss Ephemeris (a bench-only reference) in its analytical Moshier mode and in its file mode, measured
// in the same run. Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <cstdio>
#include <map>
#include <string>

#include "ephemeris/body_positions.h"
#include "foundation/settings.h"

namespace {

using namespace natalfit;

// Each iteration moves the moment on, so that no side serves a cached position.
constexpr double kStartJd = 2451545.0;
constexpr double kStepDays = 0.37;

void Ours(benchmark::State& state) {
  foundation::Settings settings;
  settings.DeltaTMode = 0;
  double jd = kStartJd;
  for (auto _ : state) {
    const double T = (jd - 2415020.0) / 36525.0;
    const ephemeris::SunChartResult sun = ephemeris::SunChartPosition(T, settings);
    benchmark::DoNotOptimize(sun);
    const ephemeris::MoonChartResult moon = ephemeris::MoonChartPosition(T, settings);
    benchmark::DoNotOptimize(moon);
    for (int body = 2; body <= 9; ++body) {
      const ephemeris::PlanetChartResult p = ephemeris::PlanetChartPosition(body, T, sun.Sun, settings);
      benchmark::DoNotOptimize(p);
    }
    jd += kStepDays;
  }
}

void Reference(benchmark::State& state, int32 flags) {
  swe_set_ephe_path(nullptr);
  double jd = kStartJd;
  double xx[6];
  char serr[AS_MAXCH];
  for (auto _ : state) {
    for (int body = SE_SUN; body <= SE_PLUTO; ++body) {
      if (swe_calc(jd, body, flags, xx, serr) < 0) {
        state.SkipWithError(serr);
        return;
      }
      benchmark::DoNotOptimize(xx);
    }
    jd += kStepDays;
  }
}

void ReferenceMoshier(benchmark::State& state) { Reference(state, SEFLG_MOSEPH); }
void ReferenceFiles(benchmark::State& state) { Reference(state, SEFLG_SWIEPH); }

BENCHMARK(Ours);
BENCHMARK(ReferenceMoshier);
BENCHMARK(ReferenceFiles);

// Keeps the time per iteration of every run (the median when the runs are repeated) so that the ratios
// can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && run.iterations > 0) {
        ns_.emplace(run.run_name.function_name, run.GetAdjustedRealTime());
      } else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median") {
        ns_[run.run_name.function_name] = run.GetAdjustedRealTime();
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto ours = ns_.find("Ours");
    if (ours == ns_.end() || ours->second <= 0) return;
    for (const char* name : {"ReferenceMoshier", "ReferenceFiles"}) {
      const auto it = ns_.find(name);
      if (it != ns_.end()) std::printf("%s / Ours: %.1f\n", name, it->second / ours->second);
    }
  }

 private:
  std::map<std::string, double> ns_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  swe_close();
  return 0;
}
