// The typed values of the birth-data form: how each field's text reads, with its default when it
// does not parse, and what "Calculate!" accepts from it; how an atlas value is written back; the
// house system a latitude calls for; and the fitness line a score gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/records.h"
#include "foundation/settings.h"

namespace natalfit::web {

inline constexpr std::int32_t kDefaultYear = 2006;
inline constexpr std::int32_t kDefaultDay = 1;
inline constexpr double kDefaultTime = 12.0;  // packed H.MM, before the AM/PM conversion
inline constexpr double kDefaultCoordinate = 0.0;

// Packed latitudes beyond this, north or south, take equal houses from the Ascendant.
inline constexpr double kPolarHouseLatitude = 67.0;

// The month list's items.
inline constexpr std::array<const char*, 12> kMonthNames = {"Jan", "Feb", "Mar", "Apr", "May", "June",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

inline constexpr const char* kFitnessPrefix = "Fitness (0-100 scale)=";

// A whole number, or fallback when the text is not one.
std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback);

// A 12-hour "H:MM" text to the packed H.MM local time of day: the first ':' becomes '.', blanks
// are dropped, kDefaultTime when it does not parse, then the AM/PM conversion.
double ReadTimeText(std::string_view text, bool pm);

// A packed D.MM coordinate or H.MM zone text: blanks dropped, the first ':' becomes '.',
// kDefaultCoordinate when it does not parse; negative for side index 1 (S or W).
double ReadCoordinateText(std::string_view text, int side_index);

struct ShownCoordinate {
  std::string Text;  // |x| with four decimals, no blanks
  int SideIndex;     // 0 (N or E) when x > 0, else 1
};
ShownCoordinate ShowCoordinateText(double x);

// Topocentric houses, or equal houses from the Ascendant beyond kPolarHouseLatitude (packed).
foundation::THouseSystem HouseSystemForLatitude(double packed_latitude);

// The settings one "Calculate!" runs with: the defaults, with its own house system and no
// topocentric correction of the bodies.
foundation::Settings RequestSettings(double packed_latitude);

// The time text and AM/PM index that a form opened at hour:minute (24-hour clock) shows.
struct ClockText {
  std::string Text;
  int PmIndex;
};
ClockText InitialClockText(int hour, int minute);

// The scorer's value (network output times 100) mapped from [-10, 60] to [0, 100] and clamped.
// A value that marks no result (undefined, or not a number) raises foundation::Error.
double FitnessFromScore(double score);

// "Fitness (0-100 scale)=" with the value as "%5.2f" and "%".
std::string FitnessCaption(double fitness);

// Reading the form for "Calculate!": a field either gives its value or adds one line to the
// problems, naming the field as the page shows it and what the field accepts. Nothing is guessed.
using TProblems = std::vector<std::string>;

// The years a stored birth record holds; there is no year 0 (1 BC is -1).
inline constexpr std::int32_t kMinYear = -32768;
inline constexpr std::int32_t kMaxYear = 32767;

struct TBirthDate {
  std::int32_t Year;
  std::int32_t Month;  // 1..12
  std::int32_t Day;
};

// The number of days of the month in the calendar in force then (Julian before October 1582,
// Gregorian from then on); October 1582 counts 31, its days 5 to 14 never were.
std::int32_t DaysInMonth(std::int32_t year, std::int32_t month);

// The date of the year and day texts and the month's index (-1 when none is chosen).
std::optional<TBirthDate> ReadBirthDate(std::string_view year, int month_index, std::string_view day,
                                        TProblems& problems);

// The packed H.MM local time of a 12-hour "H:MM" text: hours up to 12, one or two digits of
// minutes up to 59 (read as ReadTimeText reads them: 9:5 is 9 h 50 min), then AM or PM.
std::optional<double> ReadBirthTime(std::string_view text, bool pm, TProblems& problems);

enum class TPlaceField { Latitude, Longitude, Zone };

// A packed D.MM (or D.MMSS) latitude or longitude, or H.MM (or H.MMSS) zone, signed by its side
// index as ReadCoordinateText reads it: latitudes up to 90 degrees and longitudes up to 180, with
// minutes and seconds up to 59; zones below 24 hours, with minutes up to 59 and seconds up to 60
// (the next minute, as DegMinToDecimal reads it).
std::optional<double> ReadPlaceField(TPlaceField field, std::string_view text, int side_index,
                                     TProblems& problems);

// The problems as one message, one line each.
std::string ProblemsMessage(const TProblems& problems);

}  // namespace natalfit::web
