#include "foundation/sexagesimal.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

constexpr double kTol = 1e-12;

TEST(Sexagesimal, DegMinToDecimal) {
  struct Case { double x, want; };
  // Minutes above 59 are accepted and carried: 12.75 is 12 + 75/60 = 13.25. An input below half of
  // 0.0001 becomes 0, and the undefined marker passes through unchanged.
  for (const Case c : {Case{40.43, 40.0 + 43.0 / 60}, {-74.0030, -(74.0 + 30.0 / 3600)}, {0.0001, 1.0 / 3600},
                       {12.75, 13.25}, {0.0, 0.0}, {-0.00004, 0.0}, {5.4530, 5.0 + 45.0 / 60 + 30.0 / 3600},
                       {kUndefined, kUndefined}}) {
    // The tolerance is absolute up to 1 and grows with the expected value beyond that, which the
    // 1e10 case needs.
    EXPECT_NEAR(DegMinToDecimal(c.x), c.want, kTol * std::max(1.0, std::fabs(c.want))) << c.x;
  }
}

TEST(Sexagesimal, DecimalToDegMin) {
  struct Case { double x, want; };
  // 12.5166 has 30 minutes and 59.76 seconds; the seconds round to 60 and stay in their place,
  // giving 12.3060. By contrast, 23.99999999 is already 24 after the first rounding.
  for (const Case c : {Case{40.716666667, 40.43}, {12.5166, 12.3060}, {23.99999999, 24.0}, {-5.75, -5.45},
                       {-74.008333333, -74.0030}, {0.0, 0.0}, {1.0 / 3600, 0.0001}}) {
    EXPECT_NEAR(DecimalToDegMin(c.x), c.want, kTol * std::max(1.0, std::fabs(c.want))) << c.x;
  }
}

TEST(Sexagesimal, RoundTripStaysWithinTheFirstRounding) {
  // The input is first taken to 0.0001 of a unit (0.18 s), then to whole seconds (0.5 s).
  for (double x = -30.0; x <= 30.0; x += 0.0123457) {
    EXPECT_NEAR(DegMinToDecimal(DecimalToDegMin(x)), x, 0.68 / 3600 + 1e-12) << x;
  }
}

TEST(Sexagesimal, HugeValuesRaiseInsteadOfOverflowing) {
  for (const double x : {1e300, -1e300, 1e15, std::nan(""), HUGE_VAL}) {
    EXPECT_THROW(DegMinToDecimal(x), ConversionError) << x;
    EXPECT_THROW(DecimalToDegMin(x), ConversionError) << x;
  }
}

// X x 10000 is formed and rounded in extended precision, so a five-decimal input whose double
// lies just above a half rounds up (0.00005 is 5.0000000000000002e-5: one second, not 0). The
// expected values come from the exact product rounded to a 64-bit mantissa.
TEST(Sexagesimal, TheTenThousandthsAreRoundedInExtendedPrecision) {
  struct Case { double x, want; };
  for (const Case c : {Case{0.00005, 1.0 / 3600}, {0.00025, 3.0 / 3600}, {0.00035, 3.0 / 3600},
                       {10.18125, 10 + 18.0 / 60 + 13.0 / 3600}, {33.44555, 33 + 44.0 / 60 + 55.0 / 3600},
                       {28.11465, 28 + 11.0 / 60 + 47.0 / 3600}}) {
    EXPECT_NEAR(DegMinToDecimal(c.x), c.want, kTol * std::max(1.0, c.want)) << c.x;
    EXPECT_NEAR(DegMinToDecimal(-c.x), -c.want, kTol * std::max(1.0, c.want)) << -c.x;
  }
  for (const Case c : {Case{0.00095, 0.0003}, {10.18125, 10.1053}, {14.02295, 14.0122}, {26.64985, 26.3860},
                       {12.81875, 12.4907}}) {
    EXPECT_NEAR(DecimalToDegMin(c.x), c.want, kTol * std::max(1.0, c.want)) << c.x;
    EXPECT_NEAR(DecimalToDegMin(-c.x), -c.want, kTol * std::max(1.0, c.want)) << -c.x;
  }
}

// The units of 0.0001 come from the double product wherever it provably rounds as the extended one;
// at decimal halves and a few units in the last place either side of them, and at random values, the
// results equal those of units taken in extended precision alone, bit for bit.
TEST(Sexagesimal, TheDoubleProductNeverRoundsOtherwiseThanTheExtendedOne) {
  const auto extended_units = [](double x) {
    const long double product = std::nearbyint(static_cast<long double>(x) * 10000.0L);
    const auto n = static_cast<std::int64_t>(std::fabs(product));
    return product < 0 ? -n : n;
  };
  const auto decimal = [&](double x) {
    const std::int64_t n = extended_units(x), a = n < 0 ? -n : n;
    const double v = static_cast<double>(a / 10000) + static_cast<double>(a / 100 % 100) / 60.0 +
                     static_cast<double>(a % 100) / 3600.0;
    return n < 0 ? -v : v;
  };
  std::vector<double> xs;
  for (std::int64_t k = 0; k < 4000000; k += 997) {
    double half = (static_cast<double>(k) + 0.5) / 10000.0;
    for (int i = 0; i < 4; ++i) half = std::nextafter(half, 0.0);
    for (int i = 0; i < 9; ++i, half = std::nextafter(half, 1e300)) xs.push_back(half);
  }
  std::uint64_t state = 7;
  for (int i = 0; i < 100000; ++i) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    xs.push_back(static_cast<double>(state >> 11) * 0x1p-53 * 1000.0 - 500.0);
  }
  for (const double x : xs) {
    for (const double v : {x, -x}) {
      // DegMinToDecimal is exact arithmetic on the units, so equal units give equal bits.
      ASSERT_EQ(std::bit_cast<std::uint64_t>(DegMinToDecimal(v)), std::bit_cast<std::uint64_t>(decimal(v))) << v;
    }
  }
}

// The negative edge of the 64-bit range: the double product of -922337203685477.625 and 10000
// rounds to exactly -2^63, whose magnitude no 64-bit integer holds.
TEST(Sexagesimal, TheNegativeEdgeOfTheIntegerRangeRaises) {
  for (const double x : {-922337203685477.625, -922337203685478.0}) {
    EXPECT_THROW(DegMinToDecimal(x), ConversionError) << x;
    EXPECT_THROW(DecimalToDegMin(x), ConversionError) << x;
  }
  EXPECT_NEAR(DegMinToDecimal(-922337203685477.5), -(922337203685477.0 + 50.0 / 60), 1.0);
}

TEST(TwelveHourClock, BothWays) {
  struct Case { double hours; std::uint8_t pm; double h; };
  // The hour after midnight reads 12 with pm 0, and the hour after noon reads 12 with pm 1.
  for (const Case c : {Case{0.30, 0, 12.30}, {12.30, 1, 12.30}, {13.15, 1, 1.15}, {23.59, 1, 11.59}, {11.0, 0, 11.0}}) {
    // No case expects 9 or -1, so outputs left unwritten are noticed.
    std::uint8_t pm = 9;
    double h = -1;
    HourTo12(c.hours, pm, h);
    EXPECT_EQ(pm, c.pm) << c.hours;
    EXPECT_NEAR(h, c.h, 1e-12) << c.hours;
    EXPECT_NEAR(HourTo24(pm, h), c.hours, 1e-12) << c.hours;
  }
  EXPECT_NEAR(HourTo24(0, 12.30), 0.30, 1e-12);
  EXPECT_NEAR(HourTo24(1, 1.15), 13.15, 1e-12);
}

}  // namespace
}  // namespace natalfit::foundation
