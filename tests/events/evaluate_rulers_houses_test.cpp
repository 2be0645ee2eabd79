// Decisions about signs, houses, their rulers and clusters on hand-made natal samples and
// transit records.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "evaluator_fixture.h"
#include "foundation/angles.h"
#include "foundation/chart_objects.h"

namespace natalfit::events {
namespace {

using foundation::kUndefined;
using foundation::PointSet;
using testing::EvaluatorSamples;
using namespace foundation;  // chart object names

// The same natal longitude at every sample.
void Natal(EvaluatorSamples& s, int obj, double lon) { s.NatalLon(obj, {lon, lon, lon, lon}); }
// The transit counterpart: one longitude for all four records, so the result does not depend on
// which record is read.
void Transit(EvaluatorSamples& s, int obj, double lon) { s.TransitLon(obj, {lon, lon, lon, lon}); }

// Cusps 1..12 in every natal sample.
void NatalCuspsAt(EvaluatorSamples& s, const std::array<double, 12>& cusps) {
  // The cusps are consecutive chart objects, so house h is object obCusp1 + h - 1, while the array
  // counts from 0.
  for (int h = 1; h <= 12; ++h) Natal(s, obCusp1 + h - 1, cusps[static_cast<std::size_t>(h - 1)]);
}
void TransitCuspsAt(EvaluatorSamples& s, const std::array<double, 12>& cusps) {
  for (int h = 1; h <= 12; ++h) Transit(s, obCusp1 + h - 1, cusps[static_cast<std::size_t>(h - 1)]);
}

// Signs 1, 3, 4, 5, 6, 7, 7, 9, 10, 11, 12, 1 on the cusps: Taurus lies inside house 1 and
// Scorpio inside house 7; no cusp is in either.
constexpr std::array<double, 12> kUnevenCusps = {10, 75, 100, 130, 160, 185, 190, 255, 280, 310, 340, 5};

// The event type is taken from the field struct itself, so the type tag and the payload written
// through As cannot disagree.
template <typename Fields>
SingleEvent Make(const Fields& f) {
  SingleEvent e = MakeSingleEvent(Fields::kType);
  e.As<Fields>() = f;
  return e;
}

TEST(NextBodyAhead, NearestBodyAheadAndTies) {
  EvaluatorSamples s;
  Natal(s, obSun, 100);
  Natal(s, obMercury, 110);
  Natal(s, obVenus, 110);
  Natal(s, obMars, 200);
  Natal(s, obMoon, 95);
  Natal(s, obSaturn, 350);
  Natal(s, obUranus, 5);
  Natal(s, obCusp1, 105);
  Transit(s, obSun, 10);
  Transit(s, obMoon, 20);
  struct Case {
    std::string name;
    std::uint8_t side, object, expected;
    bool occurs;
  };
  // Distance is measured forward in longitude, round the circle: from Saturn at 350 to Uranus at 5
  // is 15. Cusps may be the starting object but are no candidates: cusp 1 at 105 lies between the
  // Sun at 100 and Mercury at 110, and Mercury is still the next body.
  const std::vector<Case> cases = {
      {"tie: the lower number is ahead", 0, obSun, obMercury, true},
      {"tie: the higher number is not", 0, obSun, obVenus, false},
      {"a body at the same place is not ahead", 0, obMercury, obMars, true},
      {"a body at the same place, expected", 0, obMercury, obVenus, false},
      {"the nearest ahead is far", 0, obMars, obSaturn, true},
      {"a farther body ahead", 0, obMars, obUranus, false},
      {"from behind", 0, obMoon, obSun, true},
      {"across 0/360", 0, obSaturn, obUranus, true},
      {"expected body undefined", 0, obSun, obJupiter, false},
      {"from a cusp", 0, obCusp1, obMercury, true},
      {"expected object no body", 0, obMoon, obCusp1, false},
      {"object beyond the chart", 0, 45, obSun, false},
      {"transit side", 1, obSun, obMoon, true},
      {"transit side, expected undefined", 1, obSun, obMercury, false},
      {"side 2", 2, obSun, obMercury, false},
  };
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Make(SeNextBodyAhead{c.side, c.object, c.expected}), out), c.occurs) << c.name;
    // This type gives no strength, so 0 is expected on a hit as well as on a miss.
    EXPECT_EQ(out.Strength, 0) << c.name;
  }
}

TEST(Intercepted, ObjectInAnInterceptedSignAndHousesHoldingOne) {
  EvaluatorSamples s;
  // Cusp 1 is at 10 and cusp 2 at 75, so all of Taurus, 30 to 60, lies between them. Likewise
  // Scorpio, 210 to 240, lies between cusp 7 at 190 and cusp 8 at 255.
  NatalCuspsAt(s, kUnevenCusps);
  Natal(s, obVenus, 45);     // Taurus, house 1
  Natal(s, obMars, 220);     // Scorpio, house 7
  Natal(s, obMercury, 70);   // Gemini, house 1, the sign of cusp 2
  Natal(s, obSun, 20);       // Aries, house 1, the sign of cusp 1
  Transit(s, obMoon, 50);    // Taurus
  struct Case {
    std::string name;
    std::uint8_t test;
    PointSet houses;
    std::uint8_t objectSide, object, cuspSide;
    bool occurs;
  };
  // Test 0 looks at the sign of the object and ignores the house set; test 1 looks at the houses
  // of the set, and one that holds an intercepted sign is enough. Sharing the house is not
  // sufficient for test 0: Mercury at 70 is in house 1, but Gemini has cusp 2.
  const std::vector<Case> cases = {
      {"Taurus inside house 1", 0, {}, 0, obVenus, 0, true},
      {"Scorpio inside house 7", 0, {}, 0, obMars, 0, true},
      {"sign of the next cusp", 0, {}, 0, obMercury, 0, false},
      {"sign of the house's cusp", 0, {}, 0, obSun, 0, false},
      {"object undefined", 0, {}, 0, obJupiter, 0, false},
      {"transit object, natal cusps", 0, {}, 1, obMoon, 0, true},
      {"transit cusps undefined", 0, {}, 0, obVenus, 1, false},
      {"object side 2", 0, {}, 2, obVenus, 0, false},
      {"house 1 holds one", 1, {1}, 0, 0, 0, true},
      {"house 2 holds none", 1, {2}, 0, 0, 0, false},
      {"house 12 (to cusp 1) holds none", 1, {12}, 0, 0, 0, false},
      {"any of the set", 1, {2, 7}, 0, 0, 0, true},
      {"empty set", 1, {}, 0, 0, 0, false},
      {"test 2", 2, {1}, 0, obVenus, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(s.Evaluate(Make(SeIntercepted{c.test, c.houses, c.objectSide, c.object, c.cuspSide})), c.occurs)
        << c.name;
  }
  // Eleven cusps are not enough.
  Natal(s, obCusp1 + 5, kUndefined);
  // The lost cusp is the sixth, which bounds neither house 1 nor Taurus. Both events were true
  // above and now fail, because the whole ring of cusps is required.
  EXPECT_FALSE(s.Evaluate(Make(SeIntercepted{0, {}, 0, obVenus, 0})));
  EXPECT_FALSE(s.Evaluate(Make(SeIntercepted{1, {1}, 0, 0, 0})));
}

TEST(SignRuler, MutualReceptionBySign) {
  EvaluatorSamples s;
  Natal(s, obMars, 195);   // Libra
  Natal(s, obVenus, 15);   // Aries
  Natal(s, obMoon, 45);    // Taurus
  Natal(s, obSun, 130);    // Leo
  Transit(s, obMars, 195);
  Transit(s, obVenus, 45);
  struct Case {
    std::string name;
    std::uint8_t side, a, b;
    bool occurs;
  };
  // Each body must be in a sign ruled by the other. The Moon in Taurus is in a sign of Venus, but
  // Venus in Aries is not in Cancer, so that pair fails. An object paired with itself needs only
  // to be in its own sign.
  const std::vector<Case> cases = {
      {"Mars in Libra, Venus in Aries", 0, obMars, obVenus, true},
      {"in either order", 0, obVenus, obMars, true},
      {"one way only", 0, obMoon, obVenus, false},
      {"a ruler in its own sign", 0, obSun, obSun, true},
      {"undefined", 0, obMars, obJupiter, false},
      {"object beyond the chart", 0, obMars, 60, false},
      {"transit: Venus in Taurus", 1, obMars, obVenus, false},
      {"side 2", 2, obMars, obVenus, false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Evaluate(Make(SeSignRuler{c.side, c.a, c.b})), c.occurs) << c.name;
}

TEST(HouseRuler, MutualReceptionOfTwoHouses) {
  // Equal houses from 15: house 1 (Aries cusp, ruler Mars) runs 15..45, house 7 (Libra cusp,
  // ruler Venus) 195..225; the houses, not the signs, decide where a body is.
  EvaluatorSamples s;
  s.NatalCusps(15);
  Natal(s, obVenus, 40);   // Taurus, house 1
  Natal(s, obMars, 220);   // Scorpio, house 7
  Natal(s, obSun, 100);
  struct Case {
    std::string name;
    std::uint8_t side, a, b;
    bool occurs;
  };
  // The ruler of each cusp's sign must be in the other house: Venus, ruler of 7, is in house 1 and
  // Mars, ruler of 1, is in house 7. Both bodies are in signs of their own, so a test by sign
  // would fail here.
  const std::vector<Case> cases = {
      {"houses 1 and 7", 0, 1, 7, true},
      {"in either order", 0, 7, 1, true},
      {"houses 1 and 4", 0, 1, 4, false},
      {"house 0", 0, 0, 7, false},
      {"house 13", 0, 1, 13, false},
      {"transit cusps undefined", 1, 1, 7, false},
      {"side 2", 2, 1, 7, false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Evaluate(Make(SeHouseRuler{c.side, c.a, c.b})), c.occurs) << c.name;

  // Still in Taurus, but past cusp 2 at 45.
  Natal(s, obVenus, 50);  // house 2: the ruler of house 7 leaves house 1
  EXPECT_FALSE(s.Evaluate(Make(SeHouseRuler{0, 1, 7})));
  // Only the two cusps named are tested.
  Natal(s, obVenus, 40);
  // This is cusp 10, which belongs to neither house. Unlike the intercepted signs, this type does
  // not need the full ring of cusps.
  Natal(s, obCusp1 + 9, kUndefined);
  EXPECT_TRUE(s.Evaluate(Make(SeHouseRuler{0, 1, 7})));
  Natal(s, obCusp1, kUndefined);
  EXPECT_FALSE(s.Evaluate(Make(SeHouseRuler{0, 1, 7})));

  // By the signs of the cusps, a body in an intercepted sign is in house 0, and "cusp" 0 is
  // object 17: with it in Taurus, Venus in Taurus receives itself there.
  EvaluatorSamples bySign;
  // A local copy, because Args holds only its address; it has to live until the last call on
  // bySign.
  foundation::Settings settings = foundation::kDefaultSettings;
  settings.HouseMembershipMode = 1;
  bySign.Args.AstroSettings = &settings;
  NatalCuspsAt(bySign, kUnevenCusps);
  Natal(bySign, obVenus, 45);
  Natal(bySign, obPrenatalNewMoon, 50);
  // House 0 is therefore not refused outright: it passes once object 17 has a longitude and the
  // ruler is in house 0.
  EXPECT_TRUE(bySign.Evaluate(Make(SeHouseRuler{0, 0, 0})));
  // "Cusp" 23 would be object 40, which is beyond the chart, so it must fail without being read.
  EXPECT_FALSE(bySign.Evaluate(Make(SeHouseRuler{0, 0, 23})));
}

// The empty braces set the remaining fields to 0, and the rows rely on that: natal planets, natal
// cusps, direct motion wanted and dignity code 0 are what a row gets unless it says otherwise.
SeRelation Relation(std::uint8_t house, std::uint8_t relation) {
  SeRelation f{};
  f.RS2 = house;
  f.RS3 = relation;
  return f;
}

TEST(Relation, RelationsOfTheRulerOfAHouse) {
  // Natal: equal houses from 15. Cusp 1 in Aries (ruler Mars), cusp 7 in Libra (Venus), cusp 10
  // in Capricorn (Saturn), cusp 4 in Cancer (Moon), cusp 9 in Sagittarius (Jupiter, undefined).
  // Transit cusps: the uneven ones, cusp 1 in Aries and no cusp in Scorpio.
  EvaluatorSamples s;
  s.NatalCusps(15);
  TransitCuspsAt(s, kUnevenCusps);
  // The motion rows need values that change between samples: rising longitudes are direct, falling
  // ones retrograde. The aspect rows use the second value of each list, Mars 220 and Saturn 300.
  s.NatalLon(obMars, {219.5, 220, 220.5, 221});    // Scorpio, house 7, direct
  s.NatalLon(obSaturn, {300.5, 300, 299.5, 299});  // Aquarius, house 10, retrograde
  s.NatalLon(obMoon, {99, 100, 101, 102});         // direct
  Natal(s, obVenus, 40);                           // Taurus, house 1
  Natal(s, obEastPoint, 200);                      // Libra: "cusp" 21 is object 38, ruled by Venus
  struct Case {
    std::string name;
    SeRelation f;
    bool occurs;
  };
  std::vector<Case> cases;
  // f arrives by value, so set changes this row's copy before it is stored, and the base made by
  // Relation is new for each row.
  const auto add = [&](std::string name, SeRelation f, auto&& set, bool occurs) {
    set(f);
    cases.push_back({std::move(name), f, occurs});
  };
  const auto none = [](SeRelation&) {};
  add("sign of the ruler", Relation(1, 0), [](SeRelation& f) { f.RS4 = {8}; }, true);
  add("sign of the ruler missed", Relation(1, 0), [](SeRelation& f) { f.RS4 = {1, 7}; }, false);
  // All twelve signs are accepted, so only the missing longitude of Jupiter can make this row
  // fail.
  add("ruler undefined", Relation(9, 0), [](SeRelation& f) { f.RS4 = PointSet::Range(1, 12); }, false);
  // The ruler is in house 7. This is the one row for relation 1, and it is a miss on purpose,
  // because a hit would rewrite RS5 and break the check in the loop below.
  add("house of the ruler missed", Relation(1, 1), [](SeRelation& f) { f.RS5 = {1, 2}; }, false);
  add("direct, direct wanted", Relation(1, 2), none, true);
  add("direct, retrograde wanted", Relation(1, 2), [](SeRelation& f) { f.RS6 = 1; }, false);
  add("retrograde, retrograde wanted", Relation(10, 2), [](SeRelation& f) { f.RS6 = 1; }, true);
  add("retrograde, direct wanted", Relation(10, 2), none, false);
  // The samples of the Moon are rising and direct motion is wanted, yet the answer is no: the Moon
  // is left out of this relation.
  add("no motion test for the Moon", Relation(4, 2), none, false);
  // Mars at 220 and Saturn at 300: 80 degrees apart (row 16), 10 from a square (row 3).
  add("rulers in aspect", Relation(1, 3), [](SeRelation& f) { f.RS7 = 10; f.RS8 = {16}; f.RS9 = 1; }, true);
  // RS9 is the permitted distance from the exact aspect. The angle of 80 is 10 short of a square,
  // so 11 lets it pass and 9 does not.
  add("square within 11", Relation(1, 3), [](SeRelation& f) { f.RS7 = 10; f.RS8 = {3}; f.RS9 = 11; }, true);
  add("square within 9", Relation(1, 3), [](SeRelation& f) { f.RS7 = 10; f.RS8 = {3}; f.RS9 = 9; }, false);
  // Naming the same house twice would compare Mars with itself at distance 0, so it is refused.
  add("second house is the first", Relation(1, 3), [](SeRelation& f) { f.RS7 = 1; f.RS8 = {1}; f.RS9 = 1; }, false);
  add("second house 0", Relation(1, 3), [](SeRelation& f) { f.RS7 = 0; f.RS8 = {16}; f.RS9 = 1; }, false);
  // With 360 allowed, no angle could miss the aspect; what fails is the undefined Jupiter.
  add("second ruler undefined", Relation(1, 3), [](SeRelation& f) { f.RS7 = 9; f.RS8 = {1}; f.RS9 = 360; }, false);
  // Venus (ruler of house 7) in Taurus: rulership; in house 1: detriment by the house table.
  add("dignity by sign", Relation(7, 4), none, true);
  add("dignity by sign missed", Relation(7, 4), [](SeRelation& f) { f.RS10 = 2; }, false);
  add("dignity by house", Relation(7, 5), [](SeRelation& f) { f.RS10 = 2; }, true);
  add("dignity by house missed", Relation(7, 5), none, false);
  // Mars is in Scorpio. The equal natal cusps put cusp 8 at 225, inside that sign, while the
  // transit cusps jump from 190 to 255 and leave it without one.
  add("every sign has a natal cusp", Relation(1, 6), none, false);
  add("ruler in a sign without a transit cusp", Relation(1, 6), [](SeRelation& f) { f.RS1A = 1; }, true);
  // The cusp side treats any value other than 0 as transit. The planet side is stricter: there 2
  // fails, as the last row shows.
  add("any cusp side but 0 is transit", Relation(1, 6), [](SeRelation& f) { f.RS1A = 2; }, true);
  add("relation 7", Relation(1, 7), none, false);
  add("house 0", Relation(0, 0), [](SeRelation& f) { f.RS4 = PointSet::Range(0, 12); }, false);
  // Object 38 stands at 200 in Libra, whose ruler Venus is in Taurus, sign 2.
  add("house 21 reads object 38", Relation(21, 0), [](SeRelation& f) { f.RS4 = {2}; }, true);
  add("house 23 lies beyond the chart", Relation(23, 0), [](SeRelation& f) { f.RS4 = PointSet::Range(0, 12); }, false);
  // Mars at 220 and Venus at 40 are exactly 180 apart, which is row 5. The second house goes
  // through the same object arithmetic as the first.
  add("second house 21: Mars opposite Venus", Relation(1, 3),
      [](SeRelation& f) { f.RS7 = 21; f.RS8 = {5}; f.RS9 = 1; }, true);
  add("second house 23", Relation(1, 3), [](SeRelation& f) { f.RS7 = 23; f.RS8 = {5}; f.RS9 = 360; }, false);
  add("transit planets undefined", Relation(1, 0), [](SeRelation& f) { f.RS1 = 1; f.RS4 = {8}; }, false);
  add("planet side 2", Relation(1, 0), [](SeRelation& f) { f.RS1 = 2; f.RS4 = {8}; }, false);
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Make(c.f), out), c.occurs) << c.name;
    // The output has to return RS5 as it was given, on hits and misses alike. Only a hit of
    // relation 1 replaces it, which the next test covers.
    EXPECT_EQ(out.OutEvent.As<SeRelation>().RS5, c.f.RS5) << c.name;
  }
}

TEST(Relation, HouseOfTheRulerIsWrittenOut) {
  EvaluatorSamples s;
  s.NatalCusps(15);
  Natal(s, obMars, 220);  // house 7
  SeRelation f = Relation(1, 1);
  // The set going in lists the houses accepted; on a hit the one where the ruler was found takes
  // its place, so {6, 7, 8} comes back as {7}.
  f.RS5 = {6, 7, 8};
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(Make(f), out));
  EXPECT_EQ(out.OutEvent.As<SeRelation>().RS5, PointSet{7});
  // Transit cusps: Mars at 220 lies in house 7 (190..255) there too.
  TransitCuspsAt(s, kUnevenCusps);
  f.RS1A = 1;
  f.RS5 = {7};
  EXPECT_TRUE(s.Evaluate(Make(f)));
  // The natal cusp 1 is still there, but with RS1A = 1 it does not stand in for the missing
  // transit one.
  Transit(s, obCusp1, kUndefined);
  EXPECT_FALSE(s.Evaluate(Make(f)));
}

// The struct is filled by position, and its order differs from these parameters: side and harmonic
// come first. Without a point the centre is searched for round the circle; with one, only that
// place is tested.
SeHarmonicCluster Cluster(PointSet objects, std::uint8_t least, double width, double point = kUndefined,
                          std::uint8_t harmonic = 1, std::uint8_t coordinate = 0, std::uint8_t side = 0) {
  return {side, harmonic, objects, least, width, point, coordinate};
}

TEST(HarmonicCluster, ScanAndPoint) {
  EvaluatorSamples s;
  Natal(s, obSun, 10);
  Natal(s, obMoon, 11);
  Natal(s, obMercury, 11.8);
  Natal(s, obVenus, 100);
  Natal(s, obMars, 190);     // 20 in the second harmonic, where the Sun is
  Natal(s, obJupiter, 359.5);
  Natal(s, obUranus, 0.3);
  // In the heliocentric slots the Sun and Moon share 200 and Mercury is close by. Three members
  // would be found if the Moon counted; the rows expect that only the Earth and Mercury do.
  for (auto& chart : s.Natal) {
    chart.Helio[obSun] = 200;  // the Earth
    chart.Helio[obMoon] = 200;
    chart.Helio[obMercury] = 200.5;
  }
  struct Case {
    std::string name;
    SeHarmonicCluster f;
    bool occurs;
  };
  // Members have to be less than half the width from one centre. The Sun at 10, the Moon at 11 and
  // Mercury at 11.8 span 1.8, which fits in a width of 4 but not of 1. A harmonic multiplies the
  // longitudes first: 190 doubled is 380, or 20, the same as the Sun's 10 doubled.
  const std::vector<Case> cases = {
      {"three within 2 degrees, width 4", Cluster({0, 1, 2}, 3, 4.0), true},
      {"three within 2 degrees, width 1", Cluster({0, 1, 2}, 3, 1.0), false},
      {"a fourth far away", Cluster({0, 1, 2, 3}, 4, 4.0), false},
      {"not in the set", Cluster({0, 1}, 3, 4.0), false},
      {"undefined member", Cluster({0, 1, 6}, 3, 4.0), false},
      {"across 0/360", Cluster({7, 5}, 2, 1.0), true},
      {"second harmonic", Cluster({0, 4}, 2, 1.0, kUndefined, 2), true},
      {"first harmonic", Cluster({0, 4}, 2, 1.0), false},
      {"at the point", Cluster({0, 1, 2}, 3, 4.0, 11.0), true},
      {"away from the point", Cluster({0, 1, 2}, 3, 4.0, 20.0), false},
      // Half the width is a strict bound: the Moon lies exactly 1 from 12.
      {"half width exactly", Cluster({0, 1, 2}, 2, 2.0, 12.0), false},
      {"half width just over", Cluster({0, 1, 2}, 2, 2.01, 12.0), true},
      {"heliocentric, no Moon", Cluster({0, 1, 2}, 3, 4.0, kUndefined, 1, 1), false},
      {"heliocentric", Cluster({0, 1, 2}, 2, 4.0, kUndefined, 1, 1), true},
      {"transit side undefined", Cluster({0, 1, 2}, 3, 4.0, kUndefined, 1, 0, 1), false},
      {"side 2", Cluster({0, 1, 2}, 3, 4.0, kUndefined, 1, 0, 2), false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Evaluate(Make(c.f)), c.occurs) << c.name;
}

TEST(HarmonicCluster, ScanStepsByATenthOfADegree) {
  // Two objects 0.16 apart fit in a width of 0.2 only around 45.01; the scan meets them at 45.0.
  EvaluatorSamples s;
  // Both must be less than 0.1 from the centre, which leaves 44.99 to 45.03. The tenth 45.0 falls
  // in that gap, with distances 0.07 and 0.09.
  Natal(s, obSun, 44.93);
  Natal(s, obMoon, 45.09);
  EXPECT_TRUE(s.Evaluate(Make(Cluster({0, 1}, 2, 0.2))));
  // 44.9 and 45.04: the centre 44.97 is no tenth, and neither neighbour reaches both.
  Natal(s, obSun, 44.9);
  // Half the width is now 0.08. From 44.9 the Moon is 0.14 away, and from 45.0 the Sun is 0.1
  // away, so the scan finds nothing, while the given point 44.97 is 0.07 from each.
  Natal(s, obMoon, 45.04);
  EXPECT_FALSE(s.Evaluate(Make(Cluster({0, 1}, 2, 0.16))));
  EXPECT_TRUE(s.Evaluate(Make(Cluster({0, 1}, 2, 0.16, 44.97))));
}

TEST(Dignity, BySignAndByHouse) {
  // Equal houses from 15. Mars at 40: Taurus (fall), house 1 (rulership by the house table).
  EvaluatorSamples s;
  s.NatalCusps(15);
  Natal(s, obMars, 40);
  Natal(s, obSun, 130);    // Leo: rulership
  Natal(s, obSaturn, 100); // Cancer: detriment
  Natal(s, obMoon, 45.5);  // Taurus: exaltation
  struct Case {
    std::string name;
    std::uint8_t side, by, code, object;
    bool occurs;
  };
  // Codes are 0 rulership, 1 exaltation, 2 detriment and 3 fall; by is 0 for the sign and 1 for
  // the house. Mars at 40 gives a different code each way, so a mix-up of the two would show.
  const std::vector<Case> cases = {
      {"fall by sign", 0, 0, 3, obMars, true},
      {"not rulership by sign", 0, 0, 0, obMars, false},
      {"rulership by house", 0, 1, 0, obMars, true},
      {"not fall by house", 0, 1, 3, obMars, false},
      {"Sun in Leo", 0, 0, 0, obSun, true},
      {"Saturn in Cancer", 0, 0, 2, obSaturn, true},
      {"Moon in Taurus", 0, 0, 1, obMoon, true},
      {"by 2", 0, 2, 3, obMars, false},
      {"undefined", 0, 0, 0, obJupiter, false},
      {"object beyond the chart", 0, 0, 0, 50, false},
      {"transit undefined", 1, 0, 3, obMars, false},
      {"side 2", 2, 0, 3, obMars, false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Evaluate(Make(SeDignity{c.side, c.by, c.code, c.object})), c.occurs) << c.name;
}

// k counts forward from the second object to the first, modulo 12. Signs 1 and 12 give 1 - 12 =
// -11, which is 1; swapping the objects gives 11. The empty braces leave both filters
// unrestricted.
SeSharedSignHouse Shared(std::uint8_t first, std::uint8_t second, std::uint8_t by, std::uint8_t k,
                         std::uint8_t cuspSource = 0, std::uint8_t firstSide = 0, std::uint8_t secondSide = 0) {
  SeSharedSignHouse f{};
  f.ZA1 = firstSide;
  f.ZA2 = first;
  f.ZA4 = secondSide;
  f.ZA5 = second;
  f.ZA7 = by;
  f.ZA8 = cuspSource;
  f.ZA9 = k;
  return f;
}

TEST(SharedSignHouse, SignHouseAndSiderealDistances) {
  // Equal houses from 15: the Sun at 10 and the Moon at 350 in house 12, Mercury at 40 in house 1.
  // Sidereal (ayanamsa about 23): the Sun in Pisces, Venus at 55 still in Taurus.
  EvaluatorSamples s;
  s.NatalCusps(15);
  Natal(s, obSun, 10);
  Natal(s, obMoon, 350);
  Natal(s, obMercury, 40);
  Natal(s, obVenus, 55);
  Transit(s, obMars, 100);
  // These two checks fix the signs that the sidereal rows depend on. If the ayanamsa or settings
  // change, the test stops here instead of failing in rows whose k no longer fits.
  ASSERT_EQ(foundation::SiderealSignOf(10, s.Args.BirthT, foundation::kDefaultSettings), 12);
  ASSERT_EQ(foundation::SiderealSignOf(55, s.Args.BirthT, foundation::kDefaultSettings), 2);
  struct Case {
    std::string name;
    SeSharedSignHouse f;
    bool occurs;
  };
  // The sidereal rows keep the bodies and change the numbering: the Sun and Venus are in tropical
  // signs 1 and 2, so k is 11, but in sidereal signs 12 and 2, so k is 10. By house the Sun and
  // Moon share house 12, so k is 0 although their signs differ.
  const std::vector<Case> cases = {
      {"sign 1 and sign 12", Shared(obSun, obMoon, 0, 1), true},
      {"sign 1 and sign 12, k 11", Shared(obSun, obMoon, 0, 11), false},
      {"sign 12 and sign 1", Shared(obMoon, obSun, 0, 11), true},
      {"same house", Shared(obSun, obMoon, 1, 0), true},
      {"house 12 and house 1", Shared(obSun, obMercury, 1, 11), true},
      {"transit cusps undefined", Shared(obSun, obMoon, 1, 0, 1), false},
      {"cusp source 2", Shared(obSun, obMoon, 1, 0, 2), false},
      {"tropical signs 1 and 2", Shared(obSun, obVenus, 0, 11), true},
      {"sidereal signs 12 and 2", Shared(obSun, obVenus, 2, 10), true},
      {"sidereal signs, tropical k", Shared(obSun, obVenus, 2, 11), false},
      {"by 3", Shared(obSun, obMoon, 3, 1), false},
      {"second undefined", Shared(obSun, obJupiter, 0, 0), false},
      {"transit first: signs 4 and 1", Shared(obMars, obSun, 0, 3, 0, 1, 0), true},
      {"second side 2", Shared(obSun, obMoon, 0, 1, 0, 0, 2), false},
  };
  for (const Case& c : cases) EXPECT_EQ(s.Evaluate(Make(c.f)), c.occurs) << c.name;
}

TEST(SharedSignHouse, FiltersMustPass) {
  EvaluatorSamples s;
  Natal(s, obSun, 10);
  Natal(s, obMoon, 350);
  SeSharedSignHouse f = Shared(obSun, obMoon, 0, 1);
  // ZA3 restricts the first object and ZA6 the second; the Sun is in sign 1 and the Moon in sign
  // 12. The distance k fits throughout, so only the filters decide.
  f.ZA3.Signs.Add(1);
  EXPECT_TRUE(s.Evaluate(Make(f)));
  f.ZA6.Signs.Add(11);
  EXPECT_FALSE(s.Evaluate(Make(f)));
  // Add extends the set, so the Moon may now be in sign 11 or 12.
  f.ZA6.Signs.Add(12);
  EXPECT_TRUE(s.Evaluate(Make(f)));
  // The filter is emptied first, because adding 2 to a set that still held 1 would let the Sun
  // pass.
  f.ZA3 = ObjectFilter{};
  f.ZA3.Signs.Add(2);
  EXPECT_FALSE(s.Evaluate(Make(f)));
}

SeDegreeRuler DegreeRulerEvent(std::uint8_t object, std::uint8_t reference, std::uint8_t system, PointSet rulers,
                               std::uint8_t coordinate = 0, std::uint8_t side = 0) {
  return {side, object, reference, system, rulers, coordinate};
}

// The degree tested is the object minus the reference, round the circle: 100 - 130 is -30, or 330,
// in Pisces. When both are the same object its own longitude is used, not the difference 0.
TEST(DegreeRuler, RulerOfTheDegree) {
  EvaluatorSamples s;
  Natal(s, obSun, 130);   // Leo
  Natal(s, obMoon, 100);  // 330 from the Sun: Pisces
  // Samples are counted from 1 in these names, so sample 1 is index 0: Mars is at 25 there, and
  // Jupiter's house position is 61. At index 1 they are 35 and 59, each in another sign, so
  // reading the wrong sample changes the ruler.
  for (std::size_t k = 0; k < 4; ++k) {
    // Mars in Aries at sample 1 (20 from the Sun) and in Taurus at sample 2 (30 from it).
    s.Natal[k].Helio[obMars] = 25 + 10.0 * static_cast<double>(k);
    s.Natal[k].Helio[obSun] = 5;
    s.Natal[k].HousePos[obJupiter] = 61 - 2.0 * static_cast<double>(k);  // Gemini, then Taurus
  }
  // Record 1 puts the Sun at 100 in Cancer, ruled by the Moon; record 2 puts it at 130 in Leo, its
  // own sign. The two transit rows tell these records apart.
  s.TransitLon(obSun, {100, 130, 160, 190});
  // Used in rows that must fail for another reason, so that a missing ruler in the set cannot be
  // the cause.
  const PointSet all = PointSet::Range(0, 9);
  struct Case {
    std::string name;
    SeDegreeRuler f;
    bool occurs;
  };
  const std::vector<Case> cases = {
      {"own degree: the Sun in Leo", DegreeRulerEvent(obSun, obSun, 0, {obSun}), true},
      {"own degree, another ruler", DegreeRulerEvent(obSun, obSun, 0, {obMars}), false},
      {"from a reference: Pisces", DegreeRulerEvent(obMoon, obSun, 0, {obJupiter}), true},
      {"from a reference, by detriment", DegreeRulerEvent(obMoon, obSun, 1, {obMercury}), true},
      {"system 5 rules nothing", DegreeRulerEvent(obSun, obSun, 5, all), false},
      {"heliocentric, object one sample earlier", DegreeRulerEvent(obMars, obSun, 0, {obMars}, 1), true},
      {"heliocentric, not at sample 2", DegreeRulerEvent(obMars, obSun, 0, {obVenus}, 1), false},
      {"heliocentric, own degree at sample 1", DegreeRulerEvent(obMars, obMars, 0, {obMars}, 1), true},
      {"house position at sample 1", DegreeRulerEvent(obJupiter, obJupiter, 0, {obMercury}, 8), true},
      {"house position of a cusp", DegreeRulerEvent(obCusp1, obJupiter, 0, all, 8), false},
      {"coordinate 2", DegreeRulerEvent(obSun, obSun, 0, all, 2), false},
      {"undefined", DegreeRulerEvent(obVenus, obSun, 0, all), false},
      {"transit: object from record 1", DegreeRulerEvent(obSun, obSun, 0, {obMoon}, 0, 1), true},
      {"transit: not record 2", DegreeRulerEvent(obSun, obSun, 0, {obSun}, 0, 1), false},
      {"side 2", DegreeRulerEvent(obSun, obSun, 0, all, 0, 2), false},
  };
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Make(c.f), out), c.occurs) << c.name;
    // Exact: a hit writes 1.0 to both, anything else leaves the frame's 0.
    EXPECT_EQ(out.Strength, c.occurs ? 1.0 : 0.0) << c.name;
    EXPECT_EQ(out.SecondaryValue, c.occurs ? 1.0 : 0.0) << c.name;
  }
}

}  // namespace
}  // namespace natalfit::events
