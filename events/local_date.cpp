/*
 * Turns a universal-time moment into local calendar fields by shifting the moment first: a zone of
 * +6 adds a quarter day.
 */
#include "events/local_date.h"

#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"

namespace natalfit::events {

LocalDate LocalDateAt(double t, double zoneHours) {
  const foundation::CalendarFields f = foundation::TToCalendarFields(t + zoneHours * foundation::DAY / 24);
  return {foundation::IntegerIfHeld<std::int32_t>(f.Year), f.Month, f.Day, f.Hours};
}

}  // namespace natalfit::events
