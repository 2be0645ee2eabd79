// A layered feed-forward network whose neurons hold explicit links (weight, source layer and source
// index), its file loader and its forward pass. Layers and neurons are numbered from 1, as in the
// network file.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "neural/network_input.h"
#include "neural/network_records.h"

namespace natalfit::neural {

class NetworkStream;

inline constexpr int kMaxLayers = 5;
inline constexpr int kMaxLayerSize = 12000;
// Prepared input values kept by the forward pass; inputs beyond them cannot reach any neuron.
inline constexpr int kMaxInputValues = 48000;

// Lo + R x (Hi - Lo) with R drawn from [0, 1) by the shared generator.
double RandomBetween(double Lo, double Hi);

// The output of a neuron whose layer has activation `kind`, for the weighted sum `netInput`:
// 0 logistic, 1 linear 0.25x + 0.5, 2 linear for x >= 0 and logistic below, any other identity.
double Activate(std::uint8_t kind, double netInput);

class TNeuro {
 public:
  // A neuron with no links in use and a zero-filled block of `capacity` links.
  explicit TNeuro(int capacity = 0);

  // Replaces the block by a zero-filled one of `count` links.
  void AllocLinks(int count);
  void FreeLinks();
  // Reads one neuron record. Its link count and capacity are checked against each other and
  // against the bytes left before the block is allocated; the link sources are not checked here.
  void LoadFromStream(NetworkStream& stream);

  // Links 1..LinkCount (Links[0..LinkCount-1]) are in use; Capacity is the size of the block.
  std::vector<NeuronLink> Links;
  std::int32_t LinkCount = 0;
  std::int32_t Capacity = 0;
  double Output = 0.0;
  double NetInput = 0.0;
  std::array<std::uint8_t, 20> Reserved{};
};

// A pass leaves every neuron's output behind and a link to a neuron later in the pass reads that
// earlier output, so results depend on the passes a network has run: give each request a network
// of its own (loaded anew, or a copy of one loaded once; copies are deep), or share one NetworkPass
// with a state of its own. One thread at a time.
class TNeuroNet {
 public:
  // `input` is borrowed, never freed by the network, and may be null until a pass needs it.
  explicit TNeuroNet(int layerCount = 3, const TInputAbstract* input = nullptr);

  // Replaces the network by the one in a ".NN1" file: always 3 layers of InputCount, HiddenCount
  // and 1 neurons. The file is checked in full; on any error (foundation::IoError when it cannot
  // be read, foundation::FormatError naming the file and the offset when it is malformed) the
  // network is left as it was. Afterwards the network has no input provider.
  void LoadFromFile(const std::filesystem::path& fileName);
  // The same from a file image already in memory; `fileName` only names it in errors.
  void LoadFromImage(std::span<const std::byte> image, const std::string& fileName);

  void SetLayerCount(int count);
  // Replaces every layer: layer L of 1..LayerCount gets sizes[L-1] neurons with link capacity
  // capacities[L-1].
  void CreateLayers(std::span<const int> sizes, std::span<const int> capacities);
  void Clear();
  void CountLinks();
  // Links neuron (SrcLayer, SrcIndex) into neuron (DstLayer, DstIndex), always from the lower layer
  // to the higher; false when the target's block is full. A link from layer 1 to layer 1 only counts
  // one more link on the input neuron and sets the weight of its first link.
  bool AddLink(int SrcLayer, int SrcIndex, int DstLayer, int DstIndex, double Weight);
  // Three layers of GetCount() inputs, `hidden` and `outputs` neurons, each linked to every
  // neuron of the layer below with a weight drawn from [-0.4, 0.4).
  void BuildFullyConnected(int hidden, int outputs);
  // The forward pass over the current input provider. outputs[J-1] receives the output of neuron J
  // of the last layer; an output beyond +-100 or not finite is reported as foundation::kUndefined.
  void Compute(std::vector<double>& outputs);

  TNeuro& Neuron(int layer, int index);
  const TNeuro& Neuron(int layer, int index) const;

  int LayerCount() const { return layerCount_; }
  int LayerSize(int layer) const { return layerSize_.at(layer); }
  int LayerCapacity(int layer) const { return layerCapacity_.at(layer); }
  int LinkSum(int layer) const { return linkSum_.at(layer); }
  // Input I of the last pass at InputValues()[I-1]; inputs never given read as 0.0.
  const std::vector<double>& InputValues() const { return inputValues_; }

  // ActivationKind[L] for the layers L = 2..5; slots 0 and 1 are unused.
  std::array<std::uint8_t, kMaxLayers + 1> ActivationKind{0, 0, 0, 1, 0, 0};
  const TInputAbstract* Input = nullptr;

 private:
  friend class NetworkPass;
  void CheckLayer(int layer) const;

  int layerCount_ = 3;
  // Indexed by layer number; index 0 is unused.
  std::array<std::vector<TNeuro>, kMaxLayers + 1> neurons_;
  std::array<int, kMaxLayers + 1> layerSize_{};
  std::array<int, kMaxLayers + 1> layerCapacity_{};
  std::array<int, kMaxLayers + 1> linkSum_{};
  std::vector<double> inputValues_;
};

// What a run of a NetworkPass keeps between its passes: the output of every neuron of layers 1 to
// 5, in order, then the outputs of the last pass as Compute gives them.
struct NetworkPassState {
  std::vector<double> Values;
};

// The forward pass of a network, laid out once for reading only: each neuron of layers 2 and up
// in pass order with its links in use (weight and the place of the source's output). It holds no
// pass's state, so any number of runs compute with one at once, on any threads, each with a
// NetworkPassState of its own. A run started with Start gives the bits, the draws and the errors of
// TNeuroNet::Compute on a copy of the network made when the pass was laid out, pass after pass;
// what a pass keeps of the network (its neurons' outputs) is the run's, never the pass's.
class NetworkPass {
 public:
  // A link in use whose source is outside the network (a pass of it would raise
  // std::out_of_range) is refused with that error here; a loaded network has none.
  explicit NetworkPass(const TNeuroNet& net);

  // The state of a fresh copy of the network: its neurons' outputs as the network held them, and
  // no input given yet.
  void Start(NetworkPassState& state) const;
  // One pass over `input` (the draws and errors of TNeuroNet::Compute): the outputs of the last
  // layer, an output beyond +-100 or not finite as foundation::kUndefined, valid until the next
  // pass with `state`. `state` must come from Start of this pass.
  std::span<const double> Compute(const TInputAbstract& input, NetworkPassState& state) const;

 private:
  struct Link {
    double Weight;
    std::uint32_t Source;  // index of the source's output in the state
  };
  struct Neuron {
    std::uint32_t Slot;  // index of its output in the state
    std::uint32_t FirstLink;
    std::uint32_t EndLink;
    std::uint8_t Kind;
    bool ReadsItself;  // a link to itself reads the partial sum
  };

  std::vector<Link> links_;
  std::vector<Neuron> neurons_;
  // The outputs of every neuron as laid out; an input neuron's is the network's input value of its
  // last pass (0.0 for one never given), which is what a pass that is not given it reads.
  std::vector<double> start_;
  std::size_t inputCount_ = 0;
  std::size_t lastSlot_ = 0;
  std::size_t lastCount_ = 0;
};

}  // namespace natalfit::neural
