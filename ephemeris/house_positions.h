// Topocentric house positions: where a body itself (with its latitude) stands in the circles of the
// topocentric house system, as a continuous angle: 0 on cusp 1, 30 degrees per house, 270 on the MC.
// Angles in degrees.
#pragma once

#include "foundation/chart_record.h"
#include "foundation/records.h"

namespace natalfit::ephemeris {

// The house positions (roots) of one body in order of discovery; foundation::kUndefined where there
// is none. At most three roots occur; P4 stays undefined.
struct TopoHouseRoots {
  double P1;
  double P2;
  double P3;
  double P4;
};

// The roots for latitude phi, declination decl, right ascension ra and the local sidereal angle armc.
// A non-finite input gives no root. Every search is bounded. A body on the horizon (within the
// search's tolerance) has the one root 0 when it rises and 180 when it sets.
TopoHouseRoots TopoHousePosition(double phi, double decl, double ra, double armc);

// HousePos[b] of the ten bodies from their RA and Decl, at the birth moment and place of the person
// record (its ARMC from the person's own moment). A body with an undefined RA or Decl, or without a
// root, keeps its slot undefined. Positions are in [0, 360).
void TopocentricHousePositions(const foundation::PersonRecord& person, const foundation::BodyValues& ra,
                               const foundation::ObjectValues& decl, foundation::BodyValues& house_pos);

// The same from what a chart computation at moment T already holds for the person's place: the
// latitude phi and longitude lambda in decimal degrees (the person record's), the sine and cosine of
// phi, and the local sidereal angle 15 SiderealTime(T, lambda). Where the person's own moment is T
// (bit for bit) that angle is the ARMC; otherwise the ARMC is taken from the person's moment.
struct ChartPlace {
  double T;
  double phi, sin_phi, cos_phi;
  double lambda;
  double local_angle;
};
void TopocentricHousePositions(const foundation::PersonRecord& person, const ChartPlace& place,
                               const foundation::BodyValues& ra, const foundation::ObjectValues& decl,
                               foundation::BodyValues& house_pos);

}  // namespace natalfit::ephemeris
