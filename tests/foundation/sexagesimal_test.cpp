/*
 * Checks the conversion between decimal units and a packed notation whose decimals hold two digits
 * of minutes and two of seconds, and then the change between 24-hour and 12-hour clock times in
 * that notation. Values too large to convert, infinities and NaN must raise ConversionError in
 * both directions.
 */
#include "foundation/sexagesimal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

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
