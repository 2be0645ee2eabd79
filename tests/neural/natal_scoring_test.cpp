// The natal scorer end to end: birth records through the chart engine and the event model to the
// network's score, on the tiny one-input network and small model files written by the tests.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <vector>

#include "foundation/numeric.h"
#include "foundation/records.h"
#include "foundation/settings.h"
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

TEST(ScorerCache, ScorersOnManyThreadsGetTheirOwnCopies) {
  const auto base = WriteModel(fixtures::TinyNetwork(), kSunInAries);
  std::vector<std::vector<double>> scores(8);
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < scores.size(); ++t) {
    threads.emplace_back([&, t] {
      for (int k = 0; k < 20; ++k) {
        TSingleNeuro scorer(base);
        const std::vector<PackedBirthRecord> records{t % 2 == 0 ? kAriesBirth : kCancerBirth};
        scorer.Run(records, foundation::kDefaultSettings);
        scores[t].push_back(scorer.Results.Get(0));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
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

}  // namespace
}  // namespace natalfit::neural
