// The bundled demonstration network: it loads, and different event flags give different scores
// within the range that the page maps onto its fitness scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <vector>

#include "foundation/numeric.h"
#include "neural/neuro_net.h"
#include "platform/random/random.h"
#include "tests/fixtures/source_dir.h"
#include "tests/neural/test_inputs.h"

namespace natalfit::neural {
namespace {

std::filesystem::path DemoNetworkPath() {
  return fixtures::SourceDir() / "data" / "Vodex7-krt352m.NN1";
}

double Score(TNeuroNet& net, const std::vector<double>& flags) {
  const testing::VectorInput input(flags);
  net.Input = &input;
  std::vector<double> outputs;
  net.Compute(outputs);
  return outputs.at(0) * 100.0;
}

TEST(DemoNetwork, DifferentFlagsGiveDifferentScoresOnThePageScale) {
  TNeuroNet net;
  net.LoadFromFile(DemoNetworkPath());
  const int inputs = net.LayerSize(1);
  ASSERT_GT(inputs, 0);
  EXPECT_EQ(net.LayerSize(3), 1);

  platform::random::Seed(1);
  std::mt19937 patterns(2);
  std::vector<double> scores;
  for (int k = 0; k < 300; ++k) {
    std::vector<double> flags(static_cast<std::size_t>(inputs));
    for (double& flag : flags) flag = (patterns() % 4 == 0) ? 1.0 : 0.0;
    const double score = Score(net, flags);
    ASSERT_NE(score, foundation::kUndefined * 100.0);
    // The page maps -10..60 onto 0..100 and clamps: scores must stay inside to tell people apart.
    EXPECT_GE(score, -10.0);
    EXPECT_LE(score, 60.0);
    scores.push_back(score);
  }
  const auto [lo, hi] = std::minmax_element(scores.begin(), scores.end());
  EXPECT_GT(*hi - *lo, 10.0);  // score points; the noise of the zero inputs moves a score by < 1

  // Every single event moves the score; the same seed gives both passes the same noise.
  const std::vector<double> none(static_cast<std::size_t>(inputs), 0.0);
  for (int i = 0; i < inputs; ++i) {
    std::vector<double> one = none;
    one[static_cast<std::size_t>(i)] = 1.0;
    platform::random::Seed(3);
    const double without = Score(net, none);
    platform::random::Seed(3);
    const double with = Score(net, one);
    EXPECT_GT(std::abs(with - without), 0.05) << "input " << i + 1;  // score points
  }
}

}  // namespace
}  // namespace natalfit::neural
