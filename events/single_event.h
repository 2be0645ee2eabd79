// Single events: one expanded event naming one object per role, one aspect row, one sign and
// so on. A field keeps the name of the definition key it comes from; where the key is a set
// of the definition, the single event holds the one member the expander chose from it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <variant>

#include "events/event_definition.h"
#include "events/foundation_names.h"
#include "events/object_filter.h"
#include "events/positions_record.h"
#include "events/price_param.h"
#include "events/user_wave.h"

namespace natalfit::events {

// The first 14 characters of a definition's MM3.
struct Text14 {
  std::uint8_t Length = 0;
  char Chars[14] = {};
  // The length byte is data like any other: never read past the characters it counts.
  std::string_view View() const { return {Chars, std::min<std::size_t>(Length, sizeof Chars)}; }
  static Text14 From(std::string_view s) {
    Text14 t;
    t.Length = static_cast<std::uint8_t>(std::min<std::size_t>(s.size(), 14));
    for (std::size_t i = 0; i < t.Length; ++i) t.Chars[i] = s[i];
    return t;
  }
};

struct SePlacement {
  static constexpr TEventType kType = etPlacement;
  std::uint8_t P0, P1;  // side; object
  PointSet P2, P3;      // houses; signs
  std::uint8_t P4, P5, P6;
  auto Compared() const { return std::tie(P0, P1, P2, P3, P4, P5, P6); }
};
struct SeMotion {
  static constexpr TEventType kType = etMotion;
  std::uint8_t V0, V1, V2, V3, V4, V5;  // side; object; ...
  auto Compared() const { return std::tie(V0, V1, V2, V3, V4, V5); }
};
struct SeAspect {
  static constexpr TEventType kType = etAspect;
  std::uint8_t A0, A1;  // side and first object
  ObjectFilter A11;
  std::uint8_t A2, A3, A4;  // aspect row; side and second object
  ObjectFilter A44;
  std::uint8_t A5;
  double A6;  // orb, not compared
  std::uint8_t V7, A8, A9, A55;
  auto Compared() const { return std::tie(A0, A1, A11, A2, A3, A4, A44, A5, V7, A8, A9, A55); }
};
struct SeMidpoint {
  static constexpr TEventType kType = etMidpoint;
  std::uint8_t M0, M1, M2, M3, M4, M5;  // side; first; second; aspect row; side; third
  double M6;
  std::uint8_t M7, M8;
  auto Compared() const { return std::tie(M0, M1, M2, M3, M4, M5, M7, M8); }
};
struct SeDegreeWindow {
  static constexpr TEventType kType = etDegreeWindow;
  std::uint8_t C0, C1, C2, C3;  // side; object; sign (or 1); kind
  double C4, C5;
  auto Compared() const { return std::tie(C0, C1, C2, C3, C4, C5); }
};
struct SeSpeedRange {
  static constexpr TEventType kType = etSpeedRange;
  std::uint8_t V1, V2, V3;  // side; object; kind
  double V4, V5;
  std::uint8_t V6;
  auto Compared() const { return std::tie(V1, V2, V3, V4, V5, V6); }
};
struct SeDifferenceSpeedRange {
  static constexpr TEventType kType = etDifferenceSpeedRange;
  std::uint8_t D1, D2, D3, D4;  // side; reference object; object; kind
  double D5, D6;
  std::uint8_t D7;
  auto Compared() const { return std::tie(D1, D2, D3, D4, D5, D6, D7); }
};
struct SePhaseSector {
  static constexpr TEventType kType = etPhaseSector;
  std::uint8_t F0, F1, F2;  // object; side; phase number
  PointSet F3;
  auto Compared() const { return std::tie(F0, F1, F2, F3); }
};
struct SeAngleCombination {
  static constexpr TEventType kType = etAngleCombination;
  std::uint8_t AN1, AN2, AN3, AN4;  // side and first; side and second
  double AN5, AN6;
  std::uint8_t AN61, AN7, AN8;
  auto Compared() const { return std::tie(AN1, AN2, AN3, AN4, AN5, AN61, AN7, AN8); }
};
struct SeOrbitalPoint {
  static constexpr TEventType kType = etOrbitalPoint;
  std::uint8_t O1, O2, O3;  // side; object; point kind
  double O4;
  auto Compared() const { return std::tie(O1, O2, O3); }
};
struct SeAspectFigure {
  static constexpr TEventType kType = etAspectFigure;
  std::uint8_t F1, F2;  // side; object
  ObjectFilter F2A;
  std::uint8_t F3;  // side of the partners
  PointSet F4;      // partner set
  std::uint8_t F5;  // figure
  double F6;
  std::uint8_t F7;
  auto Compared() const { return std::tie(F1, F2, F2A, F3, F4, F5, F7); }
};
struct SeLeftRight {
  static constexpr TEventType kType = etLeftRight;
  std::uint8_t LR1, LR2, LR3, LR4, LR5;  // side; object; side; reference object
  double LR6;
  auto Compared() const { return std::tie(LR1, LR2, LR3, LR4, LR5); }
};
struct SeBetween {
  static constexpr TEventType kType = etBetween;
  std::uint8_t BT1, BT2, BT3, BT4, BT5;  // side; object; side of the two others; the others
  double BT6;
  auto Compared() const { return std::tie(BT1, BT2, BT3, BT4, BT5); }
};
struct SeSeparation {
  static constexpr TEventType kType = etSeparation;
  std::uint8_t CT0, CT1, CT2, CT3, CT4, CT5;  // ; side; object; side; reference object
  double CT6;
  auto Compared() const { return std::tie(CT0, CT1, CT2, CT3, CT4, CT5, CT6); }
};
struct SeCalendar {
  static constexpr TEventType kType = etCalendar;
  std::uint8_t DAY1, DAY2, DAY3, DAY4;  // ; weekday; day; month
  std::int32_t DAY5, DAY6;
  auto Compared() const { return std::tie(DAY1, DAY2, DAY3, DAY4, DAY5, DAY6); }
};
struct SeVoidOfCourse {
  static constexpr TEventType kType = etVoidOfCourse;
  std::uint8_t VC0;
  PointSet VC1, VC2;
  auto Compared() const { return std::tie(VC0, VC1, VC2); }
};
struct SeCompositePoint {
  static constexpr TEventType kType = etCompositePoint;
  std::uint8_t PT1, PT2, PT3, PT35, PT4, PT5, PT6, PT65;
  double PT100;
  std::uint8_t PT7, PT8, PT9;  // aspect row; object
  double PT10;
  std::uint8_t PT11, PT12;  // ; kind
  auto Compared() const {
    return std::tie(PT1, PT2, PT3, PT35, PT4, PT5, PT6, PT65, PT100, PT7, PT8, PT9, PT11, PT12);
  }
};
struct SeNextBodyAhead {
  static constexpr TEventType kType = etNextBodyAhead;
  std::uint8_t FPB1, FPB2, FPB3;
  auto Compared() const { return std::tie(FPB1, FPB2, FPB3); }
};
struct SeIntercepted {
  static constexpr TEventType kType = etIntercepted;
  std::uint8_t IPL4;
  PointSet IPL5;
  std::uint8_t IPL1, IPL2, IPL3;
  auto Compared() const { return std::tie(IPL4, IPL5, IPL1, IPL2, IPL3); }
};
struct SeSignRuler {
  static constexpr TEventType kType = etSignRuler;
  std::uint8_t ZR1, ZR2, ZR3;
  auto Compared() const { return std::tie(ZR1, ZR2, ZR3); }
};
struct SeHouseRuler {
  static constexpr TEventType kType = etHouseRuler;
  std::uint8_t HR1, HR2, HR3;
  auto Compared() const { return std::tie(HR1, HR2, HR3); }
};
struct SeRelation {
  static constexpr TEventType kType = etRelation;
  std::uint8_t RS1, RS1A, RS2, RS3;
  PointSet RS4, RS5;
  std::uint8_t RS6, RS7;
  PointSet RS8;
  double RS9;
  std::uint8_t RS10;
};
struct SeLetterGroup {
  static constexpr TEventType kType = etLetterGroup;
  std::uint8_t MM1, MM2;
  Text14 MM3;
  double MM4;
  std::uint8_t MM5;
  auto Compared() const { return std::tie(MM1, MM2, MM3, MM4, MM5); }
};
struct SeHarmonicCluster {
  static constexpr TEventType kType = etHarmonicCluster;
  std::uint8_t IS1, IS2;
  PointSet IS3;
  std::uint8_t IS4;
  double IS5, IS6;
  std::uint8_t IS7;
  auto Compared() const { return std::tie(IS1, IS2, IS3, IS4, IS5, IS6, IS7); }
};
struct SeDignity {
  static constexpr TEventType kType = etDignity;
  std::uint8_t PD1, PD2, PD3, PD4;  // side; ; ; object
  auto Compared() const { return std::tie(PD1, PD2, PD3, PD4); }
};
struct SeMoonNextAspect {
  static constexpr TEventType kType = etMoonNextAspect;
  std::uint8_t MA1, MA2;
  PointSet MA3, MA3A;
  ObjectFilter MA4;
  PointSet MA5;
  auto Compared() const { return std::tie(MA1, MA2, MA3, MA3A, MA4, MA5); }
};
struct SeExtraBodyAspect {
  static constexpr TEventType kType = etExtraBodyAspect;
  std::uint8_t ATA1;
  std::int32_t ATA2;        // extra body: a non-zero item of the definition's ATA2
  std::uint8_t ATA3, ATA4, ATA5;  // aspect row; side; object
  double ATA6;
  auto Compared() const { return std::tie(ATA1, ATA2, ATA3, ATA4, ATA5); }
};
struct SeSharedSignHouse {
  static constexpr TEventType kType = etSharedSignHouse;
  std::uint8_t ZA1, ZA2;  // side and first object
  ObjectFilter ZA3;
  std::uint8_t ZA4, ZA5;  // side and second object
  ObjectFilter ZA6;
  std::uint8_t ZA7, ZA8, ZA9;  // ; ; relation kind
  auto Compared() const { return std::tie(ZA1, ZA2, ZA3, ZA4, ZA5, ZA6, ZA7, ZA8, ZA9); }
};
struct SeAgeWindow {
  static constexpr TEventType kType = etAgeWindow;
  std::uint8_t TST1;
  double TST2, TST3;
  auto Compared() const { return std::tie(TST1, TST2, TST3); }
};
struct SeNumericIndicator {
  static constexpr TEventType kType = etNumericIndicator;
  std::uint8_t NEV1, NEV2;
  double NEV3, NEV4;
  std::uint8_t NEV5, NEV6, NEV7, NEV8;
  double NEV9;
};
struct SeNumericAngle {
  static constexpr TEventType kType = etNumericAngle;
  std::uint8_t NUMANGL1, NUMANGL2, NUMANGL3, NUMANGL4, NUMANGL5, NUMANGL6, NUMANGL7;
  double NUMANGL8, NUMANGL9;
  auto Compared() const {
    return std::tie(NUMANGL1, NUMANGL2, NUMANGL3, NUMANGL4, NUMANGL5, NUMANGL6, NUMANGL7, NUMANGL8, NUMANGL9);
  }
};
struct SePlanetaryHour {
  static constexpr TEventType kType = etPlanetaryHour;
  PointSet PL_HOURS1;
  std::uint8_t PL_HOURS2, PL_HOURS3;
  auto Compared() const { return std::tie(PL_HOURS1, PL_HOURS2, PL_HOURS3); }
};
struct SePairSeries {
  static constexpr TEventType kType = etPairSeries;
  std::uint8_t METR1, METR11, METR2, METR3;
  double METR4;
  std::uint8_t METR5;
  auto Compared() const { return std::tie(METR1, METR11, METR2, METR3, METR4, METR5); }
};
struct SePriceBar {
  static constexpr TEventType kType = etPriceBar;
  std::int32_t PRICE0;
  std::uint8_t PRICE2;
  std::int32_t PRICE5;
  PriceParam PRICE3;
  auto Compared() const { return std::tie(PRICE0, PRICE2, PRICE5, PRICE3); }
};
struct SePriceDate {
  static constexpr TEventType kType = etPriceDate;
  std::int32_t PRICE1;
  PriceParam PRICE3, PRICE5, PRICE7;
  std::int32_t PRICE8, PRICE9, PRICE10;
  auto Compared() const { return std::tie(PRICE1, PRICE3, PRICE5, PRICE7, PRICE8, PRICE9, PRICE10); }
};
struct SePricePattern {
  static constexpr TEventType kType = etPricePattern;
  std::int8_t PRICE1, PRICE2, PRICE3, PRICE4, PRICE5;
  std::uint8_t PRICE6, PRICE7, PRICE8;
  std::int8_t PRICE_1[10];  // PRICE_1_1 .. PRICE_1_10
};
struct SePriceMonth {
  static constexpr TEventType kType = etPriceMonth;
  std::int32_t PR_M0, PR_M1;
  PointSet PR_M2;
  auto Compared() const { return std::tie(PR_M0, PR_M1, PR_M2); }
};
struct SeBeforeAfter {
  static constexpr TEventType kType = etBeforeAfter;
  std::int32_t IMPORTANT_T1;
  double IMPORTANT_T2;
  auto Compared() const { return std::tie(IMPORTANT_T1, IMPORTANT_T2); }
};
struct SeCycle {
  static constexpr TEventType kType = etCycle;
  double INTERACT_1, INTERACT_2, INTERACT_3;
  std::uint8_t INTERACT_4;
  auto Compared() const { return std::tie(INTERACT_1, INTERACT_2, INTERACT_3, INTERACT_4); }
};
struct SeUserWave {
  static constexpr TEventType kType = etUserWave;
  UserWave UWAVE;
};
struct SeDegreeRuler {
  static constexpr TEventType kType = etDegreeRuler;
  std::uint8_t U_R_1, U_R_2, U_R_3, U_R_4;  // side; ...
  PointSet U_R_5;
  std::uint8_t U_R_6;
  auto Compared() const { return std::tie(U_R_1, U_R_2, U_R_3, U_R_4, U_R_5, U_R_6); }
};

// std::monostate for the types without fields (28, 38 and above 42).
using SingleEventFields =
    std::variant<std::monostate, SePlacement, SeMotion, SeAspect, SeMidpoint, SeDegreeWindow, SeSpeedRange,
                 SeDifferenceSpeedRange, SePhaseSector, SeAngleCombination, SeOrbitalPoint, SeAspectFigure,
                 SeLeftRight, SeBetween, SeSeparation, SeCalendar, SeVoidOfCourse, SeCompositePoint,
                 SeNextBodyAhead, SeIntercepted, SeSignRuler, SeHouseRuler, SeRelation, SeLetterGroup,
                 SeHarmonicCluster, SeDignity, SeMoonNextAspect, SeExtraBodyAspect, SeSharedSignHouse,
                 SeAgeWindow, SeNumericIndicator, SeNumericAngle, SePlanetaryHour, SePairSeries, SePriceBar,
                 SePriceDate, SePricePattern, SePriceMonth, SeBeforeAfter, SeCycle, SeUserWave, SeDegreeRuler>;

struct SingleEvent {
  std::uint8_t Mode = 0;
  double ExactMoment = kUndefined;
  std::uint8_t Hit = 0;
  std::uint8_t SpareByte = 0;
  std::uint8_t EventType = 0;
  SingleEventFields Fields;

  template <typename T>
  T& As() { return std::get<T>(Fields); }
  template <typename T>
  const T& As() const { return std::get<T>(Fields); }
};

// A cleared single event of the type, its fields all zero.
SingleEvent MakeSingleEvent(std::uint8_t type);

bool SingleEventEquals(const SingleEvent& a, const SingleEvent& b);

bool ObjectAllowedForKind(std::uint8_t kind, int obj);
// Every member 0..39 of the set passes ObjectAllowedForKind.
bool AllObjectsAllowed(std::uint8_t kind, const PointSet& objects);

// Present on side 0 when flagged in the birth chart, on side 1 when its transit longitude is
// defined; never for objects above 39 or for other sides.
bool ObjectPresent(std::uint8_t side, int obj, const PositionsRecord& transitRecord2, const ChartRecord& natalSample2);

bool SingleEventComputable(const SingleEvent& e, const PositionsRecord& transitRecord2,
                           const ChartRecord& natalSample2);

// First receives the objects the definition needs in the natal charts, Second those in the
// transit records.
void CollectEventObjects(const EventDefinition& def, PointSet& first, PointSet& second, bool noCusps);

// Every third character from the third on names an object by its distance from 'A'.
PointSet LettersToObjectSet(std::string_view text);

struct SpeedLimit {
  double Low;
  double High;
};
// Degrees per day, bodies 0..9.
inline constexpr SpeedLimit SpeedLimits[10] = {
    {0.9833333333333333, 1.0},
    {12.0, 13.5},
    {0.08333333333333333, 1.5},
    {0.08333333333333333, 0.6666666666666666},
    {0.06666666666666667, 0.5},
    {0.03333333333333333, 0.11666666666666667},
    {0.025, 0.05},
    {0.005555555555555556, 0.03333333333333333},
    {0.005555555555555556, 0.025},
    {0.005555555555555556, 0.016666666666666666},
};

// 0 slow, 1 normal, 2 fast; every side uses the same limits.
std::uint8_t SpeedClass(std::uint8_t side, std::uint8_t obj, double absSpeed);

}  // namespace natalfit::events
