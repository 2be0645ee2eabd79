// The chart engine's entry points: every chart of the system is computed through CalculateChart (one
// instant) or CalculateChartWithMotion (also the chart 40 seconds later, with the daily speeds).
//
// A computation keeps all its state in its arguments and locals and reads the settings it is given,
// so charts may be computed on any number of threads at once, each into its own chart record.
// Angles in degrees, T in Julian centuries from JD 2415020.0 (universal time).
#pragma once

#include <array>
#include <cstdint>

#include "foundation/chart_record.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {

// 40 seconds in Julian centuries. DAY / MotionStep is 2160, so an angle difference over one step
// times that ratio is a speed in degrees per day.
inline constexpr double MotionStep = 1.2675235125e-08;

// Masses in solar masses for the direction of the barycentre: the Earth with the Moon in slot 0,
// Mercury .. Pluto in slots 2..9 (slot 1 is unused). The Sun's own mass counts as 1.
inline constexpr std::array<double, 10> PlanetMasses = {
    1.0 / 329390.0,  0.0,           1.0 / 6023650.0, 1.0 / 408523.0, 1.0 / 3098710.0,
    1.0 / 1047.346,  1.0 / 3498.5,  1.0 / 22869.0,   1.0 / 19314.0,  1.0 / 3000000.0};

// How the moment of a chart is settled before the computation.
inline constexpr std::uint8_t kDateFromCivil = 0;  // T from the person part's date, packed Time and Zone
inline constexpr std::uint8_t kCivilFromDate = 1;  // the person part's Year, Month, Day, Time from T
// Any other date mode uses T and the civil fields as they stand.

// Motion modes of CalculateChartWithMotion: 0 one instant, 1 two instants; any other value computes
// nothing and leaves the chart as it is.
inline constexpr std::uint8_t kOneInstant = 0;
inline constexpr std::uint8_t kTwoInstants = 1;

// The chart for its moment and place. Callers set the person part and the compute flags first
// (SetChartPerson, SetComputeFlags) and, for date mode 1, T. Every result field is set after the
// call, computed or foundation::kUndefined; the second-instant arrays (Lon2, Sidereal2, Draconic2,
// DeclLon2, Decl2, Phase2) and Speed are undefined. A non-finite or undefined moment raises
// foundation::FloatError; a moment whose calendar year no 32-bit integer holds raises
// foundation::ConversionError.
void CalculateChart(foundation::ChartRecord& chart, std::uint8_t date_mode, const foundation::Settings& settings);

// Motion mode 1 computes the chart 40 seconds after the moment first, keeps its longitude-type
// arrays, declinations and phases as the second-instant arrays, then computes the moment itself
// and the speeds of the flagged bodies in degrees per day (positive for direct motion). T and the
// civil fields end as the moment itself. Motion mode 0 is CalculateChart.
void CalculateChartWithMotion(foundation::ChartRecord& chart, std::uint8_t date_mode, std::uint8_t motion_mode,
                              const foundation::Settings& settings);

// The longitude [0, 360) of the ecliptic point whose declination is decl (folded into the
// obliquity's range), on the half of the ecliptic where the right ascension ra lies. An undefined
// decl gives ra as passed; a value that cannot be computed gives 0.
double LongitudeOfDeclination(double T, double ra, double decl);
// The same with the obliquity of T taken once for the chart (T itself finite).
struct InstantAngles;
double LongitudeOfDeclination(const InstantAngles& angles, double ra, double decl);

}  // namespace natalfit::ephemeris
