/*
 * Builds a layered network link by link and runs it forward in two ways. TNeuroNet::Compute works
 * in the neurons themselves, so the outputs it leaves can be read by the next pass. NetworkPass
 * lays the same network out once as flat slots and links and keeps the outputs in a
 * NetworkPassState, which Start must fill before the first Compute. Both take inputs through
 * ReadInputs, which uses up random draws, and give results through ReportedOutput, so a change to
 * the arithmetic of one belongs in the other too.
 */
#include "neural/neuro_net.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

#include "foundation/numeric.h"
#include "platform/random/random.h"

namespace natalfit::neural {

using foundation::kUndefined;

double RandomBetween(double Lo, double Hi) { return Lo + platform::random::Uniform01() * (Hi - Lo); }

// Kinds 1 and 2 use the tangent of the logistic curve at 0, so kind 2 changes over without a jump:
// both halves give 0.5 there with slope 0.25. The straight part has no ceiling: a net input of 4
// gives 1.5. A kind above 2 passes the net input through.
double Activate(std::uint8_t kind, double netInput) {
  const auto logistic = [](double x) { return 1.0 / (1.0 + std::exp(-1.0 * x)); };
  switch (kind) {
    case 0:
      return logistic(netInput);
    case 1:
      return 0.25 * netInput + 0.5;
    case 2:
      return netInput >= 0.0 ? 0.25 * netInput + 0.5 : logistic(netInput);
    default:
      return netInput;
  }
}

TNeuro::TNeuro(int capacity) { AllocLinks(capacity); }

// The old links are dropped, not moved over. LinkCount is cut to the new capacity but not reset: 5
// links in use and a new capacity of 8 leave it at 5, now over blank links, which a pass skips
// because their Active is 0.
void TNeuro::AllocLinks(int count) {
  if (count < 0) {
    throw std::invalid_argument("negative link capacity " + std::to_string(count));
  }
  Links.assign(static_cast<std::size_t>(count), NeuronLink{});
  Capacity = count;
  LinkCount = std::min(LinkCount, Capacity);
}

void TNeuro::FreeLinks() {
  Links = {};
  Capacity = 0;
  LinkCount = 0;
}

TNeuroNet::TNeuroNet(int layerCount, const TInputAbstract* input) : Input(input) { SetLayerCount(layerCount); }

void TNeuroNet::SetLayerCount(int count) {
  if (count < 1 || count > kMaxLayers) {
    throw std::out_of_range("layer count " + std::to_string(count) + " outside 1.." + std::to_string(kMaxLayers));
  }
  layerCount_ = count;
}

void TNeuroNet::CheckLayer(int layer) const {
  if (layer < 1 || layer > kMaxLayers) {
    throw std::out_of_range("layer " + std::to_string(layer) + " outside 1.." + std::to_string(kMaxLayers));
  }
}

TNeuro& TNeuroNet::Neuron(int layer, int index) {
  return const_cast<TNeuro&>(static_cast<const TNeuroNet&>(*this).Neuron(layer, index));
}

const TNeuro& TNeuroNet::Neuron(int layer, int index) const {
  CheckLayer(layer);
  if (index < 1 || index > layerSize_[layer]) {
    throw std::out_of_range("neuron " + std::to_string(index) + " outside layer " + std::to_string(layer) +
                            " of " + std::to_string(layerSize_[layer]) + " neurons");
  }
  return neurons_[layer][static_cast<std::size_t>(index - 1)];
}

void TNeuroNet::Clear() {
  for (int layer = 1; layer <= kMaxLayers; ++layer) {
    neurons_[layer] = {};
    layerSize_[layer] = 0;
  }
}

void TNeuroNet::CreateLayers(std::span<const int> sizes, std::span<const int> capacities) {
  const auto layers = static_cast<std::size_t>(layerCount_);
  if (sizes.size() < layers || capacities.size() < layers) {
    throw std::invalid_argument("CreateLayers needs a size and a capacity for each of " +
                                std::to_string(layerCount_) + " layers");
  }
  // All sizes and capacities are checked before Clear, so a refused call leaves the existing
  // neurons in place.
  for (std::size_t i = 0; i < layers; ++i) {
    if (sizes[i] < 0 || sizes[i] > kMaxLayerSize) {
      throw std::out_of_range("layer size " + std::to_string(sizes[i]) + " outside 0.." +
                              std::to_string(kMaxLayerSize));
    }
    if (capacities[i] < 0) {
      throw std::out_of_range("negative link capacity " + std::to_string(capacities[i]));
    }
  }
  Clear();
  for (int layer = 1; layer <= layerCount_; ++layer) {
    const auto i = static_cast<std::size_t>(layer - 1);
    neurons_[layer].assign(static_cast<std::size_t>(sizes[i]), TNeuro(capacities[i]));
    layerSize_[layer] = sizes[i];
    layerCapacity_[layer] = capacities[i];
  }
}

// Takes a snapshot: AddLink does not update the sums, so links added later are missing until the
// next call. Inactive links within LinkCount are counted too.
void TNeuroNet::CountLinks() {
  for (int layer = 1; layer <= kMaxLayers; ++layer) {
    int sum = 0;
    if (layer <= layerCount_) {
      for (const TNeuro& neuron : neurons_[layer]) {
        sum += neuron.LinkCount;
      }
    }
    linkSum_[layer] = sum;
  }
}

// A link is stored in the neuron of the higher layer, whichever way round it is given: AddLink(3,
// 1, 2, 4, w) gives neuron 1 of layer 3 a link from neuron 4 of layer 2. False means the block is
// full and nothing was stored. Duplicates are not looked for; two links from one source add up in
// a pass.
bool TNeuroNet::AddLink(int SrcLayer, int SrcIndex, int DstLayer, int DstIndex, double Weight) {
  if (SrcLayer == 1 && DstLayer == 1) {
    TNeuro& input = Neuron(1, SrcIndex);
    // The block may be empty or full; counting past it would let a pass read beyond the block.
    if (input.LinkCount >= input.Capacity) {
      return false;
    }
    ++input.LinkCount;
    input.Links[0].Weight = Weight;
    return true;
  }
  if (SrcLayer > DstLayer) {
    std::swap(SrcLayer, DstLayer);
    std::swap(SrcIndex, DstIndex);
  }
  Neuron(SrcLayer, SrcIndex);  // the source must exist: a pass reads it
  TNeuro& target = Neuron(DstLayer, DstIndex);
  if (target.LinkCount >= target.Capacity) {
    return false;
  }
  NeuronLink& link = target.Links[static_cast<std::size_t>(target.LinkCount)];
  link.Weight = Weight;
  link.SourceLayer = static_cast<std::uint16_t>(SrcLayer);
  link.SourceIndex = static_cast<std::uint16_t>(SrcIndex);
  link.Active = 1;
  ++target.LinkCount;
  return true;
}

// Each capacity is exactly the number of links the loops add to a neuron, so no AddLink here is
// refused. With 3 inputs, 2 hidden neurons and 1 output the layers get 3, 6 and 2 links, for 11
// draws. The loop order decides which draw becomes which weight.
void TNeuroNet::BuildFullyConnected(int hidden, int outputs) {
  if (Input == nullptr) {
    throw std::logic_error("BuildFullyConnected needs an input provider");
  }
  const int inputs = Input->GetCount();
  const int sizes[] = {inputs, hidden, outputs};
  const int capacities[] = {1, inputs, hidden};
  SetLayerCount(3);
  CreateLayers(sizes, capacities);
  for (int i = 1; i <= inputs; ++i) {
    AddLink(1, i, 1, i, RandomBetween(-0.4, 0.4));
  }
  for (int i = 1; i <= inputs; ++i) {
    for (int j = 1; j <= hidden; ++j) {
      AddLink(1, i, 2, j, RandomBetween(-0.4, 0.4));
    }
  }
  for (int i = 1; i <= hidden; ++i) {
    for (int j = 1; j <= outputs; ++j) {
      AddLink(2, i, 3, j, RandomBetween(-0.4, 0.4));
    }
  }
  CountLinks();
}

namespace {

// Reads the `count` inputs of `input` with their noise: input I (1-based) goes to into[I-1] when
// I <= into.size(), the rest are drawn for and dropped. An undefined value becomes 0.5 and a zero
// one a hundredth of its draw.
void ReadInputs(const TInputAbstract& input, int count, std::span<double> into) {
  // Every input consumes one draw, whether or not it is used, in input order; the draws of a block
  // of inputs are taken at once, after its values, and an input whose value cannot be read
  // leaves the draws of the inputs before it taken.
  constexpr int kBlock = 64;
  std::array<double, kBlock> values;
  std::array<double, kBlock> draws;
  for (int first = 1; first <= count; first += kBlock) {
    const int n = std::min(kBlock, count - first + 1);
    for (int k = 0; k < n; ++k) {
      try {
        values[static_cast<std::size_t>(k)] = input.GetValue(first + k);
      } catch (...) {
        // If input 70 raises, the first block has taken 64 draws and k is 5 here, so 69 are gone,
        // as if each had been drawn singly after its value.
        platform::random::FillUniform01(std::span<double>(draws.data(), static_cast<std::size_t>(k)));
        throw;
      }
    }
    platform::random::FillUniform01(std::span<double>(draws.data(), static_cast<std::size_t>(n)));
    for (int k = 0; k < n; ++k) {
      const auto i = static_cast<std::size_t>(first + k);
      double value = values[static_cast<std::size_t>(k)];
      if (value == kUndefined) {
        value = 0.5;
      }
      // A zero input with a draw of 0.37 becomes 0.0037, so two passes over the same inputs can
      // differ slightly unless the random sequence repeats.
      if (value == 0.0) {
        value = 0.01 * draws[static_cast<std::size_t>(k)];
      }
      if (i <= into.size()) {
        into[i - 1] = value;
      }
    }
  }
}

// Exactly 100 and -100 are still reported. Only the reported copy is replaced; the neuron keeps
// its raw output, which links may read in a later pass.
double ReportedOutput(double value) {
  return (!std::isfinite(value) || std::fabs(value) > 100.0) ? kUndefined : value;
}

}  // namespace

void TNeuroNet::Compute(std::vector<double>& outputs) {
  if (Input == nullptr) {
    throw std::logic_error("the network has no input provider");
  }
  const int count = std::max(0, Input->GetCount());
  const int kept = std::min(count, kMaxInputValues);
  // The buffer grows but does not shrink: after a pass with 5 inputs, one with 3 leaves values 4
  // and 5 as they were.
  if (inputValues_.size() < static_cast<std::size_t>(kept)) {
    inputValues_.resize(static_cast<std::size_t>(kept), 0.0);
  }
  ReadInputs(*Input, count, std::span<double>(inputValues_.data(), static_cast<std::size_t>(kept)));

  // Input neurons beyond the provider's count keep the values of an earlier pass.
  std::vector<TNeuro>& inputLayer = neurons_[1];
  for (std::size_t j = 0; j < inputLayer.size(); ++j) {
    inputLayer[j].Output = j < inputValues_.size() ? inputValues_[j] : 0.0;
  }

  for (int layer = 2; layer <= layerCount_; ++layer) {
    const std::uint8_t kind = ActivationKind[layer];
    for (TNeuro& neuron : neurons_[layer]) {
      // The sum grows in Output itself: a link to a neuron not yet computed in this pass reads its
      // previous output, and a link to the neuron itself reads the partial sum.
      neuron.Output = 0.0;
      const auto used = std::min(static_cast<std::size_t>(std::max(neuron.LinkCount, 0)), neuron.Links.size());
      for (std::size_t k = 0; k < used; ++k) {
        const NeuronLink& link = neuron.Links[k];
        if (link.Active != 0) {
          const int sourceLayer = link.SourceLayer;
          const int sourceIndex = link.SourceIndex;
          // A source outside the network raises its error through Neuron.
          const bool inside = sourceLayer >= 1 && sourceLayer <= kMaxLayers && sourceIndex >= 1 &&
                              sourceIndex <= layerSize_[static_cast<std::size_t>(sourceLayer)];
          const TNeuro& source = inside ? neurons_[static_cast<std::size_t>(sourceLayer)]
                                                  [static_cast<std::size_t>(sourceIndex - 1)]
                                        : Neuron(sourceLayer, sourceIndex);
          // Link order matters when a neuron links to itself: a first link of weight 0.5 to an
          // output of 2.0 makes the sum 1.0, then a self link of weight 3 adds 3 x 1.0, giving
          // 4.0.
          neuron.Output += link.Weight * source.Output;
        }
      }
      neuron.NetInput = neuron.Output;
      neuron.Output = Activate(kind, neuron.NetInput);
    }
  }

  const std::vector<TNeuro>& last = neurons_[layerCount_];
  outputs.resize(last.size());
  for (std::size_t j = 0; j < last.size(); ++j) {
    const double value = last[j].Output;
    outputs[j] = ReportedOutput(value);
  }
}

// Copies what it needs, so later changes to `net` do not reach the pass. Slots run layer by layer,
// then come separate ones for the reported outputs: layers of 3, 2 and 1 neurons start at slots 0,
// 3 and 5, slot 6 holds the reported output, and start_ has 7 values.
NetworkPass::NetworkPass(const TNeuroNet& net) {
  // Every layer has its place in the state, those above the layer count too: a link may read them.
  std::array<std::size_t, kMaxLayers + 1> first{};
  std::size_t slots = 0;
  for (int layer = 1; layer <= kMaxLayers; ++layer) {
    first[static_cast<std::size_t>(layer)] = slots;
    slots += net.neurons_[static_cast<std::size_t>(layer)].size();
  }
  if (slots > std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("the network has too many neurons for its pass");
  }
  inputCount_ = net.neurons_[1].size();
  lastSlot_ = first[static_cast<std::size_t>(net.layerCount_)];
  lastCount_ = net.neurons_[static_cast<std::size_t>(net.layerCount_)].size();
  start_.reserve(slots + lastCount_);
  for (std::size_t j = 0; j < inputCount_; ++j) {
    start_.push_back(j < net.inputValues_.size() ? net.inputValues_[j] : 0.0);
  }
  for (int layer = 2; layer <= kMaxLayers; ++layer) {
    for (const TNeuro& neuron : net.neurons_[static_cast<std::size_t>(layer)]) {
      start_.push_back(neuron.Output);
    }
  }
  start_.resize(slots + lastCount_, 0.0);

  for (int layer = 2; layer <= net.layerCount_; ++layer) {
    const auto& neurons = net.neurons_[static_cast<std::size_t>(layer)];
    for (std::size_t j = 0; j < neurons.size(); ++j) {
      const TNeuro& neuron = neurons[j];
      Neuron laid{};
      laid.Slot = static_cast<std::uint32_t>(first[static_cast<std::size_t>(layer)] + j);
      laid.FirstLink = static_cast<std::uint32_t>(links_.size());
      laid.Kind = net.ActivationKind[static_cast<std::size_t>(layer)];
      const auto used = std::min(static_cast<std::size_t>(std::max(neuron.LinkCount, 0)), neuron.Links.size());
      for (std::size_t k = 0; k < used; ++k) {
        const NeuronLink& link = neuron.Links[k];
        // Dropped before its source is looked at, so an inactive link with a source outside the
        // network raises nothing, as in TNeuroNet::Compute.
        if (link.Active == 0) {
          continue;
        }
        net.Neuron(link.SourceLayer, link.SourceIndex);  // a source outside the network raises here
        const auto source = static_cast<std::uint32_t>(first[link.SourceLayer] + link.SourceIndex - 1u);
        laid.ReadsItself = laid.ReadsItself || source == laid.Slot;
        links_.push_back(Link{link.Weight, source});
      }
      if (links_.size() > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("the network has too many links for its pass");
      }
      laid.EndLink = static_cast<std::uint32_t>(links_.size());
      neurons_.push_back(laid);
    }
  }
}

// Also gives Values its size, which Compute relies on without checking. Calling it again puts the
// state back to the network as it was copied.
void NetworkPass::Start(NetworkPassState& state) const { state.Values = start_; }

// Changes nothing in the pass itself, so one pass can serve several states. If an input raises,
// the blocks read before it are already in the state.
std::span<const double> NetworkPass::Compute(const TInputAbstract& input, NetworkPassState& state) const {
  double* const out = state.Values.data();
  // The input neurons' outputs are the input values themselves; those not given keep theirs.
  ReadInputs(input, std::max(0, input.GetCount()), std::span<double>(out, inputCount_));
  const Link* const links = links_.data();
  for (const Neuron& neuron : neurons_) {
    double sum = 0.0;
    if (neuron.ReadsItself) {
      // The sum grows in the neuron's own output, which its link to itself reads.
      double& partial = out[neuron.Slot];
      partial = 0.0;
      for (std::uint32_t k = neuron.FirstLink; k < neuron.EndLink; ++k) {
        partial += links[k].Weight * out[links[k].Source];
      }
      sum = partial;
    } else {
      for (std::uint32_t k = neuron.FirstLink; k < neuron.EndLink; ++k) {
        sum += links[k].Weight * out[links[k].Source];
      }
    }
    out[neuron.Slot] = Activate(neuron.Kind, sum);
  }
  // Reported values have their own slots so that the raw outputs stay for links that read them in
  // the next pass. The returned span points into `state` and is overwritten by its next pass.
  double* const reported = out + start_.size() - lastCount_;
  for (std::size_t j = 0; j < lastCount_; ++j) {
    reported[j] = ReportedOutput(out[lastSlot_ + j]);
  }
  return {reported, lastCount_};
}

}  // namespace natalfit::neural
