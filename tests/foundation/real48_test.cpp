/*
 * Checks the conversion between double and a six-byte real, first against fixed byte patterns and
 * then with random values. Encoding rounds to 40 significant bits, turns values that are too small
 * into zero, and for those too large either throws or returns the undefined marker, depending on
 * the function called. Decoding is expected to be exact, so any loss arises in encoding.
 */
#include "foundation/real48.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

// The first byte is the exponent with an offset of 129, and the top bit of the last byte is the
// sign. For example, 360 is 1.40625 * 2^8, so the exponent byte is 0x89 and the last byte is
// 0.40625 * 128 = 0x34.
Real48 Bytes(std::uint8_t b0, std::uint8_t b1, std::uint8_t b2, std::uint8_t b3, std::uint8_t b4,
             std::uint8_t b5) {
  return Real48{{b0, b1, b2, b3, b4, b5}};
}

TEST(Real48, EncodesTheReferenceVectors) {
  // The decoded value is listed separately because it differs from the input wherever encoding
  // rounds. The last kept bit of 1.0 is worth 2^-39, so adding 2^-40 is an exact half and rounds
  // up, while adding 2^-41 is dropped. An exponent byte of 0 means zero, which makes 2^-128 the
  // smallest magnitude kept.
  struct Case { double value; Real48 bytes; double decoded; };
  const Case cases[] = {
      {1e10, kUndefinedReal48, 1e10},
      {1.0, Bytes(0x81, 0, 0, 0, 0, 0), 1.0},
      {-1.0, Bytes(0x81, 0, 0, 0, 0, 0x80), -1.0},
      {0.5, Bytes(0x80, 0, 0, 0, 0, 0), 0.5},
      {360.0, Bytes(0x89, 0, 0, 0, 0, 0x34), 360.0},
      {0.0, Bytes(0, 0, 0, 0, 0, 0), 0.0},
      {-0.0, Bytes(0, 0, 0, 0, 0, 0), 0.0},
      // An exact half of the last kept bit rounds away from zero, both signs.
      {1.0 + std::ldexp(1.0, -40), Bytes(0x81, 1, 0, 0, 0, 0), 1.0 + std::ldexp(1.0, -39)},
      {-(1.0 + std::ldexp(1.0, -40)), Bytes(0x81, 1, 0, 0, 0, 0x80), -(1.0 + std::ldexp(1.0, -39))},
      {1.0 + std::ldexp(1.0, -41), Bytes(0x81, 0, 0, 0, 0, 0), 1.0},
      // A mantissa of all ones carries into the exponent.
      {2.0 - std::ldexp(1.0, -45), Bytes(0x82, 0, 0, 0, 0, 0), 2.0},
      {std::ldexp(1.0, -128), Bytes(0x01, 0, 0, 0, 0, 0), std::ldexp(1.0, -128)},
      {std::ldexp(1.0, -129), Bytes(0, 0, 0, 0, 0, 0), 0.0},
      {std::numeric_limits<double>::denorm_min(), Bytes(0, 0, 0, 0, 0, 0), 0.0},
      {std::ldexp(2.0 - std::ldexp(1.0, -39), 126), Bytes(0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F),
       std::ldexp(2.0 - std::ldexp(1.0, -39), 126)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DoubleToReal48(c.value), c.bytes) << c.value;
    EXPECT_EQ(Real48ToDouble(c.bytes), c.decoded) << c.value;  // exact
  }
}

TEST(Real48, OverflowRaisesOrGivesTheUndefinedBytes) {
  const double inf = std::numeric_limits<double>::infinity();
  // The second value is still below 2^127 but has more than 40 one bits, so rounding carries it up
  // to 2^127 and out of range.
  for (const double v : {std::ldexp(1.0, 127), std::ldexp(1.0 - std::ldexp(1.0, -45), 127), 1e39, -1e39, inf, -inf,
                         std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_THROW(DoubleToReal48(v), FloatError) << v;
    EXPECT_EQ(DoubleToReal48OrUndefined(v), kUndefinedReal48) << v;
  }
  EXPECT_EQ(Real48ToDouble(kUndefinedReal48), kUndefined);
}

TEST(Real48, ValuesOfAtMost40SignificantBitsRoundTripExactly) {
  std::mt19937_64 rng(12345);
  for (int i = 0; i < 10000; ++i) {
    // The shift leaves 40 random bits, and setting bit 39 fixes the leading one, so q lies from
    // 2^39 up to just under 2^40.
    const std::uint64_t q = (rng() >> 24) | (std::uint64_t{1} << 39);  // 40 significant bits
    // The exponent runs from -164 to 85, which keeps magnitudes between 2^-125 and 2^125, clear of
    // underflow and overflow.
    const int e = static_cast<int>(rng() % 250) - 125 - 39;
    const double v = std::ldexp(static_cast<double>(q), e) * ((rng() & 1) ? -1.0 : 1.0);
    ASSERT_EQ(Real48ToDouble(DoubleToReal48(v)), v) << v;
  }
}

TEST(Real48, RoundingErrorStaysWithinHalfAUnitOfThe40thBit) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> d(-720.0, 720.0);
  for (int i = 0; i < 10000; ++i) {
    const double v = d(rng);
    if (v == 0.0) continue;
    const double back = Real48ToDouble(DoubleToReal48(v));
    // Half of the last kept bit is 2^-40 of the leading power of two, and that power is never
    // larger than the value itself.
    ASSERT_LE(std::fabs(back - v), std::fabs(v) * std::ldexp(1.0, -40)) << v;  // tolerance 2^-40 relative
  }
}

}  // namespace
}  // namespace natalfit::foundation
