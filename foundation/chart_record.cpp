/*
 * Sets up, reads, checks and converts the value blocks of a chart. SetComputeFlags marks the
 * objects wanted, and ChartValue gives bounds-checked access to blocks of different lengths. The
 * cusp checks and the conversions work on bare arrays, so they serve values held outside a
 * ChartRecord too. CompactChart and ResetCompactChart fill and clear the reduced record, and they
 * treat its flags differently: the first overwrites them, the second preserves them.
 */
#include "foundation/chart_record.h"

#include <algorithm>

namespace natalfit::foundation {

void SetComputeFlags(ChartRecord& chart, const PointSet& own_set, const PointSet& second_set) {
  chart.ComputeFlags.fill(0);
  for (int i = 0; i < kChartObjectCount; ++i) {
    // Objects 10..14 keep flag 0 even when a set names them. With own_set {0, 4} and second_set
    // {4, 12, 20}, objects 0 and 4 get 1, object 20 gets 9 and 12 stays 0.
    if (!ComputablePoints.Contains(i)) continue;
    if (own_set.Contains(i)) {
      chart.ComputeFlags[static_cast<std::size_t>(i)] = 1;
    } else if (second_set.Contains(i)) {
      chart.ComputeFlags[static_cast<std::size_t>(i)] = 9;
    }
  }
}

void SetChartPerson(ChartRecord& chart, const PersonRecord& person, std::string_view name) {
  chart.Person = person;
  chart.Name.Assign(name);
}

double ChartValue(const ChartRecord& chart, int kind, int index) {
  // Every block has at least the ten body slots; the per-object blocks have 40.
  if (index < 0 || index >= kChartObjectCount) return kUndefined;
  const auto i = static_cast<std::size_t>(index);
  // Guards the blocks that have only ten slots: an index of 10..39 passes the range check above
  // but would read past their end.
  const bool body = index < kBodyCount;
  switch (kind) {
    case cvLon: return chart.Lon[i];
    case cvSidereal: return chart.Sidereal[i];
    case cvDraconic: return chart.Draconic[i];
    case cvDeclLon: return chart.DeclLon[i];
    case cvHelio:
      // The Moon (1) is left out, so its slot reads as undefined here whatever the array holds.
      return (index == obSun || (index >= obMercury && index <= obPluto) || index == obNorthNode ||
              index == obFormulaPart)
                 ? chart.Helio[i]
                 : kUndefined;
    case cvHelioLat: return (index >= obMercury && index <= obPluto) ? chart.HelioLat[i] : kUndefined;
    case cvLat: return body ? chart.Lat[i] : kUndefined;
    case cvRA: return body ? chart.RA[i] : kUndefined;
    case cvDecl: return body ? chart.Decl[i] : kUndefined;
    case cvHousePos: return body ? chart.HousePos[i] : kUndefined;
    case cvPhase: return body ? chart.Phase[i] : kUndefined;
    default: return kUndefined;
  }
}

bool CuspsDefinedValues(std::span<const double, kChartObjectCount> values) {
  // The end of the range is exclusive, hence the + 1 that brings slot 29 into the check. A single
  // undefined cusp makes the result false.
  return std::none_of(values.begin() + obCusp1, values.begin() + obCusp12 + 1,
                      [](double v) { return v == kUndefined; });
}

bool CuspsDefined(const ChartRecord& chart) { return CuspsDefinedValues(chart.Lon); }

bool CuspsDefinedReal48(std::span<const Real48, kChartObjectCount> values) {
  // The comparison is made after widening to double, so it depends on kUndefined coming through
  // the six-byte form unchanged.
  return std::none_of(values.begin() + obCusp1, values.begin() + obCusp12 + 1,
                      [](const Real48& v) { return Real48ToDouble(v) == kUndefined; });
}

int CountPoints(const PointSet& set) {
  int n = 0;
  for (int i = 0; i <= 200; ++i) n += set.Contains(i) ? 1 : 0;
  return n;
}

void DoublesToReal48(std::span<const double, kChartObjectCount> values, std::span<Real48, kChartObjectCount> target) {
  // Both spans have a fixed length of 40, so the target has room for every value without a
  // run-time check.
  std::transform(values.begin(), values.end(), target.begin(), DoubleToReal48OrUndefined);
}

void BodyDoublesToReal48(std::span<const double, kBodyCount> values, std::span<Real48, kBodyCount> target) {
  std::transform(values.begin(), values.end(), target.begin(), DoubleToReal48OrUndefined);
}

void Real48ToDoubles(std::span<const Real48, kChartObjectCount> source, std::span<double, kChartObjectCount> values) {
  std::transform(source.begin(), source.end(), values.begin(), Real48ToDouble);
}

void Real48ToBodyDoubles(std::span<const Real48, kBodyCount> source, std::span<double, kBodyCount> values) {
  std::transform(source.begin(), source.end(), values.begin(), Real48ToDouble);
}

void CompactChart(CompactChartRecord& target, const ChartRecord& chart) {
  // Replaces whatever flags the target held. The moment, person, name, speeds and the values of
  // the second instant have no place in the compact record and are not carried over.
  target.ComputeFlags = chart.ComputeFlags;
  target.Lon = chart.Lon;
  target.Helio = chart.Helio;
  target.DeclLon = chart.DeclLon;
  target.Decl = chart.Decl;
  target.Lat = chart.Lat;
  target.RA = chart.RA;
  target.HelioLat = chart.HelioLat;
  target.HousePos = chart.HousePos;
  target.Dist = chart.Dist;
  target.Phase = chart.Phase;
  target.Sidereal = chart.Sidereal;
  target.Draconic = chart.Draconic;
}

void ResetCompactChart(CompactChartRecord& target) {
  // Saved first because assigning a fresh record sets the flags to 0 along with restoring the
  // undefined defaults of the value blocks.
  const ObjectFlags flags = target.ComputeFlags;
  target = CompactChartRecord{};
  target.ComputeFlags = flags;
}

}  // namespace natalfit::foundation
