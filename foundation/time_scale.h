// The time scale: every moment is T, Julian centuries of 36525 days from JD 2415020.0
// (1899-12-31 12:00), universal time unless said otherwise. Calendar dates use civil years
// without a year 0 (-1 is 1 BC) and the Gregorian calendar from 1582-10-15 0:00 on.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/records.h"
#include "foundation/settings.h"

namespace natalfit::foundation {

struct DeltaTRow {
  std::uint16_t Year;
  float Seconds;
};

// Delta-T in seconds at the start of the listed years (the last rows break the five-year step).
inline constexpr std::array<DeltaTRow, 18> DeltaTTable = {{
    {1900, -4.22f}, {1905, 3.036f}, {1910, 10.174f}, {1915, 15.799f}, {1920, 19.756f}, {1925, 22.0f},
    {1930, 23.0f},  {1935, 23.0f},  {1940, 24.0f},   {1945, 26.0f},   {1950, 29.0f},   {1955, 31.0f},
    {1960, 33.0f},  {1965, 36.0f},  {1970, 40.0f},   {1975, 46.0f},   {1977, 49.0f},   {1981, 52.0f},
}};

// Calendar date and decimal hours of the day to T. Days and hours outside their usual range
// are not rejected; they count on from the month's start. Julian calendar before 1582-10-15.
double DateToT(std::int32_t year, std::int32_t month, std::int32_t day, double hours);

// T to calendar date, decimal hours in [0, 24) and packed H.MMSS time of day. The undefined
// moment gives 1-1-1 at 0 h. A T whose year no 32-bit integer holds raises ConversionError.
void TToDate(double t, std::int32_t& year, std::int32_t& month, std::int32_t& day, double& hours,
             double& packed_time);

// TToDate's arithmetic with the year kept as a real. Far outside the calendar (the undefined
// moment shifted by a zone) the month, the day and the hours are still those of the arithmetic
// where no integer holds the year.
struct CalendarFields {
  double Year;
  std::int32_t Month;
  std::int32_t Day;
  double Hours;
};
CalendarFields TToCalendarFields(double t);

// Delta-T (ephemeris time - universal time) in centuries: the table for the rounded years
// 1901..1980, a quadratic in T otherwise.
double DeltaT(double t);

// Ephemeris time from the same origin: t itself with delta_t_mode 0, t + DeltaT(t) otherwise
// (the mode is 1 by default).
double ApplyDeltaT(double t, std::uint8_t delta_t_mode);
// The same with the delta-T mode of the settings a computation runs with.
double ApplyDeltaT(double t, const Settings& settings);

// The universal-time T of the birth data: local date and packed time less the packed zone.
double PersonToT(const PersonRecord& person);

// Writes Year, Month, Day and the packed local Time of person for the universal-time moment t,
// through the record's own Zone; nothing else of the record changes. The undefined moment
// gives 1-1-1 at 0 h.
void TToPerson(PersonRecord& person, double t);

}  // namespace natalfit::foundation
