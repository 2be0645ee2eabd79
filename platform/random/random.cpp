#include "platform/random/random.h"

#include <chrono>
#include <mutex>
#include <random>

namespace natalfit::platform::random {
namespace {

struct SharedGenerator {
  std::mutex mutex;
  std::mt19937_64 engine{kDefaultSeed};
};

SharedGenerator& Shared() {
  static SharedGenerator shared;
  return shared;
}

// Spreads nearby clock readings over the whole seed space (SplitMix64 finaliser), so that two
// sessions started a few nanoseconds apart do not start from related states.
std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

}  // namespace

void Seed(std::uint64_t seed) {
  SharedGenerator& g = Shared();
  std::lock_guard lock(g.mutex);
  g.engine.seed(seed);
}

void SeedFromClock() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const auto ticks = static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count());
  Seed(Mix(ticks));
}

namespace {

// The top 53 bits scaled by 2^-53: exactly representable, at most 1 - 2^-53.
double ToUnit(std::uint64_t bits) { return static_cast<double>(bits >> 11) * 0x1.0p-53; }

}  // namespace

double Uniform01() {
  SharedGenerator& g = Shared();
  std::uint64_t bits;
  {
    std::lock_guard lock(g.mutex);
    bits = g.engine();
  }
  return ToUnit(bits);
}

void FillUniform01(std::span<double> out) {
  SharedGenerator& g = Shared();
  std::lock_guard lock(g.mutex);
  for (double& r : out) r = ToUnit(g.engine());
}

}  // namespace natalfit::platform::random
