/*
 * Pins the rounding, truncating, narrowing and dividing helpers to exact results, with values just
 * inside and just outside the target ranges. Failure is reported by exception: ConversionError
 * when a real does not fit the integer type, FloatError for a zero divisor.
 */
#include "foundation/numeric.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace natalfit::foundation {
namespace {

TEST(Numeric, RoundIsHalvesToEven) {
  struct Case { double x; std::int32_t want; };
  for (const Case c : {Case{0.5, 0}, {1.5, 2}, {2.5, 2}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4999, 2}, {-2.6, -3}}) {
    EXPECT_EQ(Round(c.x), c.want) << c.x;
  }
}

TEST(Numeric, TruncIntAndFracCutTowardZero) {
  EXPECT_EQ(Trunc(-2.7), -2);
  EXPECT_EQ(Trunc(2.7), 2);
  EXPECT_EQ(Int(-2.75), -2.0);
  EXPECT_EQ(Frac(-2.75), -0.75);
  EXPECT_EQ(Frac(kUndefined), 0.0);
}

TEST(Numeric, ConversionOutsideTheTargetRangeRaises) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double x : {1e300, -1e300, 2147483648.0, -2147483649.0, inf, -inf, nan, kUndefined}) {
    EXPECT_THROW(Trunc(x), ConversionError) << x;
  }
  // The fraction is cut before the range counts, so 2147483647.9 still fits while 2147483648.0
  // above does not.
  EXPECT_EQ(Trunc(2147483647.9), 2147483647);
  EXPECT_EQ(Trunc(-2147483648.9), std::numeric_limits<std::int32_t>::min());
  // The undefined marker is 1e10, too large for 32 bits but not for 64, so only the narrower Trunc
  // rejects it.
  EXPECT_EQ(Trunc64(kUndefined), 10000000000LL);
  EXPECT_THROW(Trunc64(9.3e18), ConversionError);
  EXPECT_THROW((CheckedToInt<std::uint8_t>(256.0)), ConversionError);
  EXPECT_THROW((CheckedToInt<std::uint8_t>(-1.0)), ConversionError);
  EXPECT_EQ((CheckedToInt<std::uint8_t>(255.0)), 255);
}

TEST(Numeric, CheckedDivRaisesOnZeroDivisor) {
  EXPECT_THROW(CheckedDiv(1.0, 0.0), FloatError);
  // Negative zero compares equal to zero and must be caught as well.
  EXPECT_THROW(CheckedDiv(1.0, -0.0), FloatError);
  EXPECT_DOUBLE_EQ(CheckedDiv(1.0, 4.0), 0.25);
}

}  // namespace
}  // namespace natalfit::foundation
