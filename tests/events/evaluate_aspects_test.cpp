// Decisions of the aspect, composite-point and extra-body types, and the change test the
// aspect-like types share, on hand-made natal samples and transit records.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ephemeris/external_ephemeris.h"
#include "ephemeris/proleptic_calendar.h"
#include "evaluator_fixture.h"
#include "events/coord_kinds.h"
#include "events/evaluator_helpers.h"
#include "events/evaluator_state.h"
#include "foundation/constants.h"

namespace natalfit::events {
namespace {

using foundation::DAY;
using foundation::kUndefined;
using testing::EvaluatorSamples;

// Row numbers as the events and FindAspectCrossing take them, not angles: row 3 is the square at
// 90 degrees, and row 2, used as a bare number further down, is the sextile at 60.
constexpr int kConjunction = 1;
constexpr int kSquare = 3;
constexpr int kOpposition = 5;
constexpr int kAntiscion = 19;
constexpr int kParallel = 22;
constexpr double kRad = std::numbers::pi / 180;

// Expected strengths come from OrbWeight itself with the default settings, so the tests pin which
// orb and which signed deviation go in, not the shape of the curve. A change to the curve moves
// the expectations with it.
double Weight(double orb, double dev) {
  const foundation::Settings& s = foundation::kDefaultSettings;
  return OrbWeight(s.OrbCurve, orb, 0.0, s.OrbCurveWidth, dev, s);
}

// Names what differs from a plain event: by default a square in state mode, both objects natal,
// longitudes unscaled, orb 1, no mask and no direction. The cases fill it with designated
// initialisers, which C++ accepts only in declaration order, so moving a member breaks them.
struct AspectSpec {
  std::uint8_t mode = 0;
  std::uint8_t row = kSquare;
  double orb = 1.0;
  // 1 asks for an applying aspect and 2 for a separating one; 0 accepts either.
  std::uint8_t mask = 0;       // A5
  // 1 wants the second object behind the first and 2 wants it ahead: with the Sun at 100, the
  // square at 10 is behind and the one at 190 ahead. 0 takes both.
  std::uint8_t direction = 0;  // A8
  std::uint8_t kind = ckLongitude;
  std::uint8_t harmonic = 1;
  // 0 takes the object from the natal samples and 1 from the transit records; with 2 the event
  // does not occur.
  std::uint8_t side1 = 0, side2 = 0;
};

// The Sun (object 0) is the first object, the Moon (object 1) the second.
SingleEvent Aspect(const AspectSpec& a) {
  SingleEvent e = MakeSingleEvent(etAspect);
  e.Mode = a.mode;
  SeAspect& f = e.As<SeAspect>();
  f.A0 = a.side1;
  f.A1 = 0;
  f.A2 = a.row;
  f.A3 = a.side2;
  f.A4 = 1;
  f.A5 = a.mask;
  f.A6 = a.orb;
  f.V7 = a.kind;
  f.A8 = a.direction;
  f.A9 = a.harmonic;
  return e;
}

// The signed orb is the exact point minus the moving position, so it goes from plus to minus as a
// forward motion passes: 100 - 99.9 = 0.1, then 100 - 100.1 = -0.1. A sign change alone is not
// enough. In the exchanged square 19.9 is 179.9 ahead of 200, giving 90 - 179.9 = -89.9, and after
// the move the other square gives 270 - 180.1 = 89.9.
TEST(AspectCrossing, SharedChangeTest) {
  // m0 and r0 are the two positions at the first sample, m1 and r1 at the second, in the order of
  // the call. admitted is the row expected back, where 0 means that no aspect was admitted.
  struct Case {
    std::string name;
    int row;
    double wideOrb, m0, r0, m1, r1;
    bool happened;
    int admitted;
    double d0, d1;
  };
  // Tolerance 1e-9 degrees on the signed orbs.
  const std::vector<Case> cases = {
      {"conjunction passed", kConjunction, 17, 99.9, 100, 100.1, 100, true, 1, 0.1, -0.1},
      {"square approached only", kSquare, 17, 189, 100, 189.5, 100, false, 3, 1, 0.5},
      {"outside the wide orb at the first sample", kConjunction, 17, 80, 100, 99.9, 100, false, 0, 0, 0},
      // Crossing the point halfway between the two squares flips the sign of the orb and the
      // order of the two values: no aspect perfected.
      {"square, order exchanged", kSquare, 120, 19.9, 200, 20.1, 200, false, 3, -89.9, 89.9},
      {"opposition across the same point", kOpposition, 120, 19.9, 200, 20.1, 200, true, 5, 0.1, -0.1},
      {"parallel is never found", kParallel, 17, 10, 10, 10, 10, false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    const AspectCrossing x = FindAspectCrossing(c.row, c.wideOrb, c.m0, c.r0, c.m1, c.r1);
    EXPECT_EQ(x.Happened, c.happened) << c.name;
    EXPECT_EQ(x.Row, c.admitted) << c.name;
    // A rejected pair has no orbs to compare; d0 and d1 are filler in those rows.
    if (c.admitted == 0) continue;
    EXPECT_NEAR(x.D0, c.d0, 1e-9) << c.name;
    EXPECT_NEAR(x.D1, c.d1, 1e-9) << c.name;
  }
  EXPECT_EQ(ChangeTestOrb(1), CrossingOrbLimit);
  // 120 is also the wide orb of the two rows near 180 degrees above. It admits the square's orb of
  // 89.9, which a limit of 17 would throw out before the signs are looked at.
  EXPECT_EQ(ChangeTestOrb(3), 120.0);
}

// State mode judges sample 2 and uses sample 1 to see a passage. With an orb of 2, a Moon going
// from 188.5 to 190.5 crosses 190 and gets strength 1 and deviation 0; an orb of 6 grades the same
// passage by its deviation at sample 2, 190 - 190.5 = -0.5. Sample 1 must qualify too: 187 is 3
// degrees away, so with an orb of 2 the 189 at sample 2 does not count.
TEST(AspectState, OrbsPassagesAndMasks) {
  struct Case {
    std::string name;
    AspectSpec spec;
    double m1, m2;  // the Moon at samples 1 and 2; the Sun stands at 100
    bool occurs;
    double strength, secondary;
    int outMask;
  };
  // Squares of the Sun at 10 and 190. Tolerance 1e-9 on strengths and orbs.
  const std::vector<Case> cases = {
      {"passed within a small orb", {.orb = 2.0}, 188.5, 190.5, true, 1.0, 0.0, 0},
      {"passed within a wide orb", {.orb = 6.0}, 188.5, 190.5, true, Weight(6.0, -0.5), -0.5, 0},
      {"within the orb at 2, outside admission at 1", {.orb = 2.0}, 184, 189, false, 0, 0, 0},
      {"admitted at 1 but outside the small orb", {.orb = 2.0}, 187, 189, false, 0, 0, 0},
      {"applying within the small orb", {.orb = 2.0}, 188.5, 189, true, Weight(2.0, 1.0), 1.0, 0},
      {"applying, applying wanted", {.orb = 2.0, .mask = 1}, 188.5, 189, true, Weight(2.0, 1.0), 1.0, 1},
      {"separating, applying wanted", {.orb = 2.0, .mask = 1}, 189.5, 189, false, 0, 0, 0},
      {"unchanged orb, applying wanted", {.orb = 2.0, .mask = 1}, 189, 189, false, 0, 0, 0},
      {"unchanged orb, separating wanted", {.orb = 2.0, .mask = 2}, 189, 189, true, Weight(2.0, 1.0), 1.0, 2},
      {"second object ahead, wanted", {.direction = 2}, 189.5, 189.5, true, Weight(1.0, 0.5), 0.5, 0},
      {"second object ahead, not wanted", {.direction = 1}, 189.5, 189.5, false, 0, 0, 0},
      {"second object behind, wanted", {.direction = 1}, 9.5, 9.5, true, Weight(1.0, 0.5), 0.5, 0},
      {"conjunction ignores the direction", {.row = kConjunction, .direction = 1}, 100.5, 100.5, true,
       Weight(1.0, -0.5), -0.5, 0},
      // Scaled by 2 the Sun stands at 200 and the Moon at 560 - 360 = 200.
      {"harmonic 2 makes an opposition a conjunction", {.row = kConjunction, .harmonic = 2}, 280, 280, true, 1.0, 0.0,
       0},
      {"antiscion: mirror of the Moon on the Sun", {.row = kAntiscion}, 79.6, 79.6, true, Weight(1.0, 0.4), 0.4, 0},
      {"parallel never occurs", {.row = kParallel}, 100, 100, false, 0, 0, 0},
      {"kind without values", {.kind = ckNone}, 189.5, 189.5, false, 0, 0, 0},
      {"side byte 2", {.side2 = 2}, 189.5, 189.5, false, 0, 0, 0},
      {"mode 2", {.mode = 2}, 189.5, 189.5, false, 0, 0, 0},
  };
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  for (const Case& c : cases) {
    // Samples 3 and 4 repeat sample 2, so no later motion can explain a result.
    s.NatalLon(1, {c.m1, c.m2, c.m2, c.m2});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Aspect(c.spec), out), c.occurs) << c.name;
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.secondary, 1e-9) << c.name;
    // The mask comes back as it was asked for. An orb that does not change between the samples
    // counts as separating: a Moon resting at 189 fails mask 1 and passes mask 2.
    EXPECT_EQ(out.OutEvent.As<SeAspect>().A5, c.outMask) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeAspect>().A2, c.spec.row) << c.name;
  }
}

TEST(AspectState, LinearKindsScaleUnreduced) {
  // Declinations 10 and 40.2 scaled by 2 are 20 and 80.4: a sextile, which unscaled they are not.
  EvaluatorSamples s;
  for (auto& chart : s.Natal) {
    chart.Decl[0] = 10;
    chart.Decl[1] = 40.2;
  }
  EvaluationOutputs out;
  // 80.4 - 20 = 60.4 lies 0.4 past the sextile, hence the minus sign.
  EXPECT_TRUE(s.Evaluate(Aspect({.row = 2, .kind = ckDeclination, .harmonic = 2}), out));
  EXPECT_NEAR(static_cast<double>(out.SecondaryValue), -0.4, 1e-9);
  // Unscaled, 40.2 - 10 = 30.2 is nearly 30 degrees short of 60, far outside the orb of 1.
  EXPECT_FALSE(s.Evaluate(Aspect({.row = 2, .kind = ckDeclination, .harmonic = 1})));
}

TEST(AspectState, NatalObjectStandsStillAgainstATransit) {
  // The natal Sun moves 10 degrees a sample; held at its birth value 100 the transit Moon passes
  // its square at 190, otherwise the Moon starts 8.5 degrees from the square of 90.
  EvaluatorSamples s;
  s.NatalLon(0, {90, 100, 110, 120});
  s.TransitLon(1, {188.5, 190.5, 192.5, 194.5});
  const SingleEvent e = Aspect({.orb = 2.0, .side2 = 1});
  s.Args.EventT = 0.25;
  s.Args.NoEventDate = false;
  EvaluationOutputs out;
  EXPECT_TRUE(s.Evaluate(e, out));
  EXPECT_EQ(out.Strength, 1.0);
  // Without an event date the Sun is read sample by sample. At sample 2 the Moon is still within
  // the orb, 0.5 from 190, but at sample 1 it is 188.5 against 180, and that rejects the pair.
  s.Args.NoEventDate = true;
  EXPECT_FALSE(s.Evaluate(e));
}

// Change mode asks whether the aspect became exact between samples 2 and 3. The event's own orb
// does not limit it: with an orb of 0.01, samples 0.1 away still count. Under harmonic 2 the Sun
// stands at 200 and the Moon goes from 19.9 to 20.1, the exchanged square of the shared test, so
// nothing is perfected.
TEST(AspectChange, Crossings) {
  struct Case {
    std::string name;
    AspectSpec spec;
    double m2, m3;  // the Moon at samples 2 and 3; the Sun stands at 100
    bool occurs;
  };
  const std::vector<Case> cases = {
      {"conjunction perfected", {.mode = 1, .row = kConjunction}, 99.9, 100.1, true},
      {"conjunction not reached", {.mode = 1, .row = kConjunction}, 99.7, 99.9, false},
      {"a wide orb admits the samples", {.mode = 1, .row = kConjunction, .orb = 0.01}, 99.9, 100.1, true},
      {"square perfected, second ahead wanted", {.mode = 1, .direction = 2}, 189.9, 190.1, true},
      {"square perfected, second behind wanted", {.mode = 1, .direction = 1}, 189.9, 190.1, false},
      {"the mask plays no part", {.mode = 1, .mask = 1}, 190.1, 189.9, true},
      {"outside the wide orb at 2", {.mode = 1, .row = kConjunction}, 80, 100.1, false},
      {"harmonic 2: order exchanged across the opposition", {.mode = 1, .harmonic = 2}, 9.95, 10.05, false},
      {"space angle conjunction never changes", {.mode = 1, .row = kConjunction, .kind = ckSpaceAngle}, 99.9,
       100.1, false},
  };
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  s.Args.ExactTimeFlag = true;
  for (const Case& c : cases) {
    s.NatalLon(1, {c.m2, c.m2, c.m3, c.m3});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Aspect(c.spec), out), c.occurs) << c.name;
    // The rows that go on are symmetric about the exact point, such as 99.9 and 100.1, so one
    // expected moment, half a step, serves them. A lopsided row would need a moment of its own.
    if (!c.occurs) continue;
    EXPECT_EQ(out.Strength, 1.0) << c.name;
    EXPECT_EQ(out.SecondaryValue, 0.0) << c.name;
    // Halfway between the natal samples 2 and 3; tolerance 1e-12 centuries.
    EXPECT_NEAR(out.OutEvent.ExactMoment, s.Args.BirthT + 0.5 * DAY, 1e-12) << c.name;
  }
}

// The Sun's samples move, but with an event date it is held at 100; were it to go on to 110, a
// Moon going from 99.9 to 100.2 would not reach it. The moment is counted from EventT, the time of
// transit sample 2.
TEST(AspectChange, MomentsFollowTheTransitSideAndTheFlag) {
  EvaluatorSamples s;
  s.NatalLon(0, {90, 100, 110, 120});
  s.TransitLon(1, {99.7, 99.9, 100.2, 100.5});
  s.Args.EventT = 0.25;
  s.Args.NoEventDate = false;
  const SingleEvent e = Aspect({.mode = 1, .row = kConjunction, .side2 = 1});
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(e, out));
  // The change occurs without the flag as well; its moment is what is withheld.
  EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined);
  s.Args.ExactTimeFlag = true;
  ASSERT_TRUE(s.Evaluate(e, out));
  // One third of the way from 99.9 to 100.2 (six-byte reals); tolerance 1e-9 centuries.
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.25 + DAY / 3, 1e-9);
}

// By space angle, conjunction and opposition use the separation on the sphere, the opposition from
// the point opposite the Sun at 280. Sample 3 counts as well: a latitude of 20 there rejects a
// pair that is within the orb at sample 2.
TEST(AspectSpaceAngle, ConjunctionAndOppositionInSpace) {
  struct Case {
    std::string name;
    std::uint8_t row;
    double moonLon, moonLat3;  // the Moon's latitude is 3 at samples 1 and 2
    double orb;
    bool occurs;
  };
  // Right-angled spherical triangle with sides of 2 degrees in longitude and 3 in latitude, about
  // 3.605 degrees. It lies between the orbs tried, 4 above it and 3 or 3.5 below.
  const double sep = std::acos(std::cos(2 * kRad) * std::cos(3 * kRad)) / kRad;
  const std::vector<Case> cases = {
      {"conjunction within the orb", kConjunction, 102, 3, 4.0, true},
      {"conjunction beyond the orb", kConjunction, 102, 3, 3.0, false},
      {"a far end rejects the pair", kConjunction, 102, 20, 4.0, false},
      {"opposition within the orb", kOpposition, 282, 3, 4.0, true},
      {"opposition beyond the orb", kOpposition, 282, 3, 3.5, false},
  };
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  // With the Sun on the ecliptic the product of two cosines is exact; another latitude would need
  // the full formula.
  for (auto& chart : s.Natal) chart.Lat[0] = 0;
  for (const Case& c : cases) {
    s.NatalLon(1, {c.moonLon, c.moonLon, c.moonLon, c.moonLon});
    for (std::size_t k = 0; k < 4; ++k) s.Natal[k].Lat[1] = k == 2 ? c.moonLat3 : 3.0;
    EvaluationOutputs out;
    // The Moon rests up to sample 2 and yet passes with mask 1, which refuses an unchanged orb for
    // a longitude aspect. Here the mask plays no part and comes out as 0.
    EXPECT_EQ(s.Evaluate(Aspect({.row = c.row, .orb = c.orb, .mask = 1, .direction = 1, .kind = ckSpaceAngle}), out),
              c.occurs)
        << c.name;
    if (!c.occurs) continue;
    // Tolerance 1e-9 degrees.
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), sep, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), Weight(c.orb, sep), 1e-9) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeAspect>().A5, 0) << c.name;
  }

  // Any other row reads only the longitudes.
  s.NatalLon(1, {190.5, 190.5, 190.5, 190.5});
  for (auto& chart : s.Natal) chart.Lat[1] = 40;
  // The longitudes are 90.5 apart, half a degree past the square and inside the default orb of 1.
  EXPECT_TRUE(s.Evaluate(Aspect({.kind = ckSpaceAngle})));
}

// Builds an aspect between a weighted sum of objects and object 4. Of the values of sources, 0
// takes the sum from transits and the object from the natal samples, 2 takes both from transits
// and 3 both from natal samples.
SingleEvent Composite(std::uint8_t mode, std::uint8_t sources, double orb, std::uint8_t kind = ckLongitude) {
  SingleEvent e = MakeSingleEvent(etCompositePoint);
  e.Mode = mode;
  SeCompositePoint& f = e.As<SeCompositePoint>();
  // Half the Sun plus half the Moon, plus 5 degrees; objects 2 and 3 weigh nothing.
  f.PT1 = 0;
  f.PT2 = 1;
  f.PT3 = 2;
  f.PT35 = 3;
  // PT4 to PT65 hold codes, not factors: 3 weighs an object by one half and 2 by nothing. The Sun
  // at 100 and the Moon at 120 give 50 + 60 + 5 = 115. The test gives objects 2 and 3 no
  // positions, so a real weight there would pull unset values into the sum.
  f.PT4 = 3;
  f.PT5 = 3;
  f.PT6 = 2;
  f.PT65 = 2;
  f.PT100 = 5;
  f.PT7 = kConjunction;
  f.PT8 = 4;
  f.PT9 = sources;
  f.PT10 = orb;
  f.PT11 = 1;
  f.PT12 = kind;
  return e;
}

// With an orb of 2, an object going from 114 to 115.5 crosses 115 and gets full strength, while
// 112 at sample 1 is 3 degrees off and rejects the pair although sample 2 is within the orb.
TEST(CompositePointAspect, StateAndChange) {
  struct Case {
    std::string name;
    std::uint8_t mode, sources;
    double orb;
    double o1, o2, o3;  // Venus at samples 1..3 on its side
    bool occurs;
    double strength, secondary, moment;  // moment in steps after sample 2 of the change's side
  };
  // Composite point 0.5 x 100 + 0.5 x 120 + 5 = 115 on both sides. Tolerance 1e-9.
  const std::vector<Case> cases = {
      {"passed within a small orb", 0, 3, 2.0, 114, 115.5, 116, true, 1.0, 0.0, 0},
      {"passed within a wide orb", 0, 3, 6.0, 114, 115.5, 116, true, Weight(6.0, -0.5), -0.5, 0},
      {"outside the small orb at 1", 0, 3, 2.0, 112, 114.5, 116, false, 0, 0, 0},
      {"composite from transits, object natal", 0, 0, 2.0, 114.5, 114.5, 114.5, true, Weight(2.0, 0.5), 0.5, 0},
      {"change, both natal", 1, 3, 1.0, 114, 114.8, 115.2, true, 1.0, 0.0, 0.5},
      {"change, both transit", 1, 2, 1.0, 114, 114.8, 115.2, true, 1.0, 0.0, 0.5},
      {"change not reached", 1, 3, 1.0, 114, 114.6, 114.8, false, 0, 0, 0},
      {"source byte 7 reads as 1", 0, 7, 2.0, 114.5, 114.5, 114.5, true, Weight(2.0, 0.5), 0.5, 0},
  };
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  s.NatalLon(1, {120, 120, 120, 120});
  s.TransitLon(0, {100, 100, 100, 100});
  s.TransitLon(1, {120, 120, 120, 120});
  s.Args.EventT = 0.25;
  s.Args.NoEventDate = false;
  s.Args.ExactTimeFlag = true;
  for (const Case& c : cases) {
    const std::array<double, 4> o = {c.o1, c.o2, c.o3, c.o3};
    // Byte 7 is read as 1, where the object comes from the transits, so 0 and 3 are the natal
    // ones.
    const bool objectNatal = c.sources == 0 || c.sources == 3;
    // The object's other side is kept far away so that reading the wrong side fails.
    s.NatalLon(4, objectNatal ? o : std::array<double, 4>{300, 300, 300, 300});
    s.TransitLon(4, objectNatal ? std::array<double, 4>{300, 300, 300, 300} : o);
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Composite(c.mode, c.sources, c.orb), out), c.occurs) << c.name;
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.secondary, 1e-9) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeCompositePoint>().PT7, kConjunction) << c.name;
    if (c.mode == 1) {
      // The change rows use sources 3 and 2 alone, so one test picks the side whose sample 2
      // starts the step. From 114.8 to 115.2 the point 115 is reached halfway, half a day later.
      const double base = c.sources == 3 ? s.Args.BirthT : s.Args.EventT;
      EXPECT_NEAR(out.OutEvent.ExactMoment, base + c.moment * DAY, 1e-9) << c.name;
    }
  }
  EXPECT_FALSE(s.Evaluate(Composite(0, 3, 2.0, ckSpaceAngle)));
  EXPECT_FALSE(s.Evaluate(Composite(0, 3, 2.0, ckHelioLatitude)));
}

// An external ephemeris that hands out the given geocentric longitudes in the order asked.
struct FakeEphemeris {
  // Used up one per geocentric request; once they run out the answer is 0, which counts as no
  // longitude.
  std::vector<double> lons;
  std::vector<int> bodies;
  std::vector<double> jds;
  bool fail = false;
  std::size_t next = 0;

  // Not a real Julian day, just a number that tells dates apart: 40 per month exceeds the longest
  // month, and the end of December gives 480 + 31 + 1 = 512, below the 1000 of a year.
  static double DayCount(int year, int month, int day, double hours) {
    return year * 1000.0 + month * 40.0 + day + hours / 24.0;
  }

  // The entries capture this fake by pointer, so it must outlive the library built from them and
  // stay where it is; the tests declare it first.
  ephemeris::ExternalEphemerisEntries Entries() {
    ephemeris::ExternalEphemerisEntries e;
    e.SetPath = [](const char*) {};
    e.JulianDay = [](int year, int month, int day, double hours, int) { return DayCount(year, month, day, hours); };
    // A zero correction keeps the day passed to Calc equal to the plain day count that the tests
    // expect.
    e.DeltaT = [](double) { return 0.0; };
    e.Calc = [this](double jd, int body, int flags, double* values, char*) {
      if (fail) return -1;
      // Heliocentric requests are answered but neither recorded nor charged against lons, so they
      // cannot shift the geocentric answers or the count of requests.
      if ((flags & ephemeris::kExternalHeliocentric) == 0) {
        bodies.push_back(body);
        jds.push_back(jd);
        values[0] = next < lons.size() ? lons[next++] : 0.0;
      } else {
        values[0] = 1.0;
      }
      values[1] = 0.0;
      values[2] = 1.0;
      return 0;
    };
    return e;
  }
};

// Converts T with TToCalendar and counts days as the fake does, so both sides of a comparison
// share one scale.
double DayCountAt(double t) {
  std::int32_t y = 0, m = 0, d = 0;
  double h = 0, packed = 0;
  ephemeris::TToCalendar(t, y, m, d, h, packed);
  return FakeEphemeris::DayCount(y, m, d, h);
}

// moments 0 places the body's two moments at the birth time and a day later, 1 at the event time
// and a day later.
SingleEvent ExtraBody(std::uint8_t mode, std::int32_t body, std::uint8_t moments = 0, double orb = 1.0) {
  SingleEvent e = MakeSingleEvent(etExtraBodyAspect);
  e.Mode = mode;
  e.As<SeExtraBodyAspect>() = {moments, body, kSquare, 0, 0, orb};
  return e;
}

TEST(ExtraBodyAspect, NeverOccursWithoutTheLibrary) {
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  EXPECT_FALSE(s.Evaluate(ExtraBody(0, 7)));
  EXPECT_FALSE(s.Evaluate(ExtraBody(1, 7)));
}

// Calls EvaluateExtraBodyAspect directly so that the fake can be passed in. Body 7 is asked for as
// 10007; adding the same 10000 to 2147480000 would exceed 2147483647, and that row does not occur.
// A body past the square has a positive deviation, 190.4 - 190 = 0.4, whereas a plain aspect gives
// a Moon past its square a negative one.
TEST(ExtraBodyAspect, AgainstAFakeLibrary) {
  struct Case {
    std::string name;
    std::uint8_t mode;
    std::int32_t body;
    std::uint8_t moments;
    std::vector<double> lons;  // the body at its two moments
    bool fail;
    bool occurs;
    double strength, secondary;
  };
  // The natal Sun at 100 at samples 2 and 3: its squares at 10 and 190. Tolerance 1e-9.
  const std::vector<Case> cases = {
      {"state within the orb", 0, 7, 0, {190.4, 190.6}, false, true, Weight(1.0, 0.4), 0.4},
      {"state outside the orb", 0, 7, 0, {191.5, 190.6}, false, false, 0, 0},
      {"change perfected", 1, 7, 0, {190.2, 189.8}, false, true, 1.0, 0},
      {"change perfected at the event moments", 1, 7, 1, {190.2, 189.8}, false, true, 1.0, 0},
      {"change not reached", 1, 7, 0, {190.6, 190.2}, false, false, 0, 0},
      {"body 0 asks nothing", 0, 0, 0, {190.4, 190.6}, false, false, 0, 0},
      {"request fails", 0, 7, 0, {190.4, 190.6}, true, false, 0, 0},
      {"a number beyond the library's body numbers", 0, 2147480000, 0, {190.4, 190.6}, false, false, 0, 0},
      // The library gives 0 for a longitude it does not have: the longitude stays undefined.
      {"no longitude at the second moment", 0, 7, 0, {190.4, 0.0}, false, false, 0, 0},
  };
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  s.Args.EventT = 0.25;
  s.Args.NoEventDate = false;
  for (const Case& c : cases) {
    // A new fake per row starts again at the first longitude with empty records.
    FakeEphemeris fake;
    fake.lons = c.lons;
    fake.fail = c.fail;
    const ephemeris::ExternalEphemeris library(fake.Entries(), "a", "");
    EvaluationOutputs out;
    TEvaluator ev(ExtraBody(c.mode, c.body, c.moments), s.Args, out);
    EXPECT_EQ(EvaluateExtraBodyAspect(ev, library), c.occurs) << c.name;
    if (!c.occurs) continue;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.secondary, 1e-9) << c.name;
    // Must be fatal: the lines below index the records and would read past their end.
    ASSERT_EQ(fake.bodies.size(), 2u) << c.name;
    EXPECT_EQ(fake.bodies[0], 10007) << c.name;
    const double m1 = c.moments == 0 ? s.Args.BirthT : s.Args.EventT;
    // The fake's day count, tolerance 1e-6 days.
    EXPECT_NEAR(fake.jds[0], DayCountAt(m1), 1e-6) << c.name;
    EXPECT_NEAR(fake.jds[1], DayCountAt(m1 + DAY), 1e-6) << c.name;
    if (c.mode == 1) {
      // Written without the exact-time flag, halfway between the moments; tolerance 1e-12 centuries.
      EXPECT_NEAR(out.OutEvent.ExactMoment, m1 + 0.5 * DAY, 1e-12) << c.name;
    }
  }
}

TEST(ExtraBodyAspect, FaultInTheStrengthLeavesItZero) {
  // A non-finite orb makes the orb curve fault; the row found still decides.
  EvaluatorSamples s;
  s.NatalLon(0, {100, 100, 100, 100});
  FakeEphemeris fake;
  fake.lons = {190.4, 190.6};
  const ephemeris::ExternalEphemeris library(fake.Entries(), "a", "");
  EvaluationOutputs out;
  TEvaluator ev(ExtraBody(0, 7, 0, INFINITY), s.Args, out);
  EXPECT_TRUE(EvaluateExtraBodyAspect(ev, library));
  // The fault does not reach the caller, and the strength keeps its starting 0.
  EXPECT_EQ(out.Strength, 0);
}

}  // namespace
}  // namespace natalfit::events
