// Decisions of the placement, motion, speed-range, difference-speed-range and left/right types
// on hand-made natal samples.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "evaluator_fixture.h"
#include "events/coord_kinds.h"
#include "foundation/angles.h"

namespace natalfit::events {
namespace {

using foundation::kUndefined;
using foundation::PointSet;
using testing::EvaluatorSamples;

// Builds a placement event for object 2. Houses and signs are separate sets, and cuspSource 0
// takes the natal cusps while 1 takes the transit ones. Direction 0 accepts movement either way, 1
// wants forward and 2 wants backward; the change tests rely on this coding.
SingleEvent Placement(std::uint8_t mode, PointSet houses, PointSet signs, std::uint8_t kind = ckLongitude,
                      std::uint8_t cuspSource = 0, std::uint8_t direction = 0, std::uint8_t side = 0) {
  SingleEvent e = MakeSingleEvent(etPlacement);
  e.Mode = mode;
  // The initialiser is positional, so the order here has to follow the field order of SePlacement.
  // The two sets share a type, and swapping them would still compile.
  e.As<SePlacement>() = {side, 2, houses, signs, kind, cuspSource, direction};
  return e;
}

// One hit is enough when both sets are given: the returned event keeps the matching member and
// empties the set that missed. With no set at all the event occurs unconditionally.
TEST(PlacementState, SignsAndHouses) {
  // The three expected outputs are compared for rows that occur, so the values in the other rows
  // have no effect. A house of 0 means that no house was looked up, which is the result when the
  // house set is empty.
  struct Case {
    std::string name;
    PointSet houses, signs;
    std::uint8_t kind, cuspSource;
    bool occurs;
    PointSet outHouses, outSigns;
    int house;
  };
  // Mercury at 125 (sign 5); equal houses from 60, so house 3.
  const std::vector<Case> cases = {
      {"sign only", {}, {5}, ckLongitude, 0, true, {}, {5}, 0},
      {"sign given, house missed", {10}, {5}, ckLongitude, 0, true, {}, {5}, 3},
      {"house given, sign missed", {3}, {6}, ckLongitude, 0, true, {3}, {}, 3},
      {"both missed", {10}, {6}, ckLongitude, 0, false, {}, {}, 3},
      {"no sets", {}, {}, ckLongitude, 0, true, {}, {}, 0},
      {"house only, missed", {4}, {}, ckLongitude, 0, false, {}, {}, 3},
      // Houses only count for the longitudes; the set is then treated as empty, so no set remains.
      {"right ascension with a house set", {4}, {}, ckRightAscension, 0, true, {}, {}, 0},
      {"transit cusps undefined", {3}, {}, ckLongitude, 1, false, {}, {}, 0},
      {"space angle is no placement kind", {}, {5}, ckSpaceAngle, 0, false, {}, {}, 0},
      {"cusp source 2", {}, {5}, ckLongitude, 2, false, {}, {}, 0},
  };
  EvaluatorSamples s;
  // The state decision reads the second of the four samples, 125. Neighbouring values differ by a
  // degree so that reading the wrong sample shows up in the Strength check.
  s.NatalLon(2, {124, 125, 126, 127});
  s.NatalCusps(60);
  for (auto& chart : s.Natal) chart.RA[2] = 300;  // sign 11, house 9 if it were used
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Placement(0, c.houses, c.signs, c.kind, c.cuspSource), out), c.occurs) << c.name;
    if (!c.occurs) continue;
    const auto& f = out.OutEvent.As<SePlacement>();
    EXPECT_EQ(f.P2, c.outHouses) << c.name;
    EXPECT_EQ(f.P3, c.outSigns) << c.name;
    EXPECT_EQ(out.SecondaryValue, c.house) << c.name;
    // Strength carries the coordinate that was placed, in degrees, so the expected value follows
    // the kind: 125 for the longitude and 300 for the right ascension.
    EXPECT_EQ(out.Strength, c.kind == ckLongitude ? 125.0 : 300.0) << c.name;
  }
}

TEST(PlacementState, TransitCuspsAndSiderealSigns) {
  EvaluatorSamples s;
  s.NatalLon(2, {124, 125, 126, 127});
  // Records are counted from 1 in this call, so 2 is the record that belongs to the second sample.
  // From 110 house 1 reaches to 140 and holds 125.
  s.TransitCusps(2, 110);  // 125 in transit house 1
  EvaluationOutputs out;
  EXPECT_TRUE(s.Evaluate(Placement(0, {1}, {}, ckLongitude, 1), out));
  EXPECT_EQ(out.SecondaryValue, 1);

  // The sidereal sign decides; the house comes from the plain longitude.
  s.NatalCusps(60);
  // The expected longitude is computed with the same ayanamsa function and settings as the
  // evaluation, so the test does not depend on a hand-copied value.
  const double sidereal = foundation::ModReal(360, 125 - foundation::Ayanamsa(s.Args.BirthT, foundation::kDefaultSettings));
  // Tropical 125 is in sign 5, and the checks below tell the two zodiacs apart only if the
  // ayanamsa moves it into sign 4, from 90 up to 120. A birth moment that breaks this stops the
  // test here.
  ASSERT_EQ(foundation::SignOf(sidereal), 4);
  EXPECT_FALSE(s.Evaluate(Placement(0, {}, {5}, ckSiderealLongitude)));
  EXPECT_TRUE(s.Evaluate(Placement(0, {}, {4}, ckSiderealLongitude), out));
  EXPECT_NEAR(static_cast<double>(out.Strength), sidereal, 1e-12);
  // Sign 9 misses, so the house must decide. Plain 125 lies 65 past the first cusp and gives house
  // 3, whereas a sidereal value between 90 and 120 would give house 2.
  EXPECT_TRUE(s.Evaluate(Placement(0, {3}, {9}, ckSiderealLongitude), out));
  EXPECT_EQ(out.SecondaryValue, 3);
}

// A set names the sign or house being entered between samples 2 and 3, not the one being left.
// Going from 30.1 back to 29.9 therefore matches sign 1.
TEST(PlacementChange, EnteringSignsAndHouses) {
  struct Case {
    std::string name;
    double x2, x3;
    PointSet houses, signs;
    std::uint8_t direction;
    bool occurs;
  };
  // Equal houses from 61: cusp 2 at 91.
  const std::vector<Case> cases = {
      {"into sign 2", 29.9, 30.1, {}, {2}, 0, true},
      {"into sign 2 forward", 29.9, 30.1, {}, {2}, 1, true},
      {"into sign 2, backward wanted", 29.9, 30.1, {}, {2}, 2, false},
      {"back into sign 1, forward wanted", 30.1, 29.9, {}, {1}, 1, false},
      {"back into sign 1, backward wanted", 30.1, 29.9, {}, {1}, 2, true},
      {"back into sign 1, any", 30.1, 29.9, {}, {1}, 0, true},
      {"sign not in the set", 29.9, 30.1, {}, {3}, 0, false},
      {"no change", 30.1, 30.2, {}, {2}, 0, false},
      {"into house 2", 90.9, 91.1, {2}, {}, 0, true},
      {"back into house 1", 91.1, 90.9, {1}, {}, 2, true},
      {"back into house 1, forward wanted", 91.1, 90.9, {1}, {}, 1, false},
      {"house missed, sign changes", 90.9, 91.1, {3}, {}, 0, false},
      {"no sets", 10, 11, {}, {}, 0, true},
      {"no sets, a direction wanted", 10, 11, {}, {}, 1, false},
  };
  EvaluatorSamples s;
  // Starting at 61 keeps the cusps one degree away from the sign boundaries. The step from 29.9 to
  // 30.1 changes the sign but stays in the house that runs from 1 to 31.
  s.NatalCusps(61);
  for (const Case& c : cases) {
    // The outer samples continue the middle step at constant speed: 29.9 and 30.1 become 29.7,
    // 29.9, 30.1, 30.3.
    s.NatalLon(2, {c.x2 - (c.x3 - c.x2), c.x2, c.x3, c.x3 + (c.x3 - c.x2)});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Placement(1, c.houses, c.signs, ckLongitude, 0, c.direction), out), c.occurs) << c.name;
    EXPECT_EQ(out.Strength, 0) << c.name;
    EXPECT_EQ(out.SecondaryValue, 0) << c.name;
    // The exact time flag is not set in this test, so the moment stays undefined even for rows
    // that occur.
    EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined) << c.name;
  }
}

TEST(PlacementChange, ExactMomentsAndTheHouseWins) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.NatalCusps(61);
  const double t0 = s.Args.BirthT;
  // Natal samples are NatalStepDays apart, and sample 2 lies at the birth moment, so crossing
  // moments are t0 plus a fraction of this step.
  const double step = s.Args.NatalStepDays * foundation::DAY;
  s.NatalLon(2, {29.7, 29.9, 30.1, 30.3});
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(Placement(1, {}, {2}), out));
  EXPECT_NEAR(out.OutEvent.ExactMoment, t0 + 0.5 * step, 1e-12);
  EXPECT_EQ(out.OutEvent.As<SePlacement>().P3, PointSet{2});

  // Sign 3 -> 4 at 90, house 1 -> 2 at 91: the house's moment stands.
  s.NatalLon(2, {88.6, 89.9, 91.2, 92.5});
  ASSERT_TRUE(s.Evaluate(Placement(1, {2}, {4}), out));
  // From 89.9 to 91.2 the object travels 1.3. The cusp at 91 is reached after 1.1 of it, about
  // 0.85 of the step; the sign boundary at 90 would have given 0.1 / 1.3, about 0.08.
  EXPECT_NEAR(out.OutEvent.ExactMoment, t0 + 1.1 / 1.3 * step, 1e-12);
  EXPECT_EQ(out.OutEvent.As<SePlacement>().P2, PointSet{2});
  EXPECT_EQ(out.OutEvent.As<SePlacement>().P3, PointSet{4});

  // Moving cusps: the object's distance from the cusp goes from -1.1 to +0.5.
  s.Args.EventT = 2.0;
  s.TransitLon(2, {88.6, 89.9, 91.9, 93.9});
  // Cusp 2 stands at 91 in this record and at 91.4 in the next. The object at 89.9 and then 91.9
  // is thus 1.1 before it and later 0.5 past it.
  s.TransitCusps(2, 61);
  s.TransitCusps(3, 61.4);
  ASSERT_TRUE(s.Evaluate(Placement(1, {2}, {}, ckLongitude, 1, 0, 1), out));
  // Zero distance falls at 1.1 of the 1.6 covered relative to the cusp. Transit moments count from
  // EventT in steps of one day, not from birth in natal steps.
  EXPECT_NEAR(out.OutEvent.ExactMoment, 2.0 + 1.1 / 1.6 * foundation::DAY, 1e-12);
  // Without the later record's cusps no house is found.
  ClearPositionsRecord(s.Transit[2]);
  // Clearing the record also removed the longitude. It is put back, in the six-byte real format of
  // the records, so that the missing cusps are the sole reason for the refusal.
  s.Transit[2].Lon[2] = foundation::DoubleToReal48(91.9);
  EXPECT_FALSE(s.Evaluate(Placement(1, {2}, {}, ckLongitude, 1, 0, 1)));
}

TEST(PlacementChange, SiderealSignsWithPlainHouses) {
  EvaluatorSamples s;
  s.NatalCusps(61);
  const double ay = foundation::Ayanamsa(s.Args.BirthT, foundation::kDefaultSettings);
  // Across the sidereal boundary of sign 2 (tropical 30 + ayanamsa); no tropical boundary near.
  const double b = 30 + ay;
  // The samples straddle the shifted boundary by 0.1 on either side, so the same movement enters
  // sign 2 in the sidereal zodiac and stays within one sign in the tropical one.
  s.NatalLon(2, {b - 0.3, b - 0.1, b + 0.1, b + 0.3});
  EXPECT_TRUE(s.Evaluate(Placement(1, {}, {2}, ckSiderealLongitude)));
  EXPECT_FALSE(s.Evaluate(Placement(1, {}, {2}, ckLongitude)));
  // Crossing the plain cusp of house 2 at 91 counts for the sidereal kind too.
  s.NatalLon(2, {90.7, 90.9, 91.1, 91.3});
  EXPECT_TRUE(s.Evaluate(Placement(1, {2}, {}, ckSiderealLongitude)));
  // Right ascensions have no houses: the house set counts as empty, and with no set left it occurs.
  EXPECT_TRUE(s.Evaluate(Placement(1, {2}, {}, ckRightAscension)));
  // Dropping the house set leaves the sign set in force, so the event no longer occurs by default
  // and has to enter sign 5, which nothing here does.
  EXPECT_FALSE(s.Evaluate(Placement(1, {2}, {5}, ckRightAscension)));
}

// The three selectors are bit masks. Direction bit 1 is direct and 2 retrograde; acceleration bit
// 1 is a rising signed speed and 2 a falling or steady one. In mode 0 a mask of 0 restricts
// nothing, but in mode 1 it selects nothing for direction and acceleration.
SingleEvent Motion(std::uint8_t mode, std::uint8_t speed, std::uint8_t acceleration, std::uint8_t direction,
                   std::uint8_t kind = 0) {
  SingleEvent e = MakeSingleEvent(etMotion);
  e.Mode = mode;
  e.As<SeMotion>() = {0, 2, speed, acceleration, direction, kind};
  return e;
}

TEST(Motion, StateMasks) {
  // Mercury 10.0, 9.5, 9.1 a day apart: v = -0.5 (retrograde, normal speed), a = +0.1.
  EvaluatorSamples s;
  // Speed is the step into sample 2, 9.5 - 10.0 = -0.5. Acceleration is the change to the
  // following step, -0.4 - (-0.5) = 0.1, so a retrograde object that slows down counts as
  // accelerating.
  s.NatalLon(2, {10.0, 9.5, 9.1, 8.8});
  struct Case {
    std::uint8_t speed, acceleration, direction;
    bool occurs;
  };
  const std::vector<Case> cases = {
      {0, 0, 0, true}, {0, 0, 2, true},  {0, 0, 1, false}, {0, 1, 0, true}, {0, 2, 0, false},
      {2, 0, 0, true}, {4, 0, 0, false}, {1, 0, 0, false}, {7, 3, 3, true}, {4, 1, 2, false},
  };
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Motion(0, c.speed, c.acceleration, c.direction), out), c.occurs)
        << int(c.speed) << " " << int(c.acceleration) << " " << int(c.direction);
    // Speed and acceleration are reported even when a mask refuses the event, so these checks run
    // for the failing rows too.
    EXPECT_NEAR(static_cast<double>(out.Strength), -0.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), 0.1, 1e-12);
    const auto& f = out.OutEvent.As<SeMotion>();
    // The returned masks are reduced to the bit of the motion actually found: a requested
    // direction of 3 comes back as 2, and a requested 1 comes back as 0.
    EXPECT_EQ(f.V4, c.direction & 2);
    EXPECT_EQ(f.V3, c.acceleration & 1);
    EXPECT_EQ(f.V2, c.speed & 2);
  }
  EXPECT_FALSE(s.Evaluate(Motion(0, 0, 0, 0, 2)));  // no third coordinate
  for (auto& chart : s.Natal) chart.RA[2] = 200;
  EXPECT_TRUE(s.Evaluate(Motion(0, 0, 2, 0, 1)));   // standing still: decreasing or steady
}

TEST(Motion, LinearSamplesHaveNoAccelerationAndNoTurn) {
  // The samples the model list extrapolates are exactly linear, also across 0/360.
  EvaluatorSamples s;
  // Quarter degrees are exact in binary, so the steps are equal to the last bit and their
  // difference is exactly 0. Steps such as 0.1 could leave a rounding residue whose sign would
  // pass for an acceleration.
  for (const std::array<double, 4>& x : {std::array<double, 4>{100, 100.25, 100.5, 100.75},
                                         std::array<double, 4>{359.75, 0.0, 0.25, 0.5}}) {
    s.NatalLon(2, x);
    EXPECT_TRUE(s.Evaluate(Motion(0, 0, 2, 1)));
    EXPECT_FALSE(s.Evaluate(Motion(0, 0, 1, 0)));
    // All direction and acceleration bits are open here, so nothing but the missing turn and the
    // missing extremum can refuse the event.
    EXPECT_FALSE(s.Evaluate(Motion(1, 0, 3, 3)));
  }
}

TEST(Motion, StationsAndSpeedExtrema) {
  struct Case {
    std::string name;
    std::array<double, 4> x;
    std::uint8_t acceleration, direction;
    bool occurs;
  };
  // A station is a sign change between the steps on either side of sample 2: 10.0, 10.2, 10.1
  // gives +0.2 and then -0.1. An extremum needs three steps: 0.1, 0.2, 0.1 is a maximum, but a
  // third step of exactly 0 is not accepted.
  const std::vector<Case> cases = {
      {"turns retrograde", {10.0, 10.2, 10.1, 9.9}, 0, 2, true},
      {"turns retrograde, direct wanted", {10.0, 10.2, 10.1, 9.9}, 0, 1, false},
      {"turns direct", {10.2, 10.0, 10.1, 10.3}, 0, 1, true},
      {"masks of 0", {10.0, 10.2, 10.1, 9.9}, 0, 0, false},
      {"speed maximum", {10.0, 10.1, 10.3, 10.4}, 2, 0, true},
      {"speed maximum, minimum wanted", {10.0, 10.1, 10.3, 10.4}, 1, 0, false},
      {"speed minimum", {10.0, 10.2, 10.3, 10.5}, 1, 0, true},
      {"extremum with a last step of 0", {10.0, 10.1, 10.3, 10.3}, 3, 0, false},
      {"station across 0/360", {359.9, 0.1, 0.0, 359.8}, 0, 2, true},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.NatalLon(2, c.x);
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Motion(1, 7, c.acceleration, c.direction), out), c.occurs) << c.name;
    EXPECT_EQ(out.Strength, 0) << c.name;
  }
}

TEST(Motion, StationMomentIsTheSameAcrossTheWrap) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  EvaluationOutputs plain;
  EvaluationOutputs wrapped;
  // Both series have the same offsets from their centre. The slope at sample 2 is (0.0 + 0.1) / 2
  // = 0.05 and the second difference is -0.3, so the turn comes 0.05 / 0.3 = 1/6 of a step later.
  s.NatalLon(2, {9.9, 10.1, 10.0, 9.8});
  ASSERT_TRUE(s.Evaluate(Motion(1, 0, 0, 2), plain));
  s.NatalLon(2, {359.9, 0.1, 0.0, 359.8});
  ASSERT_TRUE(s.Evaluate(Motion(1, 0, 0, 2), wrapped));
  // The parabola through -0.1, 0.1, 0.0 turns 1/6 step after sample 2.
  EXPECT_NEAR(plain.OutEvent.ExactMoment, s.Args.BirthT + foundation::DAY / 6, 1e-12);
  EXPECT_NEAR(wrapped.OutEvent.ExactMoment, plain.OutEvent.ExactMoment, 1e-12);
}

// The bounds apply to the size of the speed, so they are positive for retrograde motion too.
// Direction is coded differently from the motion masks: 0 retrograde, 1 direct, 2 either. Equal
// bounds ask for a crossing of that speed instead of a range.
SingleEvent SpeedRange(double low, double high, std::uint8_t direction, std::uint8_t kind = ckLongitude) {
  SingleEvent e = MakeSingleEvent(etSpeedRange);
  e.As<SeSpeedRange>() = {0, 2, kind, low, high, direction};
  return e;
}

TEST(SpeedRange, RangesCrossingsAndDirection) {
  struct Case {
    std::string name;
    std::array<double, 4> x;  // a day apart
    double low, high;
    std::uint8_t direction;
    bool occurs;
  };
  // The first row has speeds 0.9, 0.95 and 1.05. A crossing is sought between the steps before and
  // after sample 2, so 1.0 is passed, while 0.92, which lies between the first two speeds, is not.
  const std::vector<Case> cases = {
      {"passes 1.0", {10, 10.9, 11.85, 12.9}, 1.0, 1.0, 2, true},
      {"does not pass 0.92", {10, 10.9, 11.85, 12.9}, 0.92, 0.92, 2, false},
      {"speed inside the range", {10, 10.95, 11.9, 12.85}, 0.9, 1.0, 2, true},
      {"speed above the range", {10, 11.5, 13, 14.5}, 0.9, 1.0, 2, false},
      {"direct wanted", {10, 10.95, 11.9, 12.85}, 0.9, 1.0, 1, true},
      {"retrograde wanted", {10, 10.95, 11.9, 12.85}, 0.9, 1.0, 0, false},
      {"retrograde inside", {10, 9.05, 8.1, 7.15}, 0.9, 1.0, 0, true},
      {"retrograde, direct wanted", {10, 9.05, 8.1, 7.15}, 0.9, 1.0, 1, false},
      {"heliocentric kind absent", {10, 10.95, 11.9, 12.85}, 0.9, 1.0, 2, false},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.NatalLon(2, c.x);
    // The row name serves as a key here, so it has to change together with this string. As a plain
    // longitude row its speed of 0.95 would be in range.
    const std::uint8_t kind = c.name == "heliocentric kind absent" ? 3 : ckLongitude;
    EXPECT_EQ(s.Evaluate(SpeedRange(c.low, c.high, c.direction, kind)), c.occurs) << c.name;
  }
}

TEST(SpeedRange, CrossingMomentAndStepScale) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.Args.NatalStepDays = 0.5;
  // The steps of 0.45, 0.475 and 0.525 are divided by the half-day spacing to give speeds per day;
  // the bounds are in degrees per day whatever the sampling.
  s.NatalLon(2, {10, 10.45, 10.925, 11.45});  // 0.9, 0.95, 1.05 a day
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(SpeedRange(1.0, 1.0, 2), out));
  // Speed 1.0 is half way from 0.95 to 1.05. The first 0.5 is that fraction and the second is the
  // step length in days.
  EXPECT_NEAR(out.OutEvent.ExactMoment, s.Args.BirthT + 0.5 * 0.5 * foundation::DAY, 1e-12);
  EXPECT_EQ(out.OutEvent.Mode, 0);
}

// The difference is object 0 minus object 2. Growth 0 wants it increasing, 1 decreasing and 2
// accepts both. Bounds that are both 0 ask for a turning point of the difference instead of a
// range of its rate.
SingleEvent DifferenceSpeed(double low, double high, std::uint8_t growth) {
  SingleEvent e = MakeSingleEvent(etDifferenceSpeedRange);
  e.As<SeDifferenceSpeedRange>() = {0, 0, 2, ckLongitude, low, high, growth};
  return e;
}

TEST(DifferenceSpeedRange, ExtremaAndRanges) {
  struct Case {
    std::string name;
    std::array<double, 4> difference;  // Sun minus Mercury
    double low, high;
    std::uint8_t growth;
    bool occurs;
  };
  // In the peak rows the difference changes by +2, +1 and -0.5, so it turns after sample 2 and
  // still counts as growing. Ranges compare the size of the rate: a change of -2 a day lies within
  // 1.5 to 2.5.
  const std::vector<Case> cases = {
      {"difference peaks", {10, 12, 13, 12.5}, 0, 0, 2, true},
      {"difference peaks while growing", {10, 12, 13, 12.5}, 0, 0, 0, true},
      {"difference peaks, shrinking wanted", {10, 12, 13, 12.5}, 0, 0, 1, false},
      {"steady growth", {10, 12, 14, 16}, 0, 0, 2, false},
      {"rate magnitude in range", {10, 8, 6, 4}, 1.5, 2.5, 2, true},
      {"rate magnitude in range, growing wanted", {10, 8, 6, 4}, 1.5, 2.5, 0, false},
      {"rate magnitude in range, shrinking wanted", {10, 8, 6, 4}, 1.5, 2.5, 1, true},
      {"rate magnitude out of range", {10, 7, 4, 1}, 1.5, 2.5, 2, false},
      {"across 0/360", {359, 1, 3, 5}, 1.5, 2.5, 0, true},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    const std::array<double, 4> sun = {100, 101, 102, 103};
    s.NatalLon(0, sun);
    std::array<double, 4> mercury{};
    // Mercury is derived from the Sun so that the table can list the differences themselves. A
    // difference of 359 puts Mercury at 101 with the Sun at 100, and the evaluation has to reduce
    // the -1 itself.
    for (std::size_t i = 0; i < 4; ++i) mercury[i] = foundation::ModReal(360, sun[i] - c.difference[i]);
    s.NatalLon(2, mercury);
    EXPECT_EQ(s.Evaluate(DifferenceSpeed(c.low, c.high, c.growth)), c.occurs) << c.name;
  }
}

// Compares object 2 with reference object 0. Behind 0 accepts the object ahead or level, 1 accepts
// it behind, and the separation must stay below the distance.
SingleEvent LeftRight(std::uint8_t behind, double distance, std::uint8_t referenceSide = 0) {
  SingleEvent e = MakeSingleEvent(etLeftRight);
  e.As<SeLeftRight>() = {0, 2, referenceSide, 0, behind, distance};
  return e;
}

TEST(LeftRight, AheadBehindAndLevel) {
  struct Case {
    std::string name;
    double object, reference;
    std::uint8_t behind;
    double distance;
    bool occurs;
  };
  // The separation is signed and reduced to the range from -180 up to but excluding 180: 2 against
  // 358 is 4 ahead, and exact opposition becomes -180, hence behind. The opposition rows use a
  // distance of 200 so that the side alone decides.
  const std::vector<Case> cases = {
      {"3 ahead", 13, 10, 0, 5, true},      {"3 behind, ahead wanted", 7, 10, 0, 5, false},
      {"level", 10, 10, 0, 5, true},        {"3 behind", 7, 10, 1, 5, true},
      {"3 ahead, behind wanted", 13, 10, 1, 5, false}, {"level, behind wanted", 10, 10, 1, 5, false},
      {"6 ahead", 16, 10, 0, 5, false},     {"5 behind exactly", 5, 10, 1, 5, false},
      {"ahead across 0", 2, 358, 0, 5, true}, {"opposite counts as behind", 190, 10, 1, 200, true},
      {"opposite, ahead wanted", 190, 10, 0, 200, false}, {"selector 2", 13, 10, 2, 5, false},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.NatalLon(2, {0, c.object, 0, 0});
    s.NatalLon(0, {0, c.reference, 0, 0});
    EXPECT_EQ(s.Evaluate(LeftRight(c.behind, c.distance)), c.occurs) << c.name;
  }
  // The reference on the transit side.
  s.NatalLon(2, {0, 13, 0, 0});
  s.TransitLon(0, {0, 10, 0, 0});
  EXPECT_TRUE(s.Evaluate(LeftRight(0, 5, 1)));
  // A reference side of 2 names neither the natal sample nor the transit record, so the event does
  // not occur even though the positions would fit.
  EXPECT_FALSE(s.Evaluate(LeftRight(0, 5, 2)));
}

}  // namespace
}  // namespace natalfit::events
