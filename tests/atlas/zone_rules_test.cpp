// Coordinate words, zone offsets, zone periods and rules, and the rule text the writer produces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "atlas/atlas_writer.h"
#include "atlas/towns.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"

namespace natalfit::atlas {
namespace {

using foundation::kUndefined;

// Packed values are compared to 1e-9: far below the 0.0001 of a second.
constexpr double kPackedTolerance = 1e-9;

// Gives the instant at which a dated zone change sits. In these tests the old period still holds
// at that instant and the new one starts just after it.
double Noon(int year, int month, int day) { return foundation::DateToT(year, month, day, 12.0); }

// The expected values are packed as D.MMSS, so 55N4500 is 55.45, meaning 55 degrees 45 minutes and
// not 55.45 decimal degrees. South and west are negative, and the sign must survive zero degrees:
// 0W0731 gives -0.0731. One, three or more than four characters after the letter reject the word.
// A word without a letter is read as a plain number, with a comma accepted as the decimal point.
TEST(ParseCoordinate, Words) {
  struct Case {
    const char* word;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"55N4500", true, 55.45},  {"37E3500", true, 37.35},   {"40N43", true, 40.43},   {"40N4", false, 0},
      {"74W00", true, -74.0},    {"33S52", true, -33.52},    {"40n43", true, 40.43},   {"0W0731", true, -0.0731},
      {"12E345", false, 0},      {"40N4x", false, 0},        {"xxN43", false, 0},      {"N43", false, 0},
      {"40N43S", false, 0},      {"55.45", true, 55.45},     {"55,45", true, 55.45},   {"-12.5", true, -12.5},
      {"abc", false, 0},         {"", false, 0},             {"40N", false, 0},        {"40N43000000", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    double value = 99.0;
    EXPECT_EQ(T_Towns::ParseCoordinate(c.word, value), c.ok);
    if (c.ok) {
      EXPECT_NEAR(value, c.value, kPackedTolerance);
    }
  }
}

// The two or four characters after the letter are minutes (and seconds) read as whole numbers, with
// a sign, '$' or 'x' hexadecimal and blanks around them; anything else in them rejects the word.
TEST(ParseCoordinate, MinutesAndSecondsAreWholeNumbers) {
  struct Case {
    const char* word;
    bool ok;
    double value;
  };
  // A sign inside the minutes or seconds applies to that pair before the letter's sign is applied
  // to the whole. 40N-5 is 40 - 0.05 = 39.95, and 40S-5 is the negative of that, -39.95. In
  // 40N+5-5 the pairs are +5 and -5, so 40 + 0.05 - 0.0005 = 40.0495. $A is 10 and $B is 11, which
  // makes 40N$A$B 40.1011.
  const Case cases[] = {
      {"40N+5", true, 40.05},       {"40N-5", true, 39.95},      {"40N$A", true, 40.10},     {"40n$a", true, 40.10},
      {"40Nx5", true, 40.05},       {"40N 5", true, 40.05},      {"40N5 ", true, 40.05},     {"40S-5", true, -39.95},
      {"74W+3", true, -74.03},      {"40E$E", true, 40.14},      {"40N+5-5", true, 40.0495}, {"40N$A$B", true, 40.1011},
      {"40N 5 5", true, 40.0505},   {"40N5 30", true, 40.0530},  {"40N+5x5", true, 40.0505}, {"40N  ", false, 0},
      {"40N+-", false, 0},          {"40N$G", false, 0},         {"40N$ ", false, 0},        {"40N0x", false, 0},
      {"40N5+", false, 0},          {"40N+5y5", false, 0},       {"40N5.", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    double value = 99.0;
    EXPECT_EQ(T_Towns::ParseCoordinate(c.word, value), c.ok);
    // A rejected word must leave the output as it was, so the starting 99.0 is expected back.
    EXPECT_NEAR(value, c.ok ? c.value : 99.0, kPackedTolerance);
  }
}

// Offsets are packed as H.MM with west negative, so 5E30 is 5.30, five and a half hours. The word
// needs digits before the letter, which is why WORTH and NEW are rejected although they contain E
// or W.
TEST(ParseZoneOffset, Words) {
  struct Case {
    const char* word;
    bool ok;
    double value;
  };
  const Case cases[] = {
      {"5W00", true, -5.0}, {"5E30", true, 5.30}, {"5w00", true, -5.0}, {"0W30", true, -0.30},
      {"WORTH", false, 0},  {"NEW", false, 0},    {"5X00", false, 0},   {"E00", false, 0},
      {"5E", false, 0},     {"", false, 0},       {"5E3x", false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    double value = 99.0;
    EXPECT_EQ(T_Towns::ParseZoneOffset(c.word, value), c.ok);
    EXPECT_NEAR(value, c.ok ? c.value : 99.0, kPackedTolerance);
  }
}

TEST(ParseZonePeriod, SuffixesGiveKindAndOffset) {
  const double lon = -74.0030;  // 74 degrees 0 minutes 30 seconds west
  // The longitude is unpacked before the division, because packed minutes and seconds cannot be
  // divided as decimals. 74.0030 becomes 74.00833 degrees, and a fifteenth of that is 4.93389
  // hours, which is packed again as 4.5602.
  const double mean_time = foundation::DecimalToDegMin(foundation::DegMinToDecimal(lon) / 15.0);
  struct Case {
    const char* text;
    bool ok;
    double offset;
    TZoneKind kind;
  };
  // SZ and AR add one hour to the written offset, DZ adds two, and an unknown suffix such as XX
  // counts as standard time. 2W20DZ is -140 + 120 = -20 minutes, packed as -0.20. LM ignores the
  // written hours and takes the offset from the longitude.
  const Case cases[] = {
      {"5W00ST", true, -5.0, zkStandard},
      {"5W00SZ", true, -4.0, zkSummer},
      {"5w00sz", true, -4.0, zkSummer},
      {"2E00AR", true, 3.0, zkAR},
      {"0E00DZ", true, 2.0, zkDoubleSummer},
      {"3W30SZ", true, -2.30, zkSummer},
      // One hour added to half an hour west is half an hour east, not 0.70.
      {"0W30SZ", true, 0.30, zkSummer},
      {"1W30DZ", true, 0.30, zkDoubleSummer},
      // The hours are added in whole minutes: 20 minutes stay 20, never 19 min 60 s.
      {"0E20SZ", true, 1.20, zkSummer},
      {"0E20DZ", true, 2.20, zkDoubleSummer},
      {"0W20SZ", true, 0.40, zkSummer},
      {"0W20AR", true, 0.40, zkAR},
      {"7E20SZ", true, 8.20, zkSummer},
      {"5E45SZ", true, 6.45, zkSummer},
      {"0W25SZ", true, 0.35, zkSummer},
      {"1W00SZ", true, 0.0, zkSummer},
      {"2W20DZ", true, -0.20, zkDoubleSummer},
      {"3W40DZ", true, -1.40, zkDoubleSummer},
      {"4E70SZ", true, 6.10, zkSummer},  // 70 minutes count as 1 h 10 min, as the packed form reads them
      {"5E45XX", true, 5.45, zkStandard},
      {"4W56LM", true, mean_time, zkMeanLocalTime},
      {"ST", false, 0, zkStandard},
      {"5X00ST", false, 0, zkStandard},
      {"AW00ST", false, 0, zkStandard},
      {"5W0xST", false, 0, zkStandard},
      {"W00ST", false, 0, zkStandard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    double offset = 99.0;
    TZoneKind kind = zkAR;
    ASSERT_EQ(ParseZonePeriod(c.text, offset, kind, lon), c.ok);
    if (!c.ok) continue;
    EXPECT_NEAR(offset, c.offset, kPackedTolerance);
    EXPECT_EQ(kind, c.kind);
  }
  // Ties the LM row to a figure worked by hand, since mean_time is itself built with the
  // conversion functions.
  EXPECT_NEAR(mean_time, -4.5602, kPackedTolerance);  // 4 h 56 min 2 s west
}

TEST(EvalZoneRule, DatedChangesApplyAfterNoonOfTheirDate) {
  // A rule opens with an undated period, followed by comma-separated entries of a month/day/year
  // date and the period that starts there.
  const std::string rule = "2E00ST,03/29/1992 2E00SZ,09/27/1992 2E00ST";
  struct Case {
    double t;
    double offset;
    TZoneKind kind;
  };
  // The opening period covers all time before the first date, and the last one runs on without
  // end, as 2030 shows. The row with 1e-9 added lies about three seconds past noon, T being in
  // centuries, and already gets the summer offset.
  const Case cases[] = {
      {Noon(1992, 1, 1), 2.0, zkStandard},   {Noon(1992, 3, 29), 2.0, zkStandard},
      {Noon(1992, 3, 30), 3.0, zkSummer},    {Noon(1992, 9, 27), 3.0, zkSummer},
      {Noon(1992, 9, 28), 2.0, zkStandard},  {Noon(2030, 1, 1), 2.0, zkStandard},
      {Noon(1992, 3, 29) + 1e-9, 3.0, zkSummer},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.t);
    // The rule has no AR period, so a kind left unwritten would show up as a mismatch.
    TZoneKind kind = zkAR;
    EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, 30.0, c.t), c.offset, kPackedTolerance);
    EXPECT_EQ(kind, c.kind);
  }
}

TEST(EvalZoneRule, OnePeriodAndBlanks) {
  TZoneKind kind = zkStandard;
  EXPECT_NEAR(T_Towns::EvalZoneRule("5W00SZ", kind, -74.0, 0.0), -4.0, kPackedTolerance);
  EXPECT_EQ(kind, zkSummer);
  // Blanks inside a period or around a date, and an empty entry between commas, do not change the
  // reading. 1 May falls after the change of 7 April, so the result is -5 hours plus the summer
  // hour.
  EXPECT_NEAR(T_Towns::EvalZoneRule(" 5W00 ST ,, 04/07/1991  5W00SZ", kind, -74.0, Noon(1991, 5, 1)), -4.0,
              kPackedTolerance);
  EXPECT_EQ(kind, zkSummer);
}

TEST(EvalZoneRule, UnreadableRulesAreUndefinedAndKeepTheKind) {
  // One bad piece makes the whole rule undefined, even outside the period in force: in the last
  // rule the junk opening period had already ended by June 1992. The other rules cover a date
  // without a period, a day that is no number, a missing year, a year beyond 32 bits and a wrong
  // letter.
  const char* rules[] = {
      "*",
      ",,",
      "2E00ST,03/29/1992",
      "2E00ST,03/xx/1992 2E00SZ",
      "2E00ST,03/29 2E00SZ",
      "2E00ST,03/29/99999999999 2E00SZ",
      "2E00ST,03/29/1992 2X00SZ",
      "junk,03/29/1992 2E00SZ",
  };
  for (const char* rule : rules) {
    SCOPED_TRACE(rule);
    // No rule in the list contains a double summer period, so finding this kind afterwards shows
    // that a failed reading did not write to it.
    TZoneKind kind = zkDoubleSummer;
    EXPECT_EQ(T_Towns::EvalZoneRule(rule, kind, 30.0, Noon(1992, 6, 1)), kUndefined);
    EXPECT_EQ(kind, zkDoubleSummer);
  }
}

TEST(EvalZoneRule, DatesAreTakenAsTheCalendarArithmeticGivesThem) {
  // 02/30/1992 is read as the 30th day counted from 1 February: noon of 1 March.
  const std::string rule = "1E00ST,02/30/1992 1E00SZ";
  TZoneKind kind = zkAR;
  // Noon of 1 March is the moment of the change itself, so standard time still holds; a day later
  // the summer period applies.
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, 15.0, Noon(1992, 3, 1)), 1.0, kPackedTolerance);
  EXPECT_EQ(kind, zkStandard);
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, 15.0, Noon(1992, 3, 2)), 2.0, kPackedTolerance);
  EXPECT_EQ(kind, zkSummer);
  // Counted the same way, month 13 of 1992 is January 1993 and its 45th day is 14 February, so 1
  // March 1993 already lies in the second period.
  EXPECT_NEAR(T_Towns::EvalZoneRule("1E00ST,13/45/1992 3E00ST", kind, 15.0, Noon(1993, 3, 1)), 3.0,
              kPackedTolerance);
}

TEST(EvalZoneRule, MeanTimeAtALongitudeThatCannotBeConvertedIsUnreadable) {
  for (const double longitude : {1e300, -1e300, 1e16}) {
    SCOPED_TRACE(longitude);
    TZoneKind kind = zkDoubleSummer;
    double zone = 0.0;
    // In 1850 the LM period is in force, so its offset must come from the longitude. The failure
    // has to come back as the undefined value, not as an exception.
    ASSERT_NO_THROW(zone = T_Towns::EvalZoneRule("1E00LM,01/01/1900 1E00ST", kind, longitude, Noon(1850, 1, 1)));
    EXPECT_EQ(zone, kUndefined);
    EXPECT_EQ(kind, zkDoubleSummer);
    // The LM period is read even when a later one is in force.
    ASSERT_NO_THROW(zone = T_Towns::EvalZoneRule("1E00ST,01/01/1900 1E00LM", kind, longitude, Noon(1850, 1, 1)));
    EXPECT_EQ(zone, kUndefined);
  }
  TZoneKind kind = zkStandard;
  // 1e13 can still be converted. The result is near 6.7e11, which is why the tolerance is as wide
  // as 1e3.
  EXPECT_NEAR(T_Towns::EvalZoneRule("1E00LM", kind, 1e13, 0.0),
              foundation::DecimalToDegMin(foundation::DegMinToDecimal(1e13) / 15.0), 1e3);
}

TEST(EvalZoneRule, LongRulesReadEveryPeriod) {
  // 2,000 yearly changes alternating +1 and +2 hours; the last one read decides.
  std::string rule = "1E00ST";
  for (int year = 1900; year < 3900; ++year) {
    // Even years switch to summer time and odd years back to standard, so the parity of the latest
    // change gives the expected offset: 3898 yields 2.0 and 3899 yields 1.0.
    rule += ",06/01/" + std::to_string(year) + (year % 2 == 0 ? " 1E00SZ" : " 1E00ST");
  }
  TZoneKind kind = zkStandard;
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, 15.0, Noon(3898, 12, 1)), 2.0, kPackedTolerance);
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, 15.0, Noon(3899, 12, 1)), 1.0, kPackedTolerance);
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, 15.0, Noon(1900, 6, 1)), 1.0, kPackedTolerance);
  // The unreadable period starts in 3900, yet it spoils the answer for 1950: reading does not stop
  // once the period in force is found.
  EXPECT_EQ(T_Towns::EvalZoneRule(rule + ",06/01/3900 1X00ST", kind, 15.0, Noon(1950, 1, 1)), kUndefined);
}

TEST(EvalZoneRule, ExtremeYearsDoNotThrow) {
  TZoneKind kind = zkStandard;
  // Both years fit in 32 bits, unlike the eleven-digit year rejected above, so they pass as
  // numbers and reach the calendar arithmetic. The returned offset is left unchecked.
  EXPECT_NO_THROW(T_Towns::EvalZoneRule("2E00ST,03/29/2000000000 2E00SZ", kind, 30.0, 0.0));
  EXPECT_NO_THROW(T_Towns::EvalZoneRule("2E00ST,03/29/-2000000000 2E00SZ", kind, 30.0, 0.0));
}

TEST(ZoneRuleText, WritesWhatTheReaderReads) {
  // The writer takes whole minutes, east positive, without the summer hour. -30 with zkSummer is
  // written 0W30SZ, and the reader adds the hour when it reads the word back. The letter carries
  // the sign, since zero hours could not.
  EXPECT_EQ(ZoneWord(-300, zkStandard), "5W00ST");
  EXPECT_EQ(ZoneWord(-30, zkSummer), "0W30SZ");
  EXPECT_EQ(ZoneWord(0, zkStandard), "0E00ST");
  EXPECT_EQ(ZoneWord(345, zkMeanLocalTime), "5E45LM");
  EXPECT_EQ(ZoneWord(60, zkAR), "1E00AR");
  EXPECT_EQ(ZoneWord(-120, zkDoubleSummer), "2W00DZ");

  // The fields are year, month, day, offset in minutes and kind. The first period has no start, so
  // its zero date is not written.
  const std::vector<RulePeriod> periods = {
      {0, 0, 0, -296, zkMeanLocalTime}, {1883, 11, 18, -300, zkStandard}, {1991, 4, 7, -300, zkSummer},
      {1991, 10, 27, -300, zkStandard}};
  const std::string rule = ZoneRuleText(periods);
  EXPECT_EQ(rule, "4W56LM,11/18/1883 5W00ST,04/07/1991 5W00SZ,10/27/1991 5W00ST");
  TZoneKind kind = zkStandard;
  // The stored -300 minutes come back as -4.0 because the reader adds the summer hour.
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, -74.0, Noon(1991, 7, 1)), -4.0, kPackedTolerance);
  EXPECT_EQ(kind, zkSummer);
  // 74 W / 15 is 4 h 56 min, which the packing to 0.0001 h writes as 4 h 55 min 60 s.
  EXPECT_NEAR(T_Towns::EvalZoneRule(rule, kind, -74.0, Noon(1850, 7, 1)), -4.5560, kPackedTolerance);
  EXPECT_EQ(kind, zkMeanLocalTime);

  // The writer refuses an empty list, the year 999 and month 13. It is stricter than the reader,
  // which accepts 13/45/1992.
  EXPECT_THROW(ZoneRuleText({}), std::invalid_argument);
  EXPECT_THROW(ZoneRuleText({{0, 0, 0, 0, zkStandard}, {999, 1, 1, 60, zkStandard}}), std::invalid_argument);
  EXPECT_THROW(ZoneRuleText({{0, 0, 0, 0, zkStandard}, {2000, 13, 1, 60, zkStandard}}), std::invalid_argument);
}

TEST(TownDisplayName, DropsTheCoordinateWords) {
  struct Case {
    const char* field;
    const char* name;
  };
  // Two coordinate words go from the end and no more, so the 7W00 of Phoenix stays although it has
  // the form of a coordinate. A field of one or two plain words is kept whole.
  const Case cases[] = {
      {"New York 40N43 74W00", "New York"},
      {"Moscow 55N4500 37E3500", "Moscow"},
      {"Phoenix 7W00 33N27 112W04", "Phoenix 7W00"},
      {"Nowhere", "Nowhere"},
      {"Two words", "Two words"},
      {"Trailing  ", "Trailing"},
      {"A  B  C", "A"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(TownDisplayName(c.field), c.name) << c.field;
}

}  // namespace
}  // namespace natalfit::atlas
