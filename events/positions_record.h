// Transit positions of the chart objects at one moment, in six-byte reals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "events/foundation_names.h"
#include "foundation/records.h"

namespace natalfit::events {

using ObjectValues48 = std::array<Real48, foundation::kChartObjectCount>;
using BodyValues48 = std::array<Real48, foundation::kBodyCount>;

template <std::size_t N>
constexpr std::array<Real48, N> UndefinedValues48() {
  std::array<Real48, N> a{};
  a.fill(foundation::kUndefinedReal48);
  return a;
}

// No hour or day ruler: the rulers are the bodies 0..9.
inline constexpr std::uint8_t kNoRuler = 255;

// A double stored at any byte offset of a packed record: its alignment is 1, so an array of them
// inside the record is a properly aligned object wherever the record puts it.
class PackedDouble {
 public:
  PackedDouble(double v = 0.0) { std::memcpy(bytes_, &v, sizeof v); }  // NOLINT: converts like a double
  operator double() const {  // NOLINT: reads like a double
    double v;
    std::memcpy(&v, bytes_, sizeof v);
    return v;
  }

 private:
  unsigned char bytes_[sizeof(double)];
};
static_assert(sizeof(PackedDouble) == 8 && alignof(PackedDouble) == 1);

// A new record holds no positions and no planetary hour: nothing fills the hour fields, and
// the planetary-hour type must then find no ruler.
inline std::array<PackedDouble, foundation::kBodyCount> UndefinedPhases() {
  std::array<PackedDouble, foundation::kBodyCount> a;
  a.fill(kUndefined);
  return a;
}

#pragma pack(push, 1)
struct PositionsRecord {
  std::uint8_t HourRuler = kNoRuler;
  std::uint8_t Spare1 = 0;
  std::uint8_t DayRuler = kNoRuler;
  double HourStart = kUndefined;
  double DayStart = kUndefined;
  std::uint8_t Spare2 = 0;
  ObjectValues48 Lon = UndefinedValues48<foundation::kChartObjectCount>();
  ObjectValues48 Helio = UndefinedValues48<foundation::kChartObjectCount>();
  ObjectValues48 Decl = UndefinedValues48<foundation::kChartObjectCount>();
  BodyValues48 Lat = UndefinedValues48<foundation::kBodyCount>();
  BodyValues48 RA = UndefinedValues48<foundation::kBodyCount>();
  BodyValues48 Dist = UndefinedValues48<foundation::kBodyCount>();
  BodyValues48 HelioDist = UndefinedValues48<foundation::kBodyCount>();
  BodyValues48 HelioLat = UndefinedValues48<foundation::kBodyCount>();
  BodyValues48 HousePos = UndefinedValues48<foundation::kBodyCount>();
  std::array<PackedDouble, foundation::kBodyCount> Phase = UndefinedPhases();
};
#pragma pack(pop)
static_assert(sizeof(PositionsRecord) == 20 + 120 * 6 + 60 * 6 + 80);
static_assert(offsetof(PositionsRecord, Lon) == 20);
static_assert(offsetof(PositionsRecord, Lat) == 20 + 120 * 6);
static_assert(offsetof(PositionsRecord, Phase) == 20 + 180 * 6);
// The phases sit at an offset that no double may be read from directly.
static_assert(alignof(decltype(PositionsRecord::Phase)) == 1);

// Every value slot becomes undefined; the planetary-hour fields keep what they hold.
void ClearPositionsRecord(PositionsRecord& rec);

// The work record of returns, progressions and directions (events/dynamic_chart.h); none on the
// scoring road.
struct DynamicChartWork;

// Computes the chart objects that flags name at moment t (Julian centuries, universal time) for
// the place of person, with the settings given, and packs them into rec: a value the six-byte
// form cannot hold becomes undefined, Phase becomes undefined, the planetary-hour fields are not
// touched. The computation uses a chart record of its own, so calls may run at once.
// With a work record the positions are the dynamic ones instead: skipWork leaves rec as it is;
// otherwise rec is cleared, flags become the wanted objects of the work record's result, the
// work record is filled for t from natalChart and person (DynamicChart), and its Lon, Helio,
// Decl, Lat, RA and HelioLat are packed into rec (Dist, HelioDist, HousePos and Phase stay
// undefined). natalChart serves only that path; calls sharing one work record must not overlap.
void FillPositionsRecord(PositionsRecord& rec, const foundation::PersonRecord& person,
                         const foundation::ObjectFlags& flags, double t, const ChartRecord& natalChart,
                         DynamicChartWork* work, bool skipWork, const Settings& settings = kDefaultSettings);

// Packs the arrays of a computed chart into rec as the fill does (its step after the chart).
void PackChartIntoPositions(PositionsRecord& rec, const ChartRecord& chart);

}  // namespace natalfit::events
