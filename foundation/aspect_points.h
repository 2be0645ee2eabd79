// The exact aspect point of a position, the signed orb to it, and the admission of object pairs.
#pragma once

#include <cstdint>

#include "foundation/point_set.h"

namespace natalfit::foundation {

// The exact point of aspect row `aspect` (1..84) of pos that is nearest to ref, in [0, 360).
// Rows 1 and 5 have one point, 19 (antiscion) and 20 (contra-antiscion) their mirror points.
// A row outside 1..84 gives the undefined value.
double AspectPoint(int aspect, double ref, double pos);
// Signed distance of ref from that point: positive while ref has not yet reached it (the point
// lies up to 180 degrees ahead), negative once it has passed. Rows 22 and 23 (parallel and
// contra-parallel) take declinations: ref - pos and ref + pos. Undefined for a row outside 1..84.
double SignedOrb(int aspect, double ref, double pos);

// As AspectPoint and SignedOrb for an explicit angle in degrees.
double AspectPointByAngle(double ref, double pos, double angle);
double SignedOrbByAngle(double ref, double pos, double angle);

// a in set_a and b in set_b; when the pair could also be taken the other way round, only the
// order with b > a (mode 0) or b >= a (mode 1) is admitted. Any other mode admits nothing.
bool AdmitPair(int a, const PointSet& set_a, int b, const PointSet& set_b, int mode);

}  // namespace natalfit::foundation
