// The typed values of the birth-data form: how each field's text reads, with its default when it
// does not parse; how an atlas value is written back; the house system a latitude calls for; and
// the fitness line a score gives.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/records.h"
#include "foundation/settings.h"

namespace natalfit::web {

inline constexpr std::int32_t kDefaultYear = 2006;
inline constexpr std::int32_t kDefaultDay = 1;
inline constexpr double kDefaultTime = 12.0;  // packed H.MM, before the AM/PM conversion
inline constexpr double kDefaultCoordinate = 0.0;

// Packed latitudes beyond this, north or south, take equal houses from the Ascendant.
inline constexpr double kPolarHouseLatitude = 67.0;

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

// Raises foundation::Error with a message for the visitor when the birth data cannot be scored:
// no month, a year or day the stored record cannot hold, or a latitude, longitude or zone that cannot exist.
void CheckBirthData(const foundation::PersonRecord& person);

}  // namespace natalfit::web
