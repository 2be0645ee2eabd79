// Decisions of the angle-combination and numeric-angle types on hand-made natal samples and
// transit records, and the heliocentric angle between two bodies.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "ephemeris/astronomical_kernel.h"
#include "evaluator_fixture.h"
#include "events/coord_kinds.h"
#include "events/evaluator_state.h"
#include "foundation/astro_tables.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"

namespace natalfit::events {
namespace {

using foundation::DAY;
using foundation::DoubleToReal48;
using foundation::FloatError;
using foundation::kUndefined;
using testing::EvaluatorSamples;

// These numbers index both the natal arrays and the transit records, and they decide which of two
// bodies counts as the higher-numbered one.
constexpr int kSun = 0;
constexpr int kMoon = 1;
constexpr int kMercury = 2;
constexpr int kVenus = 3;
constexpr int kMars = 4;
constexpr int kJupiter = 5;

// Values of a natal object in one field at samples 1..4.
template <typename Array>
void SetNatal(EvaluatorSamples& s, Array foundation::ChartRecord::*field, int obj, std::array<double, 4> v) {
  // Natal[0] is sample 1. Sample 2 is the moment being judged, sample 1 shows where a value came
  // from and sample 3 where it goes. The field's type is a template parameter because the arrays
  // are not all of one type; obj must lie inside the chosen one.
  for (std::size_t k = 0; k < 4; ++k) (s.Natal[k].*field)[static_cast<std::size_t>(obj)] = v[k];
}

// A body's heliocentric place in one transit record.
void SetHelio(PositionsRecord& rec, int body, double lon, double dist, double lat = 0) {
  // The conversion rounds to the short real format, so the tests use places and distances that
  // survive it closely enough for 1e-9.
  const auto i = static_cast<std::size_t>(body);
  rec.Helio[i] = DoubleToReal48(lon);
  rec.HelioDist[i] = DoubleToReal48(dist);
  rec.HelioLat[i] = DoubleToReal48(lat);
}

// The result is 180 minus the triangle's angle at the lower-numbered body, or 360 minus that when
// the higher-numbered one is ahead in longitude. With equal distances at right angles this gives
// 180 - 45 = 135, and mirrored 225.
TEST(AngleBetweenBodies, TriangleWithTheSun) {
  struct Case {
    std::string name;
    double lonA, distA, latA;  // the higher-numbered body, Jupiter
    double lonB, distB;        // the lower-numbered body, Venus
    double expected;
  };
  // Venus at 1 AU, Jupiter at 1 or 2 AU: the triangle's angle at Venus is 45 degrees for the equal
  // distances and arccos(1/sqrt 5) for 2 AU at right angles.
  const double atVenus = std::acos(1 / std::sqrt(5.0)) * 180 / M_PI;
  const std::vector<Case> cases = {
      {"Jupiter behind Venus", 0, 1, 0, 90, 1, 135},
      {"Jupiter ahead of Venus: mirrored", 90, 1, 0, 0, 1, 225},
      {"unequal distances", 0, 2, 0, 90, 1, 180 - atVenus},
      {"out of the ecliptic plane", 0, 1, 90, 90, 1, 135},
  };
  for (const Case& c : cases) {
    PositionsRecord rec;
    // Latitude 90 puts Jupiter straight above the Sun. The angle at the Sun is again 90 degrees,
    // so the triangle and the 135 match the first row.
    SetHelio(rec, kJupiter, c.lonA, c.distA, c.latA);
    SetHelio(rec, kVenus, c.lonB, c.distB);
    EXPECT_NEAR(AngleBetweenBodies(kVenus, kJupiter, rec), c.expected, 1e-9) << c.name;
    // The bodies are ordered by number and not by argument, so swapping the arguments must give
    // the identical value and not its mirror image.
    EXPECT_EQ(AngleBetweenBodies(kVenus, kJupiter, rec), AngleBetweenBodies(kJupiter, kVenus, rec)) << c.name;
  }
}

// A triangle without area has no usable angle: one side is zero, or all three corners lie on a
// line. These cases raise FloatError instead of returning a number, and callers must expect that.
TEST(AngleBetweenBodies, DegenerateTrianglesRaise) {
  PositionsRecord rec;
  SetHelio(rec, kJupiter, 40, 0);
  SetHelio(rec, kVenus, 90, 1);
  EXPECT_THROW(AngleBetweenBodies(kVenus, kJupiter, rec), FloatError) << "a body at the Sun";
  SetHelio(rec, kJupiter, 90, 1);
  EXPECT_THROW(AngleBetweenBodies(kVenus, kJupiter, rec), FloatError) << "one place";
  // All three sides have a length here, 1, 1 and 2, but the triangle is flat.
  SetHelio(rec, kJupiter, 90, 2);
  EXPECT_THROW(AngleBetweenBodies(kVenus, kJupiter, rec), FloatError) << "in line with the Sun";
}

// Side 0 takes an object from the natal samples and side 1 from the transit records. Combination 0
// is the second value minus the first, 1 is their mean. Mask bit 1 admits applying and bit 2
// separating deviations, and 0 admits both.
SingleEvent AngleCombination(std::uint8_t mode, int first, int second, double target, double orb,
                             std::uint8_t combination = 0, std::uint8_t kind = ckLongitude, std::uint8_t mask = 0,
                             std::uint8_t side1 = 0, std::uint8_t side2 = 0) {
  SingleEvent e = MakeSingleEvent(etAngleCombination);
  e.Mode = mode;
  // The braces follow the order of the record's members. Those not listed start at zero, so a
  // motion byte found in the output was written by the evaluation.
  e.As<SeAngleCombination>() = {side1,  static_cast<std::uint8_t>(first), side2, static_cast<std::uint8_t>(second),
                                target, orb, combination, kind, mask};
  return e;
}

// Mode 0 judges sample 2. In the first row the difference goes from 88 to 90 against 92, so the
// deviation shrinks from 4 to 2: it is within the orb of 3 and applying. An event outside its orb
// still occurs if the target was passed between samples 1 and 2, as with 93 to 90.
TEST(AngleCombinationState, DifferencesAndMidpoints) {
  struct Case {
    std::string name;
    std::array<double, 2> mercury;  // samples 1, 2; the Sun stands at 100
    double target, orb;
    std::uint8_t combination, mask;
    bool occurs;
    // Target minus combined value, so it is negative once the value lies beyond the target: 144 -
    // 145 = -1.
    double secondary;
    // Falls from 1 on the target to 0 at the edge of the orb. An event that occurs only because
    // the target was passed has strength 0.
    double strength;
    // 1 stands for applying and 2 for separating. It stays 0 when the mask turns the event down,
    // although the secondary value and the strength are already filled in by then.
    std::uint8_t motion;  // the applying/separating byte of the decided event
  };
  // Raised cosine: (cos(pi x/orb) + 1)/2, 0.25 at 2 of 3.
  const std::vector<Case> cases = {
      {"90 within 3 of 92", {188, 190}, 92, 3, 0, 0, true, 2, 0.25, 1},
      {"orb 1, target not passed", {188, 190}, 92, 1, 0, 0, false, 0, 0, 0},
      {"orb 1, target passed between samples", {193, 190}, 92, 1, 0, 0, true, 2, 0, 2},
      {"applying only, deviation shrinking", {188, 190}, 92, 3, 0, 1, true, 2, 0.25, 1},
      {"separating only, deviation shrinking", {188, 190}, 92, 3, 0, 2, false, 2, 0.25, 0},
      {"applying only, deviation growing", {190.5, 190}, 92, 3, 0, 1, false, 2, 0.25, 0},
      {"unchanged deviation separates", {190, 190}, 92, 3, 0, 2, true, 2, 0.25, 2},
      {"both bits: either", {190.5, 190}, 92, 3, 0, 3, true, 2, 0.25, 2},
      {"difference reduced into the circle", {88, 90}, 350, 1, 0, 0, true, 0, 1, 1},
      {"midpoint 145", {189, 190}, 144, 3, 1, 0, true, -1, 0.75, 2},
      {"combination 2", {188, 190}, 92, 3, 2, 0, false, 0, 0, 0},
  };
  EvaluatorSamples s;
  s.NatalLon(kSun, {100, 100, 100, 100});
  for (const Case& c : cases) {
    // Samples 3 and 4 repeat sample 2, so only the motion from sample 1 to sample 2 can affect the
    // decision.
    s.NatalLon(kMercury, {c.mercury[0], c.mercury[1], c.mercury[1], c.mercury[1]});
    EvaluationOutputs out;
    const SingleEvent e = AngleCombination(0, kSun, kMercury, c.target, c.orb, c.combination, ckLongitude, c.mask);
    EXPECT_EQ(s.Evaluate(e, out), c.occurs) << c.name;
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.secondary, 1e-12) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-12) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeAngleCombination>().AN8, c.motion) << c.name;
  }
}

// The same object on the same side counts as one object, judged by its own value. Once the sides
// differ it is a pair, and the difference is taken.
TEST(AngleCombinationState, ObjectsAndKinds) {
  EvaluatorSamples s;
  s.NatalLon(kMercury, {14, 15.5, 16, 16.5});
  EvaluationOutputs out;
  // One object on one side: its own longitude against the target.
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kMercury, kMercury, 15, 1), out));
  // 15 - 15.5: the place at sample 2 is used, not the 14 of sample 1.
  EXPECT_DOUBLE_EQ(static_cast<double>(out.SecondaryValue), -0.5);
  // 13 is 2.5 away from 15.5 and does not lie between 14 and 15.5, so neither the orb nor a
  // passage helps.
  EXPECT_FALSE(s.Evaluate(AngleCombination(0, kMercury, kMercury, 13, 1)));
  // The same object as a transit object is a second object.
  s.TransitLon(kMercury, {15.5, 15.5, 15.5, 15.5});
  // The natal and the transit place are both 15.5, so the difference is 0. It misses the target 15
  // and meets the target 0 in the next call.
  EXPECT_FALSE(s.Evaluate(AngleCombination(0, kMercury, kMercury, 15, 1, 0, ckLongitude, 0, 0, 1)));
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kMercury, kMercury, 0, 1, 0, ckLongitude, 0, 0, 1)));

  // The latitudes combine on the number line: -1 - 2 = -3 against -2.5.
  SetNatal(s, &foundation::ChartRecord::Lat, kMoon, {2, 2, 2, 2});
  SetNatal(s, &foundation::ChartRecord::Lat, kMars, {-1.2, -1, -1, -1});
  // An angle would have been reduced to 357. On the number line the deviation goes from 0.7 at
  // sample 1 to 0.5, which is applying.
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kMoon, kMars, -2.5, 1, 0, ckLatitude), out));
  EXPECT_DOUBLE_EQ(static_cast<double>(out.SecondaryValue), 0.5);
  EXPECT_EQ(out.OutEvent.As<SeAngleCombination>().AN8, 1);
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kMoon, kMars, 0.5, 0.1, 1, ckLatitude), out)) << "mean 0.5";

  // Kinds above 9 and sides above 1 read nothing.
  s.NatalLon(kSun, {100, 100, 100, 100});
  // 15.5 - 100 is -84.5, reduced to 275.5, so the target is met exactly whenever the longitudes
  // are read. A false result here means that no value was read at all.
  EXPECT_FALSE(s.Evaluate(AngleCombination(0, kSun, kMercury, 275.5, 1, 0, ckSiderealLongitude)));
  // For this event type the space-angle kind works on the longitudes; the numeric-angle type gets
  // no value from it.
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kSun, kMercury, 275.5, 1, 0, ckSpaceAngle)));
  EXPECT_FALSE(s.Evaluate(AngleCombination(0, kSun, kMercury, 275.5, 1, 0, ckLongitude, 0, 2, 0)));
}

// Against a transit object the natal one is held at its place at sample 2, because a natal
// position does not move while transits do. Letting it run through the samples would turn a still
// pair into an applying one.
TEST(AngleCombinationState, NatalObjectStandsStillAgainstATransit) {
  EvaluatorSamples s;
  ASSERT_TRUE(s.Args.NoEventDate);
  s.NatalLon(kSun, {103, 100, 97, 94});
  s.TransitLon(kMercury, {190, 190, 190, 190});
  // Held at 100 the difference stays 90: a separating (unchanged) deviation.
  EvaluationOutputs out;
  // Mask 2 admits separating deviations only. The difference is 90 at both records, and an
  // unchanged deviation counts as separating, so the event occurs.
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kSun, kMercury, 92, 3, 0, ckLongitude, 2, 0, 1), out));
  EXPECT_EQ(out.OutEvent.As<SeAngleCombination>().AN8, 2);
  // Both natal, the Sun moves and the difference grows from 87 to 90: applying.
  s.NatalLon(kMercury, {190, 190, 190, 190});
  // The difference now goes from 190 - 103 = 87 to 90, so the deviation from 92 shrinks from 5 to
  // 2 and the mask rejects it.
  EXPECT_FALSE(s.Evaluate(AngleCombination(0, kSun, kMercury, 92, 3, 0, ckLongitude, 2)));
}

// Mode 1 asks whether the value passes the target between samples 2 and 3, in either direction.
// The target has to lie strictly inside: ending exactly on it does not count. The orb of 0.1 plays
// no part, since 91 is a whole degree from 92.
TEST(AngleCombinationChange, TargetCrossedBetweenTheMomentAndTheNextSample) {
  struct Case {
    std::string name;
    std::uint8_t mode;
    double c2, c3;
    std::uint8_t kind;
    bool occurs;
  };
  const std::vector<Case> cases = {
      {"crossed upward", 1, 91, 93, ckLongitude, true},
      {"crossed downward", 1, 93, 91, ckLongitude, true},
      {"not reached", 1, 90, 91.5, ckLongitude, false},
      {"ends on the target", 1, 91, 92, ckLongitude, false},
      {"other mode", 2, 91, 93, ckLongitude, false},
      {"declination difference", 1, 91, 93, ckDeclination, true},
  };
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  for (const Case& c : cases) {
    // Both members have the same type, so one pointer can select either field.
    const auto field = c.kind == ckLongitude ? &foundation::ChartRecord::Lon : &foundation::ChartRecord::Decl;
    SetNatal(s, field, kSun, {10, 10, 10, 10});
    // The Sun stands at 10, so the differences are c2 and c3 themselves. Samples 1 and 2 are
    // equal, which makes the deviation unchanged and the motion byte 2 in every row.
    SetNatal(s, field, kMercury, {10 + c.c2, 10 + c.c2, 10 + c.c3, 10 + c.c3});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(AngleCombination(c.mode, kSun, kMercury, 92, 0.1, 0, c.kind, 2), out), c.occurs) << c.name;
    EXPECT_EQ(out.SecondaryValue, 0) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeAngleCombination>().AN8, 2) << c.name;
    // Strength and exact moment are checked only when the event occurs.
    if (!c.occurs) continue;
    EXPECT_EQ(out.Strength, 1.0) << c.name;
    // The moment is interpolated linearly: from 91 to 93 the target 92 lies halfway, so half a day
    // after birth. The samples are one day apart.
    EXPECT_NEAR(out.OutEvent.ExactMoment, s.Args.BirthT + 0.5 * DAY, 1e-12) << c.name;
  }
  // A transit object measures the moment from the event moment.
  s.Args.EventT = 0.25;
  // 101 - 10 = 91 and 103 - 10 = 93, the same half step, but it now counts from EventT because one
  // object is a transit.
  s.NatalLon(kSun, {10, 10, 10, 10});
  s.TransitLon(kMercury, {101, 101, 103, 103});
  EvaluationOutputs out;
  EXPECT_TRUE(s.Evaluate(AngleCombination(1, kSun, kMercury, 92, 0.1, 0, ckLongitude, 0, 0, 1), out));
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.25 + 0.5 * DAY, 1e-12);
}

// With kind ckNone the event judges the heliocentric angle between the two bodies, read from the
// first two transit records. Side 7, which would otherwise read nothing, does no harm here.
TEST(AngleCombinationBodies, AngleInTheTransitRecords) {
  EvaluatorSamples s;
  // 180 - arccos(1/sqrt 5) = 116.565 at both records.
  for (int k = 0; k < 2; ++k) {
    SetHelio(s.Transit[static_cast<std::size_t>(k)], kJupiter, 0, 2);
    SetHelio(s.Transit[static_cast<std::size_t>(k)], kVenus, 90, 1);
  }
  const double angle = 180 - std::acos(1 / std::sqrt(5.0)) * 180 / M_PI;
  for (std::uint8_t mode : {0, 1}) {
    EvaluationOutputs out;
    // The sides and the mode play no part.
    EXPECT_TRUE(s.Evaluate(AngleCombination(mode, kJupiter, kVenus, 117, 1, 0, ckNone, 0, 7, 0), out));
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), 117 - angle, 1e-9);
    // The angle is the same in both records, and an unchanged deviation is separating.
    EXPECT_EQ(out.OutEvent.As<SeAngleCombination>().AN8, 2);
    // 118 is 1.435 away, more than the orb of 1, and no passage took place.
    EXPECT_FALSE(s.Evaluate(AngleCombination(mode, kJupiter, kVenus, 118, 1, 0, ckNone, 1)));
  }
  // Passed between records 1 and 2.
  SetHelio(s.Transit[0], kVenus, 80, 1);
  // With Venus at 80 the first record gives about 108.3 and the second 116.565. The target 112
  // lies between them and counts as passed although it is more than 4 degrees off; 100 lies
  // outside and does not.
  EXPECT_TRUE(s.Evaluate(AngleCombination(0, kJupiter, kVenus, 112, 0.5, 0, ckNone)));
  EXPECT_FALSE(s.Evaluate(AngleCombination(0, kJupiter, kVenus, 100, 0.5, 0, ckNone)));
}

TEST(AngleCombinationBodies, EmptyTransitRecordsRaise) {
  // Without an event date both bodies stand at the same undefined place.
  EvaluatorSamples s;
  // The error of the angle calculation leaves Evaluate as an exception and is not turned into a
  // false result.
  EXPECT_THROW(s.Evaluate(AngleCombination(0, kJupiter, kVenus, 117, 1, 0, ckNone)), FloatError);
}

// Naming one object twice asks for its own value, naming two asks for the second minus the first.
// Quantity 0 is the value itself, while 1 and 2 are rates and changes of rate. Power and phase
// keep their defaults of 1 and 0 in all the tests here.
SingleEvent NumericAngle(int obj1, int obj2, std::uint8_t kind, std::uint8_t quantity, std::uint8_t function,
                         std::uint8_t harmonic = 1, double power = 1.0, double phase = 0.0, std::uint8_t side = 0) {
  SingleEvent e = MakeSingleEvent(etNumericAngle);
  e.As<SeNumericAngle>() = {side,     static_cast<std::uint8_t>(obj1), static_cast<std::uint8_t>(obj2),
                            kind,     quantity,
                            function, harmonic,
                            power,    phase};
  return e;
}

// Occurrence and strength are separate results. Functions that yield a number occur even when the
// number is 0, while functions that test a condition, such as a maximum or a crossing, occur only
// if it holds.
struct NumericCase {
  std::string name;
  std::array<double, 3> a, b;  // samples 1..3 of objects 1 and 2 (b unused for one object)
  bool equal;
  std::uint8_t kind, quantity, function, harmonic;
  bool occurs;
  double strength;
};

// Each row gets new samples, so a field filled for one kind cannot be read by the next. The exact
// moment must stay undefined, since these rows do not ask for it.
void RunNumericCases(const std::vector<NumericCase>& cases) {
  for (const NumericCase& c : cases) {
    EvaluatorSamples s;
    const auto field = [&](int obj, std::array<double, 3> v) {
      // Sample 4 repeats sample 3; the rows describe just the three samples around the moment.
      const std::array<double, 4> x = {v[0], v[1], v[2], v[2]};
      // The space-angle and sidereal kinds also get longitudes, so a result of 0 for them shows
      // that existing values are not used. Kinds that reach the default have no field to fill.
      switch (c.kind) {
        case ckLongitude:
        case ckSpaceAngle:
        case ckSiderealLongitude:
          SetNatal(s, &foundation::ChartRecord::Lon, obj, x);
          break;
        case ckRightAscension:
          SetNatal(s, &foundation::ChartRecord::RA, obj, x);
          break;
        case ckHelioLongitude:
          SetNatal(s, &foundation::ChartRecord::Helio, obj, x);
          break;
        case ckPhaseAngle:
          SetNatal(s, &foundation::ChartRecord::Phase, obj, x);
          break;
        case ckLatitude:
          SetNatal(s, &foundation::ChartRecord::Lat, obj, x);
          break;
        case ckHelioLatitude:
          SetNatal(s, &foundation::ChartRecord::HelioLat, obj, x);
          break;
        case ckDeclination:
          SetNatal(s, &foundation::ChartRecord::Decl, obj, x);
          break;
        case ckHousePosition:
          SetNatal(s, &foundation::ChartRecord::HousePos, obj, x);
          break;
        case ckGeoDistance:
          SetNatal(s, &foundation::ChartRecord::Dist, obj, x);
          break;
        case ckHelioDistance:
          SetNatal(s, &foundation::ChartRecord::HelioDist, obj, x);
          break;
        default:
          break;
      }
    };
    field(kMercury, c.a);
    // For a single object the second field stays empty, so reading it by mistake would change the
    // result.
    if (!c.equal) field(kMars, c.b);
    EvaluationOutputs out;
    const SingleEvent e = NumericAngle(kMercury, c.equal ? kMercury : kMars, c.kind, c.quantity, c.function, c.harmonic);
    EXPECT_EQ(s.Evaluate(e, out), c.occurs) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
    EXPECT_EQ(out.SecondaryValue, 0) << c.name;
    EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined) << c.name;
  }
}

TEST(NumericAngleValue, AngularFunctions) {
  const std::array<double, 3> none = {};
  // Angles are reduced to the circle, so 10 - 350 gives 20, and the harmonic multiplies: 100 * 3 =
  // 300. Function 17 takes the shorter arc; 90 * 3 = 270 leaves 90 again. Maxima and minima
  // compare sample 2 with both neighbours. From 179 to 181 the angle goes on rising, although as a
  // signed angle it would jump to -179 and look like a peak. A coincidence needs a change of sign
  // between samples 2 and 3.
  RunNumericCases({
      {"difference", {10, 10, 10}, {99, 100, 101}, false, ckLongitude, 0, 0, 1, true, 90},
      {"difference across 0", {350, 350, 350}, {10, 10, 10}, false, ckLongitude, 0, 0, 1, true, 20},
      {"second harmonic", {10, 10, 10}, {99, 100, 101}, false, ckLongitude, 0, 0, 2, true, 180},
      {"own value", {99, 100, 101}, none, true, ckLongitude, 0, 0, 3, true, 300},
      {"sine", {10, 10, 10}, {100, 100, 100}, false, ckLongitude, 0, 1, 1, true, 1},
      {"cosine", {10, 10, 10}, {70, 70, 70}, false, ckLongitude, 0, 2, 1, true, 0.5},
      {"sine wave", {10, 10, 10}, {55, 55, 55}, false, ckLongitude, 0, 18, 1, true, 0.5},
      {"cosine wave", {10, 10, 10}, {55, 55, 55}, false, ckLongitude, 0, 19, 1, true, 0.5},
      {"zero difference computes nothing", {10, 10, 10}, {10, 10, 10}, false, ckLongitude, 0, 0, 1, true, 0},
      {"zero difference: no arc", {10, 10, 10}, {10, 10, 10}, false, ckLongitude, 0, 17, 1, false, 0},
      {"arc", {10, 10, 10}, {100, 100, 100}, false, ckLongitude, 0, 17, 1, true, 90},
      {"arc with the harmonic", {10, 10, 10}, {100, 100, 100}, false, ckLongitude, 0, 17, 3, true, 90},
      {"phase angle", {30, 40, 50}, none, true, ckPhaseAngle, 0, 0, 1, true, 40},
      {"house position", {30, 40, 50}, none, true, ckHousePosition, 0, 0, 1, true, 40},
      {"maximum", {0, 0, 0}, {170, 179, 175}, false, ckLongitude, 0, 3, 1, true, 1},
      {"maximum is no minimum", {0, 0, 0}, {170, 179, 175}, false, ckLongitude, 0, 4, 1, false, 0},
      {"maximum is an extremum", {0, 0, 0}, {170, 179, 175}, false, ckLongitude, 0, 5, 1, true, 1},
      {"minimum", {0, 0, 0}, {30, 20, 25}, false, ckLongitude, 0, 4, 1, true, 1},
      {"monotonic", {0, 0, 0}, {30, 20, 10}, false, ckLongitude, 0, 5, 1, false, 0},
      {"a wrap is no maximum", {0, 0, 0}, {170, 179, 181}, false, ckLongitude, 0, 3, 1, false, 0},
      {"coincidence", {99.5, 99.5, 100.5}, {100, 100, 100}, false, ckLongitude, 0, 6, 1, true, 1},
      {"no coincidence", {98, 98.5, 99.5}, {100, 100, 100}, false, ckLongitude, 0, 6, 1, false, 0},
      {"functions 7 to 16 compute nothing", {10, 10, 10}, {30, 20, 25}, false, ckLongitude, 0, 12, 1, false, 0},
  });
}

TEST(NumericAngleValue, LinearFunctions) {
  const std::array<double, 3> none = {};
  // A declination is out of bounds when it exceeds the obliquity at the natal moment, which lies
  // between the 23 and 24 degrees used in the rows.
  const double e = ephemeris::Obliquity(0.5);
  // Distances are measured from the body's mean, or from its semi-major axis in the heliocentric
  // case, and not from zero.
  const double mercuryMean = foundation::MeanGeoDistances[kMercury];
  const double marsAxis = foundation::SemiMajorAxes[kMars];
  const double mercuryAxis = foundation::SemiMajorAxes[kMercury];
  // On the number line functions 0 and 1 both return the plain difference, 3 - 5 = -2, without the
  // harmonic; function 17 gives its size times the harmonic, 2 * 2 = 4. Function 9 wants a
  // positive and 10 a negative value, and both report its size. Function 11 keeps the sign of the
  // excess beyond the obliquity, while 13 takes the south alone and reports it as positive. For
  // two distances each is first reduced by its own axis, then subtracted.
  RunNumericCases({
      {"declination maximum", {20.1, 20.3, 20.2}, none, true, ckDeclination, 0, 3, 1, true, 1},
      {"declination rising", {20.1, 20.2, 20.3}, none, true, ckDeclination, 0, 3, 1, false, 0},
      {"difference, no harmonic", {5, 5, 5}, {2, 3, 4}, false, ckDeclination, 0, 0, 2, true, -2},
      {"sine is the value", {5, 5, 5}, {2, 3, 4}, false, ckLatitude, 0, 1, 2, true, -2},
      {"minimum out of bounds", {-25, -26, -25}, none, true, ckDeclination, 0, 15, 1, true, 1},
      {"minimum within bounds", {-5, -6, -5}, none, true, ckDeclination, 0, 15, 1, false, 0},
      {"maximum out of bounds is no minimum", {25, 26, 25}, none, true, ckDeclination, 0, 15, 1, false, 0},
      {"zero crossing", {1, 0.5, -0.5}, none, true, ckHelioLatitude, 0, 6, 1, true, 1},
      {"downward", {1, 0.5, -0.5}, none, true, ckHelioLatitude, 0, 8, 1, true, 1},
      {"not upward", {1, 0.5, -0.5}, none, true, ckHelioLatitude, 0, 7, 1, false, 0},
      {"touching 0 is no crossing", {1, 0.5, 0}, none, true, ckHelioLatitude, 0, 6, 1, false, 0},
      {"north", {2, 2, 2}, none, true, ckLatitude, 0, 9, 1, true, 2},
      {"not south", {2, 2, 2}, none, true, ckLatitude, 0, 10, 1, false, 0},
      {"south", {-2, -2, -2}, none, true, ckLatitude, 0, 10, 1, true, 2},
      {"no sign test of distances", {2, 2, 2}, none, true, ckGeoDistance, 0, 9, 1, false, 0},
      {"out of bounds north", {24, 24, 24}, none, true, ckDeclination, 0, 11, 1, true, 24 - e},
      {"out of bounds south", {-24, -24, -24}, none, true, ckDeclination, 0, 11, 1, true, -(24 - e)},
      {"south is not north", {-24, -24, -24}, none, true, ckDeclination, 0, 12, 1, false, 0},
      {"south", {-24, -24, -24}, none, true, ckDeclination, 0, 13, 1, true, 24 - e},
      {"within bounds", {23, 23, 23}, none, true, ckDeclination, 0, 11, 1, false, 0},
      {"bounds only for declinations", {24, 24, 24}, none, true, ckLatitude, 0, 11, 1, false, 0},
      {"scaled difference", {5, 5, 5}, {2, 3, 4}, false, ckLatitude, 0, 17, 2, true, 4},
      {"geocentric distance from the mean", {1, 1.2, 1}, none, true, ckGeoDistance, 0, 0, 1, true, 1.2 - mercuryMean},
      {"heliocentric distances", {0.4, 0.4, 0.4}, {1.6, 1.6, 1.6}, false, ckHelioDistance, 0, 0, 1, true,
       (1.6 - marsAxis) - (0.4 - mercuryAxis)},
  });
}

TEST(NumericAngleValue, KindsWithoutValues) {
  // Without a value, number-yielding functions still occur with strength 0, and condition
  // functions do not occur. The cosine and cosine-wave rows also expect 0, so the function is
  // skipped and not applied to a zero angle, whose cosine would be 1.
  RunNumericCases({
      {"right ascension", {10, 20, 15}, {}, true, ckRightAscension, 0, 0, 1, true, 0},
      {"right ascension, maximum", {10, 20, 15}, {}, true, ckRightAscension, 0, 3, 1, false, 0},
      {"space angle", {10, 20, 15}, {}, true, ckSpaceAngle, 0, 2, 1, true, 0},
      {"space angle, maximum", {10, 20, 15}, {}, true, ckSpaceAngle, 0, 5, 1, false, 0},
      {"sidereal longitude", {10, 20, 15}, {}, true, ckSiderealLongitude, 0, 18, 1, true, 0},
      {"sidereal longitude, maximum", {10, 20, 15}, {}, true, ckSiderealLongitude, 0, 3, 1, false, 0},
      {"kind 9", {10, 20, 15}, {}, true, ckNone, 0, 19, 1, true, 0},
      {"kind 13", {10, 20, 15}, {}, true, ckDeclLongitude, 0, 1, 1, true, 0},
      {"kind 13, arc", {10, 20, 15}, {}, true, ckDeclLongitude, 0, 17, 1, false, 0},
  });
}

TEST(NumericAngleRates, RatesAndAccelerations) {
  const std::array<double, 3> none = {};
  // For one object quantity 1 is the step from sample 2 to 3, 13 - 11 = 2, and quantity 2 is the
  // difference of the two steps, 2 - 1 = 1. For two objects the separations are 10, 13 and 17;
  // there quantity 1 gives the change of rate, 4 - 3 = 1, and quantity 2 the rate, 4. Steps of
  // angles are taken across 0, so 359.5 to 0.5 is 1. A condition function does not occur on a
  // rate, though the strength keeps the rate.
  RunNumericCases({
      {"rate", {10, 11, 13}, none, true, ckLongitude, 1, 0, 1, true, 2},
      {"rate across 0", {358, 359.5, 0.5}, none, true, ckHelioLongitude, 1, 0, 1, true, 1},
      {"rate of a declination", {10, 11, 13}, none, true, ckDeclination, 1, 0, 1, true, 2},
      {"no rate of a latitude", {10, 11, 13}, none, true, ckLatitude, 1, 0, 1, true, 0},
      {"no rate of house positions", {10, 11, 13}, none, true, ckHousePosition, 1, 0, 1, true, 0},
      {"change of the separation's rate", {10, 11, 13}, {20, 24, 30}, false, ckPhaseAngle, 1, 0, 1, true, 1},
      {"change of the declinations' separation rate", {10, 11, 13}, {20, 24, 30}, false, ckDeclination, 1, 0, 1, true,
       1},
      {"rate without a value function", {10, 11, 13}, none, true, ckLongitude, 1, 3, 1, false, 2},
      {"change of rate", {10, 11, 13}, none, true, ckLongitude, 2, 0, 1, true, 1},
      {"change of rate across 0", {359, 0.5, 3}, none, true, ckLongitude, 2, 0, 1, true, 1},
      {"change of rate of a latitude", {10, 11, 13}, none, true, ckLatitude, 2, 0, 1, true, 1},
      {"change of rate of a distance", {1, 1.1, 1.3}, none, true, ckGeoDistance, 2, 0, 1, true, 0.1},
      {"separation rate", {10, 11, 13}, {20, 24, 30}, false, ckLongitude, 2, 0, 1, true, 4},
      {"separation rate across 0", {10, 11, 13}, {355, 359, 5}, false, ckLongitude, 2, 0, 1, true, 4},
      {"no change of rate of right ascensions", {10, 11, 13}, none, true, ckRightAscension, 2, 0, 1, true, 0},
      {"quantity 3", {10, 11, 13}, none, true, ckLongitude, 3, 0, 1, true, 0},
      {"quantity 3, maximum", {10, 11, 10}, none, true, ckLongitude, 3, 3, 1, false, 0},
  });
}

TEST(NumericAngleMoments, ExactMomentsFromTheSide) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.Args.EventT = 0.25;
  // The sign changes halfway between 0.5 and -0.5, so the crossing is half a day after sample 2.
  SetNatal(s, &foundation::ChartRecord::Decl, kMercury, {1, 0.5, -0.5, -1});
  EvaluationOutputs out;
  EXPECT_TRUE(s.Evaluate(NumericAngle(kMercury, kMercury, ckDeclination, 0, 6), out));
  // The natal side counts from the birth moment 0.5 and not from EventT, which is set to 0.25 to
  // keep the two apart.
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.5 + 0.5 * DAY, 1e-12);

  // Longitudes 99.5 and 100.5 against 100: the two meet halfway to the next transit record.
  s.TransitLon(kMercury, {99.5, 99.5, 100.5, 100.5});
  s.TransitLon(kMars, {100, 100, 100, 100});
  EXPECT_TRUE(s.Evaluate(NumericAngle(kMercury, kMars, ckLongitude, 0, 6, 1, 1.0, 0.0, 1), out));
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.25 + 0.5 * DAY, 1e-12);

  // The parabola through 20.1, 20.3, 20.2 turns at 1/6 of a step after the moment.
  SetNatal(s, &foundation::ChartRecord::Decl, kMercury, {20.1, 20.3, 20.2, 20});
  // An extremum needs all three samples: (20.1 - 20.2) / (2 * (20.1 - 2 * 20.3 + 20.2)) = 1/6.
  // Sample 4 has no influence.
  EXPECT_TRUE(s.Evaluate(NumericAngle(kMercury, kMercury, ckDeclination, 0, 3), out));
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.5 + DAY / 6, 1e-9);
}

// A side or object that cannot be read makes the event fail instead of yielding 0. The check
// belongs to the reading, so a kind that reads nothing accepts object 20 and still occurs.
TEST(NumericAngleMoments, SidesAndObjectsOutsideTheArrays) {
  EvaluatorSamples s;
  SetNatal(s, &foundation::ChartRecord::Lat, kMercury, {2, 2, 2, 2});
  EXPECT_TRUE(s.Evaluate(NumericAngle(kMercury, kMercury, ckLatitude, 0, 0)));
  EXPECT_FALSE(s.Evaluate(NumericAngle(kMercury, kMercury, ckLatitude, 0, 0, 1, 1.0, 0.0, 2))) << "side 2";
  EXPECT_FALSE(s.Evaluate(NumericAngle(kMercury, 20, ckLatitude, 0, 0))) << "no latitude of object 20";
  EXPECT_TRUE(s.Evaluate(NumericAngle(kMercury, 20, ckSiderealLongitude, 0, 0))) << "nothing read";
}

}  // namespace
}  // namespace natalfit::events
