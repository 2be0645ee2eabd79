// The network file (".NN1"): any bytes either load into a network that computes, or are refused
// with the format error; never an access outside the image or a network that cannot run.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <vector>

#include "foundation/numeric.h"
#include "fuzz/fuzz_support.h"
#include "neural/network_input.h"
#include "neural/neuro_net.h"

namespace {

// Every input on, so that every link that the file declares is followed.
class AllOn : public natalfit::neural::TInputAbstract {
 public:
  explicit AllOn(int count) : count_(count) {}
  int GetCount() const override { return count_; }
  double GetValue(int) const override { return 1.0; }
  std::string GetName(int) const override { return "in"; }

 private:
  int count_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  neural::TNeuroNet net;
  try {
    net.LoadFromImage(std::as_bytes(std::span(data, size)), "fuzz.NN1");
  } catch (const foundation::Error&) {
    return 0;
  }
  if (net.LayerCount() != 3) fuzz::Finding("a loaded network has other than three layers");
  // The pass laid out for sharing runs as the network itself, pass after pass (the second reads
  // what the first left behind).
  const neural::NetworkPass pass(net);
  neural::NetworkPassState state;
  pass.Start(state);
  const AllOn input(net.LayerSize(1));
  net.Input = &input;
  for (int k = 0; k < 2; ++k) {
    std::vector<double> outputs;
    net.Compute(outputs);
    if (outputs.size() != static_cast<std::size_t>(net.LayerSize(net.LayerCount()))) {
      fuzz::Finding("the pass gave another number of outputs than the last layer has");
    }
    const std::span<const double> shared = pass.Compute(input, state);
    if (shared.size() != outputs.size() ||
        std::memcmp(shared.data(), outputs.data(), outputs.size() * sizeof(double)) != 0) {
      fuzz::Finding("the laid-out pass gave other outputs than the network");
    }
  }
  return 0;
}
