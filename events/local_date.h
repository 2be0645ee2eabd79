// The local civil date and clock of a moment at the event place.
#pragma once

#include <cstdint>
#include <optional>

namespace natalfit::events {

struct LocalDate {
  // None when no 32-bit integer holds the year (a shifted undefined moment): the month, day and
  // hours of the calendar arithmetic still stand, a weekday does not.
  std::optional<std::int32_t> Year;
  std::int32_t Month;
  std::int32_t Day;
  // Decimal hours of the local day, [0, 24).
  double Hours;
};

// The calendar date and hours of L(t) = t + zoneHours x DAY / 24 (t in Julian centuries,
// universal time; zoneHours east positive). The undefined moment itself gives 1-1-1 at 0 h as
// the calendar conversion does.
LocalDate LocalDateAt(double t, double zoneHours);

}  // namespace natalfit::events
