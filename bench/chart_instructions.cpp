// A fixed amount of work to count instructions with, which load on the machine cannot disturb:
//   valgrind --tool=callgrind build/bench/chart_instructions chart 200
//   valgrind --tool=callgrind build/bench/chart_instructions score 200
// "chart" computes chart_speed's chart without objects 15-17 (CalculateChartWithMotion, every other
// object, the default settings, the birth moving on 3.37 days a chart) that many times; "score" scores
// bench_scoring's birth with the demonstration model as one request does (run from the source
// directory, or set NATALFIT_SOURCE_DIR). Divide the counts by the number of charts or scores.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "neural/natal_scoring.h"

namespace {

using namespace natalfit;

double Charts(int count) {
  foundation::PointSet flags = foundation::ComputablePoints;
  for (const int i : {15, 16, 17}) flags.Exclude(i);
  foundation::ChartRecord chart;
  chart.Person.Latitude = 52.31;
  chart.Person.Longitude = 13.24;
  chart.Person.Zone = 1.0;
  foundation::SetComputeFlags(chart, flags, foundation::PointSet{});
  const foundation::Settings settings;
  double jd = 2447893.0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    chart.T = (jd - 2415020.0) / 36525.0;
    ephemeris::CalculateChartWithMotion(chart, ephemeris::kCivilFromDate, ephemeris::kTwoInstants, settings);
    sum += chart.Lon[0];
    jd += 3.37;
  }
  return sum;
}

double Scores(int count) {
  const char* root = std::getenv("NATALFIT_SOURCE_DIR");
  const std::filesystem::path model = std::filesystem::path(root != nullptr ? root : ".") / "data" / "Vodex7-krt352m.NN1";
  foundation::PackedBirthRecord r;
  r.Year = 1975;
  r.Month = 6;
  r.Day = 21;
  r.Time = 14.30;
  r.Zone = 2.0;
  r.Latitude = 48.08;
  r.Longitude = 11.34;
  const std::vector<foundation::PackedBirthRecord> records{r};
  foundation::Settings settings = foundation::kDefaultSettings;
  settings.HouseSystem = foundation::hsTopocentric;
  settings.TopocentricCorrection = 0;
  double sum = 0.0;
  for (int i = 0; i < count; ++i) {
    neural::TSingleNeuro scorer(model);
    scorer.Run(records, settings);
    sum += scorer.Results.Get(0);
  }
  return sum;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string what = argc > 1 ? argv[1] : "";
  const int count = argc > 2 ? std::atoi(argv[2]) : 100;
  if ((what != "chart" && what != "score") || count < 1) {
    std::fprintf(stderr, "usage: chart_instructions chart|score COUNT\n");
    return 2;
  }
  std::printf("%.6f\n", what == "chart" ? Charts(count) : Scores(count));
  return 0;
}
