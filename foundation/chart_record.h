// The chart record: everything known about the sky at one moment for one place, with its
// compute flags, and the basic operations on it. A chart belongs to whoever allocates it;
// nothing in it is shared.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "foundation/chart_objects.h"
#include "foundation/numeric.h"
#include "foundation/point_set.h"
#include "foundation/real48.h"
#include "foundation/records.h"
#include "foundation/short_string.h"

namespace natalfit::foundation {

using ObjectValues = std::array<double, kChartObjectCount>;  // indexed by TChartObject
using BodyValues = std::array<double, kBodyCount>;           // 0 Sun .. 9 Pluto
using ObjectFlags = std::array<std::int16_t, kChartObjectCount>;

template <std::size_t N>
constexpr std::array<double, N> UndefinedValues() {
  std::array<double, N> a{};
  a.fill(kUndefined);
  return a;
}

// Sets every value of each array to undefined. Each array is filled on its own: a loop over
// pointers to them is compiled a value at a time, the fill of one array two values at a time.
template <typename... Arrays>
void FillUndefined(Arrays&... arrays) {
  (arrays.fill(kUndefined), ...);
}

// Angles in degrees, distances in AU, T in Julian centuries from JD 2415020.0 (universal
// time). The arrays marked "2" hold the same values 40 seconds later; only the two-instant
// computation fills them.
struct ChartRecord {
  double T = 0.0;
  PersonRecord Person;
  ShortString<255> Name;
  // Per object: 0 do not compute, any other value compute.
  ObjectFlags ComputeFlags = {};

  ObjectValues Lon = UndefinedValues<kChartObjectCount>();  // geocentric ecliptic longitude of date
  ObjectValues Lon2 = UndefinedValues<kChartObjectCount>();
  // Heliocentric longitude; slot 0 holds the Earth, slot 30 the direction of the barycentre.
  ObjectValues Helio = UndefinedValues<kChartObjectCount>();
  ObjectValues Sidereal = UndefinedValues<kChartObjectCount>();  // Lon minus the ayanamsa
  ObjectValues Sidereal2 = UndefinedValues<kChartObjectCount>();
  ObjectValues Draconic = UndefinedValues<kChartObjectCount>();  // Lon minus the north node, in [0, 360)
  ObjectValues Draconic2 = UndefinedValues<kChartObjectCount>();
  // Bodies: longitude of the ecliptic point with the body's declination; other objects: Lon.
  ObjectValues DeclLon = UndefinedValues<kChartObjectCount>();
  ObjectValues DeclLon2 = UndefinedValues<kChartObjectCount>();
  ObjectValues Decl = UndefinedValues<kChartObjectCount>();
  ObjectValues Decl2 = UndefinedValues<kChartObjectCount>();

  BodyValues Lat = UndefinedValues<kBodyCount>();       // geocentric ecliptic latitude
  BodyValues RA = UndefinedValues<kBodyCount>();        // right ascension in degrees
  BodyValues Dist = UndefinedValues<kBodyCount>();      // geocentric distance
  BodyValues HelioLat = UndefinedValues<kBodyCount>();
  BodyValues HelioDist = UndefinedValues<kBodyCount>();
  BodyValues HousePos = UndefinedValues<kBodyCount>();  // position in the topocentric house system
  BodyValues Speed = UndefinedValues<kBodyCount>();     // degrees per day (two-instant computation only)
  BodyValues Zenith = UndefinedValues<kBodyCount>();    // altitude above the horizon
  BodyValues Phase = UndefinedValues<kBodyCount>();     // phase angle relative to the Sun
  BodyValues Phase2 = UndefinedValues<kBodyCount>();

  double TopoMoonLon = kUndefined;
  double TopoMoonLat = kUndefined;
  double NegAyanamsa = kUndefined;  // minus the ayanamsa at T
  double PrenatalEclipseT = kUndefined;
  double PostnatalEclipseT = kUndefined;
};

// The block ChartValue reads.
enum TChartValueKind : std::uint8_t {
  cvLon = 0,
  cvLat = 1,
  cvRA = 2,
  cvDecl = 3,
  cvHelio = 4,
  cvSidereal = 5,
  cvDraconic = 6,
  cvHousePos = 7,
  cvDeclLon = 8,
  cvPhase = 9,
  cvHelioLat = 10,
};

// The part of a chart that the returns and progressions work keeps.
struct CompactChartRecord {
  ObjectFlags ComputeFlags = {};
  ObjectValues Lon = UndefinedValues<kChartObjectCount>();
  ObjectValues Helio = UndefinedValues<kChartObjectCount>();
  ObjectValues DeclLon = UndefinedValues<kChartObjectCount>();
  ObjectValues Decl = UndefinedValues<kChartObjectCount>();
  BodyValues Lat = UndefinedValues<kBodyCount>();
  BodyValues RA = UndefinedValues<kBodyCount>();
  BodyValues HelioLat = UndefinedValues<kBodyCount>();
  BodyValues HousePos = UndefinedValues<kBodyCount>();
  BodyValues Dist = UndefinedValues<kBodyCount>();
  BodyValues Phase = UndefinedValues<kBodyCount>();
  ObjectValues Sidereal = UndefinedValues<kChartObjectCount>();
  ObjectValues Draconic = UndefinedValues<kChartObjectCount>();
};

// All flags 0, then for each computable object: 1 when it is in own_set, else 9 when it is
// in second_set.
void SetComputeFlags(ChartRecord& chart, const PointSet& own_set, const PointSet& second_set);

// Copies the birth data into the chart's person part and the name (cut to 255) into Name.
void SetChartPerson(ChartRecord& chart, const PersonRecord& person, std::string_view name);

// One value by kind and object. The undefined value for an index the kind does not hold:
// kinds 0, 5, 6, 8 hold 0..39; kind 4 holds 0, 2..9, 30 and 34; kind 10 holds 2..9; kinds
// 1, 2, 3, 7, 9 hold 0..9; any other kind holds nothing.
double ChartValue(const ChartRecord& chart, int kind, int index);

// All 12 cusps (slots 18..29) differ from the undefined value.
bool CuspsDefined(const ChartRecord& chart);
bool CuspsDefinedValues(std::span<const double, kChartObjectCount> values);
bool CuspsDefinedReal48(std::span<const Real48, kChartObjectCount> values);

// Number of members among 0..200.
int CountPoints(const PointSet& set);

// Each value converted; one that the six-byte form cannot hold becomes the undefined value.
void DoublesToReal48(std::span<const double, kChartObjectCount> values, std::span<Real48, kChartObjectCount> target);
void BodyDoublesToReal48(std::span<const double, kBodyCount> values, std::span<Real48, kBodyCount> target);
void Real48ToDoubles(std::span<const Real48, kChartObjectCount> source, std::span<double, kChartObjectCount> values);
void Real48ToBodyDoubles(std::span<const Real48, kBodyCount> source, std::span<double, kBodyCount> values);

// Copies the flags and the value blocks of the compact record from the chart. Callers that
// keep their own flags save and restore them around the call.
void CompactChart(CompactChartRecord& target, const ChartRecord& chart);

// Every value slot becomes the undefined value; the flags keep their contents.
void ResetCompactChart(CompactChartRecord& target);

}  // namespace natalfit::foundation
