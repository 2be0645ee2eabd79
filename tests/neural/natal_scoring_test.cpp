// The natal scorer end to end: birth records through the chart engine and the event model to the
// network's score, on the tiny one-input network and small model files written by the tests.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"
#include "neural/natal_scoring.h"
#include "platform/random/random.h"
#include "tests/fixtures/network_file_writer.h"

namespace natalfit::neural {
namespace {

using foundation::PackedBirthRecord;

std::filesystem::path ModelDir() {
  static std::atomic<int> counter{0};
  const auto dir = std::filesystem::path(::testing::TempDir()) /
                   ("natal_scoring_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // A directory left by an earlier run under the same process id may still hold model files.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

void WriteText(const std::filesystem::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// The model "<dir>/m": the network file and, unless eventText is null, the event file.
std::filesystem::path WriteModel(const fixtures::NetworkSpec& network, const char* eventText) {
  const auto base = ModelDir() / "m";
  fixtures::WriteFile(base.string() + ".NN1", fixtures::NetworkImage(network));
  if (eventText != nullptr) WriteText(base.string() + ".NN2", eventText);
  return base;
}

constexpr const char* kOptions = "[OPTIONS]\nNObjMod=0\n";
// One event: the natal Sun in Aries.
constexpr const char* kSunInAries = "[OPTIONS]\nNObjMod=0\n[E1]\n_H=Sun in Aries\n_T=0\n_CM=0\nP0=0\nP1=0\nP3=1\nP4=0\n";
// One event: the transit Sun (at the event date of the name) in Pisces.
constexpr const char* kTransitSunInPisces =
    "[OPTIONS]\nNObjMod=0\n[E1]\n_H=transit Sun in Pisces\n_T=0\n_CM=0\nP0=1\nP1=0\nP3=12\nP4=0\n";

PackedBirthRecord Birth(int year, int month, int day, std::string_view name = "") {
  PackedBirthRecord r;
  r.Year = static_cast<std::int16_t>(year);
  r.Month = static_cast<std::int16_t>(month);
  r.Day = static_cast<std::int16_t>(day);
  r.Time = 12.0;
  r.Zone = 0.0;
  r.Latitude = 51.30;
  r.Longitude = 0.0;
  r.Name = name;
  return r;
}

// Sun at about 25 degrees of Aries, and at about 23 degrees of Cancer.
const PackedBirthRecord kAriesBirth = Birth(1990, 4, 15);
const PackedBirthRecord kCancerBirth = Birth(1990, 7, 15);

double ScoreOne(TSingleNeuro& scorer, const PackedBirthRecord& record) {
  const std::vector<PackedBirthRecord> records{record};
  scorer.Run(records, foundation::kDefaultSettings);
  EXPECT_EQ(scorer.Results.Count(), 1);
  return scorer.Results.Get(0);
}

// ---- the model is refused when its scores could not depend on the birth data ----------------------

struct RefusedModel {
  const char* name;
  int inputs;
  const char* eventText;  // null: no event file
  const char* message;    // part of the error
};

void PrintTo(const RefusedModel& c, std::ostream* os) { *os << c.name; }

class RefusedModels : public ::testing::TestWithParam<RefusedModel> {};

TEST_P(RefusedModels, CreateFailsNamingTheModel) {
  const RefusedModel& c = GetParam();
  fixtures::NetworkSpec network = fixtures::TinyNetwork();
  network.Inputs.resize(static_cast<std::size_t>(c.inputs));
  const auto base = WriteModel(network, c.eventText);
  try {
    TSingleNeuro scorer(base.string() + ".NN1");
    FAIL() << "model accepted";
  } catch (const foundation::Error& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("model m:"), std::string::npos) << what;
    EXPECT_NE(what.find(c.message), std::string::npos) << what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Scorer, RefusedModels,
    ::testing::Values(RefusedModel{"MissingEventFile", 1, nullptr, "m.NN2 is missing"},
                      RefusedModel{"NoEvents", 1, kOptions, "holds no event"},
                      RefusedModel{"OnlyRejectedSections", 1, "[OPTIONS]\n[E1]\n_T=0\nP1=0\n", "holds no event"},
                      RefusedModel{"FewerEventsThanInputs", 2, kSunInAries, "has 1 events but the network has 2 inputs"},
                      RefusedModel{"MoreEventsThanInputs", 1,
                                   "[E1]\n_H=a\n_T=0\nP1=0\nP3=1\n[E2]\n_H=b\n_T=0\nP1=1\nP3=1\n",
                                   "has 2 events but the network has 1 inputs"}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Scorer, MissingNetworkFileIsAnIoError) {
  const auto base = ModelDir() / "absent";
  WriteText(base.string() + ".NN2", kSunInAries);
  EXPECT_THROW(TSingleNeuro scorer(base), foundation::IoError);
}

TEST(Scorer, TheExtensionOfThePathDoesNotMatter) {
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  for (const std::string& path : {base.string(), base.string() + ".NN1", base.string() + ".NN2", base.string() + ".x"}) {
    const TSingleNeuro scorer(path);
    EXPECT_EQ(scorer.Events.Count(), 1) << path;
    EXPECT_EQ(scorer.Net.LayerSize(1), 1) << path;
  }
}

// ---- end to end on the tiny network --------------------------------------------------------------

TEST(Scorer, TheEventFlagReachesInputOneAndMovesTheScore) {
  TSingleNeuro scorer(WriteModel(fixtures::TinyNetwork(), kSunInAries));
  // Input 1 = 1: hidden 0.25 x 1 + 0.5 = 0.75, output 0.5 x 0.75 = 0.375.
  EXPECT_NEAR(ScoreOne(scorer, kAriesBirth), 37.5, 1e-12);
  // Input 1 in [0, 0.01) (the noise of a zero input): output in [0.25, 0.25125).
  const double without = ScoreOne(scorer, kCancerBirth);
  EXPECT_GE(without, 25.0);
  EXPECT_LT(without, 25.125);
}

TEST(Scorer, TwoRecordsScoreInOrderAndReportProgress) {
  TSingleNeuro scorer(WriteModel(fixtures::TinyNetwork(), kSunInAries));
  const std::vector<PackedBirthRecord> records{kCancerBirth, kAriesBirth};
  std::vector<int> positions;
  scorer.Run(records, foundation::kDefaultSettings, [&](int p) { positions.push_back(p); });
  ASSERT_EQ(scorer.Results.Count(), 2);
  EXPECT_LT(scorer.Results.Get(0), 25.125);
  EXPECT_NEAR(scorer.Results.Get(1), 37.5, 1e-12);
  EXPECT_EQ(positions, (std::vector<int>{1, 100}));

  // A second run starts a new list; one record reports no progress.
  positions.clear();
  scorer.Run(std::span(records).first(1), foundation::kDefaultSettings, [&](int p) { positions.push_back(p); });
  EXPECT_EQ(scorer.Results.Count(), 1);
  EXPECT_TRUE(positions.empty());
}

TEST(Scorer, AnOutputTheNetworkMarksUndefinedIsAnError) {
  fixtures::NetworkSpec network = fixtures::TinyNetwork();
  network.Output = fixtures::NeuronWith({fixtures::Link(1000.0, 2, 1)});  // 750 > 100: undefined
  TSingleNeuro scorer(WriteModel(network, kSunInAries));
  const std::vector<PackedBirthRecord> records{kAriesBirth};
  try {
    scorer.Run(records, foundation::kDefaultSettings);
    FAIL() << "no error";
  } catch (const foundation::Error& e) {
    EXPECT_NE(std::string(e.what()).find("no score for record 1"), std::string::npos) << e.what();
  }
  EXPECT_EQ(scorer.Net.Input, nullptr);
}

// ---- the model read once ------------------------------------------------------------------------

TEST(ScorerCache, CopiesFromTheCacheScoreAsTheFilesDo) {
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  for (const PackedBirthRecord& birth : {kAriesBirth, kCancerBirth}) {
    platform::random::Seed(7);
    TSingleNeuro fromFiles(base, ModelSource::Files);
    const double expected = ScoreOne(fromFiles, birth);
    for (int k = 0; k < 2; ++k) {  // the second one surely from the cache
      platform::random::Seed(7);
      TSingleNeuro cached(base);
      EXPECT_EQ(ScoreOne(cached, birth), expected);
    }
  }
}

TEST(ScorerCache, AChangedEventFileIsReadAgain) {
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  {
    TSingleNeuro scorer(base);
    EXPECT_NEAR(ScoreOne(scorer, kAriesBirth), 37.5, 1e-12);
  }
  WriteText(base.string() + ".NN2", "[OPTIONS]\n[E1]\n_H=Sun in Cancer (natal)\n_T=0\nP0=0\nP1=0\nP3=4\nP4=0\n");
  TSingleNeuro scorer(base);
  EXPECT_EQ(scorer.Events.ItemPtr(0)->Title, "Sun in Cancer (natal)");
  EXPECT_LT(ScoreOne(scorer, kAriesBirth), 25.125);
  EXPECT_NEAR(ScoreOne(scorer, kCancerBirth), 37.5, 1e-12);
}

// Events of the same length, so that a file written again keeps its size.
constexpr const char* kSunInCancer = "[OPTIONS]\nNObjMod=0\n[E1]\n_H=Natal Cancer\n_T=0\n_CM=0\nP0=0\nP1=0\nP3=4\nP4=0\n";
static_assert(std::string_view(kSunInCancer).size() == std::string_view(kSunInAries).size());

// Every way the event file can change between two requests is seen by the second one; a file that
// is gone is an error again, as when nothing was read before.
TEST(ScorerCache, TheNextScorerSeesEveryChangeOfTheFiles) {
  enum class Change { SameSizeSameTime, ReplacedSameSizeSameTime, Removed };
  for (const Change change : {Change::SameSizeSameTime, Change::ReplacedSameSizeSameTime, Change::Removed}) {
    const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
    const std::filesystem::path events = base.string() + ".NN2";
    {
      TSingleNeuro scorer(base);
      EXPECT_NEAR(ScoreOne(scorer, kAriesBirth), 37.5, 1e-12);
    }
    const auto written = std::filesystem::last_write_time(events);
    if (change == Change::SameSizeSameTime) {
      WriteText(events, kSunInCancer);
    } else if (change == Change::ReplacedSameSizeSameTime) {
      const std::filesystem::path other = base.string() + ".new";
      WriteText(other, kSunInCancer);
      std::filesystem::rename(other, events);
    } else {
      std::filesystem::remove(events);
      EXPECT_THROW(TSingleNeuro{base}, foundation::Error);
      continue;
    }
    std::filesystem::last_write_time(events, written);
    TSingleNeuro scorer(base);
    EXPECT_EQ(scorer.Events.ItemPtr(0)->Title, "Natal Cancer") << static_cast<int>(change);
    EXPECT_NEAR(ScoreOne(scorer, kCancerBirth), 37.5, 1e-12) << static_cast<int>(change);
  }
}

// A data directory switched above the files, by a link pointed elsewhere or by a directory put in
// the place of another, is seen by the next scorer, as reading the files for each would see it;
// so are the files written again behind a link to them.
TEST(ScorerCache, TheNextScorerSeesTheDataDirectorySwitched) {
  enum class Switch { LinkRepointed, DirectoryReplaced, LinkedFileWritten };
  for (const Switch how : {Switch::LinkRepointed, Switch::DirectoryReplaced, Switch::LinkedFileWritten}) {
    const auto aries = WriteModel(fixtures::TinyNetwork(), kSunInAries);
    const auto cancer = WriteModel(fixtures::TinyNetwork(), kSunInCancer);
    const std::filesystem::path root = ModelDir();
    std::filesystem::path base;
    if (how == Switch::LinkRepointed) {
      std::filesystem::create_directory_symlink(aries.parent_path(), root / "current");
      base = root / "current" / "m";
    } else if (how == Switch::DirectoryReplaced) {
      std::filesystem::rename(aries.parent_path(), root / "data");
      base = root / "data" / "m";
    } else {
      std::filesystem::create_symlink(aries.string() + ".NN2", root / "m.NN2");
      std::filesystem::copy_file(aries.string() + ".NN1", root / "m.NN1");
      base = root / "m";
    }
    {
      TSingleNeuro scorer(base);
      EXPECT_NEAR(ScoreOne(scorer, kAriesBirth), 37.5, 1e-12);
    }
    if (how == Switch::LinkRepointed) {
      std::filesystem::create_directory_symlink(cancer.parent_path(), root / "next");
      std::filesystem::rename(root / "next", root / "current");
    } else if (how == Switch::DirectoryReplaced) {
      std::filesystem::rename(root / "data", root / "data.old");
      std::filesystem::rename(cancer.parent_path(), root / "data");
    } else {
      WriteText(aries.string() + ".NN2", kSunInCancer);
    }
    TSingleNeuro scorer(base);
    EXPECT_EQ(scorer.Events.ItemPtr(0)->Title, "Natal Cancer") << static_cast<int>(how);
    EXPECT_NEAR(ScoreOne(scorer, kCancerBirth), 37.5, 1e-12) << static_cast<int>(how);
  }
}

// Scorers made on many threads while the event file is replaced, again and again: every scorer
// made after a replacement was done, and before the next one began, reads the file as replaced.
TEST(ScorerCache, ScorersOnManyThreadsSeeEachReplacementOnceItIsDone) {
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  const std::filesystem::path events = base.string() + ".NN2";
  // 2k - 1 while replacement k is under way, 2k once it is done; odd replacements put Cancer in
  // place, even ones Aries.
  std::atomic<int> stage{0};
  std::atomic<bool> stop{false};
  std::atomic<int> checked{0}, stale{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t) {
    threads.emplace_back([&] {
      while (!stop.load()) {
        const int before = stage.load();
        TSingleNeuro scorer(base);
        const std::string title = scorer.Events.ItemPtr(0)->Title;
        // The request's work: other threads come for the model meanwhile.
        ScoreOne(scorer, kAriesBirth);
        if (before % 2 != 0 || stage.load() != before) continue;
        ++checked;
        if (title != ((before / 2) % 2 == 1 ? "Natal Cancer" : "Sun in Aries")) ++stale;
      }
    });
  }
  for (int k = 1; k <= 40; ++k) {
    const std::filesystem::path fresh = base.string() + ".fresh";
    stage.store(2 * k - 1);
    WriteText(fresh, k % 2 == 1 ? kSunInCancer : kSunInAries);
    std::filesystem::rename(fresh, events);
    stage.store(2 * k);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  stop.store(true);
  for (std::thread& thread : threads) thread.join();
  EXPECT_GT(checked.load(), 0);
  EXPECT_EQ(stale.load(), 0);
}

// Hidden neuron 1 reads the output hidden neuron 2 had before the pass (3.0 in the file), which is
// the input of the pass before: one input, identity layers, output 0.1 x hidden 1. A scorer's first
// score is 30 whatever the birth, and its next one ten times the input of the one before.
fixtures::NetworkSpec ReadsThePassBefore() {
  fixtures::NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs = {fixtures::NeuronSpec{}};
  spec.Hidden = {fixtures::NeuronWith({fixtures::Link(1.0, 2, 2)}), fixtures::NeuronWith({fixtures::Link(1.0, 1, 1)}, 3.0)};
  spec.Output = fixtures::NeuronWith({fixtures::Link(0.1, 2, 1)});
  return spec;
}

// The scorers of one reading share its network; what the passes of one leave behind is its own.
// It carries over from record to record and from run to run of that scorer, and never into
// another scorer, before, beside or after it.
TEST(ScorerCache, EveryScorerStartsFromTheNetworkAsRead) {
  const auto base = WriteModel(ReadsThePassBefore(), kSunInAries);
  const std::vector<PackedBirthRecord> twice{kAriesBirth, kAriesBirth};
  for (const ModelSource source : {ModelSource::Files, ModelSource::Cache, ModelSource::Cache}) {
    TSingleNeuro scorer(base, source);
    scorer.Run(twice, foundation::kDefaultSettings);
    ASSERT_EQ(scorer.Results.Count(), 2);
    EXPECT_DOUBLE_EQ(scorer.Results.Get(0), 30.0);
    EXPECT_DOUBLE_EQ(scorer.Results.Get(1), 10.0);
    EXPECT_DOUBLE_EQ(ScoreOne(scorer, kCancerBirth), 10.0);  // the Aries input of the run before
    TSingleNeuro beside(base, source);
    EXPECT_DOUBLE_EQ(ScoreOne(beside, kCancerBirth), 30.0);
    EXPECT_LT(ScoreOne(scorer, kAriesBirth), 0.1);  // the noise of the Cancer input before
  }
  TSingleNeuro after(base);
  EXPECT_DOUBLE_EQ(ScoreOne(after, kAriesBirth), 30.0);
}

// Eight threads, each with twenty scorers of the model at base one after another, each scorer run on
// records(t) of its thread t; the scores of each thread in order.
template <typename Records>
std::vector<std::vector<double>> ScoresOnThreads(const std::filesystem::path& base, const Records& records) {
  std::vector<std::vector<double>> scores(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < scores.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        TSingleNeuro scorer(base);
        scorer.Run(records(t), foundation::kDefaultSettings);
        for (int i = 0; i < scorer.Results.Count(); ++i) scores[t].push_back(scorer.Results.Get(i));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  return scores;
}

TEST(ScorerCache, ScorersOnManyThreadsGetTheirOwnCopies) {
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  const std::vector<std::vector<double>> scores = ScoresOnThreads(base, [](std::size_t t) {
    return std::vector<PackedBirthRecord>{t % 2 == 0 ? kAriesBirth : kCancerBirth};
  });
  for (std::size_t t = 0; t < scores.size(); ++t) {
    for (const double score : scores[t]) {
      if (t % 2 == 0) {
        EXPECT_NEAR(score, 37.5, 1e-12);
      } else {
        EXPECT_GE(score, 25.0);
        EXPECT_LT(score, 25.125);
      }
    }
  }
}

// The same with a network whose passes leave state behind: each thread's scorers see only their own.
TEST(ScorerCache, ScorersOnManyThreadsKeepTheirOwnState) {
  const auto base = WriteModel(ReadsThePassBefore(), kSunInAries);
  const std::vector<std::vector<double>> scores = ScoresOnThreads(base, [](std::size_t t) {
    return std::vector<PackedBirthRecord>{kAriesBirth, t % 2 == 0 ? kAriesBirth : kCancerBirth, kAriesBirth};
  });
  for (std::size_t t = 0; t < scores.size(); ++t) {
    ASSERT_EQ(scores[t].size(), 60u);
    for (std::size_t i = 0; i < scores[t].size(); i += 3) {
      EXPECT_DOUBLE_EQ(scores[t][i], 30.0) << t;
      EXPECT_DOUBLE_EQ(scores[t][i + 1], 10.0) << t;
      if (t % 2 == 0) {
        EXPECT_DOUBLE_EQ(scores[t][i + 2], 10.0) << t;
      } else {
        EXPECT_LT(scores[t][i + 2], 0.1) << t;
      }
    }
  }
}

TEST(ScorerCache, ARefusedModelIsRefusedEveryTime) {
  const auto base = WriteModel(fixtures::TinyNetwork(), nullptr);
  EXPECT_THROW(TSingleNeuro{base}, foundation::Error);
  EXPECT_THROW(TSingleNeuro{base}, foundation::Error);
}

// ---- the event date of the name ------------------------------------------------------------------

TEST(Scorer, TransitEventsNeedAnEventDateInTheName) {
  TSingleNeuro scorer(WriteModel(fixtures::TinyNetwork(), kTransitSunInPisces));
  // 15 March 1990: the Sun at about 24 degrees of Pisces.
  EXPECT_NEAR(ScoreOne(scorer, Birth(1990, 7, 15, "x|15.3.1990")), 37.5, 1e-12);
  // No event date: the transit positions stay undefined and the event cannot occur.
  EXPECT_LT(ScoreOne(scorer, Birth(1990, 7, 15, "")), 25.125);
  EXPECT_LT(ScoreOne(scorer, Birth(1990, 7, 15, "x")), 25.125);
  // 15 May 1990: the Sun in Taurus.
  EXPECT_LT(ScoreOne(scorer, Birth(1990, 7, 15, "x|15.5.1990")), 25.125);
}

// ---- the person and its input provider -----------------------------------------------------------

TEST(NatalPerson, TakesTheBirthDataAndNameOfTheRecord) {
  const TNatalPerson person(Birth(1990, 4, 15, "Ann|1.2.2000"), 1.0, 2.0, 3.0);
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{person.Birth.Year}, 1990);
  EXPECT_EQ(std::int32_t{person.Birth.Month}, 4);
  EXPECT_EQ(std::int32_t{person.Birth.Day}, 15);
  EXPECT_EQ(double{person.Birth.Latitude}, 51.30);
  EXPECT_EQ(person.Name, "Ann|1.2.2000");
  EXPECT_EQ(person.EventTime, 1.0);
  EXPECT_EQ(person.EventLongitude, 3.0);
  EXPECT_TRUE(person.Flags.empty());
  EXPECT_EQ(TNatalPersonInput(person).GetCount(), 0);
}

TEST(NatalPerson, AnEmptyModelLeavesTheFlagsEmpty) {
  TNatalPerson person(kAriesBirth, foundation::kUndefined, 0.0, 0.0);
  const events::TEvList empty;
  person.Evaluate(empty, foundation::kDefaultSettings);
  EXPECT_TRUE(person.Flags.empty());
  const TNatalPersonInput input(person);
  EXPECT_EQ(input.GetCount(), 0);
  EXPECT_THROW(input.GetValue(1), foundation::Error);
}

TEST(NatalPerson, InputShowsTheFlagsFromOne) {
  TNatalPerson person(kAriesBirth, foundation::kUndefined, 0.0, 0.0);
  events::TEvList model;
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  model.LoadFromFile(base.string() + ".NN2", "", 0);
  person.Evaluate(model, foundation::kDefaultSettings);
  ASSERT_EQ(person.Flags, (std::vector<std::uint8_t>{1}));
  const TNatalPersonInput input(person);
  EXPECT_EQ(input.GetCount(), 1);
  EXPECT_EQ(input.GetValue(1), 1.0);
  EXPECT_EQ(input.GetName(1), "Test");
  EXPECT_THROW(input.GetValue(0), foundation::Error);
  EXPECT_THROW(input.GetValue(2), foundation::Error);
}

// ---- the moments of the four transit records and the two natal charts ---------------------------
//
// Events narrow enough to see a moment an hour off: crossings and windows of the transit Moon
// (about 13 degrees a day) and of the natal Ascendant (about 3.7 degrees in 15 minutes near the
// equator), placed from positions that the test computes at the moments the scorer must use.

using foundation::kUndefined;

double LongitudeAt(int body, double t) {
  foundation::ChartRecord chart;
  chart.T = t;  // the transit place: latitude and longitude 0, zone 0
  foundation::SetComputeFlags(chart, foundation::PointSet{body}, foundation::PointSet{});
  ephemeris::CalculateChart(chart, ephemeris::kCivilFromDate, foundation::kDefaultSettings);
  return chart.Lon[static_cast<std::size_t>(body)];
}

foundation::ChartRecord AscendantChart(const foundation::PersonRecord& person, double t, std::uint8_t dateMode) {
  foundation::ChartRecord chart;
  chart.Person = person;
  chart.T = t;
  foundation::SetComputeFlags(chart, foundation::PointSet{18}, foundation::PointSet{});
  ephemeris::CalculateChart(chart, dateMode, foundation::kDefaultSettings);
  return chart;
}

struct MomentsFixture {
  // 21 March 1990 at 12:00 UT, as the name's event date gives it: (JD 2447972.0 - 2415020) / 36525.
  // The Moon speeds up then, by about 0.4 degrees a day in a day.
  double EventT = (2447972.0 - 2415020.0) / 36525.0;
  std::array<double, 4> Moon{};  // the transit Moon at EventT - 1, + 0, + 1, + 2 days
  std::array<double, 4> Mercury{};  // the transit Mercury at EventT and EventT + 1 day (slots 1, 2)
  double TransitAscendant = 0;      // at EventT; it comes back about a degree later each day
  PackedBirthRecord Record;      // near the equator, with the Ascendant 1.2 degrees behind Moon[2]
  double Asc = 0, Asc15 = 0;     // the natal Ascendant at birth and 15 minutes later

  MomentsFixture() {
    for (int k = 0; k < 4; ++k) Moon[static_cast<std::size_t>(k)] = LongitudeAt(1, EventT + (k - 1) * foundation::DAY);
    for (int k = 1; k < 3; ++k) Mercury[static_cast<std::size_t>(k)] = LongitudeAt(2, EventT + (k - 1) * foundation::DAY);
    TransitAscendant = LongitudeAt(18, EventT);
    foundation::PersonRecord person;
    person.Latitude = 1.00;
    const double target = foundation::ModReal(360, Moon[2] - 1.2);
    double t = foundation::DateToT(1975, 6, 1, 0.0);
    for (int i = 0; i < 40; ++i) {  // the Ascendant turns about 361 degrees a day
      const double asc = AscendantChart(person, t, ephemeris::kCivilFromDate).Lon[18];
      const double off = foundation::AngleDiff(asc, target);
      if (std::fabs(off) < 0.01) break;
      t += off / 361.0 * foundation::DAY;
    }
    foundation::TToPerson(person, t);
    Record.Year = static_cast<std::int16_t>(person.Year);
    Record.Month = static_cast<std::int16_t>(person.Month);
    Record.Day = static_cast<std::int16_t>(person.Day);
    Record.Time = person.Time;
    Record.Latitude = person.Latitude;
    const foundation::ChartRecord birth = AscendantChart(person, 0.0, ephemeris::kDateFromCivil);
    Asc = birth.Lon[18];
    Asc15 = AscendantChart(person, birth.T + foundation::DAY / 96, ephemeris::kCivilFromDate).Lon[18];
  }
};

const MomentsFixture& Moments() {
  static const MomentsFixture f;
  return f;
}

double Mid(double a, double b) { return foundation::ModReal(360, a + foundation::AngleDiff(a, b) / 2); }

std::string Number(double x) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9f", x);
  return text;
}

// Type 4 on one side and object: a window [lo, hi] of longitude, a crossing when lo = hi.
std::string DegreeWindow(int side, int object, double lo, double hi) {
  const int sign = static_cast<int>(foundation::ModReal(360, lo) / 30) + 1;
  const double base = 30.0 * (sign - 1);
  const double from = foundation::ModReal(360, lo) - base;
  return "_T=4\nC0=" + std::to_string(side) + "\nC1=" + std::to_string(object) + "\nC2=" + std::to_string(sign) +
         "\nC3=0\nC4=" + Number(from) + "\nC5=" + Number(from + foundation::AngleDiff(lo, hi)) + "\n";
}

// Type 5 on the transit Moon: its daily motion passes v between records 2 and 3 and records 3 and 4.
std::string MoonSpeedPasses(double v) { return "_T=5\nV1=1\nV2=1\nV3=0\nV4=" + Number(v) + "\nV5=" + Number(v) + "\nV6=2\n"; }

struct MomentEvent {
  const char* name;
  std::string keys;
  int withDate;     // the flag with the event date
  int withoutDate;  // and without one
};

std::vector<MomentEvent> MomentEvents() {
  const MomentsFixture& f = Moments();
  const auto& m = f.Moon;
  const double s2 = foundation::AngleDiff(m[1], m[2]), s3 = foundation::AngleDiff(m[2], m[3]);
  const double speedStep = std::fabs(s3 - s2);
  const double ascStep = foundation::AngleDiff(f.Asc, f.Asc15);
  return {
      {"MoonCrossesBetweenCurrentAndNext", DegreeWindow(1, 1, Mid(m[1], m[2]), Mid(m[1], m[2])), 1, 0},
      {"MoonCrossedBeforeCurrent", DegreeWindow(1, 1, m[1] - 1, m[1] - 1), 0, 0},
      {"MoonCrossesAfterNext", DegreeWindow(1, 1, m[2] + 1, m[2] + 1), 0, 0},
      {"MoonCrossesBetweenPrevAndCurrent", DegreeWindow(1, 1, Mid(m[0], m[1]), Mid(m[0], m[1])), 0, 0},
      {"MoonWindowBetweenPrevAndCurrent", DegreeWindow(1, 1, Mid(m[0], m[1]) - 0.5, Mid(m[0], m[1]) + 0.5), 1, 0},
      {"MoonWindowBeforePrev", DegreeWindow(1, 1, m[0] - 1.5, m[0] - 0.5), 0, 0},
      // Computed for the transit records only: no natal event names Mercury.
      {"MercuryCrossesBetweenCurrentAndNext",
       DegreeWindow(1, 2, Mid(f.Mercury[1], f.Mercury[2]), Mid(f.Mercury[1], f.Mercury[2])), 1, 0},
      // At latitude and longitude 0, within a few minutes of the moment.
      {"TransitAscendantAtTheEventPlace",
       DegreeWindow(1, 18, f.TransitAscendant - 0.5, f.TransitAscendant + 0.5), 1, 0},
      {"MoonSpeedBetweenTheTwoDailyMotions", MoonSpeedPasses(s3 - speedStep / 4), 1, 0},
      {"MoonSpeedBeyondTheMotionToNext2", MoonSpeedPasses(s3 + speedStep / 4), 0, 0},
      {"AscendantCrossesWithinFifteenMinutes", DegreeWindow(0, 18, f.Asc + ascStep / 2, f.Asc + ascStep / 2), 1, 1},
      {"AscendantCrossesAfterFifteenMinutes", DegreeWindow(0, 18, f.Asc + 2 * ascStep, f.Asc + 2 * ascStep), 0, 0},
      // The natal Ascendant stands still against the transit Moon, which passes it by 1.2 degrees
      // before Next; moving with the natal samples it would still be ahead of the Moon there.
      {"MoonOverTheStillNatalAscendant", "_T=2\n_CM=1\nA0=0\nA1=18\nA2=1\nA3=1\nA4=1\nV7=0\n", 1, 0},
  };
}

TEST(NatalPersonMoments, FixtureLeavesRoomForEveryEvent) {
  const MomentsFixture& f = Moments();
  EXPECT_LT(std::fabs(foundation::AngleDiff(f.Asc, foundation::ModReal(360, f.Moon[2] - 1.2))), 0.05);  // degrees
  const double ascStep = foundation::AngleDiff(f.Asc, f.Asc15);
  EXPECT_GT(ascStep, 2.4);  // more than twice the Moon's lead at Next
  EXPECT_LT(ascStep, 6.0);
  const double s2 = foundation::AngleDiff(f.Moon[1], f.Moon[2]), s3 = foundation::AngleDiff(f.Moon[2], f.Moon[3]);
  EXPECT_GT(s3 - s2, 0.2);  // degrees per day: the Moon speeds up, so a lost Next2 shows
  EXPECT_GT(std::fabs(foundation::AngleDiff(f.Mercury[1], f.Mercury[2])), 0.5);  // degrees in the day
}

TEST(NatalPersonMoments, EventsSeeTheFourRecordsAndTheTwoNatalChartsAtTheirMoments) {
  std::string text = "[OPTIONS]\nNObjMod=0\n";
  const std::vector<MomentEvent> events = MomentEvents();
  for (std::size_t i = 0; i < events.size(); ++i) {
    text += "[E" + std::to_string(i) + "]\n_H=" + events[i].name + "\n" + events[i].keys;
  }
  const auto base = WriteModel(fixtures::TinyNetwork(), text.c_str());
  events::TEvList model;
  model.LoadFromFile(base.string() + ".NN2", "", 0);
  ASSERT_EQ(model.Count(), static_cast<int>(events.size()));

  for (const bool withDate : {true, false}) {
    SCOPED_TRACE(withDate ? "with the event date" : "without an event date");
    TNatalPerson person(Moments().Record, withDate ? Moments().EventT : kUndefined, 0.0, 0.0);
    person.Evaluate(model, foundation::kDefaultSettings);
    ASSERT_EQ(person.Flags.size(), events.size());
    for (std::size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(person.Flags[i], withDate ? events[i].withDate : events[i].withoutDate) << events[i].name;
    }
  }
}

TEST(NatalPersonMoments, TheNamesEventDateIsNoonOfThatDay) {
  const auto& m = Moments().Moon;
  PackedBirthRecord record = Moments().Record;
  record.Name = "x|21.3.1990";
  for (const auto& [lon, score] : {std::pair{Mid(m[1], m[2]), 37.5}, std::pair{m[2] + 1, 25.0},
                                   std::pair{m[1] - 1, 25.0}}) {
    const std::string text = "[OPTIONS]\nNObjMod=0\n[E1]\n_H=moon\n" + DegreeWindow(1, 1, lon, lon);
    TSingleNeuro scorer(WriteModel(fixtures::TinyNetwork(), text.c_str()));
    EXPECT_NEAR(ScoreOne(scorer, record), score, 0.125) << lon;  // the noise of a zero input
  }
}

}  // namespace
}  // namespace natalfit::neural
