/*
 * Turns the text of a description into a checked NetworkDescription and lays that out as the bytes
 * of a network file. Parsing must come first, because the building step repeats none of the range
 * checks and copies the header on the strength of its length limit. The weights come from one
 * generator in the order in which the links are written, so changing the order of the loops
 * changes the file even for the same seed.
 */
#include "tools/demo_network/network_description.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "neural/neuro_net.h"
#include "neural/network_records.h"

namespace natalfit::tools {
namespace {

// Splitting at whitespace also drops a '\r' at the line's end, so files with Windows line ends
// parse the same way.
std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Converts the whole word or throws. from_chars ignores the locale and stops at the first
// character it cannot use, so "12x" is caught by ptr != end and an overflowing value by ec.
template <typename T>
T Number(const std::string& word, const std::string& where) {
  T value{};
  const char* end = word.data() + word.size();
  const auto [ptr, ec] = std::from_chars(word.data(), end, value);
  if (ec != std::errc() || ptr != end) {
    throw std::runtime_error(where + ": '" + word + "' is not a number");
  }
  // from_chars accepts "inf" and "nan" for floating types, and either would spoil the weights
  // drawn later.
  if constexpr (std::is_floating_point_v<T>) {
    if (!std::isfinite(value)) throw std::runtime_error(where + ": '" + word + "' is not finite");
  }
  return value;
}

// Copies the value's memory as it stands, so the record's layout and the machine's byte order
// become the file's. T must be trivially copyable.
template <typename T>
void Append(std::vector<std::byte>& out, const T& value) {
  const auto* bytes = reinterpret_cast<const std::byte*>(&value);
  out.insert(out.end(), bytes, bytes + sizeof value);
}

}  // namespace

NetworkDescription ParseNetworkDescription(const std::string& text, const std::string& name) {
  NetworkDescription d;
  std::map<std::string, int> seen;
  std::istringstream in(text);
  int lineNumber = 0;
  for (std::string line; std::getline(in, line);) {
    ++lineNumber;
    // Without a '#', find gives npos and substr keeps the whole line. The cut applies to header
    // text too, so a header cannot contain '#'.
    line = line.substr(0, line.find('#'));
    const std::string where = name + ":" + std::to_string(lineNumber);
    std::vector<std::string> words = Words(line);
    if (words.empty()) continue;
    const std::string key = words[0];
    if (seen.count(key)) throw std::runtime_error(where + ": '" + key + "' given twice");
    // Serves two checks: a repeated key is refused, even with the same value, and the loop after
    // the parsing finds required keys that were not given.
    seen[key] = lineNumber;
    const auto expect = [&](std::size_t count) {
      if (words.size() != count + 1) {
        throw std::runtime_error(where + ": '" + key + "' takes " + std::to_string(count) + " value(s)");
      }
    };
    if (key == "header") {
      // The header is cut from the line, not from the words, so its inner spacing survives. For
      // "header  My net " start is 8 and last is 13, which gives the 6 characters "My net".
      const std::size_t start = line.find_first_not_of(" \t", line.find(key) + key.size());
      const std::size_t last = line.find_last_not_of(" \t\r");
      d.Header = start == std::string::npos ? "" : line.substr(start, last - start + 1);
      if (d.Header.size() > sizeof(neural::NetworkFileHead::Header)) {
        throw std::runtime_error(where + ": header longer than 73 characters");
      }
    } else if (key == "inputs" || key == "hidden") {
      expect(1);
      const int count = Number<int>(words[1], where);
      if (count < 1 || count > neural::kMaxLayerSize) {
        throw std::runtime_error(where + ": '" + key + "' outside 1.." + std::to_string(neural::kMaxLayerSize));
      }
      (key == "inputs" ? d.Inputs : d.Hidden) = count;
    } else if (key == "activation") {
      expect(2);
      for (std::size_t i = 0; i < 2; ++i) {
        const int kind = Number<int>(words[i + 1], where);
        if (kind < 0 || kind > 255) throw std::runtime_error(where + ": activation kind outside 0..255");
        d.Activation[i] = static_cast<std::uint8_t>(kind);
      }
    } else if (key == "seed") {
      expect(1);
      d.Seed = Number<std::uint64_t>(words[1], where);
    } else if (key == "input-weights" || key == "output-weights") {
      expect(2);
      const double lo = Number<double>(words[1], where);
      const double hi = Number<double>(words[2], where);
      // Equal bounds are accepted and make every weight of that group the same.
      if (!(lo <= hi)) throw std::runtime_error(where + ": the lower bound is above the upper one");
      if (key == "input-weights") {
        d.InputWeightLo = lo;
        d.InputWeightHi = hi;
      } else {
        d.OutputWeightLo = lo;
        d.OutputWeightHi = hi;
      }
    } else {
      throw std::runtime_error(where + ": unknown key '" + key + "'");
    }
  }
  // "header" is not in this list: a description without it is accepted and leaves the header
  // empty.
  for (const char* key : {"inputs", "hidden", "activation", "seed", "input-weights", "output-weights"}) {
    if (!seen.count(key)) throw std::runtime_error(name + ": '" + key + "' is missing");
  }
  return d;
}

std::vector<std::byte> BuildNetworkImage(const NetworkDescription& d) {
  std::mt19937_64 engine(d.Seed);
  // The top 53 bits scaled to [0, 1): the same on every platform.
  const auto draw = [&engine](double lo, double hi) {
    // Shifting by 11 leaves 53 bits, which a double holds exactly. A shifted value of 2^52 gives
    // 0.5, so bounds -1 and 1 yield 0. std::uniform_real_distribution could not replace this, as
    // the standard leaves its algorithm open.
    return lo + static_cast<double>(engine() >> 11) * 0x1.0p-53 * (hi - lo);
  };
  const auto link = [](double weight, int layer, int index) {
    neural::NeuronLink l;
    l.Weight = weight;
    l.Active = 1;
    l.SourceLayer = static_cast<std::uint16_t>(layer);
    l.SourceIndex = static_cast<std::uint16_t>(index);
    return l;
  };
  const auto neuronHead = [](int links) {
    neural::NeuronRecordHead head{};
    head.LinkCount = links;
    head.Capacity = links;
    return head;
  };

  std::vector<std::byte> out;
  // The zeroed head supplies the padding after a header shorter than its field.
  neural::NetworkFileHead head{};
  std::memcpy(head.Header, d.Header.data(), d.Header.size());
  head.ActivationKinds[0] = d.Activation[0];
  head.ActivationKinds[1] = d.Activation[1];
  head.LayerCount = 3;
  head.InputCount = d.Inputs;
  head.HiddenCount = d.Hidden;
  Append(out, head);
  for (int i = 1; i <= d.Inputs; ++i) Append(out, neuronHead(0));
  // Each neuron's head is followed at once by its links. With 2 inputs and 3 hidden neurons the
  // file holds 2 empty heads, 3 heads with 2 links each, then the output head with 3 links: 9
  // draws in all.
  for (int j = 1; j <= d.Hidden; ++j) {
    Append(out, neuronHead(d.Inputs));
    for (int i = 1; i <= d.Inputs; ++i) Append(out, link(draw(d.InputWeightLo, d.InputWeightHi), 1, i));
  }
  Append(out, neuronHead(d.Hidden));
  // These draws continue the same sequence, so changing the number of inputs changes the output
  // weights as well.
  for (int j = 1; j <= d.Hidden; ++j) Append(out, link(draw(d.OutputWeightLo, d.OutputWeightHi), 2, j));
  return out;
}

}  // namespace natalfit::tools
