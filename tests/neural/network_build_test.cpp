/*
 * Builds small TNeuroNet objects in memory and checks their sizes, link counts and weights,
 * without running a forward pass. Layers and neurons are numbered from 1, while a neuron's Links
 * array starts at 0. Neurons come either from BuildFullyConnected, which needs an input provider,
 * or from CreateLayers, after which AddLink fills the link slots one by one. Weights are drawn
 * from shared generator state, so tests that look at drawn values call Seed first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "neural/neuro_net.h"
#include "platform/random/random.h"
#include "tests/neural/test_inputs.h"

namespace natalfit::neural {
namespace {

using testing::ConstantInput;

TEST(NeuroNetCreate, NewNetworkHasDefaultsAndNoNeurons) {
  const TNeuroNet net(3, nullptr);
  EXPECT_EQ(net.LayerCount(), 3);
  for (int layer = 1; layer <= kMaxLayers; ++layer) {
    EXPECT_EQ(net.LayerSize(layer), 0);
  }
  EXPECT_EQ(net.ActivationKind[2], 0);
  EXPECT_EQ(net.ActivationKind[3], 1);
  EXPECT_EQ(net.ActivationKind[4], 0);
  EXPECT_EQ(net.ActivationKind[5], 0);
  // A layer count must lie in 1 to 5; the nearest values outside, 0 and 6, are refused by the
  // constructor itself.
  EXPECT_THROW(TNeuroNet(0, nullptr), std::out_of_range);
  EXPECT_THROW(TNeuroNet(6, nullptr), std::out_of_range);
}

TEST(NeuroNetBuild, FullyConnectedHasEveryLinkWithASmallRandomWeight) {
  const ConstantInput input(3, 1.0);
  TNeuroNet net(3, &input);
  platform::random::Seed(5);
  // Only the hidden and output sizes are passed; the 3 inputs come from the provider. Capacity is
  // counted per neuron: 1 for an input, otherwise the size of the layer before. The link sum is
  // neurons times capacity: 3 x 1, 2 x 3 and 1 x 2.
  net.BuildFullyConnected(2, 1);
  EXPECT_EQ(net.LayerSize(1), 3);
  EXPECT_EQ(net.LayerSize(2), 2);
  EXPECT_EQ(net.LayerSize(3), 1);
  EXPECT_EQ(net.LayerCapacity(1), 1);
  EXPECT_EQ(net.LayerCapacity(2), 3);
  EXPECT_EQ(net.LayerCapacity(3), 2);
  EXPECT_EQ(net.LinkSum(1), 3);
  EXPECT_EQ(net.LinkSum(2), 6);
  EXPECT_EQ(net.LinkSum(3), 2);
  for (int j = 1; j <= 2; ++j) {
    const TNeuro& hidden = net.Neuron(2, j);
    for (int i = 1; i <= 3; ++i) {
      const NeuronLink& link = hidden.Links[static_cast<std::size_t>(i - 1)];
      // Unary plus yields a temporary value, so the EXPECT macros, which bind their arguments by
      // reference, do not refer to the field itself.
      EXPECT_EQ(+link.SourceLayer, 1);
      EXPECT_EQ(+link.SourceIndex, i);
      EXPECT_EQ(+link.Active, 1);
      EXPECT_GE(+link.Weight, -0.4);
      EXPECT_LT(+link.Weight, 0.4);
    }
  }
  // The weights are drawn in loop order: input-neuron weights first, then input x hidden.
  platform::random::Seed(5);
  // Skips the input-neuron draws. Draw 4 is then input 1 to hidden 1 and draw 5 input 1 to hidden
  // 2, so inputs form the outer loop; with the loops swapped, hidden 2 would start at draw 7.
  for (int k = 0; k < 3; ++k) RandomBetween(-0.4, 0.4);
  EXPECT_EQ(+net.Neuron(2, 1).Links[0].Weight, RandomBetween(-0.4, 0.4));
  EXPECT_EQ(+net.Neuron(2, 2).Links[0].Weight, RandomBetween(-0.4, 0.4));
}

TEST(NeuroNetBuild, BuildWithoutInputProviderIsAnError) {
  TNeuroNet net(3, nullptr);
  EXPECT_THROW(net.BuildFullyConnected(2, 1), std::logic_error);
}

TEST(NeuroNetAddLink, FullTargetGivesFalseAndChangesNothing) {
  TNeuroNet net(2, nullptr);
  const int sizes[] = {1, 1};
  // Room for one link in the layer-2 neuron, so the second AddLink meets a full target.
  const int capacities[] = {0, 1};
  net.CreateLayers(sizes, capacities);
  EXPECT_TRUE(net.AddLink(1, 1, 2, 1, 0.5));
  EXPECT_FALSE(net.AddLink(1, 1, 2, 1, 0.7));
  EXPECT_EQ(net.Neuron(2, 1).LinkCount, 1);
  EXPECT_EQ(+net.Neuron(2, 1).Links[0].Weight, 0.5);
}

TEST(NeuroNetAddLink, InputToInputCountsOnlyWhileTheBlockHasRoom) {
  TNeuroNet net(2, nullptr);
  const int sizes[] = {2, 1};
  const int capacities[] = {1, 1};
  net.CreateLayers(sizes, capacities);
  EXPECT_TRUE(net.AddLink(1, 1, 1, 1, 0.25));
  EXPECT_EQ(net.Neuron(1, 1).LinkCount, 1);
  EXPECT_EQ(+net.Neuron(1, 1).Links[0].Weight, 0.25);
  EXPECT_EQ(+net.Neuron(1, 1).Links[0].SourceLayer, 0);  // the other fields stay as they were
  EXPECT_FALSE(net.AddLink(1, 1, 1, 1, 0.5));
  EXPECT_EQ(net.Neuron(1, 1).LinkCount, 1);

  TNeuroNet empty(2, nullptr);
  const int noRoom[] = {0, 0};
  empty.CreateLayers(sizes, noRoom);
  EXPECT_FALSE(empty.AddLink(1, 1, 1, 1, 0.25));
}

TEST(NeuroNetAddLink, EndsOutsideTheNetworkAreRefused) {
  TNeuroNet net(2, nullptr);
  const int sizes[] = {1, 1};
  // Capacity 4 leaves free slots, so a refusal below comes from an end out of range and not from a
  // full target.
  const int capacities[] = {0, 4};
  net.CreateLayers(sizes, capacities);
  EXPECT_THROW(net.AddLink(1, 2, 2, 1, 1.0), std::out_of_range);
  EXPECT_THROW(net.AddLink(1, 0, 2, 1, 1.0), std::out_of_range);
  EXPECT_THROW(net.AddLink(1, 1, 2, 2, 1.0), std::out_of_range);
  EXPECT_THROW(net.AddLink(1, 1, 6, 1, 1.0), std::out_of_range);
  EXPECT_EQ(net.Neuron(2, 1).LinkCount, 0);
}

TEST(NeuroNetLayers, CreateLayersChecksSizesAndClearEmptiesEveryLayer) {
  TNeuroNet net(2, nullptr);
  const int tooMany[] = {kMaxLayerSize + 1, 1};
  const int negative[] = {1, -1};
  const int fine[] = {2, 3};
  EXPECT_THROW(net.CreateLayers(tooMany, fine), std::out_of_range);
  EXPECT_THROW(net.CreateLayers(fine, negative), std::out_of_range);
  // One entry for a two-layer network: a wrong array length gives invalid_argument, a wrong value
  // in an array out_of_range.
  const int one[] = {1};
  EXPECT_THROW(net.CreateLayers(one, one), std::invalid_argument);
  net.CreateLayers(fine, fine);
  EXPECT_EQ(net.Neuron(2, 3).Capacity, 3);
  net.Clear();
  EXPECT_EQ(net.LayerSize(1), 0);
  EXPECT_EQ(net.LayerSize(2), 0);
  EXPECT_THROW(net.Neuron(1, 1), std::out_of_range);
}

TEST(NeuroNetLayers, SetLayerCountStaysWithinFiveLayers) {
  TNeuroNet net(3, nullptr);
  net.SetLayerCount(5);
  EXPECT_EQ(net.LayerCount(), 5);
  EXPECT_THROW(net.SetLayerCount(0), std::out_of_range);
  EXPECT_THROW(net.SetLayerCount(6), std::out_of_range);
}

TEST(NeuroNetRandom, RandomBetweenCoversItsIntervalEvenly) {
  // 20000 draws on [2, 5): every draw inside, both ends approached, a mean of 3.5 and a third of the
  // draws in each third of the interval. Tolerances: about six standard errors of the fixed sample.
  platform::random::Seed(11);
  constexpr int kDraws = 20000;
  // Each extreme starts at the opposite end, so the first draw replaces both.
  double lowest = 5.0, highest = 2.0, sum = 0.0;
  int thirds[3] = {0, 0, 0};
  for (int i = 0; i < kDraws; ++i) {
    const double x = RandomBetween(2.0, 5.0);
    ASSERT_GE(x, 2.0);
    ASSERT_LT(x, 5.0);
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
    sum += x;
    ++thirds[x < 3.0 ? 0 : x < 4.0 ? 1 : 2];
  }
  // About 20000 x 0.01 / 3 = 67 draws are expected within 0.01 of each end.
  EXPECT_LT(lowest, 2.01);
  EXPECT_GT(highest, 4.99);
  EXPECT_NEAR(sum / kDraws, 3.5, 0.04);
  for (const int n : thirds) EXPECT_NEAR(n, kDraws / 3.0, 400.0);
}

}  // namespace
}  // namespace natalfit::neural
