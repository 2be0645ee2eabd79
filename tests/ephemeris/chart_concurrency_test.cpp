// Charts computed on several threads at once equal the same charts computed one by one, bit for bit:
// the engine keeps no state between or across computations.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "ephemeris/chart_helpers.h"
#include "foundation/chart_record.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {
namespace {

using foundation::ChartRecord;

// A chart and the settings it is computed under travel together, so a worker needs nothing from
// another job.
struct Job {
  ChartRecord chart;
  foundation::Settings settings;
};

// The values come from i alone, so two calls give equal lists; the test relies on this for its two
// runs.
std::vector<Job> Jobs() {
  std::vector<Job> jobs;
  for (int i = 0; i < 240; ++i) {
    Job job;
    ChartRecord& c = job.chart;
    // Years stay within 1850 to 2049: i = 6 gives 222 % 200 = 22, hence 1872.
    c.Person.Year = 1850 + (i * 37) % 200;
    c.Person.Month = 1 + (i * 5) % 12;
    // Days stop at 28, which exists in February too.
    c.Person.Day = 1 + (i * 11) % 28;
    c.Person.Time = (i * 7) % 24 + 0.15;
    c.Person.Zone = (i % 5) - 2.0;
    c.Person.Latitude = -60.0 + (i * 13) % 128;  // packed, up to 67 degrees either way
    c.Person.Longitude = -170.0 + (i * 29) % 340;
    foundation::SetComputeFlags(c, foundation::ComputablePoints, foundation::PointSet{});
    job.settings.HouseSystem = static_cast<foundation::THouseSystem>(i % foundation::kHouseSystemCount);
    job.settings.TopocentricCorrection = static_cast<std::uint8_t>(i % 2);
    // Mode 0 falls to 20 of the 240 jobs (i = 5, 17, ... 233), and as these are odd, they also use
    // the topocentric correction.
    job.settings.EclipseSearchMode = static_cast<std::uint8_t>(i % 12 == 5 ? 0 : 1);
    jobs.push_back(job);
  }
  return jobs;
}

// The motion call must come first, because it settles chart.T from the civil fields and the helper
// then reads T. The helper's result goes into slot 10, which belongs to no object, so it is
// compared without hiding a computed longitude.
void Compute(Job& job) {
  CalculateChartWithMotion(job.chart, kDateFromCivil, kTwoInstants, job.settings);
  // A helper that computes into a chart of its own in the middle of others' computations.
  job.chart.Lon[10] = BodyValueAt(1, foundation::cvLon, job.chart.T + 0.01, 10.0, 50.0, job.settings);
}

template <typename A>
bool SameBits(const A& a, const A& b) {
  // The type must hold its elements inline, or sizeof would miss them. Comparing bytes tells 0.0
  // from -0.0 and lets identical NaNs match.
  return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// Fields are listed by hand: one added to ChartRecord goes unchecked until it is added here.
bool SameChart(const ChartRecord& a, const ChartRecord& b) {
  return std::memcmp(&a.T, &b.T, sizeof a.T) == 0 && std::memcmp(&a.Person, &b.Person, sizeof a.Person) == 0 &&
         SameBits(a.ComputeFlags, b.ComputeFlags) && SameBits(a.Lon, b.Lon) && SameBits(a.Lon2, b.Lon2) &&
         SameBits(a.Helio, b.Helio) && SameBits(a.Sidereal, b.Sidereal) && SameBits(a.Sidereal2, b.Sidereal2) &&
         SameBits(a.Draconic, b.Draconic) && SameBits(a.Draconic2, b.Draconic2) && SameBits(a.DeclLon, b.DeclLon) &&
         SameBits(a.DeclLon2, b.DeclLon2) && SameBits(a.Decl, b.Decl) && SameBits(a.Decl2, b.Decl2) &&
         SameBits(a.Lat, b.Lat) && SameBits(a.RA, b.RA) && SameBits(a.Dist, b.Dist) &&
         SameBits(a.HelioLat, b.HelioLat) && SameBits(a.HelioDist, b.HelioDist) && SameBits(a.HousePos, b.HousePos) &&
         SameBits(a.Speed, b.Speed) && SameBits(a.Zenith, b.Zenith) && SameBits(a.Phase, b.Phase) &&
         SameBits(a.Phase2, b.Phase2) &&
         std::memcmp(&a.TopoMoonLon, &b.TopoMoonLon, sizeof a.TopoMoonLon) == 0 &&
         std::memcmp(&a.TopoMoonLat, &b.TopoMoonLat, sizeof a.TopoMoonLat) == 0 &&
         std::memcmp(&a.NegAyanamsa, &b.NegAyanamsa, sizeof a.NegAyanamsa) == 0 &&
         std::memcmp(&a.PrenatalEclipseT, &b.PrenatalEclipseT, sizeof a.PrenatalEclipseT) == 0 &&
         std::memcmp(&a.PostnatalEclipseT, &b.PostnatalEclipseT, sizeof a.PostnatalEclipseT) == 0;
}

TEST(ChartConcurrency, EightThreadsEqualOneByOne) {
  std::vector<Job> sequential = Jobs();
  for (Job& job : sequential) Compute(job);

  std::vector<Job> parallel = Jobs();
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&] {
      // The atomic post-increment hands each index to one thread, so no job is shared. Each of the
      // eight threads stops on its first index past the end, which leaves next at 248.
      for (std::size_t i = next++; i < parallel.size(); i = next++) Compute(parallel[i]);
    });
  }
  // Joining makes the workers' writes visible to the comparison below.
  for (std::thread& t : threads) t.join();

  for (std::size_t i = 0; i < sequential.size(); ++i) {
    EXPECT_TRUE(SameChart(sequential[i].chart, parallel[i].chart)) << "chart " << i;
  }
}

}  // namespace
}  // namespace natalfit::ephemeris
