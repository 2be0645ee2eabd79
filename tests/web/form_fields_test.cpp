/*
 * Checks the functions that stand between the text of the web form and the numbers behind it,
 * mostly through tables of input and expected result. Two kinds of reader are covered. The lenient
 * ones, ReadWholeNumber, ReadTimeText and ReadCoordinateText, replace unreadable text by a default
 * or zero; the strict ones, ReadBirthDate, ReadBirthTime and ReadPlaceField, return an empty
 * optional and append a line to the caller's problem list. Times, zones and coordinates are
 * packed, with minutes and seconds as the decimals, so 40.4251 is 40 degrees 42 minutes 51
 * seconds. The tests share no state, and each strict reading starts with a fresh list.
 */
#include "web/form_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/numeric.h"

namespace natalfit::web {
namespace {

// The rows fit a straight line from -10 (0%) to 60 (100%), clamped at both ends: 25 gives 35/70 =
// 50% and 0 gives 10/70 = 14.29%. The number is padded to five characters, which explains the
// space in "= 0.00%".
TEST(FormFields, ScoreToFitnessLine) {
  const struct {
    double score;
    const char* line;
  } cases[] = {
      {25.0, "Fitness (0-100 scale)=50.00%"},  {60.0, "Fitness (0-100 scale)=100.00%"},
      {1000.0, "Fitness (0-100 scale)=100.00%"}, {-10.0, "Fitness (0-100 scale)= 0.00%"},
      {-500.0, "Fitness (0-100 scale)= 0.00%"}, {0.0, "Fitness (0-100 scale)=14.29%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitnessCaption(FitnessFromScore(c.score)), c.line) << c.score;
  }
}

// These values must not be clamped like the score of 1000 above, or a failed scoring would be
// shown as a perfect 100%.
TEST(FormFields, ScoresThatMarkNoResultRaise) {
  for (const double s : {1e12, foundation::kUndefined, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(FitnessFromScore(s), foundation::Error) << s;
  }
}

// The limit is on the size of the latitude, so both sides give the same system. 67.00 itself still
// gets topocentric houses; one minute more, 67.01, gets equal houses.
TEST(FormFields, HouseSystemFromTheTypedLatitude) {
  const struct {
    const char* text;
    int side;
    foundation::THouseSystem system;
  } cases[] = {
      {"67.00", 0, foundation::hsTopocentric}, {"67.00", 1, foundation::hsTopocentric},
      {"67.01", 0, foundation::hsEqualAsc},    {"67.01", 1, foundation::hsEqualAsc},
      {"40.43", 0, foundation::hsTopocentric}, {"70", 1, foundation::hsEqualAsc},
  };
  for (const auto& c : cases) {
    const double latitude = ReadCoordinateText(c.text, c.side);
    EXPECT_EQ(HouseSystemForLatitude(latitude), c.system) << c.text << " side " << c.side;
    const foundation::Settings s = RequestSettings(latitude);
    EXPECT_EQ(s.HouseSystem, c.system);
    EXPECT_EQ(s.TopocentricCorrection, 0);
    EXPECT_EQ(s.DeltaTMode, 1);  // every other setting keeps its built-in default
    // Putting the house system back and comparing the whole struct shows that no other field was
    // changed, including fields added later, as long as the comparison covers them. It relies on
    // Placidus being the default house system.
    foundation::Settings others = s;
    others.HouseSystem = foundation::hsPlacidus;
    EXPECT_EQ(others, foundation::kDefaultSettings);
  }
}

// The hour is first brought below 12, then 12 is added for PM: 14:30 gives 2.30 or 14.30, and
// 12:15 gives 0.15 or 12.15. Text that does not parse, such as 9:30:15 or nothing, counts as 0, so
// with PM it becomes 12.0. A single minute digit lands in the tens place: 9:5 packs to 9.5.
TEST(FormFields, TimeTextWithAmPm) {
  // Tolerance 1e-12 h: the values are short decimals through one parse and one subtraction.
  const struct {
    const char* text;
    bool pm;
    double packed;
  } cases[] = {
      {"14:30", false, 2.30},  {"14:30", true, 14.30}, {"12:15", false, 0.15},  {"12:15", true, 12.15},
      {"9:5", false, 9.5},     {"9:5", true, 21.5},    {"9:30:15", false, 0.0}, {"9:30:15", true, 12.0},
      {" 9 : 30 ", false, 9.30}, {"", true, 12.0},     {"9,30", false, 9.30},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ReadTimeText(c.text, c.pm), c.packed, 1e-12) << '"' << c.text << "\" pm " << c.pm;
  }
}

// The whole text has to be a number: 19x1 does not become 19, nor 1991.5 become 1991. A number too
// large for 32 bits also falls back to the default passed by the caller.
TEST(FormFields, WholeNumbersAndTheirDefaults) {
  EXPECT_EQ(ReadWholeNumber("1991", kDefaultYear), 1991);
  EXPECT_EQ(ReadWholeNumber(" 1991 ", kDefaultYear), 1991);
  EXPECT_EQ(ReadWholeNumber("-44", kDefaultYear), -44);
  for (const char* bad : {"", "abc", "19x1", "1991.5", "99999999999"}) {
    EXPECT_EQ(ReadWholeNumber(bad, kDefaultYear), 2006) << bad;
    EXPECT_EQ(ReadWholeNumber(bad, kDefaultDay), 1) << bad;
  }
}

TEST(FormFields, CoordinatesReadAndShown) {
  // Tolerance 1e-12: short decimals through one parse.
  EXPECT_NEAR(ReadCoordinateText("40.43", 0), 40.43, 1e-12);
  // Side 1 makes the value negative, and a colon or comma does the work of the decimal point.
  EXPECT_NEAR(ReadCoordinateText(" 40:43", 1), -40.43, 1e-12);
  EXPECT_NEAR(ReadCoordinateText("74,00", 1), -74.0, 1e-12);
  // Unreadable text gives zero without any sign of failure; refusing it is left to ReadPlaceField.
  EXPECT_EQ(ReadCoordinateText("north", 1), 0.0);

  // The sign moves out of the text into the side index, and the text is rounded to four decimals,
  // so 123.45678 shows as 123.4568. Zero goes with side 1: only values above zero get side 0.
  const struct {
    double x;
    const char* text;
    int side;
  } cases[] = {{40.4251, "40.4251", 0}, {-74.0023, "74.0023", 1}, {-4.0, "4.0000", 1},
               {0.0, "0.0000", 1},      {5.3, "5.3000", 0},       {123.45678, "123.4568", 0}};
  for (const auto& c : cases) {
    const ShownCoordinate shown = ShowCoordinateText(c.x);
    EXPECT_EQ(shown.Text, c.text) << c.x;
    EXPECT_EQ(shown.SideIndex, c.side) << c.x;
  }
}

// Midnight and noon both show hour 12 and differ only in the PM index. The hour has no leading
// zero but the minute does, so 8:05 stays distinct from 8:5, which would read as 8:50.
TEST(FormFields, ClockOfANewForm) {
  const struct {
    int hour, minute;
    const char* text;
    int pm;
  } cases[] = {{0, 5, "12:05", 0}, {8, 5, "8:05", 0}, {12, 5, "12:05", 1}, {14, 30, "2:30", 1},
               {23, 59, "11:59", 1}, {9, 10, "9:10", 0}};
  for (const auto& c : cases) {
    const ClockText clock = InitialClockText(c.hour, c.minute);
    EXPECT_EQ(clock.Text, c.text) << c.hour << ':' << c.minute;
    EXPECT_EQ(clock.PmIndex, c.pm) << c.hour << ':' << c.minute;
  }
}

// There is no year 0, so a BC year shifts by one before the leap rule applies: -1 counts as 0 and
// -5 as -4, both leap, while -2 counts as -1 and is not. A month outside the calendar has 0 days.
TEST(FormFields, DaysOfTheMonthInTheCalendarOfTheDate) {
  const struct {
    std::int32_t year, month, days;
  } cases[] = {
      {2023, 2, 28}, {2024, 2, 29}, {1900, 2, 28}, {2000, 2, 29}, {1700, 2, 28}, {1600, 2, 29},
      {1500, 2, 29},  // Julian: every fourth year
      {1582, 2, 28}, {-1, 2, 29},  // 1 BC is leap in the proleptic Julian calendar
      {-5, 2, 29},   {-2, 2, 28},   {2023, 4, 30}, {2023, 12, 31}, {2023, 1, 31}, {2023, 13, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(DaysInMonth(c.year, c.month), c.days) << c.year << '-' << c.month;
}

// One reading that must fail: the problems must be exactly one line naming the field.
void ExpectOneProblem(const TProblems& problems, const std::string& field, const std::string& case_text) {
  // The assertion protects the access to problems[0] below. It leaves only this helper, so the
  // calling test carries on and must guard its own use of the list.
  ASSERT_EQ(problems.size(), 1u) << case_text << ": " << ProblemsMessage(problems);
  // rfind with start position 0 can match only at the beginning, which makes this a starts-with
  // test.
  EXPECT_EQ(problems[0].rfind(field + ": ", 0), 0u) << case_text << ": " << problems[0];
}

// The month comes as a list index from 0, so 6 is July and 9 is October. The rows include both
// edges of the gap in October 1582, the 4th and the 15th, and both ends of the 16-bit year range.
TEST(FormFields, BirthDatesThatRead) {
  const struct {
    const char* year;
    int month_index;
    const char* day;
    TBirthDate date;
  } cases[] = {
      {"1991", 6, "4", {1991, 7, 4}},       {" 1991 ", 1, " 28", {1991, 2, 28}}, {"2000", 1, "29", {2000, 2, 29}},
      {"1500", 1, "29", {1500, 2, 29}},     {"-1", 1, "29", {-1, 2, 29}},        {"1582", 9, "4", {1582, 10, 4}},
      {"1582", 9, "15", {1582, 10, 15}},    {"32767", 11, "31", {32767, 12, 31}}, {"-32768", 0, "1", {-32768, 1, 1}},
  };
  for (const auto& c : cases) {
    TProblems problems;
    const auto date = ReadBirthDate(c.year, c.month_index, c.day, problems);
    ASSERT_TRUE(date.has_value()) << c.year << '/' << c.month_index << '/' << c.day << ": " << ProblemsMessage(problems);
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(date->Year, c.date.Year);
    EXPECT_EQ(date->Month, c.date.Month);
    EXPECT_EQ(date->Day, c.date.Day);
  }
}

// Besides malformed text, the rows cover year 0, one step past each end of the year range, a month
// index of -1 or 12, and the first and last of the days dropped in October 1582.
TEST(FormFields, BirthDatesThatDoNotRead) {
  const struct {
    const char* year;
    int month_index;
    const char* day;
    const char* field;
  } cases[] = {
      {"", 6, "4", "Year"},          {"19x5", 6, "4", "Year"},      {"99999999999", 6, "4", "Year"},
      {"0", 6, "4", "Year"},         {"32768", 6, "4", "Year"},     {"-32769", 6, "4", "Year"},
      {"1991.5", 6, "4", "Year"},    {"$7C7", 6, "4", "Year"},      {"1991", -1, "4", "Month"},
      {"1991", 12, "4", "Month"},    {"1991", 6, "", "Day"},        {"1991", 6, "day", "Day"},
      {"1991", 1, "31", "Day"},      {"1991", 1, "29", "Day"},      {"1900", 1, "29", "Day"},
      {"1991", 3, "31", "Day"},      {"1991", 6, "0", "Day"},       {"1991", 6, "32", "Day"},
      {"1991", 6, "-1", "Day"},      {"1991", 6, "1e1", "Day"},     {"1582", 9, "5", "Day"},
      {"1582", 9, "14", "Day"},      {"19x5", 6, "32", "Year"},  // the day is checked against 31 then
  };
  for (const auto& c : cases) {
    TProblems problems;
    const std::string text = std::string(c.year) + "/" + std::to_string(c.month_index) + "/" + c.day;
    const bool day_also_bad = std::string(c.day) == "32";
    EXPECT_FALSE(ReadBirthDate(c.year, c.month_index, c.day, problems).has_value()) << text;
    // Day 32 alone is not enough to expect two lines: with the good year 1991 it gives a single
    // Day problem. Only the row with the bad year 19x5 reports both, Year first.
    if (day_also_bad && std::string(c.field) == "Year") {
      ASSERT_EQ(problems.size(), 2u) << text;
      EXPECT_EQ(problems[1].rfind("Day: ", 0), 0u) << problems[1];
      continue;
    }
    ExpectOneProblem(problems, c.field, text);
  }
  TProblems problems;
  ReadBirthDate("1991", 1, "30", problems);
  ASSERT_EQ(problems.size(), 1u);
  // The table checks just the field name, so this is where the full wording is pinned, with the
  // upper limit taken from the month and year typed.
  EXPECT_EQ(problems[0], "Day: type a whole day from 1 to 28 (Feb 1991 has 28 days).");
}

// A bare hour is accepted, so 12 with AM is midnight, 0.0. Hour 0 is read like hour 12: 0:15 with
// AM gives 0.15.
TEST(FormFields, TimesThatRead) {
  // Tolerance 1e-12 h: short decimals through one parse and one subtraction.
  const struct {
    const char* text;
    bool pm;
    double packed;
  } cases[] = {
      {"9:30", false, 9.30},  {"9:30", true, 21.30}, {"9:5", false, 9.5},    {"9:5", true, 21.5},
      {"12:15", false, 0.15}, {"12:15", true, 12.15}, {"12", false, 0.0},    {" 9 : 30 ", false, 9.30},
      {"9,30", false, 9.30},  {"9.30", true, 21.30}, {"0:15", false, 0.15},  {"11:59", true, 23.59},
      {"09:05", false, 9.05},
  };
  for (const auto& c : cases) {
    TProblems problems;
    const auto time = ReadBirthTime(c.text, c.pm, problems);
    ASSERT_TRUE(time.has_value()) << '"' << c.text << '"';
    EXPECT_NEAR(*time, c.packed, 1e-12) << '"' << c.text << "\" pm " << c.pm;
  }
}

// Stricter than ReadTimeText: an hour above 12 is refused instead of reduced, and seconds or empty
// text are reported instead of read as zero.
TEST(FormFields, TimesThatDoNotRead) {
  for (const char* text : {"", "noon", "25:00", "13:00", "9:60", "9:30:15", "1e15", "-9:30", "9:", ":30", "9:305",
                           "123", "9h30", "inf"}) {
    TProblems problems;
    EXPECT_FALSE(ReadBirthTime(text, false, problems).has_value()) << '"' << text << '"';
    ExpectOneProblem(problems, "Time (HH:MM)", text);
  }
}

// The value keeps the digits as typed, with only the sign added: a zone of 2.0460 stays 2.0460 and
// is not rewritten as 2.05. Code that compares such values has to convert them first.
TEST(FormFields, PlacesThatRead) {
  // Tolerance 1e-12: short decimals through one parse.
  const struct {
    TPlaceField field;
    const char* text;
    int side;
    double value;
  } cases[] = {
      {TPlaceField::Latitude, "40.43", 0, 40.43},     {TPlaceField::Latitude, "40.43", 1, -40.43},
      {TPlaceField::Latitude, "90", 0, 90.0},         {TPlaceField::Latitude, "90.00", 1, -90.0},
      {TPlaceField::Latitude, " 40:43", 0, 40.43},    {TPlaceField::Latitude, "40,43", 0, 40.43},
      {TPlaceField::Latitude, "40.4251", 0, 40.4251}, {TPlaceField::Latitude, "0", 1, 0.0},
      {TPlaceField::Longitude, "180.00", 1, -180.0},  {TPlaceField::Longitude, "74.0023", 1, -74.0023},
      {TPlaceField::Longitude, "151.1300", 0, 151.13},
      {TPlaceField::Zone, "5", 1, -5.0},              {TPlaceField::Zone, "15.00", 0, 15.0},
      {TPlaceField::Zone, "5.30", 0, 5.30},           {TPlaceField::Zone, "0.5328", 0, 0.5328},
      // What the atlas fills in: mean times past 15 hours, and seconds of 60 (the next minute).
      {TPlaceField::Zone, "15.5600", 1, -15.56},      {TPlaceField::Zone, "15.0219", 0, 15.0219},
      {TPlaceField::Zone, "16", 1, -16.0},            {TPlaceField::Zone, "23.5959", 0, 23.5959},
      {TPlaceField::Zone, "2.0460", 0, 2.0460},       {TPlaceField::Zone, "0.5960", 1, -0.5960},
      {TPlaceField::Zone, "23.5860", 0, 23.5860},
  };
  for (const auto& c : cases) {
    TProblems problems;
    const auto value = ReadPlaceField(c.field, c.text, c.side, problems);
    ASSERT_TRUE(value.has_value()) << '"' << c.text << "\": " << ProblemsMessage(problems);
    EXPECT_NEAR(*value, c.value, 1e-12) << '"' << c.text << '"';
  }
}

// Seconds of 60 pass for a zone but not for a coordinate, so latitude 40.4360 fails. In a zone
// they still count towards the limit: 23.5860 is 23:59 and passes, 23.5960 is 24:00 and does not.
// A side index of -1 fails even when the text is good.
TEST(FormFields, PlacesThatDoNotRead) {
  const struct {
    TPlaceField field;
    const char* text;
    int side;
    const char* name;
    const char* accepts;
  } cases[] = {
      {TPlaceField::Latitude, "", 0, "Latitude", "N or S"},
      {TPlaceField::Latitude, "north", 0, "Latitude", "N or S"},
      {TPlaceField::Latitude, "90.01", 0, "Latitude", "up to 90.00"},
      {TPlaceField::Latitude, "40.60", 0, "Latitude", "minutes up to 59"},
      {TPlaceField::Latitude, "40.4260", 0, "Latitude", "degrees.minutes"},
      {TPlaceField::Latitude, "-40.43", 0, "Latitude", "degrees.minutes"},
      {TPlaceField::Latitude, "4e1", 0, "Latitude", "degrees.minutes"},
      {TPlaceField::Latitude, "40.43.10", 0, "Latitude", "degrees.minutes"},
      {TPlaceField::Latitude, "40.42513", 0, "Latitude", "degrees.minutes"},
      {TPlaceField::Latitude, "40.43", -1, "Latitude", "N or S"},
      {TPlaceField::Longitude, "180.01", 1, "Longitude", "up to 180.00"},
      {TPlaceField::Longitude, "1800", 1, "Longitude", "E or W"},
      {TPlaceField::Longitude, "", 1, "Longitude", "E or W"},
      {TPlaceField::Latitude, "40.4360", 0, "Latitude", "degrees.minutes"},
      {TPlaceField::Zone, "24", 1, "Time Zone", "hours.minutes below 24.00"},
      {TPlaceField::Zone, "23.5960", 0, "Time Zone", "E or W"},  // 24 hours, its seconds carried
      {TPlaceField::Zone, "100", 1, "Time Zone", "E or W"},
      {TPlaceField::Zone, "5.60", 1, "Time Zone", "minutes up to 59"},
      {TPlaceField::Zone, "5.0061", 1, "Time Zone", "minutes up to 59"},
      {TPlaceField::Zone, "5.00600", 1, "Time Zone", "minutes up to 59"},
      {TPlaceField::Zone, "1e300", 1, "Time Zone", "E or W"},
      {TPlaceField::Zone, "", 0, "Time Zone", "E or W"},
      {TPlaceField::Zone, "10000000000.0000", 0, "Time Zone", "the atlas gives no zone for this town"},
  };
  for (const auto& c : cases) {
    TProblems problems;
    EXPECT_FALSE(ReadPlaceField(c.field, c.text, c.side, problems).has_value()) << '"' << c.text << '"';
    ExpectOneProblem(problems, c.name, c.text);
    // ExpectOneProblem may have returned early on an empty list, and problems[0] would then be out
    // of range.
    if (!problems.empty()) {
      EXPECT_NE(problems[0].find(c.accepts), std::string::npos) << problems[0];
    }
  }
}

// The line break goes between problems only, with none after the last, and an empty list gives an
// empty message.
TEST(FormFields, ProblemsMakeOneMessageOfOneLineEach) {
  EXPECT_EQ(ProblemsMessage({"Year: a.", "Day: b."}), "Year: a.\nDay: b.");
  EXPECT_EQ(ProblemsMessage({}), "");
}

}  // namespace
}  // namespace natalfit::web
