// The packed sexagesimal form D.MMSS of angles, clock times and zones, and the 12/24-hour clock.
// D.MMSS: whole degrees (or hours) before the point, two digits of minutes and two of seconds
// after it, with the sign of the whole value.
#pragma once

#include <cstdint>

namespace natalfit::foundation {

// The 12-hour convention: 12 o'clock shows as 12, not 0.
inline constexpr bool TwelveHourClock = true;

// D.MMSS to decimal degrees or hours. The input is taken to 0.0001 (halves to even) first;
// minutes and seconds of 60 or more are not rejected (12.75 gives 13.25).
// |x| beyond about 9.2e14 raises ConversionError.
double DegMinToDecimal(double x);

// Decimal degrees or hours to D.MMSS, taken to 0.0001 of a unit (0.36 s) first. Seconds are
// not carried into the minutes, so they may read 60 (12.5166 gives 12.3060).
// |x| beyond about 9.2e14 raises ConversionError.
double DecimalToDegMin(double x);

// Hours of the day (0..24) to the 12-hour clock: pm is 1 from noon on; h below 1 reads h + 12.
void HourTo12(double hours, std::uint8_t& pm, double& h);

// The 12-hour clock back to hours of the day: 12.xx is the first hour of the half day.
double HourTo24(std::uint8_t pm, double h);

}  // namespace natalfit::foundation
