// T to a calendar date in the proleptic Gregorian calendar (Gregorian also before 1582), the form an
// external ephemeris library takes its dates in.
#pragma once

#include <cstdint>

namespace natalfit::ephemeris {

// Year (civil: no year 0, -1 is 1 BC), month, day, decimal hours in [0, 24) and the packed H.MMSS time
// of the moment T (Julian centuries from JD 2415020.0). Meant for moments after JD 0 (4713 BC); a year
// that no 32-bit integer holds raises foundation::ConversionError.
void TToCalendar(double T, std::int32_t& year, std::int32_t& month, std::int32_t& day, double& hours,
                 double& packed_time);

}  // namespace natalfit::ephemeris
