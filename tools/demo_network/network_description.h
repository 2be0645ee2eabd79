// The readable description of a fully connected 3-layer network and the network file (".NN1") it
// stands for. The weights are not listed: they are drawn from a seeded generator whose sequence is
// fixed by the C++ standard (mt19937_64), so the same description always gives the same file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace natalfit::tools {

struct NetworkDescription {
  std::string Header;  // at most 73 characters, zero-padded in the file
  int Inputs = 0;
  int Hidden = 0;
  std::array<std::uint8_t, 2> Activation{};  // layers 2 and 3
  std::uint64_t Seed = 0;
  double InputWeightLo = 0.0, InputWeightHi = 0.0;    // input -> hidden
  double OutputWeightLo = 0.0, OutputWeightHi = 0.0;  // hidden -> output
};

// Lines of "key values", '#' starts a comment. Raises std::runtime_error naming `name` and the line.
NetworkDescription ParseNetworkDescription(const std::string& text, const std::string& name);

std::vector<std::byte> BuildNetworkImage(const NetworkDescription& description);

}  // namespace natalfit::tools
