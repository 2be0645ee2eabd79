// The ".NN1" loader. The file carries no lengths or checksums of its own, so every count, capacity
// and link source is checked against the bytes present and the network's layers before it is
// used; nothing is allocated from a count that has not been checked.
#include <cstring>
#include <string>

#include "neural/network_stream.h"
#include "neural/neuro_net.h"

namespace natalfit::neural {
namespace {

constexpr std::size_t kLinkSize = sizeof(NeuronLink);
constexpr std::size_t kRecordHeadSize = sizeof(NeuronRecordHead);

void CheckCount(NetworkStream& stream, std::size_t offset, const char* name, std::int32_t value) {
  if (value < 0 || value > kMaxLayerSize) {
    stream.Fail(offset, std::string(name) + " " + std::to_string(value) + " outside 0.." +
                            std::to_string(kMaxLayerSize));
  }
}

// Only links in use are checked: those beyond LinkCount are never read by a pass.
void CheckLinkSources(NetworkStream& stream, std::size_t recordOffset, const TNeuro& neuron,
                      const TNeuroNet& net) {
  for (std::int32_t k = 0; k < neuron.LinkCount; ++k) {
    const NeuronLink& link = neuron.Links[static_cast<std::size_t>(k)];
    const std::size_t linkOffset = recordOffset + kRecordHeadSize + static_cast<std::size_t>(k) * kLinkSize;
    const int layer = link.SourceLayer;
    const int index = link.SourceIndex;
    if (layer < 1 || layer > net.LayerCount()) {
      stream.Fail(linkOffset + offsetof(NeuronLink, SourceLayer),
                  "link " + std::to_string(k + 1) + " has source layer " + std::to_string(layer) +
                      " outside 1.." + std::to_string(net.LayerCount()));
    }
    if (index < 1 || index > net.LayerSize(layer)) {
      stream.Fail(linkOffset + offsetof(NeuronLink, SourceIndex),
                  "link " + std::to_string(k + 1) + " has source neuron " + std::to_string(index) +
                      " outside 1.." + std::to_string(net.LayerSize(layer)) + " of layer " + std::to_string(layer));
    }
  }
}

}  // namespace

void TNeuro::LoadFromStream(NetworkStream& stream) {
  const std::size_t offset = stream.Offset();
  NeuronRecordHead head;
  stream.Read(&head, sizeof head, "neuron record");
  if (head.Capacity < 0) {
    stream.Fail(offset + offsetof(NeuronRecordHead, Capacity),
                "negative link capacity " + std::to_string(head.Capacity));
  }
  if (head.LinkCount < 0 || head.LinkCount > head.Capacity) {
    stream.Fail(offset + offsetof(NeuronRecordHead, LinkCount),
                "link count " + std::to_string(head.LinkCount) + " outside 0..capacity " +
                    std::to_string(head.Capacity));
  }
  const auto capacity = static_cast<std::size_t>(head.Capacity);
  if (capacity > stream.Remaining() / kLinkSize) {
    stream.Fail(offset + offsetof(NeuronRecordHead, Capacity),
                "truncated: link capacity " + std::to_string(head.Capacity) + " needs " +
                    std::to_string(capacity * kLinkSize) + " bytes, " + std::to_string(stream.Remaining()) +
                    " left");
  }
  std::vector<NeuronLink> links(capacity);
  stream.Read(links.data(), capacity * kLinkSize, "links");

  Links = std::move(links);
  Capacity = head.Capacity;
  LinkCount = head.LinkCount;
  Output = head.Output;
  NetInput = head.NetInput;
  std::memcpy(Reserved.data(), head.Reserved, Reserved.size());
}

void TNeuroNet::LoadFromFile(const std::filesystem::path& fileName) {
  const std::vector<std::byte> image = ReadFileImage(fileName);
  LoadFromImage(image, fileName.string());
}

void TNeuroNet::LoadFromImage(std::span<const std::byte> image, const std::string& fileName) {
  NetworkStream stream(image, fileName);
  NetworkFileHead head;
  stream.Read(&head, sizeof head, "file head");
  CheckCount(stream, offsetof(NetworkFileHead, InputCount), "input count", head.InputCount);
  CheckCount(stream, offsetof(NetworkFileHead, HiddenCount), "hidden count", head.HiddenCount);
  // Every neuron record has at least its head: a file too short for all of them is refused before
  // any neuron is made.
  const std::size_t neurons = static_cast<std::size_t>(head.InputCount) + static_cast<std::size_t>(head.HiddenCount) + 1;
  if (neurons * kRecordHeadSize > stream.Remaining()) {
    stream.Fail(stream.Offset(), "truncated: " + std::to_string(neurons) + " neuron records need at least " +
                                     std::to_string(neurons * kRecordHeadSize) + " bytes, " +
                                     std::to_string(stream.Remaining()) + " left");
  }

  // The layers are made without links: every link block is replaced by the file's. (Building them
  // fully connected first would only draw random weights that are then thrown away.)
  TNeuroNet net(3, nullptr);
  for (int layer = 2; layer <= kMaxLayers; ++layer) {
    net.ActivationKind[layer] = head.ActivationKinds[layer - 2];
  }
  const int sizes[] = {head.InputCount, head.HiddenCount, 1};
  const int capacities[] = {0, 0, 0};
  net.CreateLayers(sizes, capacities);
  net.layerCapacity_ = {0, 1, head.InputCount, head.HiddenCount, 0, 0};

  for (int layer = 1; layer <= 3; ++layer) {
    for (int index = 1; index <= net.LayerSize(layer); ++index) {
      stream.SetContext("layer " + std::to_string(layer) + ", neuron " + std::to_string(index));
      const std::size_t recordOffset = stream.Offset();
      TNeuro& neuron = net.Neuron(layer, index);
      neuron.LoadFromStream(stream);
      // Layer-1 links are never followed by a pass.
      if (layer >= 2) {
        CheckLinkSources(stream, recordOffset, neuron, net);
      }
    }
  }
  // The link sums stay those of the full connection the layers were built for (inputs, inputs x
  // hidden, hidden); the file's links replace the links but are not counted again.
  net.linkSum_ = {0, head.InputCount, head.InputCount * head.HiddenCount, head.HiddenCount, 0, 0};
  *this = std::move(net);
}

}  // namespace natalfit::neural
