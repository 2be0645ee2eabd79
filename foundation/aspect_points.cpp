/*
 * Finds where an aspect of one position falls and how far a reference stands from it, in degrees
 * on a circle. SignedOrb and SignedOrbByAngle first obtain the point from AspectPoint or
 * AspectPointByAngle, then turn it into a signed distance through OrbToPoint. AdmitPair is
 * independent of these and decides which ordered pairs a double loop should keep.
 */
#include "foundation/aspect_points.h"

#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/numeric.h"

namespace natalfit::foundation {
namespace {

// The nearer to ref of pos + angle and pos - angle; a tie gives pos - angle.
double NearerPoint(double ref, double pos, double angle) {
  const double p1 = ModReal(360, pos + angle);
  const double p2 = ModReal(360, pos - angle);
  // For ref 100, pos 30 and angle 60 the candidates are 90 and 330, at distances 10 and 130, so 90
  // is returned.
  return AngleDist(p2 - ref) > AngleDist(p1 - ref) ? p1 : p2;
}

double OrbToPoint(double ref, double x) { return IsAhead(x, ref) ? AngleDist(ref - x) : -AngleDist(ref - x); }

}  // namespace

double AspectPoint(int aspect, double ref, double pos) {
  switch (aspect) {
    case 1:
      return pos;
    case 5:
      return ModReal(360, pos + 180);
    case 19:
      return ModReal(360, 180 - pos);
    case 20:
      return ModReal(360, -pos);
    default:
      if (aspect < 1 || aspect > kAspectRows) return kUndefined;
      return NearerPoint(ref, pos, AspectTable[static_cast<std::size_t>(aspect)].Angle);
  }
}

double SignedOrb(int aspect, double ref, double pos) {
  // Taken before AspectPoint, whose default branch would treat the table codes 3000 and 4000 of
  // these rows as degrees.
  if (aspect == 22) return ref - pos;
  if (aspect == 23) return ref + pos;
  const double x = AspectPoint(aspect, ref, pos);
  // Without this stop the undefined marker would be measured like a longitude.
  if (x == kUndefined) return kUndefined;
  return OrbToPoint(ref, x);
}

double AspectPointByAngle(double ref, double pos, double angle) {
  if (angle == 0) return pos;
  if (angle == 180) return ModReal(360, pos + 180);
  return NearerPoint(ref, pos, angle);
}

double SignedOrbByAngle(double ref, double pos, double angle) {
  return OrbToPoint(ref, AspectPointByAngle(ref, pos, angle));
}

bool AdmitPair(int a, const PointSet& set_a, int b, const PointSet& set_b, int mode) {
  if (!set_a.Contains(a) || !set_b.Contains(b)) return false;
  // When a equals b this is true for every pair that passed the first test, so mode 0 drops the
  // pair of an object with itself and mode 1 keeps it.
  const bool both = set_b.Contains(a) && set_a.Contains(b);
  switch (mode) {
    case 0:
      return !both || b > a;
    case 1:
      return !both || b >= a;
    default:
      return false;
  }
}

}  // namespace natalfit::foundation
