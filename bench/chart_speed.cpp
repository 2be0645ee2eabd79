// Speed of one whole chart with motion: our CalculateChartWithMotion for a birth with every object
// flagged and the default settings (Placidus, the true node, the prenatal new moon and the eclipses
// visible anywhere), against the Swiss Ephemeris (a bench-only reference) computing the same bodies, node,
// apogee and houses at the same two instants, in the same run; the same chart without the prenatal new
// moon and the eclipses, and with the eclipses visible at the birth place; and our charts per second on
// 1, 4 and 8 threads. Prints the ratios at the end.
#include <benchmark/benchmark.h>
#include <swephexp.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/settings.h"

namespace {

using namespace natalfit;

// Each iteration moves the birth on, so that the eclipse search sees every kind of lunation.
constexpr double kStartJd = 2447893.0;  // 1990-01-01
constexpr double kStepDays = 3.37;
constexpr double kLatitude = 52.52;
constexpr double kLongitude = 13.40;

foundation::ChartRecord Birth(const foundation::PointSet& flags) {
  foundation::ChartRecord chart;
  chart.Person.Latitude = 52.31;   // packed 52 deg 31 min
  chart.Person.Longitude = 13.24;  // packed 13 deg 24 min
  chart.Person.Zone = 1.0;
  foundation::SetComputeFlags(chart, flags, foundation::PointSet{});
  return chart;
}

foundation::PointSet WithoutLunations() {
  foundation::PointSet flags = foundation::ComputablePoints;
  for (const int i : {15, 16, 17}) flags.Exclude(i);
  return flags;
}

void Ours(benchmark::State& state, const foundation::PointSet& flags,
          const foundation::Settings& settings = foundation::Settings{}) {
  foundation::ChartRecord chart = Birth(flags);
  // Every thread starts at its own moment.
  double jd = kStartJd + 1000.0 * state.thread_index();
  for (auto _ : state) {
    chart.T = (jd - 2415020.0) / 36525.0;
    ephemeris::CalculateChartWithMotion(chart, ephemeris::kCivilFromDate, ephemeris::kTwoInstants, settings);
    benchmark::DoNotOptimize(chart);
    jd += kStepDays;
  }
  state.SetItemsProcessed(state.iterations());
}

void OurChart(benchmark::State& state) { Ours(state, foundation::ComputablePoints); }
void OurChartWithoutLunations(benchmark::State& state) { Ours(state, WithoutLunations()); }
// The eclipses visible at the birth place: up to 5000 lunations each way.
void OurChartVisibleAtPlace(benchmark::State& state) {
  foundation::Settings settings;
  settings.EclipseSearchMode = 0;
  Ours(state, foundation::ComputablePoints, settings);
}

// The reference computes what our chart computes from its series and house formulas: the ten bodies,
// the true and mean node, the mean apogee and the Placidus houses, at the moment and 40 seconds later.
void ReferenceChart(benchmark::State& state) {
  swe_set_ephe_path(nullptr);
  double jd = kStartJd;
  double xx[6];
  double cusps[13];
  double ascmc[10];
  char serr[AS_MAXCH];
  const int bodies[] = {SE_SUN,    SE_MOON,   SE_MERCURY, SE_VENUS,     SE_MARS,      SE_JUPITER, SE_SATURN,
                        SE_URANUS, SE_NEPTUNE, SE_PLUTO,  SE_TRUE_NODE, SE_MEAN_NODE, SE_MEAN_APOG};
  for (auto _ : state) {
    for (const double instant : {jd + 40.0 / 86400.0, jd}) {
      for (const int body : bodies) {
        if (swe_calc_ut(instant, body, SEFLG_SWIEPH | SEFLG_SPEED, xx, serr) < 0) {
          state.SkipWithError(serr);
          return;
        }
        benchmark::DoNotOptimize(xx);
      }
      swe_houses(instant, kLatitude, kLongitude, 'P', cusps, ascmc);
      benchmark::DoNotOptimize(cusps);
    }
    jd += kStepDays;
  }
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK(OurChart)->UseRealTime();
BENCHMARK(OurChartWithoutLunations)->UseRealTime();
BENCHMARK(OurChartVisibleAtPlace)->UseRealTime();
BENCHMARK(ReferenceChart)->UseRealTime();
BENCHMARK(OurChart)->Threads(1)->Threads(4)->Threads(8)->UseRealTime();

// Keeps the time per chart and the charts per second of every run (the medians when the runs are
// repeated) so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const std::string name = run.run_name.function_name + "/" + std::to_string(run.threads);
      const auto rate = run.counters.find("items_per_second");
      const bool take = (run.run_type == Run::RT_Iteration && run.iterations > 0) ||
                        (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median");
      if (!take) continue;
      ns_[name] = run.GetAdjustedRealTime();
      if (rate != run.counters.end()) rate_[name] = rate->second;
    }
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    const auto ours = ns_.find("OurChart/1");
    const auto plain = ns_.find("OurChartWithoutLunations/1");
    const auto ref = ns_.find("ReferenceChart/1");
    const auto place = ns_.find("OurChartVisibleAtPlace/1");
    if (ours != ns_.end() && plain != ns_.end() && plain->second > 0) {
      std::printf("OurChart / OurChartWithoutLunations: %.2f\n", ours->second / plain->second);
    }
    if (place != ns_.end() && plain != ns_.end() && plain->second > 0) {
      std::printf("OurChartVisibleAtPlace / OurChartWithoutLunations: %.1f\n", place->second / plain->second);
    }
    if (ours != ns_.end() && ref != ns_.end() && ours->second > 0) {
      std::printf("ReferenceChart / OurChart: %.2f\n", ref->second / ours->second);
    }
    if (plain != ns_.end() && ref != ns_.end() && plain->second > 0) {
      std::printf("ReferenceChart / OurChartWithoutLunations: %.2f\n", ref->second / plain->second);
    }
    const auto one = rate_.find("OurChart/1");
    if (one == rate_.end() || one->second <= 0) return;
    for (const int threads : {1, 4, 8}) {
      const auto it = rate_.find("OurChart/" + std::to_string(threads));
      if (it == rate_.end()) continue;
      std::printf("charts per second on %d thread(s): %.0f (%.2f x one thread)\n", threads, it->second,
                  it->second / one->second);
    }
  }

 private:
  std::map<std::string, double> ns_;
  std::map<std::string, double> rate_;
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
