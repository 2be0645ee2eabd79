// The bundled demonstration model: its event file loads whole, fits its network, and its events look
// only at the natal charts, since the page gives no event date.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>

#include "events/event_model_list.h"
#include "foundation/point_set.h"
#include "neural/neuro_net.h"

namespace natalfit::neural {
namespace {

std::filesystem::path DemoModelPath(const char* extension) {
  const char* root = std::getenv("NATALFIT_SOURCE_DIR");
  return std::filesystem::path(root != nullptr ? root : ".") / "data" / (std::string("Vodex7-krt352m") + extension);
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

}  // namespace
}  // namespace natalfit::neural
