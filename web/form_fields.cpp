/*
 * Converts between the text of the form's fields and the packed numbers the calculation uses, and
 * turns a score into the line shown. Angles and times stay packed, with minutes as the two digits
 * after the point, and are made decimal only for the range checks. Unreadable text falls back to a
 * default, while values out of range and scores without a result raise foundation::Error.
 */
#include "web/form_fields.h"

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

// Decimal degrees or hours of a packed value, or a value beyond every range when it is too large
// for the conversion.
double PackedMagnitude(double packed) {
  // Dropping the sign lets one limit serve both sides. A packed 40.43 becomes 40 + 43/60, about
  // 40.72, while a value above 1e6 is returned as it is and fails whichever limit it meets.
  const double a = std::fabs(packed);
  return a > 1e6 ? a : foundation::DegMinToDecimal(a);
}

}  // namespace

std::int32_t ReadWholeNumber(std::string_view text, std::int32_t fallback) {
  std::int32_t v = 0;
  return foundation::StrToLongTrimmed(text, v) ? v : fallback;
}

double ReadTimeText(std::string_view text, bool pm) {
  // "9:05" becomes "9.05", which is already the packed form of 9 hours 5 minutes, so no arithmetic
  // is needed.
  const std::string s = foundation::DropChar(foundation::ReplaceFirst(":", ".", text), ' ');
  double h = kDefaultTime;
  foundation::StrToRealAnySep(s, h, kDefaultTime);
  return foundation::HourTo24(pm ? 1 : 0, h);
}

double ReadCoordinateText(std::string_view text, int side_index) {
  const std::string s = foundation::ReplaceFirst(":", ".", foundation::DropChar(text, ' '));
  double x = kDefaultCoordinate;
  foundation::StrToRealAnySep(s, x, kDefaultCoordinate);
  // Any index other than 1 leaves the sign alone, including the -1 of a combo box without a
  // selection.
  return side_index == 1 ? -x : x;
}

ShownCoordinate ShowCoordinateText(double x) {
  const std::string text = foundation::RealToStrFixed(8, 4, std::fabs(x));
  // The sign moves into the side index: -74 gives "74.0000" and 1, which ReadCoordinateText turns
  // back into -74. Zero gets index 1.
  return {foundation::DropChar(foundation::ReplaceFirst(",", ".", text), ' '), x > 0 ? 0 : 1};
}

foundation::THouseSystem HouseSystemForLatitude(double packed_latitude) {
  // The packed value can be compared directly because the limit is a whole degree. 67.00 itself
  // still takes topocentric houses; 67.01 does not.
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
  // The minute is padded by hand: 14:05 shows as "2:05" with PM index 1.
  text += minute <= 9 ? ":0" : ":";
  text += std::to_string(minute);
  return {text, pm != 0 ? 1 : 0};
}

double FitnessFromScore(double score) {
  // This must come before the clamp, which would turn the undefined 1e12 into a perfect 100.
  if (!std::isfinite(score) || score == kUndefinedScore || foundation::IsUndefined(score)) {
    throw foundation::Error("The model gave no result for these birth data.");
  }
  // A score of 25 lies halfway between -10 and 60 and gives 50; 60 and above give 100.
  return foundation::ClampReal(0.0, 100.0, foundation::Interpolate(0.0, 100.0, -10.0, 60.0, score));
}

std::string FitnessCaption(double fitness) {
  return kFitnessPrefix + foundation::RealToStrFixed(5, 2, fitness) + "%";
}

void CheckBirthData(const foundation::PersonRecord& person) {
  if (person.Year < -32768 || person.Year > 32767) {
    throw foundation::Error("The year must lie between -32768 and 32767.");
  }
  if (person.Month < 1 || person.Month > 12) throw foundation::Error("Please choose the month.");
  if (person.Day < -32768 || person.Day > 32767) {
    throw foundation::Error("The day must lie between -32768 and 32767.");
  }
  if (PackedMagnitude(person.Latitude) > 90.0) {
    throw foundation::Error("The latitude must lie between 90.00 S and 90.00 N.");
  }
  if (PackedMagnitude(person.Longitude) > 180.0) {
    throw foundation::Error("The longitude must lie between 180.00 W and 180.00 E.");
  }
  if (PackedMagnitude(person.Zone) > 15.0) {
    throw foundation::Error("The time zone must lie between 15.00 W and 15.00 E.");
  }
}

}  // namespace natalfit::web
