/*
 * Turns the form's text into packed numbers and back, at two levels of strictness. The lenient
 * readers replace text that does not parse with a default. The strict ones behind "Calculate!"
 * test the shape of the text and then its range, and append a line to the caller's list for a
 * field they refuse. The strict time and place readers take their number from the lenient ones, so
 * both levels agree on what a text means. Nothing is kept between calls: the problem list passed
 * by reference is all that links the strict readers, and ProblemsMessage joins it at the end.
 */
#include "web/form_fields.h"

#include <algorithm>
#include <cmath>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/text.h"

namespace natalfit::web {
namespace {

// The undefined network output as the scorer stores it (the undefined value times 100).
constexpr double kUndefinedScore = 1e12;

bool AllDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Digits, with a leading '-' when signed, between optional blanks.
bool IsWholeNumber(std::string_view text, bool is_signed) {
  std::string s = foundation::DropChar(text, ' ');
  if (is_signed && !s.empty() && s[0] == '-') s.erase(0, 1);
  return AllDigits(s);
}

// A field's text without blanks as digits, optionally one separator (':', '.' or ',') and more
// digits; nullopt for anything else (signs, exponents, words, a second separator).
struct SplitText {
  std::string Whole;
  std::string Fraction;
};
std::optional<SplitText> SplitAtSeparator(std::string_view text) {
  const std::string s = foundation::DropChar(text, ' ');
  const std::size_t sep = s.find_first_of(":.,");
  // Without a separator, sep is npos and substr takes the whole text: "5" gives Whole "5" and an
  // empty Fraction.
  SplitText split{s.substr(0, sep), sep == std::string::npos ? std::string() : s.substr(sep + 1)};
  // An empty Fraction passes only when there was no separator, so "40." is refused, and so is
  // ".43" for its empty Whole. "9:30:15" fails because the Fraction "30:15" is not all digits.
  if (!AllDigits(split.Whole) || (sep != std::string::npos && !AllDigits(split.Fraction))) return std::nullopt;
  return split;
}

// The two digits of a packed fraction from pos, as the number reads them: "5" is 50, "" is 0.
int TwoDigitsAt(const std::string& fraction, std::size_t pos) {
  // Positions past the end read as 0: "4" from 0 gives 40, and "1226" from 2 gives 26. The
  // subtraction needs digits only, which SplitAtSeparator has already ensured.
  const auto digit = [&](std::size_t i) { return i < fraction.size() ? fraction[i] - '0' : 0; };
  return digit(pos) * 10 + digit(pos + 1);
}

}  // namespace

std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback) {
  std::int32_t v = 0;
  return foundation::StrToLongTrimmed(text, v) ? v : fallback;
}

// "9:30" becomes the number 9.30, whose decimals are minutes and not a fraction of an hour;
// HourTo24 receives it still packed.
double ReadTimeText(std::string_view text, bool pm) {
  const std::string s = foundation::DropChar(foundation::ReplaceFirst(":", ".", text), ' ');
  double h = kDefaultTime;
  foundation::StrToRealAnySep(s, h, kDefaultTime);
  return foundation::HourTo24(pm ? 1 : 0, h);
}

double ReadCoordinateText(std::string_view text, int side_index) {
  const std::string s = foundation::ReplaceFirst(":", ".", foundation::DropChar(text, ' '));
  double x = kDefaultCoordinate;
  foundation::StrToRealAnySep(s, x, kDefaultCoordinate);
  return side_index == 1 ? -x : x;
}

ShownCoordinate ShowCoordinateText(double x) {
  const std::string text = foundation::RealToStrFixed(8, 4, std::fabs(x));
  // The fixed width can pad with blanks and the decimal sign can be a comma, so both are
  // normalised: -74.0 becomes "74.0000" with side index 1.
  return {foundation::DropChar(foundation::ReplaceFirst(",", ".", text), ' '), x > 0 ? 0 : 1};
}

foundation::THouseSystem HouseSystemForLatitude(double packed_latitude) {
  // The packed value can be compared directly because the limit has no minutes: 67.00 still gets
  // topocentric houses, 67.01 does not.
  return std::fabs(packed_latitude) > kPolarHouseLatitude ? foundation::hsEqualAsc : foundation::hsTopocentric;
}

foundation::Settings RequestSettings(double packed_latitude) {
  foundation::Settings settings;
  settings.HouseSystem = HouseSystemForLatitude(packed_latitude);
  settings.TopocentricCorrection = 0;
  return settings;
}

ClockText InitialClockText(int hour, int minute) {
  std::uint8_t pm = 0;
  double h = 0.0;
  foundation::HourTo12(hour, pm, h);
  std::string text = std::to_string(static_cast<int>(foundation::Int(h)));
  text += minute <= 9 ? ":0" : ":";
  text += std::to_string(minute);
  return {text, pm != 0 ? 1 : 0};
}

double FitnessFromScore(double score) {
  // This test must come before the clamp, which would turn the huge undefined value into a perfect
  // 100.
  if (!std::isfinite(score) || score == kUndefinedScore || foundation::IsUndefined(score)) {
    throw foundation::Error("The model gave no result for these birth data.");
  }
  // A score of 25 lies 35 above -10 on a span of 70 and gives 50; scores below -10 give 0 and
  // those above 60 give 100.
  return foundation::ClampReal(0.0, 100.0, foundation::Interpolate(0.0, 100.0, -10.0, 60.0, score));
}

std::string FitnessCaption(double fitness) {
  return kFitnessPrefix + foundation::RealToStrFixed(5, 2, fitness) + "%";
}

std::int32_t DaysInMonth(std::int32_t year, std::int32_t month) {
  static constexpr std::int32_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // A month outside 1 to 12 must not reach the table; it yields 0 days, a length no valid month
  // has.
  if (month < 1 || month > 12) return 0;
  if (month != 2) return kDays[month - 1];
  // Leap years count on the astronomical numbering, in which 1 BC is year 0.
  const std::int64_t y = year < 0 ? std::int64_t{year} + 1 : year;
  // With the shift, year -1 becomes 0 and year -5 becomes -4, and both are leap years; a multiple
  // of 4 has remainder 0 when negative too.
  const bool julian_leap = y % 4 == 0;
  // 1500 is a leap year by the Julian rule, while 1900 is not and 2000 is by the Gregorian one.
  // Comparing whole years is enough, since 1582 is a leap year under neither rule.
  const bool leap = year < 1582 ? julian_leap : julian_leap && (y % 100 != 0 || y % 400 == 0);
  return leap ? 29 : 28;
}

std::optional<TBirthDate> ReadBirthDate(std::string_view year_text, int month_index, std::string_view day_text,
                                        TProblems& problems) {
  std::optional<std::int32_t> year;
  std::int32_t y = 0;
  // The shape test runs first, so StrToLongTrimmed sees only text made of digits, blanks and a
  // leading minus sign.
  if (IsWholeNumber(year_text, true) && foundation::StrToLongTrimmed(year_text, y) && y >= kMinYear &&
      y <= kMaxYear && y != 0) {
    year = y;
  } else {
    problems.push_back("Year: type a whole year from " + std::to_string(kMinYear) + " to " + std::to_string(kMaxYear) +
                       " (there is no year 0: 1 BC is -1).");
  }
  const bool month_chosen = month_index >= 0 && month_index < 12;
  if (!month_chosen) problems.push_back("Month: choose a month.");

  std::int32_t day = 0;
  const bool day_read = IsWholeNumber(day_text, false) && foundation::StrToLongTrimmed(day_text, day);
  // Without a valid year and month the length of the month is unknown, so the day is only held to
  // 1 to 31. It is still checked, so that its problem is reported together with the others.
  if (!year || !month_chosen) {
    if (!day_read || day < 1 || day > 31) problems.push_back("Day: type a whole day from 1 to 31.");
    return std::nullopt;
  }
  const std::int32_t month = month_index + 1;
  const std::string month_year = std::string(kMonthNames[static_cast<std::size_t>(month_index)]) + " " +
                                 std::to_string(*year);
  const std::int32_t days = DaysInMonth(*year, month);
  if (*year == 1582 && month == 10) {
    // The Gregorian calendar followed 4 October 1582 with 15 October.
    if (!day_read || day < 1 || day > days || (day > 4 && day < 15)) {
      problems.push_back("Day: type a whole day from 1 to 4 or from 15 to 31 (" + month_year +
                         " went from the 4th to the 15th).");
      return std::nullopt;
    }
  } else if (!day_read || day < 1 || day > days) {
    problems.push_back("Day: type a whole day from 1 to " + std::to_string(days) + " (" + month_year + " has " +
                       std::to_string(days) + " days).");
    return std::nullopt;
  }
  return TBirthDate{*year, month, day};
}

std::optional<double> ReadBirthTime(std::string_view text, bool pm, TProblems& problems) {
  const std::optional<SplitText> split = SplitAtSeparator(text);
  // The order of these tests matters: split must hold a value before it is read, and the two-digit
  // limit on Whole keeps std::stoi within range. "9:75" fails on its minutes; a plain "9" passes
  // with 0 minutes.
  const bool ok = split && split->Whole.size() <= 2 && split->Fraction.size() <= 2 &&
                  std::stoi(split->Whole) <= 12 && TwoDigitsAt(split->Fraction, 0) <= 59;
  if (!ok) {
    problems.push_back(
        "Time (HH:MM): type the time on the 12-hour clock as H:MM, hours up to 12 and minutes up to 59 "
        "(for example 9:30), and choose AM or PM.");
    return std::nullopt;
  }
  return ReadTimeText(text, pm);
}

std::optional<double> ReadPlaceField(TPlaceField field, std::string_view text, int side_index,
                                     TProblems& problems) {
  struct Accepts {
    const char* name;
    const char* unit;
    double limit;       // degrees or hours
    bool limit_is_in;   // whether the limit itself is accepted
    const char* range;  // the limit as the page says it
    int max_seconds;
    const char* example;
    const char* sides;
  };
  // A zone takes the whole range the atlas fills in: local mean times past 15 hours (Manila's 15 h 56
  // min west before 1845), and seconds of 60, which the atlas's conversion from decimal hours may
  // write and which count as the next minute (2.0460 is 2 h 5 min).
  static constexpr Accepts kAccepts[] = {
      {"Latitude", "degrees.minutes", 90.0, true, "up to 90.00", 59, "40.43", "N or S"},
      {"Longitude", "degrees.minutes", 180.0, true, "up to 180.00", 59, "74.00", "E or W"},
      {"Time Zone", "hours.minutes", 24.0, false, "below 24.00", 60, "5.00", "E or W"},
  };
  // The field's enum value is the index, so the rows must stay in the order of TPlaceField.
  const Accepts& a = kAccepts[static_cast<int>(field)];
  // Said only when the field cannot be read.
  const auto accepts = [&a] {
    return std::string("type ") + a.unit + " " + a.range + " (for example " + a.example +
           "; minutes up to 59), and choose " + a.sides + ".";
  };

  const std::optional<SplitText> split = SplitAtSeparator(text);
  const double value = ReadCoordinateText(text, side_index);
  // ShowTown can write the undefined value into the zone box as ordinary digits, which
  // SplitAtSeparator accepts. Testing it here gives a message of its own, and fabs makes the test
  // hold for either side index.
  if (field == TPlaceField::Zone && split && foundation::IsUndefined(std::fabs(value))) {
    problems.push_back(std::string(a.name) + ": the atlas gives no zone for this town on this date; " + accepts());
    return std::nullopt;
  }
  const auto within = [&](double units) { return a.limit_is_in ? units <= a.limit : units < a.limit; };
  // Up to four digits of fraction are two of minutes and two of seconds: "151.1226" is 151
  // degrees, 12 minutes and 26 seconds. The side index is tested because ReadCoordinateText would
  // read -1, no choice, as north or east. The limit is compared in decimal units, so 90.00 passes
  // as a latitude and 90.01 does not.
  const bool ok = split && split->Whole.size() <= 3 && split->Fraction.size() <= 4 &&
                  TwoDigitsAt(split->Fraction, 0) <= 59 && TwoDigitsAt(split->Fraction, 2) <= a.max_seconds &&
                  (side_index == 0 || side_index == 1) && within(foundation::DegMinToDecimal(std::fabs(value)));
  if (!ok) {
    problems.push_back(std::string(a.name) + ": " + accepts());
    return std::nullopt;
  }
  return value;
}

std::string ProblemsMessage(const TProblems& problems) {
  std::string message;
  for (const std::string& p : problems) {
    // The line break goes between entries only, so an empty list gives an empty message and the
    // last line has no trailing break.
    if (!message.empty()) message += '\n';
    message += p;
  }
  return message;
}

}  // namespace natalfit::web
