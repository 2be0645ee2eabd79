/*
 * Checks the random generator that Seed, Uniform01, FillUniform01 and SeedFromClock share across
 * the process. Draw advances it, so a test seeds it before drawing and repeats a sequence by
 * seeding again with the same number.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "platform/random/random.h"

namespace natalfit::platform::random {
namespace {

std::vector<double> Draw(int count) {
  std::vector<double> draws;
  for (int i = 0; i < count; ++i) draws.push_back(Uniform01());
  return draws;
}

TEST(SharedRandom, SameSeedSameSequenceOtherSeedOtherSequence) {
  Seed(123);
  const std::vector<double> first = Draw(100);
  Seed(123);
  EXPECT_EQ(Draw(100), first);
  Seed(124);
  EXPECT_NE(Draw(100), first);
}

TEST(SharedRandom, AFilledBlockHoldsTheNextDrawsInOrder) {
  Seed(9);
  const std::vector<double> one_by_one = Draw(201);
  Seed(9);
  // Draw took 201 values: the block must match the first 200, and the Uniform01 after it the last.
  std::vector<double> block(200);
  FillUniform01(block);
  EXPECT_EQ(block, std::vector<double>(one_by_one.begin(), one_by_one.end() - 1));
  EXPECT_EQ(Uniform01(), one_by_one.back());
  FillUniform01({});
}

TEST(SharedRandom, DrawsLieInTheHalfOpenUnitInterval) {
  Seed(1);
  for (double r : Draw(100000)) {
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
  }
}

TEST(SharedRandom, ConcurrentDrawsNeitherLoseNorRepeatAnyDraw) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 20000;
  Seed(99);
  std::vector<double> expected = Draw(kThreads * kPerThread);

  Seed(99);
  // Sized before the threads start, so each thread writes to its own element and no lock is
  // needed.
  std::vector<std::vector<double>> perThread(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&perThread, t] { perThread[static_cast<std::size_t>(t)] = Draw(kPerThread); });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<double> all;
  for (const auto& draws : perThread) all.insert(all.end(), draws.begin(), draws.end());
  // Threads interleave differently from run to run, so the draws are compared without regard to
  // order.
  std::sort(all.begin(), all.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(all, expected);
}

TEST(SharedRandom, ClockSeedsDiffer) {
  SeedFromClock();
  const std::vector<double> first = Draw(4);
  // Lets the clock move on, or both seeds could be the same.
  std::this_thread::sleep_for(std::chrono::microseconds(10));
  SeedFromClock();
  EXPECT_NE(Draw(4), first);
}

}  // namespace
}  // namespace natalfit::platform::random
