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
  ObjectFilter combineOnly{};
  combineOnly.Combine = 1;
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
    EXPECT_EQ(SingleEventEquals(c.B, c.A), c.Equal) << c.Name;
  }
}

TEST(SingleEventEquality, HitCompared) {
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
  void SetUp() override { ClearPositionsRecord(transit_); }
  void Natal(std::initializer_list<int> objs) {
    for (int o : objs) natal_.ComputeFlags[static_cast<std::size_t>(o)] = 1;
  }
  void Transit(std::initializer_list<int> objs) {
    for (int o : objs) transit_.Lon[static_cast<std::size_t>(o)] = foundation::DoubleToReal48(12.5);
  }
  bool Ok(const SingleEvent& e) const { return SingleEventComputable(e, transit_, natal_); }

  ChartRecord natal_;
  PositionsRecord transit_{};
};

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
  natal_.ComputeFlags.fill(1);
  for (auto& v : transit_.Lon) v = foundation::DoubleToReal48(1.0);
  EXPECT_FALSE(Ok(Make<SePlacement>([](auto& s) { s.P1 = 40; })));
  EXPECT_FALSE(Ok(Make<SeLeftRight>([](auto& s) { s.LR2 = 1; s.LR4 = 200; })));
  EXPECT_FALSE(Ok(Make<SeNextBodyAhead>([](auto& s) { s.FPB1 = 1; s.FPB2 = 2; s.FPB3 = 255; })));
  EXPECT_TRUE(Ok(Make<SeNextBodyAhead>([](auto& s) { s.FPB1 = 1; s.FPB2 = 2; s.FPB3 = 39; })));
}

TEST_F(Computability, AspectFiltersAndKinds) {
  Natal({0, 1});
  const auto aspect = [](int kind, bool filter) {
    return Make<SeAspect>([=](auto& s) {
      s.A1 = 0;
      s.A4 = 1;
      s.V7 = static_cast<std::uint8_t>(kind);
      if (filter) s.A11.Signs.Add(1);
    });
  };
  EXPECT_TRUE(Ok(aspect(0, true)));
  EXPECT_FALSE(Ok(aspect(5, true)));
  EXPECT_TRUE(Ok(aspect(5, false)));
  EXPECT_FALSE(Ok(aspect(7, false)));  // phases undefined
  natal_.Phase[0] = 10;
  natal_.Phase[1] = 20;
  EXPECT_FALSE(Ok(aspect(7, false)));  // kind 7 excludes the Sun
  EXPECT_FALSE(Ok(aspect(8, false)));  // house positions undefined
  natal_.HousePos[0] = natal_.HousePos[1] = 3;
  EXPECT_TRUE(Ok(aspect(8, true)));
}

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

TEST_F(Computability, SideRowsWithOtherValuesImposeNothing) {
  EXPECT_TRUE(Ok(Make<SeVoidOfCourse>([](auto& s) { s.VC0 = 3; s.VC1 = {0, 2}; })));
  EXPECT_FALSE(Ok(Make<SeVoidOfCourse>([](auto& s) { s.VC0 = 0; s.VC1 = {0, 2}; })));
  EXPECT_TRUE(Ok(Make<SeHouseRuler>([](auto& s) { s.HR1 = 9; })));
  EXPECT_TRUE(Ok(Make<SeCompositePoint>([](auto& s) { s.PT9 = 5; s.PT1 = 3; })));
  EXPECT_FALSE(Ok(Make<SeCompositePoint>([](auto& s) { s.PT9 = 5; s.PT1 = 18; s.PT12 = 1; })));
  EXPECT_TRUE(Ok(MakeSingleEvent(etCalendar)));
  EXPECT_TRUE(Ok(MakeSingleEvent(50)));
}

TEST_F(Computability, NumericIndicatorNeedsTheBodiesWithoutTheMoon) {
  const SingleEvent e = Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV2 = 0; s.NEV8 = 30; });
  EXPECT_FALSE(Ok(e));
  Natal({0, 2, 3, 4, 5, 6, 7, 8, 9});
  EXPECT_TRUE(Ok(e));
  EXPECT_FALSE(Ok(Make<SeNumericIndicator>([](auto& s) { s.NEV1 = 5; s.NEV2 = 1; s.NEV8 = 30; })));
}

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
      EXPECT_TRUE(Ok(Make<SeVoidOfCourse>([=](auto& s) { s.VC0 = side; s.VC1 = {2, 39}; })));
      EXPECT_FALSE(Ok(Make<SeVoidOfCourse>([=](auto& s) { s.VC0 = side; s.VC1 = {2, extra}; })));
      EXPECT_FALSE(Ok(Make<SeAspectFigure>([=](auto& s) { s.F1 = s.F3 = side; s.F2 = 0; s.F4 = {2, extra}; })));
    }
  }
}

TEST(ObjectKinds, AllowedObjects) {
  const struct {
    int Kind, Obj;
    bool Allowed;
  } cases[] = {{0, 39, true}, {5, 18, true},  {1, 9, true},   {1, 10, false}, {2, 30, true},  {2, 34, true},
               {2, 1, false}, {7, 0, false},  {7, 1, true},   {9, 1, false},  {9, 2, true},   {11, 9, true},
               {12, 1, false}, {12, 0, true}, {13, 18, false}, {14, 0, false}, {255, 0, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ObjectAllowedForKind(static_cast<std::uint8_t>(c.Kind), c.Obj), c.Allowed) << c.Kind << "/" << c.Obj;
  }
  EXPECT_TRUE(AllObjectsAllowed(1, PointSet{0, 9, 45}));  // only members 0..39 are tested
  EXPECT_FALSE(AllObjectsAllowed(1, PointSet{0, 18}));
}

// ---- objects a definition needs -----------------------------------------------------------------

template <typename V>
EventDefinition Def(std::uint8_t type, std::function<void(V&)> fill) {
  EventDefinition d;
  V v = d.View<V>();
  v.H.EventType = type;
  fill(v);
  d.SetView(v);
  return d;
}

struct CollectCase {
  const char* Name;
  EventDefinition D;
  PointSet First, Second;  // with the cusps of NoCusps false left out of First
};

std::vector<CollectCase> CollectCases() {
  const PointSet cusps = PointSet::Range(18, 29);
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
                              v.MM3.Length = 6;
                              std::memcpy(v.MM3.Chars, "ABCXYZ", 6);
                            }),
       {}, {2, 25}},
      {"Calendar", Def<CalendarView>(etCalendar, [](auto& v) { v.DAY2 = {1, 2}; }), {}, {}},
  };
}

TEST(CollectObjects, ByType) {
  const PointSet cusps = PointSet::Range(18, 29);
  for (const CollectCase& c : CollectCases()) {
    PointSet first{99}, second{99};
    CollectEventObjects(c.D, first, second, true);
    EXPECT_EQ(first, c.First) << c.Name;
    EXPECT_EQ(second, c.Second) << c.Name;
    CollectEventObjects(c.D, first, second, false);
    EXPECT_EQ(first, c.First + cusps) << c.Name;
  }
}

// ---- letters and speeds -------------------------------------------------------------------------

TEST(Letters, EveryThirdCharacter) {
  EXPECT_EQ(LettersToObjectSet("ABCXYZ"), (PointSet{2, 25}));
  EXPECT_EQ(LettersToObjectSet("AAB"), (PointSet{1}));
  EXPECT_EQ(LettersToObjectSet("xxa"), (PointSet{32}));
  EXPECT_EQ(LettersToObjectSet("AB"), PointSet{});
  EXPECT_EQ(LettersToObjectSet("xx!"), PointSet{});  // below 'A'
}

TEST(Speed, Classes) {
  const struct {
    int Obj;
    double Speed;
    int Class;
  } cases[] = {{1, 12.0, 1}, {1, 11.9, 0}, {1, 13.5, 2}, {10, 0.0, 2}, {0, 0.9833333333333333, 1}, {0, 0.98, 0},
               {9, 0.016666666666666666, 2}, {9, 0.01, 1}};
  for (const auto& c : cases) {
    EXPECT_EQ(SpeedClass(0, static_cast<std::uint8_t>(c.Obj), c.Speed), c.Class) << c.Obj << " " << c.Speed;
    EXPECT_EQ(SpeedClass(1, static_cast<std::uint8_t>(c.Obj), c.Speed), c.Class) << c.Obj << " " << c.Speed;
  }
}

// ---- the list -----------------------------------------------------------------------------------

TEST(SingleEventsList, RefusesBeyondCapacity) {
  TSingleEventsList list;
  const SingleEvent e = MakeSingleEvent(etMotion);
  for (int i = 0; i < TSingleEventsList::kCapacity; ++i) ASSERT_TRUE(list.Add(e));
  EXPECT_EQ(list.Count(), 180000);
  EXPECT_FALSE(list.Add(e));
  EXPECT_EQ(list.Count(), 180000);
}

TEST(SingleEventsList, AddUniqueRejectsEquals) {
  TSingleEventsList list;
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
  t.Length = 200;
  EXPECT_EQ(t.View(), "ABCDEFGHIJKLMN");
}

}  // namespace
}  // namespace natalfit::events
