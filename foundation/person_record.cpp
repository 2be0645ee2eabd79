/*
 * Copies birth data field by field between the working and the stored record, and derives decimal
 * coordinates and event dates from them. The two layouts differ in the width of the date parts, so
 * storing can fail while loading cannot.
 */
#include "foundation/person_record.h"

#include <cstdint>
#include <limits>
#include <string>

#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/text.h"
#include "foundation/time_scale.h"

namespace natalfit::foundation {

namespace {

// A plain cast would wrap silently: year 40000 would be stored as -25536.
std::int16_t To16Bits(std::int32_t value, const char* field) {
  if (value < std::numeric_limits<std::int16_t>::min() || value > std::numeric_limits<std::int16_t>::max()) {
    throw ConversionError(std::string("birth ") + field + " " + std::to_string(value) +
                          " does not fit the stored record (-32768..32767)");
  }
  return static_cast<std::int16_t>(value);
}

constexpr std::int32_t kMissing = -10000;

std::int32_t WholeNumberOrMissing(int n, std::string_view text) {
  const std::string word = WordAtS(n, text, CharSet{'.'});
  std::int32_t v = 0;
  // After a failed parse v holds an error position, which must not pass for a date part, so v is
  // returned only on success.
  return (!word.empty() && StrToLongTrimmed(word, v)) ? v : kMissing;
}

}  // namespace

void PersonToPackedBirth(PackedBirthRecord& packed, const PersonRecord& person) {
  // The checks run as the fields are written, so an exception for the month or day leaves the
  // parts before it already changed in the target.
  packed.Year = To16Bits(person.Year, "year");
  packed.Month = To16Bits(person.Month, "month");
  packed.Day = To16Bits(person.Day, "day");
  packed.Time = person.Time;
  packed.Zone = person.Zone;
  packed.Place.Assign(person.Place.View());
  packed.Latitude = person.Latitude;
  packed.Longitude = person.Longitude;
  packed.BirthExtra = person.BirthExtra;
}

void PackedBirthToPerson(const PackedBirthRecord& packed, PersonRecord& person) {
  person.Year = packed.Year;
  person.Month = packed.Month;
  person.Day = packed.Day;
  person.Time = packed.Time;
  person.Zone = packed.Zone;
  person.Place.Assign(packed.Place.View());
  person.Latitude = packed.Latitude;
  person.Longitude = packed.Longitude;
  person.BirthExtra = packed.BirthExtra;
}

// The stored form cannot be used in arithmetic directly: 55.4521 stands for 55 degrees 45 minutes
// 21 seconds, about 55.7558 degrees.
double BirthLatitude(const PersonRecord& person) { return DegMinToDecimal(person.Latitude); }

double BirthLongitude(const PersonRecord& person) { return DegMinToDecimal(person.Longitude); }

void ParseDateField(EventDate& event, std::string_view text) {
  // Resetting first means the early return below leaves an undefined time, not that of an earlier
  // call.
  event = EventDate{kUndefined, 0.0, 0.0};
  const std::string field = WordAtS(2, text, CharSet{'|'});
  const std::int32_t d = WholeNumberOrMissing(1, field);
  const std::int32_t m = WholeNumberOrMissing(2, field);
  const std::int32_t y = WholeNumberOrMissing(3, field);
  if (d == kMissing || m == kMissing || y == kMissing) return;
  // The text gives day, month, year, but DateToT takes the year first: "Ann|5.3.1990" becomes
  // DateToT(1990, 3, 5, 12.0).
  event.EventTime = DateToT(y, m, d, 12.0);
}

}  // namespace natalfit::foundation
