/*
 * Shifts a moment to local time and has the calendar routine split it, turning its ConversionError
 * into an empty result.
 */
#include "events/local_date.h"

#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"

namespace natalfit::events {

std::optional<LocalDate> LocalDateAt(double t, double zoneHours) {
  LocalDate d{};
  double packed = 0;
  try {
    // A zone of 6 adds a quarter of DAY.
    foundation::TToDate(t + zoneHours * foundation::DAY / 24, d.Year, d.Month, d.Day, d.Hours, packed);
  } catch (const foundation::ConversionError&) {
    return std::nullopt;
  }
  return d;
}

}  // namespace natalfit::events
