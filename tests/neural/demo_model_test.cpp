// The bundled demonstration model: its event file loads whole, fits its network, and its events look
// only at the natal charts, since the page gives no event date.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>
#include <vector>

#include "events/event_model_list.h"
#include "foundation/point_set.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "neural/natal_scoring.h"
#include "neural/neuro_net.h"
#include "platform/random/random.h"
#include "tests/fixtures/source_dir.h"

namespace natalfit::neural {
namespace {

std::filesystem::path DemoModelPath(const char* extension) {
  return fixtures::SourceDir() / "data" / (std::string("Vodex7-krt352m") + extension);
}

TEST(DemoModel, EveryEventSectionIsAnEventOfTheNetworksInputs) {
  events::TEvList model;
  bool existed = false;
  const int sections = model.LoadFromFile(DemoModelPath(".NN2"), "", 0, existed);
  ASSERT_TRUE(existed);
  EXPECT_EQ(model.Count(), sections);  // no section was rejected
  EXPECT_GE(model.Count(), 24);

  TNeuroNet net;
  net.LoadFromFile(DemoModelPath(".NN1"));
  EXPECT_EQ(model.Count(), net.LayerSize(1));

  const std::set<int> decided{0, 1, 5, 6, 11};
  for (int i = 0; i < model.Count(); ++i) {
    const events::EventItem& item = *model.ItemPtr(i);
    EXPECT_TRUE(decided.contains(item.Definition.EventType())) << item.Title;
    EXPECT_FALSE(item.Title.empty()) << "event " << i + 1;
    EXPECT_EQ(item.Weight, 1.0) << item.Title;
  }

  foundation::PointSet natal, transit;
  model.GetRequiredObjects(natal, transit);
  EXPECT_TRUE(transit.Empty());
  EXPECT_TRUE(natal.Contains(0));
}

// Births spread over a century and the inhabited latitudes, at any hour.
std::vector<foundation::PackedBirthRecord> SpreadBirths(int count) {
  std::mt19937 g(11);
  std::vector<foundation::PackedBirthRecord> births;
  for (int k = 0; k < count; ++k) {
    foundation::PackedBirthRecord r;
    r.Year = static_cast<std::int16_t>(1920 + g() % 100);
    r.Month = static_cast<std::int16_t>(1 + g() % 12);
    r.Day = static_cast<std::int16_t>(1 + g() % 28);
    r.Time = static_cast<double>(g() % 24) + 0.01 * static_cast<double>(g() % 60);
    r.Latitude = static_cast<double>(static_cast<int>(g() % 120) - 60);
    r.Longitude = static_cast<double>(static_cast<int>(g() % 360) - 180);
    births.push_back(r);
  }
  return births;
}

TEST(DemoModel, DifferentBirthsGetDifferentScoresOnThePageScale) {
  foundation::Settings settings = foundation::kDefaultSettings;
  settings.HouseSystem = foundation::hsTopocentric;
  TSingleNeuro scorer(DemoModelPath(".NN1"));
  const std::vector<foundation::PackedBirthRecord> births = SpreadBirths(200);

  // Every event occurs for some births and not for all.
  std::vector<int> occurred(static_cast<std::size_t>(scorer.Events.Count()), 0);
  for (const foundation::PackedBirthRecord& birth : births) {
    TNatalPerson person(birth, foundation::kUndefined, 0.0, 0.0);
    person.Evaluate(scorer.Events, settings);
    ASSERT_EQ(person.Flags.size(), occurred.size());
    for (std::size_t i = 0; i < occurred.size(); ++i) occurred[i] += person.Flags[i];
  }
  for (std::size_t i = 0; i < occurred.size(); ++i) {
    EXPECT_GT(occurred[i], 0) << scorer.Events.ItemPtr(static_cast<int>(i))->Title;
    EXPECT_LT(occurred[i], static_cast<int>(births.size())) << scorer.Events.ItemPtr(static_cast<int>(i))->Title;
  }

  platform::random::Seed(5);
  scorer.Run(births, settings);
  ASSERT_EQ(scorer.Results.Count(), static_cast<int>(births.size()));
  std::vector<double> scores;
  for (int i = 0; i < scorer.Results.Count(); ++i) {
    const double score = scorer.Results.Get(i);
    // The page maps -10..60 onto 0..100 and clamps: scores must stay inside to tell people apart.
    EXPECT_GE(score, -10.0);
    EXPECT_LE(score, 60.0);
    scores.push_back(score);
  }
  const auto [lo, hi] = std::minmax_element(scores.begin(), scores.end());
  EXPECT_GT(*hi - *lo, 15.0);  // score points; the noise of the zero inputs moves a score by < 1
}

}  // namespace
}  // namespace natalfit::neural
