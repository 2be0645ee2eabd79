// Physical and astrological constants shared by the computations.
#pragma once

#include <numbers>

namespace natalfit::foundation {

// One day in Julian centuries: the stored constant, not the exact quotient 1/36525.
// Trained models were fitted with this value.
inline constexpr double DAY = 2.737850787e-05;
// One second in Julian centuries (DAY / 86400).
inline constexpr double SECOND = 3.16880878125e-10;
// Days in a tropical year.
inline constexpr double TropicalYear = 365.24219879;
inline constexpr double DegToRad = std::numbers::pi / 180.0;
inline constexpr double RadToDeg = 180.0 / std::numbers::pi;
// Orb in degrees of the parallel and contra-parallel tests.
inline constexpr double ParallelOrb = 1.0 / 6.0;
// Aspect-table rows 1..AspectCount are the only ones any aspect walk visits.
inline constexpr int AspectCount = 24;

}  // namespace natalfit::foundation
