// Byte layouts of the network file (".NN1"): little-endian, packed, read from its start.
//   offset 0   file head (89 bytes)
//   offset 89  one neuron record per neuron: layer 1, then layer 2, then the output neuron;
//              each a record head (44 bytes) followed by Capacity links (21 bytes each).
// A link has the same layout in memory as in the file, so a neuron's link block is read as it stands.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace natalfit::neural {

static_assert(std::endian::native == std::endian::little, "the network file is read as it stands in memory");

#pragma pack(push, 1)

struct NeuronLink {
  double Weight = 0.0;
  double Spare = 0.0;  // carried along, never used
  std::uint8_t Active = 0;  // 0: the link is skipped
  std::uint16_t SourceLayer = 0;  // 1..5
  std::uint16_t SourceIndex = 0;  // 1..12000 within the source layer
};

struct NetworkFileHead {
  std::uint8_t Header[73];  // ignored; the format has no magic number
  std::uint8_t ActivationKinds[4];  // layers 2, 3, 4, 5
  std::int32_t LayerCount;  // ignored: the network always has 3 layers
  std::int32_t InputCount;
  std::int32_t HiddenCount;
};

struct NeuronRecordHead {
  std::int32_t LinkCount;
  std::int32_t Capacity;
  double Output;
  double NetInput;
  std::uint8_t Reserved[20];
};

#pragma pack(pop)

static_assert(sizeof(NeuronLink) == 21);
static_assert(offsetof(NeuronLink, Spare) == 8);
static_assert(offsetof(NeuronLink, Active) == 16);
static_assert(offsetof(NeuronLink, SourceLayer) == 17);
static_assert(offsetof(NeuronLink, SourceIndex) == 19);

static_assert(sizeof(NetworkFileHead) == 89);
static_assert(offsetof(NetworkFileHead, ActivationKinds) == 73);
static_assert(offsetof(NetworkFileHead, LayerCount) == 77);
static_assert(offsetof(NetworkFileHead, InputCount) == 81);
static_assert(offsetof(NetworkFileHead, HiddenCount) == 85);

static_assert(sizeof(NeuronRecordHead) == 44);
static_assert(offsetof(NeuronRecordHead, Capacity) == 4);
static_assert(offsetof(NeuronRecordHead, Output) == 8);
static_assert(offsetof(NeuronRecordHead, NetInput) == 16);
static_assert(offsetof(NeuronRecordHead, Reserved) == 24);

}  // namespace natalfit::neural
