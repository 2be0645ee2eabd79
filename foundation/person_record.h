// Conversions between the working and the stored birth record, the decimal position of a
// birth, and the event date that a stored name may carry.
#pragma once

#include <string_view>

#include "foundation/numeric.h"
#include "foundation/records.h"

namespace natalfit::foundation {

// The event date of a name "Client|d.m.y".
struct EventDate {
  double EventTime = kUndefined;  // T at 12:00 of the date, or the undefined value
  double EventLatitude = 0.0;
  double EventLongitude = 0.0;
};

// Writes the head of the stored record (bytes 0..124); Name is not touched. Year, Month and
// Day are stored in 16 bits: a value outside -32768..32767 raises ConversionError rather than
// being stored as a different date.
void PersonToPackedBirth(PackedBirthRecord& packed, const PersonRecord& person);

// Fills the whole working record from the head of the stored one.
void PackedBirthToPerson(const PackedBirthRecord& packed, PersonRecord& person);

// Decimal degrees, north and east positive.
double BirthLatitude(const PersonRecord& person);
double BirthLongitude(const PersonRecord& person);

// The date after the first '|' of a name, read as d.m.y: EventTime is the moment at 12:00 of
// that date, or the undefined value when a part is missing or no whole number. Dates out of
// the calendar's range are taken as they are (31.2 is 2 March).
void ParseDateField(EventDate& event, std::string_view text);

}  // namespace natalfit::foundation
