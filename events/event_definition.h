// Event definitions: one event section of the model file as a 399-byte record. A common
// header (bytes 0..56) is followed by a part per event type; the parts of all types overlay
// bytes 57..398. The record is kept as raw bytes because keys that default to "the current
// value" take whatever earlier sections left there, so every byte must survive as written.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "events/foundation_names.h"
#include "events/object_filter.h"
#include "events/price_param.h"
#include "events/user_wave.h"

namespace natalfit::events {

// The values are the numbers that key "_T" puts into byte 56, so they must keep their places; a
// renumbered type would be read with another type's keys. For 28 and 38 the section reader stops
// before any type keys.
enum TEventType : std::uint8_t {
  etPlacement = 0,
  etMotion = 1,
  etAspect = 2,
  etMidpoint = 3,
  etDegreeWindow = 4,
  etSpeedRange = 5,
  etDifferenceSpeedRange = 6,
  etPhaseSector = 7,
  etAngleCombination = 8,
  etOrbitalPoint = 9,
  etAspectFigure = 10,
  etLeftRight = 11,
  etBetween = 12,
  etSeparation = 13,
  etCalendar = 14,
  etVoidOfCourse = 15,
  etCompositePoint = 16,
  etNextBodyAhead = 17,
  etIntercepted = 18,
  etSignRuler = 19,
  etHouseRuler = 20,
  etRelation = 21,
  etLetterGroup = 22,
  etHarmonicCluster = 23,
  etDignity = 24,
  etMoonNextAspect = 25,
  etExtraBodyAspect = 26,
  etSharedSignHouse = 27,
  etReserved28 = 28,
  etAgeWindow = 29,
  etNumericIndicator = 30,
  etNumericAngle = 31,
  etPlanetaryHour = 32,
  etPairSeries = 33,
  etPriceBar = 34,
  etPriceDate = 35,
  etPricePattern = 36,
  etPriceMonth = 37,
  etReserved38 = 38,
  etBeforeAfter = 39,
  etCycle = 40,
  etUserWave = 41,
  etDegreeRuler = 42,
};
// One more than the highest type, 42; the two reserved numbers are counted as well.
inline constexpr int kEventTypeCount = 43;

inline constexpr std::size_t kEventDefinitionSize = 399;
// The part starts right after the EventType byte at 56, which leaves 342 bytes for it.
inline constexpr std::size_t kEventPartOffset = 57;

// A string of at most 15 characters: a length byte and 15 character bytes.
#pragma pack(push, 1)
struct ShortString15 {
  // Counts the characters in use. There is no terminating zero, and bytes beyond the count can
  // hold remains of earlier contents.
  std::uint8_t Length;
  char Chars[15];
};

// With packing, C stands at byte 1, GrInd at 5, Probab at 9, COF at 17 and SpareByte at 23. Keys
// are stored by byte offset, so a changed width or order here would shift every later field away
// from its key.
struct EventHeader {
  std::uint8_t Mode;  // key "_CM": 0 a state at a moment, 1 a change between samples
  std::int32_t C;     // key "_C"
  std::int32_t GrInd;
  double Probab;
  std::int32_t COF;   // key "_COF"
  std::uint8_t Spare21;
  std::uint8_t UVL1;
  std::uint8_t SpareByte;
  std::uint8_t Spare24[4];
  std::int32_t VVal1, VVal2, VVal3, VVal4, VVal5, VVal6, VVal7;
  std::uint8_t EventType;  // key "_T"
};

// Per-type views: the header followed by the fields of one type at their bytes.
struct PlacementView {
  // Each view repeats the header, so writing a view back also rewrites bytes 0 to 56.
  EventHeader H;
  std::uint8_t P0;
  PointSet P1, P2, P3;
  std::uint8_t P4, P5, P6;
};
struct MotionView {
  EventHeader H;
  std::uint8_t V0;
  PointSet V1;
  std::uint8_t V2, V3, V4, V5;
};
// The single-object test counts the members of A1 and A4 only; A2 and the filters A11 and A44 have
// no say in it.
struct AspectView {
  EventHeader H;
  std::uint8_t A0;
  PointSet A1;
  ObjectFilter A11;
  PointSet A2;
  std::uint8_t A3;
  PointSet A4;
  ObjectFilter A44;
  std::uint8_t A5;
  double A6;
  std::uint8_t V7, A8, A9, A55;
};
// A single-object midpoint needs exactly one member in each of M1, M2 and M5; M3 is not looked at.
struct MidpointView {
  EventHeader H;
  std::uint8_t M0;
  PointSet M1, M2, M3;
  std::uint8_t M4;
  PointSet M5;
  double M6;
  std::uint8_t M7, M8;
};
struct DegreeWindowView {
  EventHeader H;
  std::uint8_t C0;
  PointSet C1, C2;
  std::uint8_t C3;
  double C4, C5;
};
// V1 and V2 differ from those of MotionView: here V1 is the byte at 57 and V2 the set at 58, there
// V1 is that set.
struct SpeedRangeView {
  EventHeader H;
  std::uint8_t V1;
  PointSet V2;
  std::uint8_t V3;
  double V4, V5;
  std::uint8_t V6;
};
struct DifferenceSpeedRangeView {
  EventHeader H;
  std::uint8_t D1, D2;
  PointSet D3;
  std::uint8_t D4;
  double D5, D6;
  std::uint8_t D7;
};
struct PhaseSectorView {
  EventHeader H;
  std::uint8_t F0, F1;
  PointSet F2, F3;
};
// A set takes 26 bytes, so AN2 covers bytes 58 to 83, AN3 is byte 84 and AN4 covers 85 to 110.
struct AngleCombinationView {
  EventHeader H;
  std::uint8_t AN1;
  PointSet AN2;
  std::uint8_t AN3;
  PointSet AN4;
  double AN5, AN6;
  std::uint8_t AN61, AN7, AN8;
};
struct OrbitalPointView {
  EventHeader H;
  std::uint8_t O1;
  PointSet O2, O3;
  double O4;
};
// F1 is byte 57 here but byte 58 in PhaseSectorView; views can share a field name without sharing
// its place.
struct AspectFigureView {
  EventHeader H;
  std::uint8_t F1;
  PointSet F2;
  ObjectFilter F2A;
  std::uint8_t F3;
  PointSet F4, F5;
  double F6;
  std::uint8_t F7;
};
struct LeftRightView {
  EventHeader H;
  std::uint8_t LR1;
  PointSet LR2;
  std::uint8_t LR3, LR4, LR5;
  double LR6;
};
struct BetweenView {
  EventHeader H;
  std::uint8_t BT1;
  PointSet BT2;
  std::uint8_t BT3, BT4, BT5;
  double BT6;
};
struct SeparationView {
  EventHeader H;
  std::uint8_t CT0, CT1;
  PointSet CT2;
  std::uint8_t CT3, CT4, CT5;
  double CT6;
};
struct CalendarView {
  EventHeader H;
  std::uint8_t DAY1;
  PointSet DAY2, DAY3, DAY4;
  std::int32_t DAY5, DAY6;
};
struct VoidOfCourseView {
  EventHeader H;
  std::uint8_t VC0;
  PointSet VC1, VC2;
};
// Bytes 57 to 64 hold four single-byte objects, then four codes. TEvaluator::CompositePoint pairs
// fields of the same names as PT1 with PT4, PT2 with PT5, PT3 with PT6 and PT35 with PT65, and
// starts its sum from PT100.
struct CompositePointView {
  EventHeader H;
  std::uint8_t PT1, PT2, PT3, PT35, PT4, PT5, PT6, PT65;
  double PT100;
  PointSet PT7, PT8;
  std::uint8_t PT9;
  double PT10;
  std::uint8_t PT11, PT12;
};
struct NextBodyAheadView {
  EventHeader H;
  std::uint8_t FPB1, FPB2, FPB3;
};
// The order of declaration is the byte order, whatever the numbers in the names suggest: IPL4 is
// byte 57, and IPL1 to IPL3 follow the set at 84 to 86.
struct InterceptedView {
  EventHeader H;
  std::uint8_t IPL4;
  PointSet IPL5;
  std::uint8_t IPL1, IPL2, IPL3;
};
struct SignRulerView {
  EventHeader H;
  std::uint8_t ZR1, ZR2, ZR3;
};
struct HouseRulerView {
  EventHeader H;
  std::uint8_t HR1, HR2, HR3;
};
struct RelationView {
  EventHeader H;
  std::uint8_t RS1, RS1A, RS2, RS3;
  PointSet RS4, RS5;
  std::uint8_t RS6, RS7;
  PointSet RS8;
  double RS9;
  std::uint8_t RS10;
};
// MM3 takes bytes 59 to 74, its length byte first, so MM4 begins at 75.
struct LetterGroupView {
  EventHeader H;
  std::uint8_t MM1, MM2;
  ShortString15 MM3;
  double MM4;
  std::uint8_t MM5;
};
struct HarmonicClusterView {
  EventHeader H;
  std::uint8_t IS1, IS2;
  PointSet IS3;
  std::uint8_t IS4;
  double IS5, IS6;
  std::uint8_t IS7;
};
struct DignityView {
  EventHeader H;
  std::uint8_t PD1, PD2, PD3;
  PointSet PD4;
};
struct MoonNextAspectView {
  EventHeader H;
  std::uint8_t MA1, MA2;
  PointSet MA3, MA3A;
  ObjectFilter MA4;
  PointSet MA5;
};
// This part reaches the last byte of the record: 57 + 1 + 280 + 1 + 8 = 347, and the two sets add
// 26 each to make 399. Nothing can be added to it without enlarging the record.
struct ExtraBodyAspectView {
  EventHeader H;
  std::uint8_t ATA1;
  // A zero element is an empty slot to the single-object test. The section reader copies 70
  // integers by a number of its own, so the two lengths must change together.
  std::int32_t ATA2[70];
  PointSet ATA3;
  std::uint8_t ATA4;
  PointSet ATA5;
  double ATA6;
};
struct SharedSignHouseView {
  EventHeader H;
  std::uint8_t ZA1;
  PointSet ZA2;
  ObjectFilter ZA3;
  std::uint8_t ZA4;
  PointSet ZA5;
  ObjectFilter ZA6;
  std::uint8_t ZA7, ZA8;
  PointSet ZA9;
};
struct AgeWindowView {
  EventHeader H;
  std::uint8_t TST1;
  double TST2, TST3;
};
struct NumericIndicatorView {
  EventHeader H;
  std::uint8_t NEV1, NEV2;
  double NEV3, NEV4;
  std::uint8_t NEV5, NEV6, NEV7, NEV8;
  double NEV9;
};
struct NumericAngleView {
  EventHeader H;
  std::uint8_t NUMANGL1, NUMANGL2, NUMANGL3, NUMANGL4, NUMANGL5, NUMANGL6, NUMANGL7;
  double NUMANGL8, NUMANGL9;
};
struct PlanetaryHourView {
  EventHeader H;
  std::uint8_t PL_HOURS2, PL_HOURS3;
  PointSet PL_HOURS1;
};
struct PairSeriesView {
  EventHeader H;
  std::uint8_t METR1, METR11, METR2, METR3;
  double METR4;
  std::uint8_t METR5;
};
struct PriceBarView {
  EventHeader H;
  std::int32_t PRICE0;
  std::uint8_t PRICE2;
  std::int32_t PRICE5;
  PriceParam PRICE3;
};
// PRICE3 and PRICE5 are price parameters here, but PRICE5 is an integer in PriceBarView and both
// are signed bytes in PricePatternView. Read them only through the view that matches the event
// type.
struct PriceDateView {
  EventHeader H;
  std::int32_t PRICE1;
  PriceParam PRICE3, PRICE5, PRICE7;
  std::int32_t PRICE8, PRICE9, PRICE10;
};
// PRICE8 is byte 64 (57 + 7), which the section reader tests by number when it chooses a key name;
// a field inserted before it would make that test read another byte.
struct PricePatternView {
  EventHeader H;
  std::int8_t PRICE1, PRICE2, PRICE3, PRICE4, PRICE5;
  std::uint8_t PRICE6, PRICE7, PRICE8;
  std::int8_t PRICE_1_1, PRICE_1_2, PRICE_1_3, PRICE_1_4, PRICE_1_5, PRICE_1_6, PRICE_1_7, PRICE_1_8,
      PRICE_1_9, PRICE_1_10;
};
struct PriceMonthView {
  EventHeader H;
  std::int32_t PR_M0, PR_M1;
  PointSet PR_M2;
};
struct BeforeAfterView {
  EventHeader H;
  std::int32_t IMPORTANT_T1;
  double IMPORTANT_T2;
};
// INTERACT_1 starts at the odd byte 57, so a double here is not aligned; copy such fields instead
// of pointing at them.
struct CycleView {
  EventHeader H;
  double INTERACT_1, INTERACT_2, INTERACT_3;
  std::uint8_t INTERACT_4;
};
// A section without the wave key gets the default wave, not the bytes already standing here.
struct UserWaveView {
  EventHeader H;
  UserWave UWAVE;
};
struct DegreeRulerView {
  EventHeader H;
  std::uint8_t U_R_1, U_R_2, U_R_3, U_R_4;
  PointSet U_R_5;
  std::uint8_t U_R_6;
};
#pragma pack(pop)

static_assert(sizeof(ShortString15) == 16);
// Without the packing, C would move to byte 4 and the header would outgrow 57 bytes, which these
// checks stop at compile time.
static_assert(sizeof(EventHeader) == kEventPartOffset);
static_assert(offsetof(EventHeader, VVal1) == 28 && offsetof(EventHeader, EventType) == 56);
static_assert(sizeof(ExtraBodyAspectView) == kEventDefinitionSize);

struct EventDefinition {
  // Zero at first. Reading a section does not clear the array, so bytes without a key in that
  // section carry over.
  std::array<std::uint8_t, kEventDefinitionSize> Bytes{};

  // These accessors read single bytes without copying the header, so their indexes must match the
  // offsets in EventHeader.
  std::uint8_t Mode() const { return Bytes[0]; }
  std::uint8_t EventType() const { return Bytes[56]; }
  std::uint8_t SpareByte() const { return Bytes[23]; }
  EventHeader Header() const { return View<EventHeader>(); }

  // Copies the bytes out, because treating the array itself as a struct would break the aliasing
  // rules. The result is detached: edits reach the record only through SetView. The event type is
  // not compared with V, so the caller must choose the matching view.
  template <typename V>
  V View() const {
    static_assert(std::is_trivially_copyable_v<V> && sizeof(V) <= kEventDefinitionSize);
    V v;
    std::memcpy(&v, Bytes.data(), sizeof(V));
    return v;
  }
  // Overwrites sizeof(V) bytes from byte 0, header included, and keeps the rest: a
  // PlanetaryHourView writes 57 + 2 + 26 = 85 bytes and leaves 85 to 398. Begin with View of the
  // same type to preserve the header.
  template <typename V>
  void SetView(const V& v) {
    static_assert(std::is_trivially_copyable_v<V> && sizeof(V) <= kEventDefinitionSize);
    std::memcpy(Bytes.data(), &v, sizeof(V));
  }
};

// True when the definition names exactly one object in each object role; a cycle counts as
// one by the setting CycleEventSingleObject.
bool IsSingleObjectDefinition(const EventDefinition& def, const Settings& settings = kDefaultSettings);

}  // namespace natalfit::events
