// The engine's own sine, cosine and arctangent against the C library's, which lie within half an
// ulp of the true values: ours may differ from them by one ulp at most, in every quadrant, on both
// sides of every reduction anchor and over the range the charts use; the special values behave as
// the C library's.
#include "foundation/trig_kernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>
#include <vector>

#include "tests/fixtures/split_mix.h"

namespace natalfit::foundation {
namespace {

// Distance in ulps between two doubles of the same sign (or both zero).
std::int64_t Ulps(double a, double b) {
  const auto ordered = [](double x) {
    const auto i = std::bit_cast<std::int64_t>(x);
    return i < 0 ? std::numeric_limits<std::int64_t>::min() - i : i;
  };
  const std::int64_t d = ordered(a) - ordered(b);
  return d < 0 ? -d : d;
}

// Arguments around every multiple of pi/4 up to the reduction's range, the points the charts use
// most (degrees to radians of whole and half degrees), and random ones from a fixed generator.
std::vector<double> Arguments() {
  std::vector<double> xs;
  for (int k = -64; k <= 64; ++k) {
    const double m = k * std::numbers::pi / 4;
    for (const double d : {0.0, 1e-12, -1e-12, 1e-6, -1e-6, 0.1, -0.1}) xs.push_back(m + d);
    xs.push_back(std::nextafter(m, 10.0 * m + 1.0));
    xs.push_back(std::nextafter(m, -10.0 * m - 1.0));
  }
  for (int d = -720; d <= 720; ++d) xs.push_back(d * 0.5 * 0.017453292519943295);
  for (const double big : {1e3, 1e5, 1e6, kTrigKernelRange}) {
    xs.push_back(big);
    xs.push_back(-big);
  }
  fixtures::SplitMix64 g(20270105);
  for (int i = 0; i < 200000; ++i) {
    const double u = static_cast<double>(g.Below(1u << 30)) / (1u << 30);
    xs.push_back((u - 0.5) * (i % 10 == 0 ? 2e5 : 20.0));
  }
  return xs;
}

TEST(TrigKernels, SineAndCosineWithinAnUlpOfTheLibrary) {
  std::int64_t worst_sin = 0, worst_cos = 0;
  for (const double x : Arguments()) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << x);
    const double s = Sine(x), c = Cosine(x);
    const CosSinPair p = CosineSine(x);
    ASSERT_EQ(std::bit_cast<std::uint64_t>(p.s), std::bit_cast<std::uint64_t>(s));
    ASSERT_EQ(std::bit_cast<std::uint64_t>(p.c), std::bit_cast<std::uint64_t>(c));
    // Near a zero of the function the relative measure means nothing; there the error is absolute.
    if (std::fabs(std::sin(x)) > 1e-3) {
      worst_sin = std::max(worst_sin, Ulps(s, std::sin(x)));
    } else {
      ASSERT_NEAR(s, std::sin(x), 1e-16 + 2e-16 * std::fabs(x));
    }
    if (std::fabs(std::cos(x)) > 1e-3) {
      worst_cos = std::max(worst_cos, Ulps(c, std::cos(x)));
    } else {
      ASSERT_NEAR(c, std::cos(x), 1e-16 + 2e-16 * std::fabs(x));
    }
  }
  EXPECT_LE(worst_sin, 1);
  EXPECT_LE(worst_cos, 1);
  EXPECT_NEAR(Tangent(0.7), std::tan(0.7), 4e-16);
  EXPECT_NEAR(Tangent(-2.5), std::tan(-2.5), 4e-16);
}

TEST(TrigKernels, SineAndCosineSpecialValues) {
  EXPECT_EQ(std::bit_cast<std::uint64_t>(Sine(0.0)), std::bit_cast<std::uint64_t>(0.0));
  EXPECT_TRUE(std::signbit(Sine(-0.0)));
  EXPECT_EQ(Cosine(0.0), 1.0);
  EXPECT_EQ(Cosine(-0.0), 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  for (const double x : {inf, -inf, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(Sine(x)));
    EXPECT_TRUE(std::isnan(Cosine(x)));
    EXPECT_TRUE(std::isnan(CosineSine(x).s));
  }
  // Beyond the reduction's range the C library's own reduction takes over.
  for (const double x : {1e7, -3e12, 1e300}) {
    EXPECT_EQ(Sine(x), std::sin(x)) << x;
    EXPECT_EQ(Cosine(x), std::cos(x)) << x;
  }
}

TEST(TrigKernels, ArcTangentWithinAnUlpOfTheLibrary) {
  std::vector<double> xs;
  // Both sides of every anchor of the reduction, and the cut where the polynomial alone is used.
  for (const double a : {0x1p-27, 0.4375, 0.6875, 1.1875, 2.4375, 0x1p66}) {
    for (const double x : {a, std::nextafter(a, 0.0), std::nextafter(a, 10 * a), a * 0.99, a * 1.01}) {
      xs.push_back(x);
      xs.push_back(-x);
    }
  }
  fixtures::SplitMix64 g(7);
  for (int i = 0; i < 200000; ++i) {
    const double u = static_cast<double>(g.Below(1u << 30)) / (1u << 30);
    xs.push_back(std::ldexp(u - 0.5, static_cast<int>(g.Below(40)) - 20));
  }
  std::int64_t worst = 0;
  for (const double x : xs) {
    SCOPED_TRACE(testing::Message() << std::hexfloat << x);
    worst = std::max(worst, Ulps(ArcTangent(x), std::atan(x)));
  }
  EXPECT_LE(worst, 1);
  EXPECT_EQ(ArcTangent(1e300), std::atan(1e300));
  EXPECT_EQ(ArcTangent(-std::numeric_limits<double>::infinity()), -std::numbers::pi / 2);
  EXPECT_TRUE(std::signbit(ArcTangent(-0.0)));
  EXPECT_TRUE(std::isnan(ArcTangent(std::numeric_limits<double>::quiet_NaN())));
}

TEST(TrigKernels, ArcTangent2InEveryQuadrant) {
  struct Case {
    double y, x;
  };
  const double inf = std::numeric_limits<double>::infinity();
  const Case cases[] = {{1, 1},     {1, -1},   {-1, -1}, {-1, 1},  {3, 0.5},  {-3, 0.5}, {3, -0.5}, {-3, -0.5},
                        {1e-300, -1}, {-1e-300, -1}, {1e300, 1e-300}, {0.0, -1}, {-0.0, -1}, {0.0, 1}, {1, 0.0},
                        {-1, 0.0}, {inf, 1},  {1, -inf}, {0.0, 0.0}, {-0.0, -0.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.y << ", " << c.x);
    const double want = std::atan2(c.y, c.x), got = ArcTangent2(c.y, c.x);
    EXPECT_EQ(std::signbit(got), std::signbit(want));
    EXPECT_LE(Ulps(got, want), 1);
  }
  EXPECT_TRUE(std::isnan(ArcTangent2(std::numeric_limits<double>::quiet_NaN(), 1.0)));
  fixtures::SplitMix64 g(11);
  std::int64_t worst = 0;
  for (int i = 0; i < 100000; ++i) {
    const double y = static_cast<double>(g.Below(1u << 30)) / (1u << 29) - 1.0;
    const double x = static_cast<double>(g.Below(1u << 30)) / (1u << 29) - 1.0;
    if (y == 0.0 || x == 0.0) continue;
    worst = std::max(worst, Ulps(ArcTangent2(y, x), std::atan2(y, x)));
  }
  EXPECT_LE(worst, 1);
}

}  // namespace
}  // namespace natalfit::foundation
