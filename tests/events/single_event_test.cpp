/*
 * Checks how single events are compared, when they can be computed, which objects an event
 * definition needs, and how the event list takes them in. Most tests run over tables whose rows
 * build an event or definition through Make or Def and name the expected result. Computability is
 * decided from two sources: the natal chart's compute flags for side 0 and the longitudes of the
 * transit record for side 1, with phases and house positions for some kinds. Collecting uses the
 * same sides, side 0 going to the first set and side 1 to the second.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "events/event_definition.h"
#include "events/single_event.h"
#include "events/single_events_list.h"

namespace natalfit::events {
namespace {

template <typename T>
SingleEvent Make(std::function<void(T&)> fill, std::uint8_t mode = 0) {
  // T::kType sets the type tag and As<T> the part that is filled, so the two cannot disagree. T
  // has to be named by the caller: it cannot be deduced from a lambda, and std::function is what
  // gives the lambda's auto parameter its type.
  SingleEvent e = MakeSingleEvent(T::kType);
  e.Mode = mode;
  fill(e.As<T>());
  return e;
}

// ---- equality -----------------------------------------------------------------------------------

struct EqualityCase {
  const char* Name;
  SingleEvent A, B;
  bool Equal;
};

std::vector<EqualityCase> EqualityCases() {
  // A filter with nothing but Combine set still selects nothing. It therefore counts as empty, and
  // two empty filters are equal whatever their Combine.
  ObjectFilter combineOnly{};
  combineOnly.Combine = 1;
  // In several types one field chooses what else is compared. For the numeric indicator NEV1 = 5
  // compares NEV8 and ignores NEV3, 25 compares NEV9, 0 ignores NEV2, NEV3, NEV8 and NEV9, and 20
  // makes the event unequal even to an identical one. RS3 does the same for relations: 0 ignores
  // RS5, 1 compares it, 7 equals nothing. Equality is thus not reflexive, and code that looks for
  // an event by comparing it with itself must allow for that. Text14 keeps 14 characters, so texts
  // that differ in the fifteenth are equal.
  return {
      {"AspectOrbIgnored", Make<SeAspect>([](auto& s) { s.A1 = 0; s.A2 = 1; s.A6 = 5; }),
       Make<SeAspect>([](auto& s) { s.A1 = 0; s.A2 = 1; s.A6 = 8; }), true},
      {"AspectRowCompared", Make<SeAspect>([](auto& s) { s.A2 = 1; }), Make<SeAspect>([](auto& s) { s.A2 = 3; }), false},
      {"AspectEmptyFiltersDifferingInCombine", Make<SeAspect>([](auto&) {}),
       Make<SeAspect>([&](auto& s) { s.A11 = combineOnly; }), true},
      {"AspectNonEmptyFilterCompared", Make<SeAspect>([](auto&) {}),
       Make<SeAspect>([](auto& s) { s.A44.Signs.Add(3); }), false},
      {"DegreeWindowC5Compared", Make<SeDegreeWindow>([](auto& s) { s.C5 = 10; }),
       Make<SeDegreeWindow>([](auto& s) { s.C5 = 11; }), false},
      {"ModeCompared", Make<SeMotion>([](auto&) {}, 0), Make<SeMotion>([](auto&) {}, 1), false},
      {"PointSetsAsSets", Make<SePlacement>([](auto& s) { s.P2 = {1, 4}; }),
       Make<SePlacement>([](auto& s) { s.P2 = {4, 1}; }), true},
      {"NumericIndicator5ComparesNev8", Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV8 = 2; }),
       Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV8 = 3; }), false},
      {"NumericIndicator5IgnoresNev3", Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV3 = 2; }),
       Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV3 = 3; }), true},
      {"NumericIndicator0ComparesNothingMore",
       Make<SeNumericIndicator>([](auto& s) { s.NEV2 = 1; s.NEV3 = 4; s.NEV8 = 7; s.NEV9 = 2; }),
       Make<SeNumericIndicator>([](auto& s) { s.NEV9 = 5; }), true},
      {"NumericIndicator25", Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 25; s.NEV9 = 1; }),
       Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 25; s.NEV9 = 2; }), false},
      {"NumericIndicatorUnlistedNeverEqual", Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 20; }),
       Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 20; }), false},
      {"RelationByRs3", Make<SeRelation>([](auto& s) { s.RS3 = 0; s.RS5 = {1}; }),
       Make<SeRelation>([](auto& s) { s.RS3 = 0; s.RS5 = {2}; }), true},
      {"RelationRs3ComparesRs5", Make<SeRelation>([](auto& s) { s.RS3 = 1; s.RS5 = {1}; }),
       Make<SeRelation>([](auto& s) { s.RS3 = 1; s.RS5 = {2}; }), false},
      {"RelationRs3Above6NeverEqual", Make<SeRelation>([](auto& s) { s.RS3 = 7; }),
       Make<SeRelation>([](auto& s) { s.RS3 = 7; }), false},
      {"PriceKind3NeverEqual", Make<SePriceDate>([](auto& s) { s.PRICE3.Kind = 3; }),
       Make<SePriceDate>([](auto& s) { s.PRICE3.Kind = 3; }), false},
      {"PriceKind0ByValue", Make<SePriceDate>([](auto& s) { s.PRICE5.Value = 2; s.PRICE5.A = 1; }),
       Make<SePriceDate>([](auto& s) { s.PRICE5.Value = 2; s.PRICE5.A = 9; }), true},
      {"PricePatternNeverEqual", Make<SePricePattern>([](auto&) {}), Make<SePricePattern>([](auto&) {}), false},
      {"ReservedNeverEqual", MakeSingleEvent(etReserved28), MakeSingleEvent(etReserved28), false},
      {"WaveByWaveEquals", Make<SeUserWave>([](auto& s) { s.UWAVE = DefaultWave(); }),
       Make<SeUserWave>([](auto& s) { s.UWAVE = DefaultWave(); s.UWAVE.Harmonics[0].A = 3; }), true},
      {"LetterTextCompared", Make<SeLetterGroup>([](auto& s) { s.MM3 = Text14::From("ABC"); }),
       Make<SeLetterGroup>([](auto& s) { s.MM3 = Text14::From("ABD"); }), false},
      {"LetterTextKeeps14", Make<SeLetterGroup>([](auto& s) { s.MM3 = Text14::From("ABCDEFGHIJKLMNx"); }),
       Make<SeLetterGroup>([](auto& s) { s.MM3 = Text14::From("ABCDEFGHIJKLMNy"); }), true},
      {"TypesDiffer", MakeSingleEvent(etHouseRuler), MakeSingleEvent(etSignRuler), false},
      {"CalendarEqual", Make<SeCalendar>([](auto& s) { s.DAY3 = 5; }), Make<SeCalendar>([](auto& s) { s.DAY3 = 5; }),
       true},
  };
}

TEST(SingleEventEquality, Table) {
  for (const EqualityCase& c : EqualityCases()) {
    EXPECT_EQ(SingleEventEquals(c.A, c.B), c.Equal) << c.Name;
    // The swapped call checks that the answer does not depend on the order of the two events,
    // which matters where a filter or selector field is read from one of them.
    EXPECT_EQ(SingleEventEquals(c.B, c.A), c.Equal) << c.Name;
  }
}

TEST(SingleEventEquality, HitCompared) {
  // Hit takes part in the comparison and ExactMoment does not. Hit is put back to 0 before
  // ExactMoment changes, so the second answer depends on ExactMoment alone.
  SingleEvent a = MakeSingleEvent(etMotion), b = a;
  b.Hit = 1;
  EXPECT_FALSE(SingleEventEquals(a, b));
  b.Hit = 0;
  b.ExactMoment = 5;
  EXPECT_TRUE(SingleEventEquals(a, b));
}

// ---- computability ------------------------------------------------------------------------------

class Computability : public ::testing::Test {
 protected:
  // The tests start with nothing present on the transit side, where an object is present when its
  // longitude is defined.
  void SetUp() override { ClearPositionsRecord(transit_); }
  // On the natal side the compute flag alone makes an object present; no longitude is needed.
  // Calls add to what earlier calls in the same test marked, and nothing is taken away again.
  void Natal(std::initializer_list<int> objs) {
    for (int o : objs) natal_.ComputeFlags[static_cast<std::size_t>(o)] = 1;
  }
  void Transit(std::initializer_list<int> objs) {
    // The value itself does not matter, it just has to differ from undefined.
    for (int o : objs) transit_.Lon[static_cast<std::size_t>(o)] = foundation::DoubleToReal48(12.5);
  }
  bool Ok(const SingleEvent& e) const { return SingleEventComputable(e, transit_, natal_); }

  ChartRecord natal_;
  PositionsRecord transit_{};
};

// Side 0 looks at the natal flags and side 1 at the transit longitudes, so marking object 3 on one
// side leaves the other side's answer false. A placement with side 2 is refused even when the
// object is present on both sides.
TEST_F(Computability, PresenceBySide) {
  const auto placement = [](int side, int obj, int kind = 0) {
    return Make<SePlacement>([=](auto& s) {
      s.P0 = static_cast<std::uint8_t>(side);
      s.P1 = static_cast<std::uint8_t>(obj);
      s.P4 = static_cast<std::uint8_t>(kind);
    });
  };
  EXPECT_FALSE(Ok(placement(0, 3)));
  EXPECT_FALSE(Ok(placement(1, 3)));
  Natal({3});
  EXPECT_TRUE(Ok(placement(0, 3)));
  EXPECT_FALSE(Ok(placement(1, 3)));
  Transit({3});
  EXPECT_TRUE(Ok(placement(1, 3)));
  EXPECT_FALSE(Ok(placement(2, 3)));  // no such side
  Natal({18});
  EXPECT_TRUE(Ok(placement(0, 18)));
  EXPECT_FALSE(Ok(placement(0, 18, 1)));  // kind 1 allows bodies only
}

TEST_F(Computability, ObjectsAbove39AreNeverPresent) {
  // With all objects marked present on both sides, a refusal of 40, 200 or 255 can come from the
  // range check alone. The record has 40 longitude slots, 0 to 39, so the check also has to come
  // before the number is used as an index.
  natal_.ComputeFlags.fill(1);
  for (auto& v : transit_.Lon) v = foundation::DoubleToReal48(1.0);
  EXPECT_FALSE(Ok(Make<SePlacement>([](auto& s) { s.P1 = 40; })));
  EXPECT_FALSE(Ok(Make<SeLeftRight>([](auto& s) { s.LR2 = 1; s.LR4 = 200; })));
  EXPECT_FALSE(Ok(Make<SeNextBodyAhead>([](auto& s) { s.FPB1 = 1; s.FPB2 = 2; s.FPB3 = 255; })));
  EXPECT_TRUE(Ok(Make<SeNextBodyAhead>([](auto& s) { s.FPB1 = 1; s.FPB2 = 2; s.FPB3 = 39; })));
}

TEST_F(Computability, AspectFiltersAndKinds) {
  Natal({0, 1});
  // A0 and A3 are left at 0, so both objects, 0 and 1, are looked up on the natal side.
  const auto aspect = [](int kind, bool filter) {
    return Make<SeAspect>([=](auto& s) {
      s.A1 = 0;
      s.A4 = 1;
      s.V7 = static_cast<std::uint8_t>(kind);
      if (filter) s.A11.Signs.Add(1);
    });
  };
  EXPECT_TRUE(Ok(aspect(0, true)));
  // Kind 5 refuses an aspect that has a filter and accepts the same aspect without one, while
  // kinds 0 and 8 accept a filter.
  EXPECT_FALSE(Ok(aspect(5, true)));
  EXPECT_TRUE(Ok(aspect(5, false)));
  EXPECT_FALSE(Ok(aspect(7, false)));  // phases undefined
  natal_.Phase[0] = 10;
  natal_.Phase[1] = 20;
  EXPECT_FALSE(Ok(aspect(7, false)));  // kind 7 excludes the Sun
  EXPECT_FALSE(Ok(aspect(8, false)));  // house positions undefined
  // Both objects need a house position for kind 8. The phases set above play no part in it.
  natal_.HousePos[0] = natal_.HousePos[1] = 3;
  EXPECT_TRUE(Ok(aspect(8, true)));
}

// The object is looked up on the side in IPL1 and the houses on the side in IPL3. Slot 18 stands
// for the whole set of cusps: marking it alone is enough, though 19 to 29 are still undefined.
TEST_F(Computability, InterceptedNeedsTheObjectAndTheFirstCusp) {
  const SingleEvent e = Make<SeIntercepted>([](auto& s) {
    s.IPL4 = 0;
    s.IPL1 = 0;
    s.IPL2 = 4;
    s.IPL3 = 1;
  });
  EXPECT_FALSE(Ok(e));
  Natal({4});
  EXPECT_FALSE(Ok(e));
  Transit({18});
  EXPECT_TRUE(Ok(e));
}

// For these types a side other than 0 or 1 asks for no object at all, so the event is computable
// with nothing present. This differs from a placement, where an unknown side makes the answer
// false. Type 50 likewise asks for nothing.
TEST_F(Computability, SideRowsWithOtherValuesImposeNothing) {
  EXPECT_TRUE(Ok(Make<SeVoidOfCourse>([](auto& s) { s.VC0 = 3; s.VC1 = {0, 2}; })));
  EXPECT_FALSE(Ok(Make<SeVoidOfCourse>([](auto& s) { s.VC0 = 0; s.VC1 = {0, 2}; })));
  EXPECT_TRUE(Ok(Make<SeHouseRuler>([](auto& s) { s.HR1 = 9; })));
  EXPECT_TRUE(Ok(Make<SeCompositePoint>([](auto& s) { s.PT9 = 5; s.PT1 = 3; })));
  // PT9 = 5 asks for no object to be present, yet the kind is still tested: PT12 = 1 allows bodies
  // and PT1 = 18 is a cusp.
  EXPECT_FALSE(Ok(Make<SeCompositePoint>([](auto& s) { s.PT9 = 5; s.PT1 = 18; s.PT12 = 1; })));
  EXPECT_TRUE(Ok(MakeSingleEvent(etCalendar)));
  EXPECT_TRUE(Ok(MakeSingleEvent(50)));
}

// NEV1 = 5 asks for bodies 0 and 2 to 9 on the side in NEV2; the Moon, 1, is left unmarked to show
// it is not asked for. Object 30 in NEV8 is not marked either and does not stop the event. With
// NEV2 = 1 the same bodies are looked for in the transit record, which is empty here.
TEST_F(Computability, NumericIndicatorNeedsTheBodiesWithoutTheMoon) {
  const SingleEvent e = Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV2 = 0; s.NEV8 = 30; });
  EXPECT_FALSE(Ok(e));
  Natal({0, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_TRUE(Ok(e));
  EXPECT_FALSE(Ok(Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV2 = 1; s.NEV8 = 30; })));
}

// F7 = 1 refuses the Moon both as the object F2 and as a member of the partners F4, though it is
// present. F7 = 0 accepts it, and then a partner that is not present, 4, is what makes the answer
// false.
TEST_F(Computability, FigureWithoutTheMoonAndItsPartners) {
  Natal({0, 1, 2, 3});
  const auto figure = [](int f7, int obj, PointSet partners) {
    return Make<SeAspectFigure>([=](auto& s) {
      s.F7 = static_cast<std::uint8_t>(f7);
      s.F2 = static_cast<std::uint8_t>(obj);
      s.F4 = partners;
    });
  };
  EXPECT_TRUE(Ok(figure(1, 0, {2, 3})));
  EXPECT_FALSE(Ok(figure(1, 1, {2, 3})));
  EXPECT_FALSE(Ok(figure(1, 0, {1, 2})));
  EXPECT_TRUE(Ok(figure(0, 0, {1, 2})));
  EXPECT_FALSE(Ok(figure(0, 0, {1, 4})));  // a partner not present
}

// A set member above 39 is no chart object and so never present, like a single object above 39.
TEST_F(Computability, SetMembersAbove39AreNeverPresent) {
  natal_.ComputeFlags.fill(1);
  for (auto& v : transit_.Lon) v = foundation::DoubleToReal48(1.0);
  for (const int extra : {40, 45, 207}) {
    SCOPED_TRACE(extra);
    for (const std::uint8_t side : {std::uint8_t{0}, std::uint8_t{1}}) {
      // The set with 39 as its highest member passes on both sides, so the refusals that follow
      // are due to the extra member and not to the side or to object 2.
      EXPECT_TRUE(Ok(Make<SeVoidOfCourse>([=](auto& s) { s.VC0 = side; s.VC1 = {2, 39}; })));
      EXPECT_FALSE(Ok(Make<SeVoidOfCourse>([=](auto& s) { s.VC0 = side; s.VC1 = {2, extra}; })));
      EXPECT_FALSE(Ok(Make<SeAspectFigure>([=](auto& s) { s.F1 = s.F3 = side; s.F2 = 0; s.F4 = {2, extra}; })));
    }
  }
}

TEST(ObjectKinds, AllowedObjects) {
  // Most rows sit on an edge of what a kind allows: kind 1 takes 9 and refuses 10, kind 7 refuses
  // 0 and takes 1, kind 9 refuses 1 and takes 2, kind 12 takes 0 and refuses 1. Kinds 13, 14 and
  // 255 are tried with one object apiece, and it is refused.
  const struct {
    int Kind, Obj;
    bool Allowed;
  } cases[] = {{0, 39, true}, {5, 18, true},  {1, 9, true},   {1, 10, false}, {2, 30, true},  {2, 34, true},
               {2, 1, false}, {7, 0, false},  {7, 1, true},   {9, 1, false},  {9, 2, true},   {11, 9, true},
               {12, 1, false}, {12, 0, true}, {13, 18, false}, {14, 0, false}, {255, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectAllowedForKind(static_cast<std::uint8_t>(c.Kind), c.Obj), c.Allowed) << c.Kind << "/" << c.Obj;
  }
  // Being allowed and being present are separate tests. Member 45 is passed over here, but a set
  // that holds it still fails the presence test of SetMembersAbove39AreNeverPresent.
  EXPECT_TRUE(AllObjectsAllowed(1, PointSet{0, 9, 45}));  // only members 0..39 are tested
  EXPECT_FALSE(AllObjectsAllowed(1, PointSet{0, 18}));
}

// ---- objects a definition needs -----------------------------------------------------------------

template <typename V>
EventDefinition Def(std::uint8_t type, std::function<void(V&)> fill) {
  EventDefinition d;
  // v is a copy of the definition's bytes in the layout of V, so the type and the fields set by
  // fill reach d through SetView and not before.
  V v = d.View<V>();
  v.H.EventType = type;
  fill(v);
  d.SetView(v);
  return d;
}

// First holds the objects wanted from side 0, the natal chart, and Second those from side 1, the
// transit moment.
struct CollectCase {
  const char* Name;
  EventDefinition D;
  PointSet First, Second;  // with the cusps of NoCusps false left out of First
};

std::vector<CollectCase> CollectCases() {
  const PointSet cusps = PointSet::Range(18, 29);
  // Some types need more than the objects they name. The phase sector adds 0 and 1 to its own 4,
  // and the wave needs 0 and 1. A placement with houses in P2 adds the cusps on the side given by
  // P5, so object 2 is natal while the cusps are transit. For a composite point PT9 = 1 sends PT1
  // to PT3 to the natal side and PT8 to the transit side, and PT9 = 4 sends nothing anywhere.
  // Single object numbers above 207 are dropped.
  return {
      {"PhaseSector", Def<PhaseSectorView>(etPhaseSector, [](auto& v) { v.F0 = 4; v.F1 = 1; }), {}, {0, 1, 4}},
      {"PlacementHousesFromTransitCusps",
       Def<PlacementView>(etPlacement, [](auto& v) { v.P0 = 0; v.P1 = {2}; v.P2 = {1}; v.P5 = 1; }), {2}, cusps},
      {"AspectFilterCusps",
       Def<AspectView>(etAspect,
                       [](auto& v) {
                         v.A0 = 1;
                         v.A1 = {2};
                         v.A3 = 7;  // no such side: adds nothing
                         v.A4 = {3};
                         // The cusps in the expected set come from this filter text; no other
                         // field set here asks for them.
                         ParseFilter(",13*,101*", v.A44);
                       }),
       {}, PointSet{2} + cusps},
      {"DifferenceSpeedReference", Def<DifferenceSpeedRangeView>(etDifferenceSpeedRange, [](auto& v) { v.D1 = 0; v.D2 = 7; v.D3 = {1}; }),
       {1, 7}, {}},
      {"CompositeRouting",
       Def<CompositePointView>(etCompositePoint, [](auto& v) { v.PT9 = 1; v.PT1 = 2; v.PT2 = 3; v.PT3 = 4; v.PT8 = {5}; }),
       {2, 3, 4}, {5}},
      {"CompositeOtherRouting", Def<CompositePointView>(etCompositePoint, [](auto& v) { v.PT9 = 4; v.PT8 = {5}; }), {}, {}},
      {"NumericIndicatorObjectOnTheTransitSide",
       Def<NumericIndicatorView>(etNumericIndicator, [](auto& v) { v.NEV1 = 5; v.NEV2 = 0; v.NEV8 = 6; }), {}, {6}},
      {"SingletonAbove207Ignored",
       Def<NumericIndicatorView>(etNumericIndicator, [](auto& v) { v.NEV1 = 7; v.NEV8 = 250; }), {}, {}},
      {"BetweenSingletonsAbove207Ignored",
       Def<BetweenView>(etBetween, [](auto& v) { v.BT1 = 0; v.BT2 = {1}; v.BT3 = 0; v.BT4 = 208; v.BT5 = 255; }), {1}, {}},
      {"InterceptedCuspsBySide", Def<InterceptedView>(etIntercepted, [](auto& v) { v.IPL1 = 0; v.IPL2 = 4; v.IPL3 = 1; }),
       {4}, cusps},
      {"Wave", Def<UserWaveView>(etUserWave, [](auto& v) { v.UWAVE = DefaultWave(); }), {}, {0, 1}},
      {"LetterGroup",
       Def<LetterGroupView>(etLetterGroup,
                            [](auto& v) {
                              v.MM1 = 1;
                              // The length has to be set along with the characters, since Chars
                              // carries no end mark of its own. Every third letter counts: C gives
                              // 2 and Z gives 25.
                              v.MM3.Length = 6;
                              std::memcpy(v.MM3.Chars, "ABCXYZ", 6);
                            }),
       {}, {2, 25}},
      {"Calendar", Def<CalendarView>(etCalendar, [](auto& v) { v.DAY2 = {1, 2}; }), {}, {}},
  };
}

void ExpectCollected(const std::vector<CollectCase>& cases) {
  const PointSet cusps = PointSet::Range(18, 29);
  for (const CollectCase& c : cases) {
    // Both sets start with a member that no row expects. If CollectEventObjects added to its
    // outputs instead of replacing them, 99 would remain and the comparison would fail.
    PointSet first{99}, second{99};
    CollectEventObjects(c.D, first, second, true);
    EXPECT_EQ(first, c.First) << c.Name;
    EXPECT_EQ(second, c.Second) << c.Name;
    // With the last argument false the cusps 18 to 29 are added to the natal set for every row,
    // even for rows that need no object. The sets still hold the first call's result here, which
    // the call has to replace as well.
    CollectEventObjects(c.D, first, second, false);
    EXPECT_EQ(first, c.First + cusps) << c.Name;
  }
}

TEST(CollectObjects, ByType) { ExpectCollected(CollectCases()); }

// ---- letters and speeds -------------------------------------------------------------------------

TEST(Letters, EveryThirdCharacter) {
  // Characters 3, 6 and so on count, and each gives its distance from 'A'. Lower case is not
  // folded, so 'a' is 97 - 65 = 32. A text shorter than three characters gives an empty set, as
  // does a third character below 'A'.
  EXPECT_EQ(LettersToObjectSet("ABCXYZ"), (PointSet{2, 25}));
  EXPECT_EQ(LettersToObjectSet("AAB"), (PointSet{1}));
  EXPECT_EQ(LettersToObjectSet("xxa"), (PointSet{32}));
  EXPECT_EQ(LettersToObjectSet("AB"), PointSet{});
  EXPECT_EQ(LettersToObjectSet("xx!"), PointSet{});  // below 'A'
}

TEST(Speed, Classes) {
  // A speed on a limit belongs to the higher class: object 1 is in class 1 at 12.0 but in class 0
  // at 11.9. For object 0 the limit tried is 59/60, so 0.98 falls just below it, and for object 9
  // a speed of 1/60 already gives class 2. Object 10 is in class 2 even at speed 0.
  const struct {
    int Obj;
    double Speed;
    int Class;
  } cases[] = {{1, 12.0, 1}, {1, 11.9, 0}, {1, 13.5, 2}, {10, 0.0, 2}, {0, 0.9833333333333333, 1}, {0, 0.98, 0},
               {9, 0.016666666666666666, 2}, {9, 0.01, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedClass(0, static_cast<std::uint8_t>(c.Obj), c.Speed), c.Class) << c.Obj << " " << c.Speed;
    // The first argument makes no difference for these rows: 0 and 1 give the same class.
    EXPECT_EQ(SpeedClass(1, static_cast<std::uint8_t>(c.Obj), c.Speed), c.Class) << c.Obj << " " << c.Speed;
  }
}

// ---- the list -----------------------------------------------------------------------------------

TEST(SingleEventsList, RefusesBeyondCapacity) {
  TSingleEventsList list;
  const SingleEvent e = MakeSingleEvent(etMotion);
  // Add does not compare, so the same event can fill the list. ASSERT stops at the first refusal,
  // which would otherwise be reported again for the rest of the loop.
  for (int i = 0; i < TSingleEventsList::kCapacity; ++i) ASSERT_TRUE(list.Add(e));
  // The number is written out so that a change of kCapacity shows here. The refused Add below must
  // leave the count as it is.
  EXPECT_EQ(list.Count(), 180000);
  EXPECT_FALSE(list.Add(e));
  EXPECT_EQ(list.Count(), 180000);
}

TEST(SingleEventsList, AddUniqueRejectsEquals) {
  TSingleEventsList list;
  // a and b differ in A6 alone, which equality ignores, so AddUnique takes b for a duplicate. c
  // differs in A4 and goes in. Add then stores b without comparing, as the third entry at index 2,
  // and its A6 of 9 shows that b itself was stored and not a.
  const SingleEvent a = Make<SeAspect>([](auto& s) { s.A1 = 0; s.A4 = 1; s.A6 = 3; });
  const SingleEvent b = Make<SeAspect>([](auto& s) { s.A1 = 0; s.A4 = 1; s.A6 = 9; });
  const SingleEvent c = Make<SeAspect>([](auto& s) { s.A1 = 0; s.A4 = 2; });
  EXPECT_TRUE(list.AddUnique(a));
  EXPECT_FALSE(list.AddUnique(b));
  EXPECT_TRUE(list.AddUnique(c));
  EXPECT_TRUE(list.Add(b));
  EXPECT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2].As<SeAspect>().A6, 9);
}

}  // namespace
}  // namespace natalfit::events

namespace natalfit::events {
namespace {

TEST(Text14, AGarbageLengthByteNeverReadsPastTheCharacters) {
  Text14 t = Text14::From("ABCDEFGHIJKLMN");
  // The text has 14 characters and the length claims 200. View has to limit the length to the 14
  // the array can hold, or it would read the memory behind them.
  t.Length = 200;
  EXPECT_EQ(t.View(), "ABCDEFGHIJKLMN");
}

}  // namespace
}  // namespace natalfit::events

namespace natalfit::events {
namespace {

// ---- computability, one row per condition -------------------------------------------------------

// A single event, the (side, object) pairs it needs present, and whether it is computable with
// exactly those present. A computable row is also tried with each needed object missing and with
// it present on the other side only: both must make the event not computable.
struct NeedsCase {
  const char* Name;
  SingleEvent E;
  std::vector<std::pair<int, int>> Needs;
  // True by default, so a row spells out the flag when it expects a refusal.
  bool Computable = true;
};

void Present(int side, int obj, ChartRecord& natal, PositionsRecord& transit) {
  // Presence is made the same way as in the fixture above: a flag for the natal side, any defined
  // longitude for the transit side.
  if (side == 0) natal.ComputeFlags[static_cast<std::size_t>(obj)] = 1;
  if (side == 1) transit.Lon[static_cast<std::size_t>(obj)] = foundation::DoubleToReal48(12.5);
}

bool ComputableWith(const SingleEvent& e, const std::vector<std::pair<int, int>>& present) {
  // New records for every call, so no object marked for one combination can help the next one
  // pass.
  ChartRecord natal;
  PositionsRecord transit{};
  ClearPositionsRecord(transit);
  for (const auto& [side, obj] : present) Present(side, obj, natal, transit);
  return SingleEventComputable(e, transit, natal);
}

std::vector<NeedsCase> NeedsCases() {
  using N = std::vector<std::pair<int, int>>;
  // PT9 decides which side PT1 to PT3 and PT8 are looked up on. PT35 is given object 6, which no
  // row lists among its needs, so the computable rows would fail if it were tested.
  const auto composite = [](int pt9, int kind = 0, int pt1 = 2) {
    return Make<SeCompositePoint>([=](auto& s) {
      s.PT1 = static_cast<std::uint8_t>(pt1);
      s.PT2 = 3;
      s.PT3 = 4;
      s.PT35 = 6;  // not tested
      s.PT8 = 5;
      s.PT9 = static_cast<std::uint8_t>(pt9);
      s.PT12 = static_cast<std::uint8_t>(kind);
    });
  };
  // CT0 selects which objects are allowed; the sides stay fixed at natal for the first object and
  // transit for the second. The rows try a forbidden object in both places, because a test of one
  // place would miss the other.
  const auto separation = [](int ct0, int a, int b) {
    return Make<SeSeparation>([=](auto& s) {
      s.CT0 = static_cast<std::uint8_t>(ct0);
      s.CT1 = 0;
      s.CT2 = static_cast<std::uint8_t>(a);
      s.CT3 = 1;
      s.CT4 = static_cast<std::uint8_t>(b);
    });
  };
  // Both objects share one side. With side 4 no presence is asked for, which leaves the kind as
  // the one thing that can refuse the event.
  const auto numericAngle = [](int side, int a, int b, int kind) {
    return Make<SeNumericAngle>([=](auto& s) {
      s.NUMANGL1 = static_cast<std::uint8_t>(side);
      s.NUMANGL2 = static_cast<std::uint8_t>(a);
      s.NUMANGL3 = static_cast<std::uint8_t>(b);
      s.NUMANGL4 = static_cast<std::uint8_t>(kind);
    });
  };
  // In the rows that expect a refusal the listed objects are all present, so the refusal comes
  // from the kind or from the type's own rule, such as an orbital point of object 0 or 18. Rows
  // with an empty list and a true result have a side other than 0 or 1, or another value that asks
  // for nothing. A relation needs just cusp 18 on the side in RS1A, and the Moon's next aspect
  // needs object 1 but not the members of MA3.
  return {
      {"Midpoint", Make<SeMidpoint>([](auto& s) { s.M0 = 0; s.M1 = 2; s.M2 = 3; s.M4 = 1; s.M5 = 4; }),
       N{{0, 2}, {0, 3}, {1, 4}}},
      {"MidpointThirdOutsideItsKind",
       Make<SeMidpoint>([](auto& s) { s.M0 = 0; s.M1 = 2; s.M2 = 3; s.M4 = 1; s.M5 = 18; s.M7 = 1; }),
       N{{0, 2}, {0, 3}, {1, 18}}, false},
      {"DifferenceSpeed", Make<SeDifferenceSpeedRange>([](auto& s) { s.D1 = 1; s.D2 = 7; s.D3 = 5; }),
       N{{1, 7}, {1, 5}}},
      {"DifferenceSpeedReferenceOutsideItsKind",
       Make<SeDifferenceSpeedRange>([](auto& s) { s.D1 = 1; s.D2 = 18; s.D3 = 5; s.D4 = 1; }), N{{1, 18}, {1, 5}},
       false},
      {"AngleCombination", Make<SeAngleCombination>([](auto& s) { s.AN1 = 0; s.AN2 = 2; s.AN3 = 1; s.AN4 = 3; }),
       N{{0, 2}, {1, 3}}},
      {"AngleCombinationSecondOutsideItsKind",
       Make<SeAngleCombination>([](auto& s) { s.AN1 = 0; s.AN2 = 2; s.AN3 = 1; s.AN4 = 30; s.AN7 = 9; }),
       N{{0, 2}, {1, 30}}, false},
      {"OrbitalPoint", Make<SeOrbitalPoint>([](auto& s) { s.O1 = 1; s.O2 = 5; }), N{{1, 5}}},
      {"OrbitalPointOfTheMoon", Make<SeOrbitalPoint>([](auto& s) { s.O1 = 0; s.O2 = 1; }), N{{0, 1}}},
      {"OrbitalPointOfTheSun", Make<SeOrbitalPoint>([](auto& s) { s.O1 = 0; s.O2 = 0; }), N{{0, 0}}, false},
      {"OrbitalPointOfACusp", Make<SeOrbitalPoint>([](auto& s) { s.O1 = 0; s.O2 = 18; }), N{{0, 18}}, false},
      {"LeftRight", Make<SeLeftRight>([](auto& s) { s.LR1 = 0; s.LR2 = 3; s.LR3 = 1; s.LR4 = 6; }),
       N{{0, 3}, {1, 6}}},
      {"Between", Make<SeBetween>([](auto& s) { s.BT1 = 1; s.BT2 = 2; s.BT3 = 0; s.BT4 = 5; s.BT5 = 7; }),
       N{{1, 2}, {0, 5}, {0, 7}}},
      {"SeparationAnyObjects", separation(0, 18, 27), N{{0, 18}, {1, 27}}},
      {"SeparationSunOrPlanets", separation(1, 0, 9), N{{0, 0}, {1, 9}}},
      {"SeparationSunOrPlanetsWithoutTheMoon", separation(1, 1, 9), N{{0, 1}, {1, 9}}, false},
      {"SeparationSunOrPlanetsWithoutTheMoonAsReference", separation(1, 9, 1), N{{0, 9}, {1, 1}}, false},
      {"SeparationMoonOrPlanets", separation(2, 1, 9), N{{0, 1}, {1, 9}}},
      {"SeparationMoonOrPlanetsWithoutTheSun", separation(2, 0, 3), N{{0, 0}, {1, 3}}, false},
      {"SeparationMoonOrPlanetsWithoutTheSunAsReference", separation(2, 3, 0), N{{0, 3}, {1, 0}}, false},
      {"SeparationBodies", separation(3, 0, 9), N{{0, 0}, {1, 9}}},
      {"SeparationBodiesWithoutCusps", separation(3, 18, 0), N{{0, 18}, {1, 0}}, false},
      {"SeparationBodiesWithoutCuspsAsReference", separation(3, 0, 18), N{{0, 0}, {1, 18}}, false},
      {"CompositePT9is0", composite(0), N{{1, 2}, {1, 3}, {1, 4}, {0, 5}}},
      {"CompositePT9is1", composite(1), N{{0, 2}, {0, 3}, {0, 4}, {1, 5}}},
      {"CompositePT9is2", composite(2), N{{1, 2}, {1, 3}, {1, 4}, {1, 5}}},
      {"CompositePT9is3", composite(3), N{{0, 2}, {0, 3}, {0, 4}, {0, 5}}},
      {"CompositeKindOfPlanets", composite(3, 9), N{{0, 2}, {0, 3}, {0, 4}, {0, 5}}},
      {"CompositeKindWithoutTheSun", composite(3, 9, 0), N{{0, 0}, {0, 3}, {0, 4}, {0, 5}}, false},
      {"CompositeOtherPT9", composite(7), N{}},
      {"SignRuler", Make<SeSignRuler>([](auto& s) { s.ZR1 = 1; s.ZR2 = 3; s.ZR3 = 4; }), N{{1, 3}, {1, 4}}},
      {"SignRulerOtherSide", Make<SeSignRuler>([](auto& s) { s.ZR1 = 2; s.ZR2 = 3; s.ZR3 = 4; }), N{}},
      {"RelationNatalHouses", Make<SeRelation>([](auto& s) { s.RS1 = 1; s.RS1A = 0; s.RS2 = 5; }), N{{0, 18}}},
      {"RelationTransitHouses", Make<SeRelation>([](auto& s) { s.RS1 = 0; s.RS1A = 1; s.RS2 = 5; }), N{{1, 18}}},
      {"RelationOtherSide", Make<SeRelation>([](auto& s) { s.RS1A = 4; }), N{}},
      {"Dignity", Make<SeDignity>([](auto& s) { s.PD1 = 0; s.PD4 = 7; }), N{{0, 7}}},
      {"DignityTransit", Make<SeDignity>([](auto& s) { s.PD1 = 1; s.PD4 = 8; }), N{{1, 8}}},
      {"DignityOtherSide", Make<SeDignity>([](auto& s) { s.PD1 = 2; s.PD4 = 8; }), N{}},
      {"MoonNextAspect", Make<SeMoonNextAspect>([](auto& s) { s.MA1 = 1; s.MA3 = {4, 5}; }), N{{1, 1}}},
      {"MoonNextAspectNatal", Make<SeMoonNextAspect>([](auto& s) { s.MA1 = 0; }), N{{0, 1}}},
      {"MoonNextAspectOtherSide", Make<SeMoonNextAspect>([](auto& s) { s.MA1 = 3; }), N{}},
      {"ExtraBodyAspect", Make<SeExtraBodyAspect>([](auto& s) { s.ATA4 = 0; s.ATA5 = 3; s.ATA2 = 7; }), N{{0, 3}}},
      {"ExtraBodyAspectTransit", Make<SeExtraBodyAspect>([](auto& s) { s.ATA4 = 1; s.ATA5 = 9; }), N{{1, 9}}},
      {"ExtraBodyAspectOtherSide", Make<SeExtraBodyAspect>([](auto& s) { s.ATA4 = 2; s.ATA5 = 9; }), N{}},
      {"SharedSignHouse", Make<SeSharedSignHouse>([](auto& s) { s.ZA1 = 0; s.ZA2 = 2; s.ZA4 = 1; s.ZA5 = 8; }),
       N{{0, 2}, {1, 8}}},
      {"SharedSignHouseFirstOtherSide",
       Make<SeSharedSignHouse>([](auto& s) { s.ZA1 = 5; s.ZA2 = 2; s.ZA4 = 1; s.ZA5 = 8; }), N{{1, 8}}},
      {"SharedSignHouseSecondOtherSide",
       Make<SeSharedSignHouse>([](auto& s) { s.ZA1 = 1; s.ZA2 = 2; s.ZA4 = 9; s.ZA5 = 8; }), N{{1, 2}}},
      {"NumericAngle", numericAngle(1, 0, 9, 0), N{{1, 0}, {1, 9}}},
      {"NumericAngleNatal", numericAngle(0, 18, 9, 0), N{{0, 18}, {0, 9}}},
      {"NumericAngleOtherSide", numericAngle(4, 0, 9, 0), N{}},
      {"NumericAngleFirstOutsideItsKind", numericAngle(4, 0, 9, 7), N{}, false},
      {"NumericAngleSecondOutsideItsKind", numericAngle(4, 2, 35, 2), N{}, false},
  };
}

TEST(ComputabilityByType, NeededObjectsOnTheirSides) {
  for (const NeedsCase& c : NeedsCases()) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(ComputableWith(c.E, c.Needs), c.Computable);
    // Taking objects away from an event that is already refused would prove nothing.
    if (!c.Computable) continue;
    for (std::size_t i = 0; i < c.Needs.size(); ++i) {
      std::vector<std::pair<int, int>> missing = c.Needs;
      // Drops one need and keeps the rest. For the Midpoint row this gives three sets, without
      // natal 2, without natal 3 and without transit 4, and each must make the event not
      // computable.
      missing.erase(missing.begin() + static_cast<std::ptrdiff_t>(i));
      EXPECT_FALSE(ComputableWith(c.E, missing)) << "without " << c.Needs[i].second << " on side " << c.Needs[i].first;
      std::vector<std::pair<int, int>> moved = missing;
      // 1 - side turns 0 into 1 and 1 into 0, so the sides in Needs have to be 0 or 1. The dropped
      // transit 4 of the Midpoint row comes back as natal 4, which must not satisfy the event.
      moved.emplace_back(1 - c.Needs[i].first, c.Needs[i].second);
      EXPECT_FALSE(ComputableWith(c.E, moved)) << c.Needs[i].second << " on the other side only";
    }
  }
}

// Phases of the angle kind: each object's phase must be defined on its own side.
TEST(ComputabilityByType, AngleCombinationOfPhasesNeedsBothPhases) {
  const SingleEvent e = Make<SeAngleCombination>([](auto& s) { s.AN1 = 0; s.AN2 = 2; s.AN3 = 1; s.AN4 = 3; s.AN7 = 7; });
  ChartRecord natal;
  PositionsRecord transit{};
  ClearPositionsRecord(transit);
  // Both objects are present from here on, so the refusals that follow are due to the phases.
  Present(0, 2, natal, transit);
  Present(1, 3, natal, transit);
  EXPECT_FALSE(SingleEventComputable(e, transit, natal));
  natal.Phase[2] = 40.0;
  EXPECT_FALSE(SingleEventComputable(e, transit, natal));
  natal.Phase[3] = 40.0;  // the wrong side: the second object's phase comes from the transit record
  EXPECT_FALSE(SingleEventComputable(e, transit, natal));
  transit.Phase[3] = 50.0;
  EXPECT_TRUE(SingleEventComputable(e, transit, natal));
  // The transit phase stays defined, so this shows that the natal phase is still required once the
  // other one is there.
  natal.Phase[2] = kUndefined;
  EXPECT_FALSE(SingleEventComputable(e, transit, natal));
  // The Sun has no phase for this kind, whatever its record says.
  const SingleEvent sun = Make<SeAngleCombination>([](auto& s) { s.AN1 = 0; s.AN2 = 0; s.AN3 = 1; s.AN4 = 3; s.AN7 = 7; });
  // The Sun gets both a flag and a phase, and the second object still has its transit phase of 50.
  // Nothing is missing, so the refusal can come from the kind alone.
  Present(0, 0, natal, transit);
  natal.Phase[0] = 10.0;
  EXPECT_FALSE(SingleEventComputable(sun, transit, natal));
}

}  // namespace
}  // namespace natalfit::events

namespace natalfit::events {
namespace {

// ---- objects a definition needs, every row of the table ---------------------------------------------

// Sides differ between roles wherever a row has two, so that a role routed to the other side shows.
std::vector<CollectCase> EveryRowCollectCases() {
  const PointSet cusps = PointSet::Range(18, 29);
  const PointSet bodies = PointSet::Range(0, 9);
  // The bodies without 1, the Moon.
  const PointSet sunAndPlanets{0, 2, 3, 4, 5, 6, 7, 8, 9};
  const auto filter = [](const char* text) {
    // The filter starts out zeroed, so it holds nothing but what the text puts into it.
    ObjectFilter f{};
    ParseFilter(text, f);
    return f;
  };
  const auto composite = [](int pt9) {
    return Def<CompositePointView>(etCompositePoint, [=](auto& v) {
      v.PT1 = 2;
      v.PT2 = 3;
      v.PT3 = 4;
      // Object 6 is in none of the expected sets: PT35 is not collected, just as it is not tested
      // for computability.
      v.PT35 = 6;
      v.PT8 = {5};
      v.PT9 = static_cast<std::uint8_t>(pt9);
    });
  };
  // NEV1 picks what is collected on the side in NEV2: 2 gives the Sun and planets, 4 all ten
  // bodies, 16 the object in NEV8, and 0 and 17 nothing. The object in NEV8 is thus set in every
  // row but appears in the result for 16 alone.
  const auto numeric = [](int nev1, int nev2, int nev8) {
    return Def<NumericIndicatorView>(etNumericIndicator, [=](auto& v) {
      v.NEV1 = static_cast<std::uint8_t>(nev1);
      v.NEV2 = static_cast<std::uint8_t>(nev2);
      v.NEV8 = static_cast<std::uint8_t>(nev8);
    });
  };
  // Objects 2 and 8 are on different sides, and the cusps can join either one. With no filter
  // text, ZA7 = 1 and ZA8 = 1 bring them to the transit side; with ZA7 = 0 the filter text in ZA6
  // brings them to the natal side. Object 3 in ZA9 is not collected in any of the rows.
  const auto shared = [&](const char* za3, const char* za6, int za7, int za8) {
    return Def<SharedSignHouseView>(etSharedSignHouse, [=](auto& v) {
      v.ZA1 = 0;
      v.ZA2 = {2};
      v.ZA3 = filter(za3);
      v.ZA4 = 1;
      v.ZA5 = {8};
      v.ZA6 = filter(za6);
      v.ZA7 = static_cast<std::uint8_t>(za7);
      v.ZA8 = static_cast<std::uint8_t>(za8);
      v.ZA9 = {3};
    });
  };
  // Several rows set a field that must not add anything: C2 of the degree window, O3 of the
  // orbital point, VC2 of the void of course. A placement asks for cusps through P2 but not
  // through P3. A relation takes the ten bodies from the side in RS1 and the cusps from the side
  // in RS1A, while a house ruler takes both from the side in HR1. The next body ahead needs all
  // ten bodies besides the two objects it names.
  return {
      {"PlacementHousesFromNatalCusps",
       Def<PlacementView>(etPlacement, [](auto& v) { v.P0 = 1; v.P1 = {2}; v.P2 = {1}; v.P5 = 0; }), cusps, {2}},
      {"PlacementWithoutHouses", Def<PlacementView>(etPlacement, [](auto& v) { v.P0 = 1; v.P1 = {2}; v.P3 = {1}; }),
       {}, {2}},
      {"Motion", Def<MotionView>(etMotion, [](auto& v) { v.V0 = 1; v.V1 = {4, 5}; }), {}, {4, 5}},
      {"AspectNatalRuledHouses",
       Def<AspectView>(etAspect,
                       [&](auto& v) {
                         v.A0 = 0;
                         v.A1 = {2};
                         // This text brings in the natal cusps, while A4's object 3 stays alone on
                         // the transit side.
                         v.A11 = filter(",25*");
                         v.A3 = 1;
                         v.A4 = {3};
                       }),
       PointSet{2} + cusps, {3}},
      {"Midpoint", Def<MidpointView>(etMidpoint, [](auto& v) { v.M0 = 0; v.M1 = {2}; v.M2 = {3}; v.M4 = 1; v.M5 = {6}; }),
       {2, 3}, {6}},
      {"DegreeWindow", Def<DegreeWindowView>(etDegreeWindow, [](auto& v) { v.C0 = 1; v.C1 = {7}; v.C2 = {3}; }), {}, {7}},
      {"SpeedRange", Def<SpeedRangeView>(etSpeedRange, [](auto& v) { v.V1 = 0; v.V2 = {8}; }), {8}, {}},
      {"DifferenceSpeedTransit", Def<DifferenceSpeedRangeView>(etDifferenceSpeedRange, [](auto& v) { v.D1 = 1; v.D2 = 9; v.D3 = {3}; }),
       {}, {3, 9}},
      {"PhaseSectorNatal", Def<PhaseSectorView>(etPhaseSector, [](auto& v) { v.F0 = 9; v.F1 = 0; v.F2 = {1}; }), {0, 1, 9}, {}},
      {"AngleCombination",
       Def<AngleCombinationView>(etAngleCombination, [](auto& v) { v.AN1 = 1; v.AN2 = {2}; v.AN3 = 0; v.AN4 = {9}; }), {9},
       {2}},
      {"OrbitalPoint", Def<OrbitalPointView>(etOrbitalPoint, [](auto& v) { v.O1 = 1; v.O2 = {5}; v.O3 = {2}; }), {}, {5}},
      {"AspectFigure",
       Def<AspectFigureView>(etAspectFigure,
                             [&](auto& v) {
                               v.F1 = 0;
                               v.F2 = {3};
                               // Here the cusps go to the transit side, although F2's own object
                               // is natal. Object 1 in F5 is in neither expected set.
                               v.F2A = filter(",25*,151*");
                               v.F3 = 1;
                               v.F4 = {4, 6};
                               v.F5 = {1};
                             }),
       {3}, PointSet{4, 6} + cusps},
      {"LeftRight", Def<LeftRightView>(etLeftRight, [](auto& v) { v.LR1 = 1; v.LR2 = {2}; v.LR3 = 0; v.LR4 = 7; }), {7}, {2}},
      {"BetweenOnTwoSides",
       Def<BetweenView>(etBetween, [](auto& v) { v.BT1 = 1; v.BT2 = {1}; v.BT3 = 0; v.BT4 = 4; v.BT5 = 5; }), {4, 5}, {1}},
      {"Separation", Def<SeparationView>(etSeparation, [](auto& v) { v.CT1 = 0; v.CT2 = {2}; v.CT3 = 1; v.CT4 = 9; }), {2},
       {9}},
      {"VoidOfCourse", Def<VoidOfCourseView>(etVoidOfCourse, [](auto& v) { v.VC0 = 1; v.VC1 = {4}; v.VC2 = {6}; }), {},
       {1, 4}},
      {"CompositePT9is0", composite(0), {5}, {2, 3, 4}},
      {"CompositePT9is2", composite(2), {}, {2, 3, 4, 5}},
      {"CompositePT9is3", composite(3), {2, 3, 4, 5}, {}},
      {"NextBodyAhead", Def<NextBodyAheadView>(etNextBodyAhead, [](auto& v) { v.FPB1 = 1; v.FPB2 = 20; v.FPB3 = 31; }), {},
       bodies + PointSet{20, 31}},
      {"InterceptedNatalHouses",
       Def<InterceptedView>(etIntercepted, [](auto& v) { v.IPL1 = 1; v.IPL2 = 4; v.IPL3 = 0; }), cusps, {4}},
      {"SignRuler", Def<SignRulerView>(etSignRuler, [](auto& v) { v.ZR1 = 0; v.ZR2 = 12; v.ZR3 = 33; }), {12, 33}, {}},
      {"HouseRuler", Def<HouseRulerView>(etHouseRuler, [](auto& v) { v.HR1 = 1; v.HR2 = 3; v.HR3 = 4; }), {},
       bodies + cusps},
      {"Relation", Def<RelationView>(etRelation, [](auto& v) { v.RS1 = 0; v.RS1A = 1; }), bodies, cusps},
      {"RelationBodiesOnTheTransitSide", Def<RelationView>(etRelation, [](auto& v) { v.RS1 = 1; v.RS1A = 0; }), cusps,
       bodies},
      {"HarmonicCluster", Def<HarmonicClusterView>(etHarmonicCluster, [](auto& v) { v.IS1 = 1; v.IS3 = {2, 5, 9}; }), {},
       {2, 5, 9}},
      {"Dignity", Def<DignityView>(etDignity, [](auto& v) { v.PD1 = 0; v.PD4 = {3, 4}; }), {3, 4}, {}},
      {"MoonNextAspect",
       Def<MoonNextAspectView>(etMoonNextAspect,
                               [&](auto& v) {
                                 v.MA1 = 1;
                                 v.MA3 = {20};
                                 v.MA3A = {31};
                                 // The cusps this text asks for are natal, although MA1 puts the
                                 // bodies and the members of MA3 and MA3A on the transit side.
                                 // Object 33 in MA5 is not collected.
                                 v.MA4 = filter(",13*");
                                 v.MA5 = {33};
                               }),
       cusps, bodies + PointSet{20, 31}},
      {"ExtraBodyAspect", Def<ExtraBodyAspectView>(etExtraBodyAspect, [](auto& v) { v.ATA4 = 1; v.ATA5 = {6}; v.ATA3 = {2}; }),
       {}, {6}},
      {"SharedSignHouseCuspsToFirst", shared(",26*,151*", "", 1, 0), PointSet{2} + cusps, PointSet{8} + cusps},
      {"SharedSignHouseCuspsToSecond", shared("", "", 1, 1), {2}, PointSet{8} + cusps},
      {"SharedSignHouseWithoutZA7", shared("", ",14*", 0, 1), PointSet{2} + cusps, {8}},
      {"NumericIndicatorSunAndPlanets", numeric(2, 1, 7), {}, sunAndPlanets},
      {"NumericIndicatorBodies", numeric(4, 0, 7), bodies, {}},
      {"NumericIndicatorLastObjectRow", numeric(16, 0, 12), {}, {12}},
      {"NumericIndicatorBeyondTheObjectRows", numeric(17, 0, 12), {}, {}},
      {"NumericIndicatorNone", numeric(0, 0, 12), {}, {}},
      {"NumericAngle",
       Def<NumericAngleView>(etNumericAngle, [](auto& v) { v.NUMANGL1 = 0; v.NUMANGL2 = 3; v.NUMANGL3 = 35; }), {3, 35},
       {}},
      {"DegreeRuler", Def<DegreeRulerView>(etDegreeRuler, [](auto& v) { v.U_R_1 = 1; v.U_R_2 = 4; v.U_R_3 = 27; }), {},
       {4, 27}},
  };
}

TEST(CollectObjects, EveryRowOfTheTable) { ExpectCollected(EveryRowCollectCases()); }

// Types without objects read nothing of their part, whatever its bytes hold.
TEST(CollectObjects, TypesWithoutObjectsAddNothing) {
  for (const int type : {14, 28, 29, 32, 33, 34, 35, 36, 37, 38, 39, 40, 43, 200, 255}) {
    EventDefinition d;
    // Ones instead of zeros: if one of these types were read through another type's layout, its
    // fields would name side 1 and object 1, and the sets would not stay empty.
    std::fill(d.Bytes.begin() + kEventPartOffset, d.Bytes.end(), std::uint8_t{1});
    // Byte 56 is the event type that the views reach as H.EventType. It is written directly
    // because these types are not given a view here.
    d.Bytes[56] = static_cast<std::uint8_t>(type);
    // The 99 has to disappear even for a type that collects nothing, so the sets are emptied
    // before the type is looked at or in every case.
    PointSet first{99}, second{99};
    CollectEventObjects(d, first, second, true);
    EXPECT_EQ(first, PointSet{}) << type;
    EXPECT_EQ(second, PointSet{}) << type;
  }
}

}  // namespace
}  // namespace natalfit::events
