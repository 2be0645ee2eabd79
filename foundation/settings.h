// The astrological settings with their built-in defaults, and the house systems.
//
// Settings are a value: a computation receives the settings it runs with, and a request
// that chooses its own house system or topocentric correction does so on its own copy of
// kDefaultSettings. Nothing writes process-wide settings at run time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "foundation/short_string.h"

namespace natalfit::foundation {

enum THouseSystem : std::uint8_t {
  hsTopocentric = 0,
  hsPlacidus = 1,
  hsRegiomontanus = 2,
  hsCampanus = 3,
  hsKoch = 4,
  hsEqualAsc = 5,
  hsEqualFromMC = 6,
  hsSolar = 7,
  hsEastPoint = 8,
  hsEastPointDay = 9,
  hsMorinus = 10,
  hsWholeSign = 11,
};

inline constexpr int kHouseSystemCount = 12;

inline constexpr std::array<std::string_view, kHouseSystemCount> HouseSystemNames = {
    "TOPOCENTR", "PLACIDUS", "REGIMONT", "CAMPANUS", "KOCH",     "EQUAL HOUSES ASC",
    "EQUAL HOUSES MC", "SOLAR", "30-EP", "1 DAY - 12 EP", "MORINUS", "WHOLE HOUSE"};

// An Arabic-part formula: object codes and operator bytes (see the formula evaluator).
using ArabicPartFormulaText = ShortString<50>;

// Sun + Moon - Mercury: the object codes 0, 1, 2 with the operator bytes 250 (+) and 251 (-).
inline constexpr std::string_view kDefaultArabicPartFormula("\x00\xFA\x01\xFB\x02", 5);

struct Settings {
  // House system of the chart engine; chosen per request by the web front end.
  THouseSystem HouseSystem = hsPlacidus;
  // Beyond the polar latitude: 0 ask with the polar dialog (desktop only), 1 use system 9.
  std::uint8_t PolarFallbackMode = 1;
  // 1: parallax correction of the bodies 0..9; chosen per request by the web front end.
  std::uint8_t TopocentricCorrection = 0;
  // 1: ephemeris time is T + delta-T; 0: T itself.
  std::uint8_t DeltaTMode = 1;
  // 1: apparent places (light time and aberration); 0: geometric places.
  std::uint8_t ApparentPositions = 1;
  // Object 30: 0 the true node, 1 the mean node.
  std::uint8_t UseMeanNode = 0;
  // Objects 35 and 36 swap their two planet terms in a night chart.
  std::uint8_t NightLotsReversed = 1;
  // Object 32: 0 the mean perigee, 1 the White Moon.
  std::uint8_t WhiteMoonMode = 0;
  // Heliocentric slots of the cusps: 0 undefined, 1 the sign starts (i - 18) x 30, 2 the geocentric cusps.
  std::uint8_t HelioCuspMode = 1;
  // Formula of object 34.
  ArabicPartFormulaText ArabicPartFormula{kDefaultArabicPartFormula};
  // Column 0..17 of AyanamsaTable.
  std::int32_t AyanamsaIndex = 1;
  // Rule of the house of a point: 0 between consecutive cusps, 1 the house whose cusp is in the same sign.
  std::uint8_t HouseMembershipMode = 0;
  // Eclipse objects 15 and 16: 0 eclipses visible at the birth place, 1 visible anywhere.
  std::uint8_t EclipseSearchMode = 1;
  // Smallest obscured percentage of a solar eclipse that counts as visible.
  std::uint8_t EclipseMinPercent = 50;
  // Curve 0..5 that weights a deviation inside an orb; 1 the raised cosine.
  std::uint8_t OrbCurve = 1;
  // Width parameter of the exponential orb curves.
  double OrbCurveWidth = 2.7;
  // The Gaussian orb curve is shifted to reach 0 at the orb's edge.
  std::uint8_t OrbGaussNormalised = 1;
  // Separation events: 0 a hit has strength 1.0, 1 the strength is graded from the separation.
  std::int32_t SeparationStrengthMode = 1;
  // Midpoint events: 1 take the two positions with harmonic 1, 0 with the event's harmonic.
  std::uint8_t MidpointHarmonicOne = 1;
  // Time waves of the numeric-indicator events: 0 count from T = 0, 1 from the natal moment.
  std::uint8_t WaveTimeOrigin = 0;
  // An event definition of the cycle type counts as a single-object definition.
  std::uint8_t CycleEventSingleObject = 1;
  // Optional external ephemeris: 0 never, 1 Pluto outside 1897..2050, 2 all bodies, the node and the apogee.
  std::int32_t ExternalEphemerisMode = 0;
  // House positions of a progressed chart's bodies: 0 for the birth data, 1 for the birth place at the
  // progressed moment.
  std::int32_t DynamicHousesMode = 0;

  bool operator==(const Settings&) const = default;
};

// The built-in defaults: what every computation runs with unless a request chooses otherwise.
inline constexpr Settings kDefaultSettings{};

}  // namespace natalfit::foundation
