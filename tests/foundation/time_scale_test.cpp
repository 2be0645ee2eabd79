/*
 * Pins the conversions between calendar dates and t, the time in centuries of 36525 days since JD
 * 2415020, in both directions, mostly against known Julian days and by round trips. The Delta T
 * cases compare the result with table rows and with a polynomial computed here. The person cases
 * carry local time through its zone to t and back into a record. Exact comparisons stand where no
 * rounding is tolerated, the others allow a stated error.
 */
#include "foundation/time_scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "foundation/constants.h"
#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

// Both are in the unit of t, so a DeltaT result divided by kSecond reads in seconds.
constexpr double kDay = DAY;
constexpr double kSecond = SECOND;

// The inverse of the scale of t: t = 1 gives 2451545, which is 2000-01-01 12:00.
double Jd(double t) { return t * 36525 + 2415020; }

// Day 0 is the last day of the month before. The skipped days of October 1582 count as Julian
// until the 14th reaches 24:00, where the result drops back ten days to 2299160.5.
TEST(DateToT, KnownMoments) {
  // h is in decimal hours, not hours and minutes: 19.44 / 24 = 0.81 of a day, which takes JD
  // 2436115.5 to 2436116.31.
  struct Case { std::int32_t y, m, d; double h, jd; };
  // Tolerance 1e-8 days (about 1 ms).
  for (const Case c : {Case{1900, 1, 0, 12.0, 2415020.0}, {1899, 12, 31, 12.0, 2415020.0}, {2000, 1, 1, 12.0, 2451545.0},
                       {1582, 10, 4, 0.0, 2299159.5}, {1582, 10, 15, 0.0001, 2299160.5 + 0.0001 / 24},
                       {1582, 10, 15, 0.0, 2299160.5}, {1582, 10, 14, 23.9999, 2299169.5 + 23.9999 / 24},
                       {1582, 10, 14, 24.0, 2299160.5}, {1600, 3, 1, 0.0, 2305507.5}, {1, 1, 1, 0.0, 1721423.5},
                       {-1, 12, 31, 0.0, 1721422.5}, {-4713, 1, 1, 12.0, 0.0}, {1957, 10, 4, 19.44, 2436116.31},
                       {2024, 2, 29, 6.0, 2460369.75}}) {
    EXPECT_NEAR(Jd(DateToT(c.y, c.m, c.d, c.h)), c.jd, 1e-8) << c.y << "-" << c.m << "-" << c.d << " " << c.h;
  }
  EXPECT_EQ(DateToT(2000, 1, 1, 12.0), 1.0);
  EXPECT_EQ(DateToT(1900, 1, 0, 12.0), 0.0);
}

// 1582-10-15 0:00 is the first Gregorian instant: JD 2299160.5, the moment right after 1582-10-04
// 24:00 of the Julian calendar, not the Julian reading of the date ten days later.
TEST(DateToT, TheFirstGregorianMidnightIsGregorian) {
  const double first = DateToT(1582, 10, 15, 0.0);
  EXPECT_NEAR(Jd(first), 2299160.5, 1e-8);
  EXPECT_EQ(first, DateToT(1582, 10, 4, 24.0));
  EXPECT_EQ(first, DateToT(1582, 10, 14, 24.0));
  const double second = 1.0 / 3600 / 24 / 36525;  // in centuries
  // A second is about 3.2e-10 centuries, so a tolerance of 1e-15 shows that time runs on evenly
  // across the switch on both sides.
  EXPECT_NEAR(DateToT(1582, 10, 15, 1.0 / 3600) - first, second, 1e-15);
  EXPECT_NEAR(first - DateToT(1582, 10, 4, 24.0 - 1.0 / 3600), second, 1e-15);
}

TEST(DateToT, YearMinusOneAndZeroAreBothOneBc) {
  EXPECT_EQ(DateToT(-1, 3, 1, 0.0), DateToT(0, 3, 1, 0.0));
  std::int32_t y, m, d;
  double h, packed;
  TToDate(DateToT(0, 3, 1, 6.0), y, m, d, h, packed);
  // Year 0 is accepted as input but comes back as -1.
  EXPECT_EQ(y, -1);
}

// With no year 0 in the results, -1 and -5 are leap years, since they stand for 0 and -4 in a
// count that has one. 1900 has no February 29, and -5000 and -20000 lie before JD 0.
TEST(TToDate, RoundTripAcrossLeapDaysTheSwitchAndBc) {
  struct Case { std::int32_t y, m, d; double h; };
  for (const Case c : {Case{2000, 2, 29, 13.5}, {1900, 2, 28, 23.0}, {1900, 3, 1, 0.25}, {1582, 10, 4, 12.0},
                       {1582, 10, 15, 0.0}, {1582, 10, 15, 0.5}, {-1, 1, 1, 0.0}, {-1, 12, 31, 18.0}, {-1, 2, 29, 1.0}, {-5, 2, 29, 2.0}, {-2, 3, 1, 1.0},
                       {-500, 7, 15, 3.75}, {-4713, 1, 1, 12.0}, {-5000, 6, 1, 8.0}, {-20000, 12, 31, 20.0},
                       {1, 1, 1, 0.0}, {2100, 12, 31, 23.5}, {9999, 12, 31, 0.0}}) {
    // No case expects these start values, so an output left unwritten fails the comparison.
    std::int32_t y = 0, m = 0, d = 0;
    double h = -1, packed = -1;
    TToDate(DateToT(c.y, c.m, c.d, c.h), y, m, d, h, packed);
    EXPECT_EQ(y, c.y) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(m, c.m) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_EQ(d, c.d) << c.y << "-" << c.m << "-" << c.d;
    EXPECT_NEAR(h, c.h, 1e-6) << c.y << "-" << c.m << "-" << c.d;  // about 4 ms
  }
}

TEST(TToDate, UndefinedAndMidnight) {
  std::int32_t y, m, d;
  double h, packed;
  // The undefined marker gives 0:00 on day 1 of month 1 of year 1 instead of an error.
  TToDate(kUndefined, y, m, d, h, packed);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(h, 0.0);
  EXPECT_EQ(packed, 0.0);

  // A tenth of a second before midnight, h is about 23.99997 and the day must stay the 16th. Only
  // the packed time rounds up, and it does so without carrying into the date.
  TToDate(DateToT(1990, 5, 17, 0.0) - 0.1 / 86400 / 36525, y, m, d, h, packed);
  EXPECT_EQ(d, 16);
  EXPECT_LT(h, 24.0);
  EXPECT_NEAR(h, 24.0, 1e-4);     // 0.36 s
  EXPECT_NEAR(packed, 24.0, 1e-12);  // the rounding of the packed time reaches 24.0000
}

TEST(TToDate, AbsurdMomentsRaiseInsteadOfOverflowing) {
  std::int32_t y, m, d;
  double h, packed;
  EXPECT_THROW(TToDate(1e300, y, m, d, h, packed), ConversionError);
  // Comparisons with NaN are false, so a plain "too large" check would let it through.
  EXPECT_THROW(TToDate(std::nan(""), y, m, d, h, packed), ConversionError);
}

// The bracket is in minutes, as kDay / 1440 is one minute; 29 seconds are then taken off.
double ExpectedPolynomial(double t) { return (0.41 + 1.2053 * t + 0.4992 * t * t) * kDay / 1440 - 29 * kSecond; }

TEST(DeltaT, TableAndPolynomial) {
  const double t1950 = DateToT(1950, 1, 1, 0.0);  // 1950.0 exactly is t = 0.5
  EXPECT_NEAR(DeltaT(0.5) / kSecond, 29.0, 1e-9);
  EXPECT_NEAR(DeltaT(t1950) / kSecond, 29.0, 0.01);
  // Mid-row: 1912.5 lies halfway from 1910 to 1915.
  EXPECT_NEAR(DeltaT(0.125) / kSecond, (10.174f + 15.799f) / 2.0, 1e-6);
  // The rounded year 1980 still uses the table; 1981 jumps to the polynomial.
  EXPECT_NEAR(DeltaT(0.8049) / kSecond, 49.0 + (80.49 - 77.0) * 3.0 / 4.0, 1e-6);
  EXPECT_NEAR(DeltaT(0.8051), ExpectedPolynomial(0.8051), 1e-20);
  // The bracket is about 1.704 minutes, or 102.2 s, less 29 s. Just before the switch the table
  // gave about 51.6 s, so the step is over 21 s.
  EXPECT_NEAR(DeltaT(0.8051) / kSecond, 73.2, 0.1);
  // The rounded year 1900 takes the polynomial.
  EXPECT_NEAR(DeltaT(0.001), ExpectedPolynomial(0.001), 1e-20);
  EXPECT_NEAR(DeltaT(0.001) / kSecond, -4.4, 0.1);
  EXPECT_NEAR(DeltaT(1.06), ExpectedPolynomial(1.06), 1e-20);
  EXPECT_NEAR(DeltaT(-3.0), ExpectedPolynomial(-3.0), 1e-20);
  EXPECT_NO_THROW(DeltaT(kUndefined));
}

// Mode 0 must return even the undefined marker exactly as it came.
TEST(DeltaT, ModeZeroLeavesTUnchanged) {
  for (const double t : {0.0, 0.87, -12.3, kUndefined}) {
    EXPECT_EQ(ApplyDeltaT(t, 0), t);
  }
  EXPECT_EQ(ApplyDeltaT(0.87, 1), 0.87 + DeltaT(0.87));
  // Default settings must act like mode 1.
  Settings settings;
  EXPECT_EQ(ApplyDeltaT(0.87, settings), 0.87 + DeltaT(0.87));
  settings.DeltaTMode = 0;
  EXPECT_EQ(ApplyDeltaT(0.87, settings), 0.87);
}

// time and zone are packed as hours.minutes, so 2.3 means 2:30. Place and BirthExtra are filled so
// that a later check can see them survive.
PersonRecord Person(std::int32_t y, std::int32_t m, std::int32_t d, double time, double zone) {
  PersonRecord p;
  p.Year = y;
  p.Month = m;
  p.Day = d;
  p.Time = time;
  p.Zone = zone;
  p.Place = "Kiev";
  p.Latitude = 50.27;
  p.Longitude = 30.31;
  p.BirthExtra = 7;
  return p;
}

TEST(PersonTime, ThroughTheZone) {
  // Tolerance 1e-12 centuries (3 us).
  EXPECT_NEAR(PersonToT(Person(1975, 6, 1, 12.0, 5.0)), DateToT(1975, 6, 1, 12.0) - 5 * kDay / 24, 1e-12);
  struct Case { double time, zone; std::int32_t utc_day; double utc_hours; };
  // UTC is local time minus zone: 4:30 - 5:45 falls on May 31 at 22:45, or 22.75 hours, and 22:30
  // + 3:30 on June 2 at 2:00.
  for (const Case c : {Case{2.3, 5.0, 31, 21.5}, {22.3, -3.3, 2, 2.0}, {4.3, 5.45, 31, 22.75}, {12.0, 0.0, 1, 12.0}}) {
    const PersonRecord p = Person(1990, 6, 1, c.time, c.zone);
    const double t = PersonToT(p);
    EXPECT_NEAR(t, DateToT(1990, c.utc_day == 31 ? 5 : 6, c.utc_day, c.utc_hours), 1e-9) << c.zone;

    // Only the zone matches the original; the date and time must come from t.
    PersonRecord back = Person(2000, 1, 1, 0.0, c.zone);
    TToPerson(back, t);
    // Packed fields are copied out first: the assertions bind their arguments to references.
    EXPECT_EQ(std::int32_t{back.Year}, 1990) << c.zone;
    EXPECT_EQ(std::int32_t{back.Month}, 6) << c.zone;
    EXPECT_EQ(std::int32_t{back.Day}, 1) << c.zone;
    EXPECT_NEAR(double{back.Time}, c.time, 1e-9) << c.zone;
    EXPECT_EQ(double{back.Zone}, c.zone);
    EXPECT_EQ(back.Place.Str(), "Kiev");
    EXPECT_EQ(double{back.BirthExtra}, 7.0);
  }
  PersonRecord undefined = Person(2000, 5, 5, 3.0, 5.0);
  TToPerson(undefined, kUndefined);
  EXPECT_EQ(std::int32_t{undefined.Year}, 1);
  EXPECT_EQ(std::int32_t{undefined.Day}, 1);
  // The zone is not applied to an undefined moment, or 0:00 would read 5:00.
  EXPECT_EQ(double{undefined.Time}, 0.0);
}

}  // namespace
}  // namespace natalfit::foundation
