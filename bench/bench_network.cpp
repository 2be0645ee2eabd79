// Cost of the network's forward pass and of loading a network file image, against a plain
// multiply-add loop over the same number of weights measured in the same run.
//   build/bench/bench_network
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "neural/neuro_net.h"
#include "platform/random/random.h"
#include "tests/fixtures/network_file_writer.h"

namespace {

using natalfit::neural::TInputAbstract;
using natalfit::neural::TNeuroNet;

// Every fourth input occurs, like a person's event flags.
class FlagInput : public TInputAbstract {
 public:
  explicit FlagInput(int count) : count_(count) {}
  int GetCount() const override { return count_; }
  double GetValue(int I) const override { return I % 4 == 0 ? 1.0 : 0.0; }
  std::string GetName(int) const override { return "flag"; }

 private:
  int count_;
};

// Builds a network in which each hidden neuron links to every input and the output links to every
// hidden neuron. Input and hidden numbers in the links count from 1.
natalfit::fixtures::NetworkSpec FullyConnectedSpec(int inputs, int hidden) {
  using natalfit::fixtures::Link;
  natalfit::fixtures::NetworkSpec spec;
  spec.ActivationKinds = {0, 3, 0, 0};
  spec.Inputs.resize(static_cast<std::size_t>(inputs));
  for (int j = 0; j < hidden; ++j) {
    natalfit::fixtures::NeuronSpec neuron;
    for (int i = 1; i <= inputs; ++i) {
      // The weights cycle through seven values from -0.03 to 0.03; for i = 1 and j = 0 the result
      // is 0.01 * (1 - 3) = -0.02.
      neuron.Links.push_back(Link(0.01 * ((i + j) % 7 - 3), 1, static_cast<std::uint16_t>(i)));
    }
    spec.Hidden.push_back(neuron);
  }
  for (int j = 1; j <= hidden; ++j) {
    spec.Output.Links.push_back(Link(0.1, 2, static_cast<std::uint16_t>(j)));
  }
  return spec;
}

void BM_ForwardPass(benchmark::State& state) {
  const int inputs = static_cast<int>(state.range(0));
  const int hidden = static_cast<int>(state.range(1));
  TNeuroNet net;
  net.LoadFromImage(natalfit::fixtures::NetworkImage(FullyConnectedSpec(inputs, hidden)), "bench.NN1");
  const FlagInput input(inputs);
  // The network is given only a pointer, so input must outlive the Compute calls below.
  net.Input = &input;
  // A fixed seed starts each run from the same sequence of draws.
  natalfit::platform::random::Seed(1);
  std::vector<double> outputs;
  for (auto _ : state) {
    net.Compute(outputs);
    benchmark::DoNotOptimize(outputs.data());
  }
  // One link per input and hidden pair plus one per hidden neuron: 40 inputs and 10 hidden give
  // 410, 500 and 50 give 25050.
  state.counters["links"] = inputs * hidden + hidden;
}

// The least a pass must do: one multiply-add per link and one draw per input.
void BM_ReferenceMultiplyAdd(benchmark::State& state) {
  const auto inputs = static_cast<std::size_t>(state.range(0));
  const auto hidden = static_cast<std::size_t>(state.range(1));
  std::vector<double> weights(inputs * hidden, 0.01);
  std::vector<double> values(inputs, 1.0);
  for (auto _ : state) {
    for (std::size_t i = 0; i < inputs; ++i) {
      // The draw stays inside the timed loop because the forward pass is charged for its draws as
      // well.
      values[i] = 0.01 * natalfit::platform::random::Uniform01();
    }
    double out = 0.0;
    for (std::size_t j = 0; j < hidden; ++j) {
      double sum = 0.0;
      // Weights lie row by row, one row of inputs per hidden neuron, so the inner loop walks
      // memory in order.
      for (std::size_t i = 0; i < inputs; ++i) sum += weights[j * inputs + i] * values[i];
      out += sum;
    }
    benchmark::DoNotOptimize(out);
  }
}

void BM_LoadImage(benchmark::State& state) {
  // The image is built once outside the timed loop. The network is created and destroyed inside
  // it, so its allocations count as part of loading.
  const auto image = natalfit::fixtures::NetworkImage(
      FullyConnectedSpec(static_cast<int>(state.range(0)), static_cast<int>(state.range(1))));
  for (auto _ : state) {
    TNeuroNet net;
    net.LoadFromImage(image, "bench.NN1");
    benchmark::DoNotOptimize(net.LayerSize(1));
  }
  // Total bytes are the image size times the iterations, from which the library reports a
  // throughput.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.size()));
}

// Arguments are inputs, then hidden neurons. The three benchmarks use the same pairs, so a forward
// pass can be set against the reference of equal size.
BENCHMARK(BM_ForwardPass)->Args({40, 10})->Args({500, 50});
BENCHMARK(BM_ReferenceMultiplyAdd)->Args({40, 10})->Args({500, 50});
BENCHMARK(BM_LoadImage)->Args({40, 10})->Args({500, 50});

}  // namespace

BENCHMARK_MAIN();
