// Numbering of the chart objects: the indexes of every 40-slot array of a chart and the
// members of point sets that hold objects.
#pragma once

#include <cstdint>

#include "foundation/point_set.h"

namespace natalfit::foundation {

enum TChartObject : std::uint8_t {
  obSun = 0,
  obMoon = 1,
  obMercury = 2,
  obVenus = 3,
  obMars = 4,
  obJupiter = 5,
  obSaturn = 6,
  obUranus = 7,
  obNeptune = 8,
  obPluto = 9,
  // 10..14 name no object and are never computed.
  obPrenatalEclipse = 15,
  obPostnatalEclipse = 16,
  obPrenatalNewMoon = 17,
  // House i is object 17 + i; 18 is the Ascendant, 27 the MC in quadrant systems.
  obCusp1 = 18,
  obCusp2 = 19,
  obCusp3 = 20,
  obCusp4 = 21,
  obCusp5 = 22,
  obCusp6 = 23,
  obCusp7 = 24,
  obCusp8 = 25,
  obCusp9 = 26,
  obCusp10 = 27,
  obCusp11 = 28,
  obCusp12 = 29,
  obNorthNode = 30,
  obSouthNode = 31,
  obWhiteMoon = 32,
  obBlackMoon = 33,
  obFormulaPart = 34,
  obFortune = 35,
  obLotMarsSaturn = 36,
  obSlowPoint = 37,
  obEastPoint = 38,
  obVertex = 39,
};

// Slots of the per-object arrays (0..39) and of the per-body arrays (0 Sun .. 9 Pluto).
inline constexpr int kChartObjectCount = 40;
inline constexpr int kBodyCount = 10;

// The points that a chart can compute: {0..9, 15..39}.
inline constexpr PointSet ComputablePoints = PointSet::Range(0, 9) + PointSet::Range(15, 39);

}  // namespace natalfit::foundation
