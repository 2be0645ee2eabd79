// Phases: the angle of a body to the Sun in the cycle of its synodic period and its number among
// eight sectors of 45 degrees. The Moon's phase is its elongation (0 new, 180 full); a planet's is the
// heliocentric synodic angle, 0 at its heliocentric conjunction with the Earth (an outer planet's
// opposition, an inner planet's inferior conjunction). Angles in degrees, distances in AU.
#pragma once

#include <cstdint>

#include "foundation/chart_record.h"

namespace natalfit::ephemeris {

// The phase number 1..8 of body 1..9, with the angle in [0, 360) in `angle`; -1 with the angle
// foundation::kUndefined when a needed value is undefined or the body is none of 1..9. t is not used.
// A planet needs its heliocentric longitude and distance and the Earth's heliocentric longitude
// and distance (its latitude is not tested); the Moon needs its longitude and the Sun's. A zero Earth-planet distance
// raises foundation::FloatError.
int PhaseOfBody(std::uint8_t body, double& angle, double t, double lon, double helio_lon, double helio_lat,
                double helio_dist, double sun_lon, double earth_helio_lon, double earth_dist);

// Phase[0] := 0 and Phase[1..9] from the chart's values (undefined where they cannot be computed).
void ChartPhases(foundation::ChartRecord& chart);

}  // namespace natalfit::ephemeris
