// The process-wide random-number generator that the network's forward pass draws from.
// One generator for the whole process, guarded by one mutex, so any thread may draw, seed or
// re-seed at any time. It is not a source of secrets: session identifiers and keys come from the
// operating system's secure source, never from here.
#pragma once

#include <cstdint>
#include <span>

namespace natalfit::platform::random {

// The seed the generator starts with, so that a process that never seeds draws a fixed sequence.
inline constexpr std::uint64_t kDefaultSeed = 0;

// Restarts the sequence: the same seed always gives the same draws.
void Seed(std::uint64_t seed);

// Seeds from the current time (nanosecond resolution), as every new web session does.
void SeedFromClock();

// A real drawn uniformly from [0, 1); 1.0 itself is never returned.
double Uniform01();

// out.size() draws of Uniform01 one after another, taken at once (no other thread draws between
// them).
void FillUniform01(std::span<double> out);

}  // namespace natalfit::platform::random
