#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/numeric.h"
#include "neural/neuro_net.h"
#include "platform/random/random.h"
#include "tests/fixtures/network_file_writer.h"
#include "tests/neural/test_inputs.h"

namespace natalfit::neural {
namespace {

using fixtures::Link;
using fixtures::NetworkImage;
using fixtures::NetworkSpec;
using fixtures::NeuronSpec;
using fixtures::NeuronWith;
using foundation::kUndefined;
using testing::ConstantInput;
using testing::VectorInput;

TNeuroNet Load(const NetworkSpec& spec) {
  TNeuroNet net;
  net.LoadFromImage(NetworkImage(spec), "hand-built.NN1");
  return net;
}

double RunOnce(TNeuroNet& net, const TInputAbstract& input) {
  net.Input = &input;
  std::vector<double> outputs;
  net.Compute(outputs);
  EXPECT_EQ(outputs.size(), 1u);
  return outputs.at(0);
}

// One input, one hidden neuron, one output neuron; the input is 1.0 so no noise is drawn into it.
struct ForwardCase {
  const char* name;
  std::uint8_t hiddenKind;
  std::uint8_t outputKind;
  double inputWeight;  // input -> hidden
  std::uint8_t inputActive;
  double outputWeight;  // hidden -> output
  double expected;
};

void PrintTo(const ForwardCase& c, std::ostream* os) { *os << c.name; }

class ForwardPass : public ::testing::TestWithParam<ForwardCase> {};

TEST_P(ForwardPass, GivesTheExpectedOutput) {
  const ForwardCase& c = GetParam();
  NetworkSpec spec;
  spec.ActivationKinds = {c.hiddenKind, c.outputKind, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  spec.Hidden = {NeuronWith({Link(c.inputWeight, 1, 1, c.inputActive)})};
  spec.Output = NeuronWith({Link(c.outputWeight, 2, 1)});
  TNeuroNet net = Load(spec);
  const VectorInput input({1.0});
  const double out = RunOnce(net, input);
  if (c.expected == kUndefined) {
    EXPECT_EQ(out, kUndefined);
  } else {
    EXPECT_NEAR(out, c.expected, 1e-15);  // the same few operations as the expected value
  }
}

const double kLogistic2 = 1.0 / (1.0 + std::exp(-2.0));
const double kLogisticMinus2 = 1.0 / (1.0 + std::exp(2.0));
const double kNaN = std::numeric_limits<double>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Table, ForwardPass,
    ::testing::Values(
        ForwardCase{"logistic", 0, 3, 2.0, 1, 1.0, kLogistic2},
        ForwardCase{"logistic_negative", 0, 3, -2.0, 1, 1.0, kLogisticMinus2},
        ForwardCase{"linear", 1, 3, 2.0, 1, 1.0, 1.0},
        ForwardCase{"linear_negative", 1, 3, -2.0, 1, 1.0, 0.0},
        ForwardCase{"mixed_positive_is_linear", 2, 3, 2.0, 1, 1.0, 1.0},
        ForwardCase{"mixed_zero_is_linear", 2, 3, 0.0, 1, 1.0, 0.5},
        ForwardCase{"mixed_negative_is_logistic", 2, 3, -2.0, 1, 1.0, kLogisticMinus2},
        ForwardCase{"kind_3_is_identity", 3, 3, -7.25, 1, 1.0, -7.25},
        ForwardCase{"kind_255_is_identity", 255, 255, 42.0, 1, 1.0, 42.0},
        ForwardCase{"logistic_output_layer", 3, 0, 1.0, 1, 2.0, kLogistic2},
        ForwardCase{"inactive_link_contributes_nothing", 3, 3, 1e6, 0, 1.0, 0.0},
        ForwardCase{"output_of_exactly_100_stays", 3, 3, 100.0, 1, 1.0, 100.0},
        ForwardCase{"output_of_exactly_minus_100_stays", 3, 3, -100.0, 1, 1.0, -100.0},
        ForwardCase{"output_above_100_is_undefined", 3, 3, 150.0, 1, 1.0, kUndefined},
        ForwardCase{"output_below_minus_100_is_undefined", 3, 3, -150.0, 1, 1.0, kUndefined},
        ForwardCase{"nan_output_is_undefined", 3, 3, kNaN, 1, 1.0, kUndefined},
        ForwardCase{"infinite_output_is_undefined", 3, 3, std::numeric_limits<double>::infinity(), 1, 1.0,
                    kUndefined}),
    [](const ::testing::TestParamInfo<ForwardCase>& param) { return std::string(param.param.name); });

NetworkSpec IdentityNetwork(int inputs) {
  NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs.resize(static_cast<std::size_t>(inputs));
  NeuronSpec hidden;
  for (int i = 1; i <= inputs; ++i) {
    hidden.Links.push_back(Link(1.0, 1, static_cast<std::uint16_t>(i)));
  }
  spec.Hidden = {hidden};
  spec.Output = NeuronWith({Link(1.0, 2, 1)});
  return spec;
}

TEST(ForwardPassInputs, UndefinedInputBecomesOneHalfWithoutNoise) {
  TNeuroNet net = Load(IdentityNetwork(1));
  EXPECT_EQ(RunOnce(net, VectorInput({kUndefined})), 0.5);
}

TEST(ForwardPassInputs, ZeroInputBecomesOneHundredthOfItsDraw) {
  TNeuroNet net = Load(IdentityNetwork(1));
  platform::random::Seed(7);
  const double draw = platform::random::Uniform01();
  platform::random::Seed(7);
  const double out = RunOnce(net, VectorInput({0.0}));
  EXPECT_EQ(out, 0.01 * draw);
  EXPECT_GE(out, 0.0);
  EXPECT_LT(out, 0.01);
  EXPECT_EQ(net.InputValues().at(0), out);
}

TEST(ForwardPassInputs, EveryInputConsumesExactlyOneDraw) {
  TNeuroNet net = Load(IdentityNetwork(3));
  platform::random::Seed(11);
  for (int i = 0; i < 3; ++i) platform::random::Uniform01();
  const double fourth = platform::random::Uniform01();

  platform::random::Seed(11);
  const double out = RunOnce(net, VectorInput({1.0, kUndefined, 0.25}));
  EXPECT_EQ(out, 1.75);  // other values pass unchanged
  EXPECT_EQ(platform::random::Uniform01(), fourth);
}

// Zero inputs, except that reading input `failAt` (when not 0) raises an error.
class ZerosInput : public TInputAbstract {
 public:
  ZerosInput(int count, int failAt) : count_(count), failAt_(failAt) {}
  int GetCount() const override { return count_; }
  double GetValue(int I) const override {
    if (I == failAt_) throw std::runtime_error("no value");
    return 0.0;
  }
  std::string GetName(int) const override { return "zero"; }

 private:
  int count_;
  int failAt_;
};

// Input i takes draw i of the sequence, across any number of inputs; an input that cannot be read
// leaves exactly the draws of the inputs before it taken.
TEST(ForwardPassInputs, DrawsFollowTheInputsInOrderAndStopAtAnUnreadableOne) {
  constexpr int kInputs = 150;
  TNeuroNet net = Load(IdentityNetwork(kInputs));
  platform::random::Seed(5);
  std::vector<double> sequence;
  for (int i = 0; i < kInputs + 1; ++i) sequence.push_back(platform::random::Uniform01());

  platform::random::Seed(5);
  RunOnce(net, ZerosInput(kInputs, 0));
  for (int i = 0; i < kInputs; ++i) ASSERT_EQ(net.InputValues().at(i), 0.01 * sequence[i]) << i;
  EXPECT_EQ(platform::random::Uniform01(), sequence[kInputs]);

  for (const int failAt : {1, 2, 64, 65, 66, 128, 150}) {
    platform::random::Seed(5);
    const ZerosInput input(kInputs, failAt);
    net.Input = &input;
    std::vector<double> outputs;
    EXPECT_THROW(net.Compute(outputs), std::runtime_error);
    EXPECT_EQ(platform::random::Uniform01(), sequence[failAt - 1]) << failAt;
  }
}

TEST(ForwardPassInputs, InputNeuronsBeyondTheCountKeepTheEarlierPass) {
  TNeuroNet net = Load(IdentityNetwork(2));
  EXPECT_EQ(RunOnce(net, VectorInput({1.0, 2.0})), 3.0);
  EXPECT_EQ(RunOnce(net, VectorInput({4.0})), 6.0);
}

TEST(ForwardPassInputs, InputNeuronsNeverGivenReadZero) {
  TNeuroNet net = Load(IdentityNetwork(2));
  EXPECT_EQ(RunOnce(net, VectorInput({1.0})), 1.0);
}

TEST(ForwardPassInputs, MoreInputsThanTheNetworkHoldsAreDrawnForAndDropped) {
  TNeuroNet net = Load(IdentityNetwork(2));
  const ConstantInput many(kMaxInputValues + 5, 1.0);
  EXPECT_EQ(RunOnce(net, many), 2.0);
  EXPECT_EQ(net.InputValues().size(), static_cast<std::size_t>(kMaxInputValues));
}

TEST(ForwardPassInputs, NegativeCountGivesNoInputs) {
  TNeuroNet net = Load(IdentityNetwork(1));
  EXPECT_EQ(RunOnce(net, ConstantInput(-3, 1.0)), 0.0);
}

TEST(ForwardPassInputs, NoInputProviderIsAnError) {
  TNeuroNet net = Load(IdentityNetwork(1));
  std::vector<double> outputs;
  EXPECT_THROW(net.Compute(outputs), std::logic_error);
}

TEST(TinyNetwork, GivesThreeEighthsWithTheFlagAndAboutOneQuarterWithout) {
  TNeuroNet net = Load(fixtures::TinyNetwork());
  EXPECT_EQ(RunOnce(net, VectorInput({1.0})), 0.375);
  const double without = RunOnce(net, VectorInput({0.0}));
  EXPECT_GE(without, 0.25);
  EXPECT_LT(without, 0.25125);
}

TEST(ForwardPassLinks, LinkToANeuronNotYetComputedReadsItsPreviousOutput) {
  // Hidden neuron 1 reads hidden neuron 2, which the file gives the output 3.0.
  NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  spec.Hidden = {NeuronWith({Link(1.0, 2, 2)}), NeuronWith({Link(1.0, 1, 1)}, 3.0)};
  spec.Output = NeuronWith({Link(1.0, 2, 1)});
  TNeuroNet net = Load(spec);
  const VectorInput input({5.0});
  EXPECT_EQ(RunOnce(net, input), 3.0);
  EXPECT_EQ(RunOnce(net, input), 5.0);  // now neuron 2 holds the first pass's value
}

TEST(ForwardPassLinks, SelfLinkReadsThePartialSum) {
  NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  spec.Hidden = {NeuronWith({Link(1.0, 1, 1), Link(2.0, 2, 1)})};
  spec.Output = NeuronWith({Link(1.0, 2, 1)});
  TNeuroNet net = Load(spec);
  EXPECT_EQ(RunOnce(net, VectorInput({1.5})), 4.5);  // 1.5, then 1.5 + 2 x 1.5
}

TEST(ForwardPassLinks, LayerCountFiveInTheFileStillGivesThreeLayers) {
  NetworkSpec spec = IdentityNetwork(2);
  spec.LayerCount = 5;
  const TNeuroNet net = Load(spec);
  EXPECT_EQ(net.LayerCount(), 3);
  EXPECT_EQ(net.LayerSize(1), 2);
  EXPECT_EQ(net.LayerSize(2), 1);
  EXPECT_EQ(net.LayerSize(3), 1);
  EXPECT_EQ(net.LayerSize(4), 0);
  EXPECT_EQ(net.LayerSize(5), 0);
}

TEST(ForwardPassLinks, OutputsOfEveryNeuronOfTheLastLayer) {
  TNeuroNet net(2, nullptr);
  const int sizes[] = {2, 3};
  const int capacities[] = {0, 2};
  net.CreateLayers(sizes, capacities);
  net.ActivationKind[2] = 3;
  ASSERT_TRUE(net.AddLink(1, 1, 2, 1, 1.0));
  ASSERT_TRUE(net.AddLink(1, 2, 2, 2, 1.0));
  ASSERT_TRUE(net.AddLink(2, 3, 1, 1, 200.0));  // given from the higher end: turned round
  const VectorInput input({1.0, 2.0});
  net.Input = &input;
  std::vector<double> outputs;
  net.Compute(outputs);
  EXPECT_EQ(outputs, (std::vector<double>{1.0, 2.0, kUndefined}));
}

}  // namespace
}  // namespace natalfit::neural

namespace natalfit::neural {
namespace {

TEST(NetworkCopy, ACopyOfALoadedNetworkRunsLikeAFreshLoadAndSharesNoState) {
  // Hidden neuron 1 reads hidden neuron 2's previous output, so a used network differs from a fresh one.
  NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  spec.Hidden = {NeuronWith({Link(1.0, 2, 2)}), NeuronWith({Link(1.0, 1, 1)}, 3.0)};
  spec.Output = NeuronWith({Link(1.0, 2, 1)});
  const TNeuroNet loaded = Load(spec);
  TNeuroNet used = loaded;
  EXPECT_EQ(RunOnce(used, VectorInput({5.0})), 3.0);
  EXPECT_EQ(RunOnce(used, VectorInput({5.0})), 5.0);
  TNeuroNet fresh = loaded;
  EXPECT_EQ(RunOnce(fresh, VectorInput({5.0})), 3.0);
}

}  // namespace
}  // namespace natalfit::neural
