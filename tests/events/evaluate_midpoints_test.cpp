// Decisions of the midpoint, between and separation types on hand-made natal samples and transit
// records.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "evaluator_fixture.h"
#include "events/coord_kinds.h"
#include "foundation/constants.h"
#include "foundation/settings.h"

namespace natalfit::events {
namespace {

using testing::EvaluatorSamples;

constexpr int kSun = 0;
constexpr int kMoon = 1;
constexpr int kMercury = 2;
constexpr int kVenus = 3;

constexpr std::uint8_t kConjunction = 1;
constexpr std::uint8_t kSquare = 3;
constexpr std::uint8_t kParallel = 22;

// Third object Mercury against the midpoint of the Sun and the Moon.
SingleEvent Midpoint(std::uint8_t mode, std::uint8_t row, double orb, std::uint8_t harmonic = 1,
                     std::uint8_t kind = ckLongitude, std::uint8_t pairSide = 0, std::uint8_t thirdSide = 0,
                     int third = kMercury) {
  SingleEvent e = MakeSingleEvent(etMidpoint);
  e.Mode = mode;
  e.As<SeMidpoint>() = {pairSide, kSun, kMoon, row, thirdSide, static_cast<std::uint8_t>(third), orb, kind, harmonic};
  return e;
}

TEST(MidpointState, AspectToTheMidpointAtBothSamples) {
  struct Case {
    std::string name;
    double a, b, x1, x2;  // the pair is fixed; the third object at samples 1 and 2
    std::uint8_t row, harmonic, harmonicOne;
    bool occurs;
    double secondary, strength;
  };
  const std::vector<Case> cases = {
      // Midpoint 30, harmonic midpoint 120; Mercury at 120 scales to 480, that is 120.
      {"harmonic midpoint, exact", 10, 50, 120, 120, kConjunction, 4, 1, true, 0, 1.0},
      // A scaled pair: 4 x 10 and 4 x 100 = 40 and 40, midpoint 40; Mercury 4 x 55 = 220.
      {"plain midpoint multiplied", 10, 100, 55, 55, kConjunction, 4, 1, true, 0, 1.0},
      {"plain midpoint multiplied, scaled pair wanted", 10, 100, 55, 55, kConjunction, 4, 0, false, 0, 0},
      {"scaled pair", 10, 100, 10, 10, kConjunction, 4, 0, true, 0, 1.0},
      // Half the orb past the square: the raised cosine gives 0.5.
      {"square half an orb past", 10, 50, 120.5, 120.5, kSquare, 1, 1, true, -0.5, 0.5},
      {"square half an orb short", 10, 50, 119.4, 119.5, kSquare, 1, 1, true, 0.5, 0.5},
      {"within the orb at sample 2 only", 10, 50, 118, 119.5, kSquare, 1, 1, false, 0, 0},
      {"the parallel is never found", 10, 50, 30, 30, kParallel, 1, 1, false, 0, 0},
      {"no aspect", 10, 50, 60, 60, kConjunction, 1, 1, false, 0, 0},
  };
  EvaluatorSamples s;
  foundation::Settings settings = foundation::kDefaultSettings;
  s.Args.AstroSettings = &settings;
  for (const Case& c : cases) {
    settings.MidpointHarmonicOne = c.harmonicOne;
    s.NatalLon(kSun, {c.a, c.a, c.a, c.a});
    s.NatalLon(kMoon, {c.b, c.b, c.b, c.b});
    s.NatalLon(kMercury, {c.x1, c.x2, 0, 0});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Midpoint(0, c.row, 1.0, c.harmonic), out), c.occurs) << c.name;
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.secondary, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeMidpoint>().M3, c.row) << c.name;
  }
}

TEST(MidpointState, KindsSidesAndTheOwnMidpoint) {
  EvaluatorSamples s;
  for (auto& chart : s.Natal) {
    chart.Decl[kSun] = -10;
    chart.Decl[kMoon] = 10;
    chart.Decl[kMercury] = 0.5;
  }
  // Declinations reduced into [0, 360): the pair at 350 and 10 has its midpoint at 0.
  EXPECT_TRUE(s.Evaluate(Midpoint(0, kConjunction, 1.0, 1, ckDeclination)));
  EXPECT_FALSE(s.Evaluate(Midpoint(0, kConjunction, 1.0, 1, ckLatitude)));
  EXPECT_FALSE(s.Evaluate(Midpoint(2, kConjunction, 1.0, 1, ckDeclination)));
  EXPECT_FALSE(s.Evaluate(Midpoint(0, kConjunction, 1.0, 1, ckDeclination, 2, 0)));

  // The Sun conjunct the midpoint of itself and the Moon at the same place.
  s.NatalLon(kSun, {10, 10, 10, 10});
  s.NatalLon(kMoon, {10, 10, 10, 10});
  s.TransitLon(kSun, {10, 10, 10, 10});
  EvaluationOutputs out;
  EXPECT_FALSE(s.Evaluate(Midpoint(0, kConjunction, 1.0, 1, ckLongitude, 0, 0, kSun), out));
  EXPECT_EQ(out.OutEvent.As<SeMidpoint>().M3, kConjunction);
  // The transit Sun is not a member of the natal pair.
  EXPECT_TRUE(s.Evaluate(Midpoint(0, kConjunction, 1.0, 1, ckLongitude, 0, 1, kSun)));
}

TEST(MidpointState, FaultInTheStrengthLeavesTheDecision) {
  // The normalised Gaussian of width 0 cannot be computed.
  EvaluatorSamples s;
  foundation::Settings settings = foundation::kDefaultSettings;
  settings.OrbCurve = 2;
  settings.OrbCurveWidth = 0;
  s.Args.AstroSettings = &settings;
  s.NatalLon(kSun, {10, 10, 10, 10});
  s.NatalLon(kMoon, {50, 50, 50, 50});
  s.NatalLon(kMercury, {30.2, 30.2, 30.2, 30.2});
  EvaluationOutputs out;
  EXPECT_TRUE(s.Evaluate(Midpoint(0, kConjunction, 1.0), out));
  EXPECT_EQ(out.Strength, 0);
}

TEST(MidpointChange, CrossingTheMidpointBetweenSamples2And3) {
  struct Case {
    std::string name;
    double x2, x3;
    std::uint8_t row;
    bool occurs;
  };
  // Midpoint 30.
  const std::vector<Case> cases = {
      {"conjunction passed", 29.9, 30.1, kConjunction, true},
      {"conjunction passed backwards", 30.1, 29.9, kConjunction, true},
      {"conjunction not reached", 29.8, 29.9, kConjunction, false},
      {"square passed", 119.9, 120.1, kSquare, true},
      {"the parallel is never found", 29.9, 30.1, kParallel, false},
  };
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.NatalLon(kSun, {10, 10, 10, 10});
  s.NatalLon(kMoon, {50, 50, 50, 50});
  for (const Case& c : cases) {
    s.NatalLon(kMercury, {0, c.x2, c.x3, 0});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Midpoint(1, c.row, 1.0), out), c.occurs) << c.name;
    if (!c.occurs) continue;
    EXPECT_EQ(out.Strength, 1.0) << c.name;
    EXPECT_EQ(out.SecondaryValue, 0) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeMidpoint>().M3, c.row) << c.name;
    // Half way through the natal step.
    EXPECT_NEAR(out.OutEvent.ExactMoment, s.Args.BirthT + 0.5 * foundation::DAY, 1e-12) << c.name;
  }
}

TEST(MidpointChange, NatalPairStandsStillAgainstATransit) {
  // The natal pair moves its midpoint from 30 to 31; held, the transit Mercury passes 30.
  EvaluatorSamples s;
  s.Args.EventT = 0.7;
  s.Args.ExactTimeFlag = true;
  s.NatalLon(kSun, {10, 10, 12, 12});
  s.NatalLon(kMoon, {50, 50, 50, 50});
  s.TransitLon(kMercury, {0, 29.9, 30.05, 0});
  EXPECT_FALSE(s.Evaluate(Midpoint(1, kConjunction, 1.0, 1, ckLongitude, 0, 1)));
  s.Args.NoEventDate = false;
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(Midpoint(1, kConjunction, 1.0, 1, ckLongitude, 0, 1), out));
  // The transit step: 0.1 of the 0.15 travelled, to the six-byte precision of the records.
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.7 + 2.0 / 3 * foundation::DAY, 1e-9);
  EXPECT_FALSE(s.Evaluate(Midpoint(3, kConjunction, 1.0, 1, ckLongitude, 0, 1)));
}

SingleEvent Between(std::uint8_t sideO, std::uint8_t sideOuter, double span, std::uint8_t mode = 0) {
  SingleEvent e = MakeSingleEvent(etBetween);
  e.Mode = mode;
  e.As<SeBetween>() = {sideO, kMercury, sideOuter, kSun, kMoon, span};
  return e;
}

TEST(Between, ObjectOnTheShorterArcOfAClosePair) {
  struct Case {
    std::string name;
    double o, p, q, span;
    bool occurs;
    double strength;
  };
  const std::vector<Case> cases = {
      {"at the midpoint across 0", 0, 350, 10, 30, true, 1.0},
      {"a quarter span from the midpoint", 355, 350, 10, 30, true, 0.75},
      {"at one end", 350, 350, 10, 30, true, 0.5},
      {"outer objects in either order", 5, 10, 350, 30, true, 0.75},
      {"outside the pair", 20, 350, 10, 30, false, 0},
      {"on the longer arc", 180, 350, 10, 400, false, 0},
      {"span equal to the largest span", 0, 350, 10, 20, false, 0},
      {"span above the largest span", 0, 340, 20, 30, false, 0},
      // No span to divide by: the guarded strength step fails, the decision stands.
      {"outer objects coincide", 40, 40, 40, 1, true, 0},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.NatalLon(kMercury, {0, c.o, 0, 0});
    s.NatalLon(kSun, {0, c.p, 0, 0});
    s.NatalLon(kMoon, {0, c.q, 0, 0});
    for (std::uint8_t mode : {0, 1}) {
      EvaluationOutputs out;
      EXPECT_EQ(s.Evaluate(Between(0, 0, c.span, mode), out), c.occurs) << c.name;
      if (c.occurs) {
        EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-12) << c.name;
      }
      EXPECT_EQ(out.SecondaryValue, 0) << c.name;
    }
  }
}

TEST(Between, SidesChooseNatalSampleOrTransitRecord) {
  EvaluatorSamples s;
  s.NatalLon(kMercury, {100, 0, 100, 100});
  s.NatalLon(kSun, {0, 200, 0, 0});
  s.NatalLon(kMoon, {0, 210, 0, 0});
  s.TransitLon(kMercury, {0, 205, 0, 0});
  s.TransitLon(kSun, {0, 355, 0, 0});
  s.TransitLon(kMoon, {0, 5, 0, 0});
  EXPECT_TRUE(s.Evaluate(Between(0, 1, 30)));
  EXPECT_TRUE(s.Evaluate(Between(1, 0, 30)));
  EXPECT_FALSE(s.Evaluate(Between(0, 0, 30)));
  EXPECT_FALSE(s.Evaluate(Between(1, 1, 30)));
  EXPECT_FALSE(s.Evaluate(Between(2, 1, 30)));
  EXPECT_FALSE(s.Evaluate(Between(0, 2, 30)));
}

SingleEvent Separation(std::uint8_t kind, std::uint8_t sideO, int o, std::uint8_t sideR, int r,
                       std::uint8_t leaving, double angle) {
  SingleEvent e = MakeSingleEvent(etSeparation);
  e.As<SeSeparation>() = {kind, sideO, static_cast<std::uint8_t>(o), sideR, static_cast<std::uint8_t>(r),
                          leaving, angle};
  return e;
}

struct SeparationCase {
  std::string name;
  std::uint8_t kind;
  int o, r;
  double angle;
  bool approaching, leaving;  // occurs with CT5 = 0, with CT5 = 1
  double strength;            // with the default strength mode 1, when it occurs
};

TEST(Separation, ApproachingOrLeavingTheAngle) {
  // Natal samples 2 and 3: Mercury 100 -> 95, Venus 0 -> 0, Moon's phase 80 -> 85, Mercury's
  // heliocentric longitude 30 -> 25, Venus's house position 200 -> 200.
  const std::vector<SeparationCase> cases = {
      // Fixed angle 0: the phase nears 90; W = 90 and the distance 5 is below W/2.
      {"phase towards 90", 2, kMoon, kMoon, 90, true, false, 1.0},
      // Mercury nears the point 60 ahead of Venus; 95 apart is at least 60, so W = 120.
      {"longitudes towards a sextile", 0, kMercury, kVenus, 60, true, false, 1.0},
      // Mercury's heliocentric longitude leaves the point 60 from 0 (distance 35 of W = 60).
      {"heliocentric away from 60", 1, kMercury, kMercury, 60, false, true, 0.5},
      // Distance 5 from the angle 100, 95 apart is below 100, so W = 100: below W/2.
      {"nearest point behind the object", 0, kMercury, kVenus, 100, false, true, 1.0},
      {"house positions that do not move", 3, kVenus, kVenus, 30, false, false, 0},
      {"value kind above 3", 4, kMercury, kVenus, 60, false, false, 0},
  };
  EvaluatorSamples s;
  s.NatalLon(kMercury, {0, 100, 95, 0});
  s.NatalLon(kVenus, {0, 0, 0, 0});
  for (std::size_t k = 0; k < 4; ++k) {
    s.Natal[k].Phase[kMoon] = 75 + 5.0 * static_cast<double>(k);
    s.Natal[k].Helio[kMercury] = 35 - 5.0 * static_cast<double>(k);
    s.Natal[k].HousePos[kVenus] = 200;
  }
  for (const SeparationCase& c : cases) {
    for (std::uint8_t ct5 : {0, 1}) {
      const bool occurs = ct5 == 0 ? c.approaching : c.leaving;
      EvaluationOutputs out;
      EXPECT_EQ(s.Evaluate(Separation(c.kind, 0, c.o, 0, c.r, ct5, c.angle), out), occurs) << c.name << ct5;
      if (occurs) {
        EXPECT_EQ(out.Strength, c.strength) << c.name;
      }
      EXPECT_EQ(out.SecondaryValue, 0) << c.name;
    }
  }
  EXPECT_FALSE(s.Evaluate(Separation(0, 0, kMercury, 0, kVenus, 2, 60)));
  EXPECT_FALSE(s.Evaluate(Separation(0, 2, kMercury, 0, kVenus, 0, 60)));
}

TEST(Separation, ConstantSeparationOccursForNeitherDirection) {
  EvaluatorSamples s;
  s.NatalLon(kMercury, {10, 20, 30, 40});
  s.NatalLon(kVenus, {60, 70, 80, 90});
  for (std::uint8_t ct5 : {0, 1}) EXPECT_FALSE(s.Evaluate(Separation(0, 0, kMercury, 0, kVenus, ct5, 90)));
}

TEST(Separation, NatalObjectStandsStillAgainstATransit) {
  // Natal Mercury would leave the square of transit Venus; held at its birth value it keeps its
  // distance, and this holds without an event date too.
  EvaluatorSamples s;
  s.NatalLon(kMercury, {0, 100, 110, 0});
  s.TransitLon(kVenus, {0, 0, 0, 0});
  for (bool noEventDate : {true, false}) {
    s.Args.NoEventDate = noEventDate;
    for (std::uint8_t ct5 : {0, 1}) {
      EXPECT_FALSE(s.Evaluate(Separation(0, 0, kMercury, 1, kVenus, ct5, 90))) << noEventDate;
      EXPECT_FALSE(s.Evaluate(Separation(0, 1, kVenus, 0, kMercury, ct5, 90))) << noEventDate;
    }
  }
  // Transit Venus moving towards the square of the held natal Mercury.
  s.TransitLon(kVenus, {0, 0, 5, 0});
  EXPECT_TRUE(s.Evaluate(Separation(0, 1, kVenus, 0, kMercury, 0, 90)));
  // Two natal objects both move.
  s.NatalLon(kVenus, {0, 0, 0, 0});
  EXPECT_TRUE(s.Evaluate(Separation(0, 0, kMercury, 0, kVenus, 1, 90)));
}

TEST(Separation, StrengthModes) {
  struct Case {
    std::int32_t mode;
    double mercury3;
    double strength;
  };
  // Venus at 0, angle 60: Mercury at sample 3 35 from the point 60 (W = 60) gives 0.5, exactly
  // W from it (at 0) gives 0.
  const std::vector<Case> cases = {
      {0, 25, 1.0}, {1, 25, 0.5}, {1, 0, 0}, {2, 25, 0}, {-1, 25, 0},
  };
  EvaluatorSamples s;
  s.NatalLon(kVenus, {0, 0, 0, 0});
  foundation::Settings settings = foundation::kDefaultSettings;
  s.Args.AstroSettings = &settings;
  for (const Case& c : cases) {
    settings.SeparationStrengthMode = c.mode;
    s.NatalLon(kMercury, {0, 30, c.mercury3, 0});
    EvaluationOutputs out;
    EXPECT_TRUE(s.Evaluate(Separation(0, 0, kMercury, 0, kVenus, 1, 60), out)) << c.mode;
    EXPECT_EQ(out.Strength, c.strength) << c.mode << " " << c.mercury3;
  }
}

}  // namespace
}  // namespace natalfit::events
