// Day charts and the aspect tests of the event evaluator.
#pragma once

#include <cstdint>

#include "foundation/point_set.h"
#include "foundation/settings.h"

namespace natalfit::foundation {

struct ChartRecord;

// The Sun lies in houses 7..12 (above the horizon); false without defined cusps.
bool IsDayChart(const ChartRecord& chart, const Settings& settings);

// One aspect test between two positions. Angle below 500: the angular distance of p and q is
// within orb of angle (strictly); 1000 antiscion and 2000 contra-antiscion: q within antiscia_orb
// of the mirror point of p; 3000 parallel and 4000 contra-parallel: declinations p and q within
// ParallelOrb. Any other angle, an undefined p or q, or a non-finite result: false.
bool AspectHit(double angle, double orb, double p, double q, double antiscia_orb);

// Some row 1..AspectCount of the set holds between p and q; the antiscion rows with an orb of 1.
bool HasAspect(const PointSet& aspects, double orb, double p, double q);

// The first row 1..AspectCount of the set, the parallel rows 22 and 23 skipped, that holds
// between p and q with the antiscion rows at the caller's orb; 0 when none.
std::uint8_t FindAspect(const PointSet& aspects, double orb, double p, double q);

}  // namespace natalfit::foundation
