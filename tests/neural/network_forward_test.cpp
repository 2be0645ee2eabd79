/*
 * Runs small networks forward and compares their outputs with values worked out by hand. A test
 * usually describes a network as a NetworkSpec, turns it into a file image and loads it;
 * activation kind 3 passes a neuron's sum on unchanged, so the link arithmetic shows directly in
 * the result. Zero inputs take noise from a shared random generator, so tests seed it, note the
 * draws, seed it again and run. Later tests hold NetworkPass, which keeps a run's changing values
 * in a NetworkPassState, to the results of TNeuroNet::Compute.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/numeric.h"
#include "neural/neuro_net.h"
#include "platform/random/random.h"
#include "tests/fixtures/network_file_writer.h"
#include "tests/fixtures/split_mix.h"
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

// The network is given a pointer to the input, so a temporary passed here is gone once the
// caller's statement ends. Another Compute needs a new Input first, which calling this function
// again provides. at(0) throws on an empty result, because EXPECT_EQ does not stop the function.
double RunOnce(TNeuroNet& net, const TInputAbstract& input) {
  net.Input = &input;
  std::vector<double> outputs;
  net.Compute(outputs);
  EXPECT_EQ(outputs.size(), 1u);
  return outputs.at(0);
}

// One input, one hidden neuron, one output neuron; the input is 1.0 so no noise is drawn into it.
struct ForwardCase {
  // Becomes part of the gtest test name, so it must be unique in the table and hold letters,
  // digits and underscores.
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
  // The first entry belongs to the hidden layer and the second to the output layer. In the
  // logistic rows the other layer has kind 3, so one function is seen alone.
  spec.ActivationKinds = {c.hiddenKind, c.outputKind, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  // Link takes the weight, then the source layer and the neuron within it, both counted from 1.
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

// With input 1.0 the hidden sum equals the input weight. At 2.0, kind 0 gives about 0.8808 and
// kind 1 gives 1.0; at -2.0 they give about 0.1192 and 0.0. Kind 2 follows kind 1 at zero and
// above and kind 0 below zero, while 3 and 255 pass the sum on. The last rows fix the output
// range: exactly 100 and -100 are kept, but 150, -150, NaN and infinity become kUndefined.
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

// One input, two hidden neurons of which the first reads the second (output 3.0 in the file, so
// before the second is computed in a pass), and an output that reads the second.
NetworkSpec ReadsANeuronNotYetComputed() {
  NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  spec.Hidden = {NeuronWith({Link(1.0, 2, 2)}), NeuronWith({Link(1.0, 1, 1)}, 3.0)};
  // The output reads hidden neuron 1, so a pass returns whatever neuron 1 took from neuron 2.
  spec.Output = NeuronWith({Link(1.0, 2, 1)});
  return spec;
}

// The result is the plain sum of the inputs: one hidden neuron links to each with weight 1.0 and
// the output copies that neuron. Inputs 1.0 and 2.0 give 3.0.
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
  // Seeding twice with the same value lets the test see the draw that the pass will take.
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
  // None of these inputs takes noise, yet each uses up a draw, or the next draw would not be the
  // fourth. The sum is 1.0 + 0.5 + 0.25.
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
    // Inputs are numbered from 1, so a failAt of 0 matches none of them.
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
    // With failAt 65, inputs 1 to 64 have taken sequence[0] to sequence[63], so the next draw must
    // be sequence[64]. A pass that took draws ahead without giving them back would fail here.
    EXPECT_EQ(platform::random::Uniform01(), sequence[failAt - 1]) << failAt;
  }
}

TEST(ForwardPassInputs, InputNeuronsBeyondTheCountKeepTheEarlierPass) {
  TNeuroNet net = Load(IdentityNetwork(2));
  EXPECT_EQ(RunOnce(net, VectorInput({1.0, 2.0})), 3.0);
  // Input 1 becomes 4.0 and input 2 still holds 2.0 from the first pass, which gives 6.0.
  EXPECT_EQ(RunOnce(net, VectorInput({4.0})), 6.0);
}

TEST(ForwardPassInputs, InputNeuronsNeverGivenReadZero) {
  TNeuroNet net = Load(IdentityNetwork(2));
  EXPECT_EQ(RunOnce(net, VectorInput({1.0})), 1.0);
}

TEST(ForwardPassInputs, MoreInputsThanTheNetworkHoldsAreDrawnForAndDropped) {
  TNeuroNet net = Load(IdentityNetwork(2));
  // Two limits apply: the two input neurons take one value each, giving 2.0, and InputValues stops
  // at kMaxInputValues entries.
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
  // Raising the input from 0 to 1 moves the output by about 0.125, from 0.25 to 0.375. A zero
  // input becomes noise below 0.01, which at that slope adds less than 0.00125.
  EXPECT_LT(without, 0.25125);
}

TEST(ForwardPassLinks, LinkToANeuronNotYetComputedReadsItsPreviousOutput) {
  // Hidden neuron 1 reads hidden neuron 2, which the file gives the output 3.0.
  TNeuroNet net = Load(ReadsANeuronNotYetComputed());
  const VectorInput input({5.0});
  EXPECT_EQ(RunOnce(net, input), 3.0);
  EXPECT_EQ(RunOnce(net, input), 5.0);  // now neuron 2 holds the first pass's value
}

TEST(ForwardPassLinks, SelfLinkReadsThePartialSum) {
  NetworkSpec spec;
  spec.ActivationKinds = {3, 3, 0, 0};
  spec.Inputs = {NeuronSpec{}};
  // Link order matters: the link to the input comes first, so the self link already finds 1.5 as
  // the neuron's value.
  spec.Hidden = {NeuronWith({Link(1.0, 1, 1), Link(2.0, 2, 1)})};
  spec.Output = NeuronWith({Link(1.0, 2, 1)});
  TNeuroNet net = Load(spec);
  EXPECT_EQ(RunOnce(net, VectorInput({1.5})), 4.5);  // 1.5, then 1.5 + 2 x 1.5
}

TEST(ForwardPassLinks, LayerCountFiveInTheFileStillGivesThreeLayers) {
  NetworkSpec spec = IdentityNetwork(2);
  // This count disagrees with the layers described. The loaded network has the input, hidden and
  // output layers, and LayerSize answers 0 for a number beyond them.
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
  // Input 1.0 times 200.0 is above the limit of 100, so the third output is undefined while the
  // other two keep their values.
  EXPECT_EQ(outputs, (std::vector<double>{1.0, 2.0, kUndefined}));
}

}  // namespace
}  // namespace natalfit::neural

namespace natalfit::neural {
namespace {

TEST(NetworkCopy, ACopyOfALoadedNetworkRunsLikeAFreshLoadAndSharesNoState) {
  // Hidden neuron 1 reads hidden neuron 2's previous output, so a used network differs from a fresh one.
  const TNeuroNet loaded = Load(ReadsANeuronNotYetComputed());
  TNeuroNet used = loaded;
  EXPECT_EQ(RunOnce(used, VectorInput({5.0})), 3.0);
  EXPECT_EQ(RunOnce(used, VectorInput({5.0})), 5.0);
  // The copy `used` now holds 5.0 in hidden neuron 2. If copies shared their neurons, this one
  // would give 5.0 instead of 3.0.
  TNeuroNet fresh = loaded;
  EXPECT_EQ(RunOnce(fresh, VectorInput({5.0})), 3.0);
}

}  // namespace
}  // namespace natalfit::neural

// ---- the pass laid out once, with the state of a run kept apart ----------------------------------

namespace natalfit::neural {
namespace {

// Inputs of any count with ones, zeros (drawn for), undefined values and others.
class MixedInput : public TInputAbstract {
 public:
  MixedInput(int count, std::uint64_t seed) {
    fixtures::SplitMix64 random(seed);
    for (int i = 0; i < count; ++i) {
      const double choices[] = {0.0, 1.0, kUndefined, -0.75, 2.5};
      values_.push_back(choices[random.Below(5)]);
    }
  }
  int GetCount() const override { return static_cast<int>(values_.size()); }
  double GetValue(int I) const override { return values_.at(static_cast<std::size_t>(I - 1)); }
  std::string GetName(int) const override { return "mixed"; }

 private:
  std::vector<double> values_;
};

// Any layer count and sizes, links from anywhere in the network (later neurons, the neuron itself,
// higher layers), inactive ones, link counts beyond the block or negative, stored outputs.
TNeuroNet RandomNetwork(fixtures::SplitMix64& random) {
  const int layers = 1 + static_cast<int>(random.Below(kMaxLayers));
  TNeuroNet net(layers, nullptr);
  std::vector<int> sizes, capacities;
  for (int layer = 1; layer <= layers; ++layer) {
    sizes.push_back(1 + static_cast<int>(random.Below(7)));
    capacities.push_back(static_cast<int>(random.Below(9)));
  }
  net.CreateLayers(sizes, capacities);
  for (int layer = 2; layer <= kMaxLayers; ++layer) {
    net.ActivationKind[static_cast<std::size_t>(layer)] = static_cast<std::uint8_t>(random.Below(4));
  }
  // Gives a number from -span to span in steps of span / 1000: a draw of 0 gives -span, 1000 gives
  // 0 and 2000 gives span.
  const auto real = [&random](double span) { return (static_cast<double>(random.Below(2001)) / 1000.0 - 1.0) * span; };
  for (int layer = 1; layer <= layers; ++layer) {
    for (int index = 1; index <= net.LayerSize(layer); ++index) {
      TNeuro& neuron = net.Neuron(layer, index);
      neuron.Output = real(3.0);
      neuron.NetInput = real(3.0);
      for (NeuronLink& link : neuron.Links) {
        link.Weight = real(1.5);
        link.Active = random.Below(5) == 0 ? 0 : 1;
        link.SourceLayer = static_cast<std::uint16_t>(1 + random.Below(layers));
        link.SourceIndex = static_cast<std::uint16_t>(1 + random.Below(net.LayerSize(link.SourceLayer)));
        if (random.Below(6) == 0) {
          link.SourceLayer = static_cast<std::uint16_t>(layer);
          link.SourceIndex = static_cast<std::uint16_t>(index);
        }
      }
      // The count runs from -1 to Capacity + 1: with capacity 4 the draw is 0 to 6 and the count
      // -1 to 5.
      neuron.LinkCount = static_cast<std::int32_t>(random.Below(neuron.Capacity + 3)) - 1;
    }
  }
  return net;
}

// Differs from == in two ways: 0.0 and -0.0 do not match, while a NaN matches a NaN with the same
// bits.
bool SameBits(double a, double b) { return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b); }

// Pass after pass, a run of the laid-out pass gives the outputs, the draws and the neurons' state of
// the network computing itself, including a network that had run passes before it was laid out.
TEST(NetworkPass, RunsPassAfterPassAsTheNetworkItself) {
  fixtures::SplitMix64 random(2024);
  for (int n = 0; n < 300; ++n) {
    TNeuroNet net = RandomNetwork(random);
    if (n % 3 == 0) {
      const MixedInput before(net.LayerSize(1) + 1, random.Next());
      net.Input = &before;
      std::vector<double> ignored;
      net.Compute(ignored);
      // The input `before` ends with this block, so the pointer to it must not stay behind.
      net.Input = nullptr;
    }
    const NetworkPass pass(net);
    NetworkPassState state;
    pass.Start(state);
    for (int k = 0; k < 4; ++k) {
      // Fewer inputs than the input layer has, as many, and more.
      const MixedInput input(std::max(0, net.LayerSize(1) + static_cast<int>(random.Below(5)) - 2), random.Next());
      const std::uint64_t seed = random.Next();
      platform::random::Seed(seed);
      net.Input = &input;
      std::vector<double> expected;
      net.Compute(expected);
      const double nextDraw = platform::random::Uniform01();
      // Both runs must start from the same seed. Comparing the draw that follows each one shows
      // whether they took equally many.
      platform::random::Seed(seed);
      const std::span<const double> outputs = pass.Compute(input, state);
      EXPECT_EQ(platform::random::Uniform01(), nextDraw) << n;
      ASSERT_EQ(outputs.size(), expected.size()) << n;
      for (std::size_t j = 0; j < outputs.size(); ++j) {
        EXPECT_TRUE(SameBits(outputs[j], expected[j])) << n << " pass " << k << " output " << j;
      }
      // Values is a flat list of the neurons, layer by layer: with layers of 2 and 3 neurons,
      // neuron 1 of layer 2 sits in slot 2.
      std::size_t slot = 0;
      for (int layer = 1; layer <= kMaxLayers; ++layer) {
        for (int index = 1; index <= net.LayerSize(layer); ++index, ++slot) {
          ASSERT_LT(slot, state.Values.size());
          EXPECT_TRUE(SameBits(state.Values[slot], net.Neuron(layer, index).Output))
              << n << " pass " << k << " neuron " << layer << "," << index;
        }
      }
    }
    net.Input = nullptr;
  }
}

TEST(NetworkPass, AStateIsTheRunsOwnAndStartsAsTheNetworkWasLaidOut) {
  // Hidden neuron 1 reads hidden neuron 2's previous output (3.0 in the file).
  TNeuroNet net = Load(ReadsANeuronNotYetComputed());
  const NetworkPass pass(net);
  net.Neuron(2, 2).Output = 7.0;  // the pass keeps the network as it was laid out
  NetworkPassState first, second;
  pass.Start(first);
  pass.Start(second);
  EXPECT_EQ(pass.Compute(VectorInput({5.0}), first)[0], 3.0);
  EXPECT_EQ(pass.Compute(VectorInput({5.0}), first)[0], 5.0);
  // The state `second` still starts from 3.0 although `first` has run twice; a shared state would
  // give 5.0 here.
  EXPECT_EQ(pass.Compute(VectorInput({6.0}), second)[0], 3.0);
  // The state `first` returns the 5.0 left by its own previous pass, not the 6.0 that `second`
  // received.
  EXPECT_EQ(pass.Compute(VectorInput({6.0}), first)[0], 5.0);
  EXPECT_EQ(pass.Compute(VectorInput({6.0}), second)[0], 6.0);
  NetworkPassState again;
  pass.Start(again);
  EXPECT_EQ(pass.Compute(VectorInput({5.0}), again)[0], 3.0);
}

TEST(NetworkPass, ALinkFromOutsideTheNetworkIsRefusedAsThePassWouldRefuseIt) {
  TNeuroNet net = Load(IdentityNetwork(2));
  net.Neuron(2, 1).Links[1].SourceIndex = 3;
  const VectorInput input({1.0, 1.0});
  net.Input = &input;
  std::vector<double> outputs;
  EXPECT_THROW(net.Compute(outputs), std::out_of_range);
  // The constructor checks the links, so a bad source index shows up before a run is started.
  EXPECT_THROW(NetworkPass{net}, std::out_of_range);
  net.Neuron(2, 1).Links[1].Active = 0;
  // The index 3 is still past the two input neurons, but an inactive link is no reason to refuse
  // the network.
  EXPECT_NO_THROW(NetworkPass{net});
}

}  // namespace
}  // namespace natalfit::neural
