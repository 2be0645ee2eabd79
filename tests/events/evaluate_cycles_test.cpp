// Decisions of the degree-window, phase-sector, orbital-point, numeric-indicator, cycle and
// user-wave types on hand-made natal samples and transit records.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "ephemeris/new_moons.h"
#include "evaluator_fixture.h"
#include "events/coord_kinds.h"
#include "events/data_feed.h"
#include "foundation/angles.h"
#include "foundation/constants.h"
#include "foundation/time_scale.h"

namespace natalfit::events {
namespace {

using foundation::DAY;
using foundation::DoubleToReal48;
using foundation::kUndefined;
using foundation::PointSet;
using testing::EvaluatorSamples;

constexpr double kPi = std::numbers::pi;

// A feed that only knows its current bar.
struct BarFeed : TDataFeed {
  // Queries other than the current bar report failure, so a result in these tests can rest on
  // nothing but the bar number. Bar is public so that a test can move it between evaluations while
  // Args holds the same pointer.
  explicit BarFeed(std::int32_t bar) : Bar(bar) {}
  std::int32_t CurrentBar() const override { return Bar; }
  bool BarValue(std::int32_t, std::uint8_t, std::int32_t, const PriceParam&, long double&) override { return false; }
  bool SimpleCondition(std::int32_t, std::int32_t) override { return false; }
  bool FirstParamTest(std::int32_t, const PriceParam&, long double&) override { return false; }
  bool SecondParamTest(std::int32_t, const PriceParam&, long double&) override { return false; }
  bool ThirdParamTest(std::int32_t, const PriceParam&, long double&) override { return false; }
  std::int32_t BarMonth(std::int32_t) override { return -1; }
  std::int32_t Bar;
};

// Sets one body array of the natal samples 1..4.
void SetNatal(EvaluatorSamples& s, foundation::BodyValues foundation::ChartRecord::*field, int obj,
              std::array<double, 4> v) {
  // Index k holds sample k + 1, so v[1] is sample 2, at the birth time.
  for (std::size_t k = 0; k < 4; ++k) (s.Natal[k].*field)[static_cast<std::size_t>(obj)] = v[k];
}
void SetNatalHelio(EvaluatorSamples& s, int obj, std::array<double, 4> v) {
  for (std::size_t k = 0; k < 4; ++k) s.Natal[k].Helio[static_cast<std::size_t>(obj)] = v[k];
}
void SetTransit(EvaluatorSamples& s, BodyValues48 PositionsRecord::*field, int obj, std::array<double, 4> v) {
  // The transit records hold six-byte reals with a marker of their own for a missing value, so
  // kUndefined is swapped for that marker instead of being converted like a number.
  for (std::size_t k = 0; k < 4; ++k) {
    (s.Transit[k].*field)[static_cast<std::size_t>(obj)] =
        v[k] == kUndefined ? foundation::kUndefinedReal48 : DoubleToReal48(v[k]);
  }
}

// ---- degree windows ---------------------------------------------------------------------------

SingleEvent DegreeWindow(std::uint8_t side, std::uint8_t obj, std::uint8_t sign, std::uint8_t kind, double lo,
                         double hi) {
  // For longitudes, lo and hi count from the start of the sign, 30 degrees for sign 2, so 10 to 20
  // there means 40 to 50. Equal bounds ask for a crossing of that point instead of a stay in a
  // window.
  SingleEvent e = MakeSingleEvent(etDegreeWindow);
  e.As<SeDegreeWindow>() = {side, obj, sign, kind, lo, hi};
  return e;
}

// A crossing is looked for between samples 2 and 3: 44.5 to 45.5 passes 45, while a passage
// between samples 1 and 2 is already over. Sign 12 with 25 to 35 runs from 355 across 0 Aries to
// 5, so 358 is inside.
TEST(DegreeWindow, WindowsAndCrossings) {
  struct Case {
    std::string name;
    std::uint8_t sign, kind;
    double lo, hi;
    std::array<double, 3> x;
    bool occurs;
  };
  // Mercury's longitude and declination at natal samples 1..3.
  const std::vector<Case> cases = {
      {"inside 40..50", 2, ckLongitude, 10, 20, {44, 45, 46}, true},
      {"past the window", 2, ckLongitude, 10, 20, {54, 55, 56}, false},
      {"other sign", 3, ckLongitude, 10, 20, {44, 45, 46}, false},
      {"window narrower than the motion, both edges passed", 2, ckLongitude, 10, 12, {35, 41, 47}, true},
      {"window narrower than the motion, still ahead", 2, ckLongitude, 10, 12, {29, 35, 39}, false},
      {"window across 0 Aries", 12, ckLongitude, 25, 35, {357, 358, 359}, true},
      {"passing 45", 2, ckLongitude, 15, 15, {44, 44.5, 45.5}, true},
      {"passed before sample 2", 2, ckLongitude, 15, 15, {44.5, 45.5, 46.5}, false},
      {"passing 0 Aries", 1, ckLongitude, 0, 0, {358, 359.5, 0.5}, true},
      // On the number line the sign plays no part.
      {"declination in -5..5", 1, ckDeclination, -5, 5, {1, 2, 3}, true},
      {"declination above", 1, ckDeclination, -5, 5, {6, 7, 8}, false},
      {"declination passing -3", 1, ckDeclination, -3, -3, {-1, -2.5, -3.5}, true},
      {"space angle never", 1, ckSpaceAngle, 10, 20, {14, 15, 16}, false},
      {"house position never", 1, ckHousePosition, 10, 20, {14, 15, 16}, false},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    // The same three values go into longitude, latitude, declination and house position, so the
    // kind decides which array a row reads, and the house position row is refused with values
    // present.
    s.NatalLon(2, {c.x[0], c.x[1], c.x[2], c.x[2]});
    SetNatal(s, &foundation::ChartRecord::Lat, 2, {c.x[0], c.x[1], c.x[2], c.x[2]});
    // min repeats sample 3 as sample 4.
    for (std::size_t k = 0; k < 4; ++k) s.Natal[k].Decl[2] = c.x[std::min<std::size_t>(k, 2)];
    for (std::size_t k = 0; k < 4; ++k) s.Natal[k].HousePos[2] = c.x[std::min<std::size_t>(k, 2)];
    EXPECT_EQ(s.Evaluate(DegreeWindow(0, 2, c.sign, c.kind, c.lo, c.hi)), c.occurs) << c.name;
  }
}

TEST(DegreeWindow, ExactMomentSidesAndUndefinedSamples) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.NatalLon(2, {44, 44.5, 45.5, 46.5});
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(DegreeWindow(0, 2, 2, ckLongitude, 15, 15), out));
  // Half way from sample 2 to sample 3; tolerance a rounding of T.
  EXPECT_NEAR(out.OutEvent.ExactMoment, s.Args.BirthT + 0.5 * DAY, 1e-15);
  // The strength stays 0 even for a crossing; the decision and the moment are the result.
  EXPECT_EQ(out.Strength, 0);
  // out is used again, so the window has to put the moment back to undefined after the crossing
  // has set it, although the flag is still on.
  ASSERT_TRUE(s.Evaluate(DegreeWindow(0, 2, 2, ckLongitude, 10, 20), out));
  EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined);

  // The transit side reads the transit records; an undefined sample stops the decision.
  s.TransitLon(3, {44, 45, 46, 47});
  s.Args.EventT = 0.7;
  EXPECT_TRUE(s.Evaluate(DegreeWindow(1, 3, 2, ckLongitude, 10, 20)));
  // Object 3 has positions on the transit side alone, so the natal side finds nothing, and side
  // byte 2 belongs to neither.
  EXPECT_FALSE(s.Evaluate(DegreeWindow(0, 3, 2, ckLongitude, 10, 20)));
  EXPECT_FALSE(s.Evaluate(DegreeWindow(2, 3, 2, ckLongitude, 10, 20)));
  // Samples 1 and 2 still lie in the window; a gap at sample 3 is enough to refuse the event.
  s.TransitLon(3, {44, 45, kUndefined, 47});
  EXPECT_FALSE(s.Evaluate(DegreeWindow(1, 3, 2, ckLongitude, 10, 20)));
}

TEST(DegreeWindow, PhaseAngleFromThePositions) {
  EvaluatorSamples s;
  s.NatalLon(0, {10, 11, 12, 13});
  s.NatalLon(1, {50, 56, 62, 68});  // elongation 40, 45, 50
  // The angle is the Moon's longitude minus the Sun's, 56 - 11 = 45 at sample 2, inside the 40 to
  // 50 of this window.
  EXPECT_TRUE(s.Evaluate(DegreeWindow(0, 1, 2, ckPhaseAngle, 10, 20)));
  EXPECT_FALSE(s.Evaluate(DegreeWindow(0, 1, 3, ckPhaseAngle, 10, 20)));
  // The stored phase is not read: the angle is computed from the longitudes.
  SetNatal(s, &foundation::ChartRecord::Phase, 1, {75, 75, 75, 75});
  // Sign 3 makes the window 70 to 80, where the stored 75 would fit and the computed 45 does not.
  EXPECT_FALSE(s.Evaluate(DegreeWindow(0, 1, 3, ckPhaseAngle, 10, 20)));
  // The Sun has no phase.
  EXPECT_FALSE(s.Evaluate(DegreeWindow(0, 0, 1, ckPhaseAngle, 0, 359)));
  // The angle needs the Sun at sample 2, so losing it there refuses the event although the Moon is
  // known.
  s.NatalLon(0, {10, kUndefined, 12, 13});
  EXPECT_FALSE(s.Evaluate(DegreeWindow(0, 1, 2, ckPhaseAngle, 10, 20)));
}

// ---- phase sectors ----------------------------------------------------------------------------

SingleEvent PhaseSector(std::uint8_t obj, std::uint8_t side, std::uint8_t phase, PointSet thirds = {1, 2, 3}) {
  // The circle has eight phases of 45 degrees, each split into thirds of 15. By default any third
  // will do, which leaves the phase to decide.
  SingleEvent e = MakeSingleEvent(etPhaseSector);
  e.As<SePhaseSector>() = {obj, side, phase, thirds};
  return e;
}

// Phase 3 starts at 90, so 100 is 10 degrees into it and falls in the first third, while 119.9 is
// 29.9 into it and falls in the second. A boundary belongs to the sector it opens: 45 is phase 2,
// third 1, not the end of phase 1.
TEST(PhaseSector, MoonSectorsAndThirds) {
  struct Case {
    double elongation;
    std::uint8_t phase;
    PointSet thirds;
    bool occurs;
  };
  const std::vector<Case> cases = {
      {100, 3, {1}, true},       {100, 3, {2, 3}, false}, {100, 4, {1, 2, 3}, false},
      {0, 1, {1}, true},         {44.9, 1, {3}, true},    {45, 2, {1}, true},
      {359.9, 8, {3}, true},     {-20, 8, {2}, true},     {119.9, 3, {2}, true},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.NatalLon(0, {200, 200, 200, 200});
    // The elongation is laid on a Sun at 200, so 359.9 gives 559.9, which must be reduced to a
    // Moon at 199.9.
    const double moon = foundation::ModReal(360, 200 + c.elongation);
    s.NatalLon(1, {moon, moon, moon, moon});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(PhaseSector(1, 0, c.phase, c.thirds), out), c.occurs) << c.elongation;
    // The strength is checked for the refused rows as well, where it must remain 0.
    EXPECT_EQ(out.Strength, c.occurs ? 1.0 : 0.0) << c.elongation;
  }
}

TEST(PhaseSector, PlanetsSidesAndOtherObjects) {
  EvaluatorSamples s;
  // Mars in heliocentric conjunction with the Earth (opposition): angle 0.
  SetNatalHelio(s, 0, {100, 100, 100, 100});
  SetNatal(s, &foundation::ChartRecord::HelioDist, 0, {1, 1, 1, 1});
  SetNatalHelio(s, 4, {100, 100, 100, 100});
  SetNatal(s, &foundation::ChartRecord::HelioDist, 4, {1.5, 1.5, 1.5, 1.5});
  SetNatal(s, &foundation::ChartRecord::HelioLat, 4, {0, 0, 0, 0});
  // Seen from the Earth, the Sun at 280 and Mars at 100 are 180 apart, which would be phase 5. The
  // expected phase 1 shows that planets are judged by their heliocentric positions, with the
  // Earth's in slot 0, and not by elongation.
  s.NatalLon(0, {280, 280, 280, 280});
  s.NatalLon(4, {100, 100, 100, 100});
  EXPECT_TRUE(s.Evaluate(PhaseSector(4, 0, 1, {1})));
  EXPECT_FALSE(s.Evaluate(PhaseSector(4, 0, 1, {2, 3})));
  EXPECT_FALSE(s.Evaluate(PhaseSector(4, 0, 2)));
  // A planet without its distance has no phase.
  SetNatal(s, &foundation::ChartRecord::HelioDist, 4, {kUndefined, kUndefined, kUndefined, kUndefined});
  EXPECT_FALSE(s.Evaluate(PhaseSector(4, 0, 1)));
  // The Sun and objects above Pluto never occur.
  EXPECT_FALSE(s.Evaluate(PhaseSector(0, 0, 1)));
  // Object 10 gets a longitude so that its refusal does not come from a missing one.
  s.NatalLon(10, {100, 100, 100, 100});
  EXPECT_FALSE(s.Evaluate(PhaseSector(10, 0, 1)));

  // Any side other than 0 is the transit side.
  s.TransitLon(0, {10, 10, 10, 10});
  // 110 - 10 = 100, the first third of phase 3, as in the Moon's table.
  s.TransitLon(1, {110, 110, 110, 110});
  EXPECT_TRUE(s.Evaluate(PhaseSector(1, 1, 3, {1})));
  EXPECT_TRUE(s.Evaluate(PhaseSector(1, 7, 3, {1})));
}

// ---- orbital points ---------------------------------------------------------------------------

SingleEvent OrbitalPoint(std::uint8_t side, std::uint8_t obj, std::uint8_t kind, double orb) {
  // Kinds 0 and 1 are perihelion and aphelion, 2 and 3 the ascending and descending node, 4 and 5
  // the least and greatest distance. For the first four, an orb of 0 asks for a passage between
  // samples 2 and 3 and a larger one for a position within that orb.
  SingleEvent e = MakeSingleEvent(etOrbitalPoint);
  e.As<SeOrbitalPoint>() = {side, obj, kind, orb};
  return e;
}

// Mars' node stands at 49.16 in 1950: samples 49.0 and 49.5 enclose it, 48.0 and 49.0 do not. A
// planet resting at 49.0 is 0.16 away, inside an orb of 0.2 and outside 0.1. Mercury's node at
// 47.74 loses 1.256 in ten centuries, giving 46.484, and Neptune's -65.5055 becomes 294.4945 once
// 360 is added.
TEST(OrbitalPoint, NodesAndApsides) {
  struct Case {
    std::string name;
    std::uint8_t obj, kind;
    // birthT is in centuries and sets the date for which the elements are worked out, so 10.5 is
    // 2950. h2 and h3 are the heliocentric longitudes at samples 2 and 3.
    double orb, birthT, h2, h3;
    bool occurs;
  };
  // BirthT 0.5 is 1950.0, where the elements take their constant terms.
  const std::vector<Case> cases = {
      {"Mars ascending node passed", 4, 2, 0, 0.5, 49.0, 49.5, true},
      {"Mars ascending node ahead", 4, 2, 0, 0.5, 48.0, 49.0, false},
      {"Mars descending node", 4, 3, 0, 0.5, 229.0, 229.5, true},
      {"Mars node within the orb", 4, 2, 0.2, 0.5, 49.0, 49.0, true},
      {"Mars node outside the orb", 4, 2, 0.1, 0.5, 49.0, 49.0, false},
      {"Venus perihelion", 3, 0, 1, 0.5, 130.0, 131.0, true},
      {"Venus aphelion", 3, 1, 1, 0.5, 310.5, 311.0, true},
      {"Venus aphelion, perihelion side", 3, 1, 1, 0.5, 130.5, 131.0, false},
      // Ten centuries later Mercury's node has moved back by 1.256 degrees.
      {"Mercury node of 2950", 2, 2, 0.01, 10.5, 46.484, 46.484, true},
      {"Mercury node of 1950 in 2950", 2, 2, 0.01, 10.5, 47.74, 47.74, false},
      // Neptune's perihelion is reduced: 38.31 - 103.8154722222 = -65.5054722222.
      {"Neptune perihelion of 2950", 8, 0, 0.01, 10.5, 294.4945, 294.4945, true},
      {"the Moon has no elements", 1, 2, 360, 0.5, 49.0, 49.0, false},
      {"kind 6 never", 4, 6, 360, 0.5, 49.0, 49.0, false},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.Args.BirthT = c.birthT;
    SetNatalHelio(s, c.obj, {c.h2, c.h2, c.h3, c.h3});
    // These distances are least at sample 2, so kind 6 is refused with both a longitude and an
    // extreme of distance at hand; its orb of 360 would admit any longitude.
    SetNatal(s, &foundation::ChartRecord::Dist, c.obj, {1.0, 0.9, 1.0, 1.1});
    EXPECT_EQ(s.Evaluate(OrbitalPoint(0, c.obj, c.kind, c.orb)), c.occurs) << c.name;
  }
}

TEST(OrbitalPoint, NodeCrossingMoment) {
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  SetNatalHelio(s, 4, {48.5, 49.0, 49.5, 50.0});
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(OrbitalPoint(0, 4, 2, 0), out));
  // 49.16 is 0.32 of the way from 49.0 to 49.5; tolerance a rounding of T.
  EXPECT_NEAR(out.OutEvent.ExactMoment, 0.5 + 0.32 * DAY, 1e-14);
  // With an orb the event is a state and has no exact moment, even with the flag on.
  ASSERT_TRUE(s.Evaluate(OrbitalPoint(0, 4, 2, 1), out));
  EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined);
}

// An extreme needs sample 2 strictly below, or strictly above, both neighbours: 1.0, 0.9, 0.9 ends
// in a tie and is neither. An undefined neighbour refuses the event, so the marker cannot pass for
// a very large or very small distance.
TEST(OrbitalPoint, LeastAndGreatestDistance) {
  struct Case {
    std::array<double, 3> g;
    bool least, greatest;
  };
  const std::vector<Case> cases = {
      {{1.0, 0.9, 1.0}, true, false},
      {{0.9, 1.0, 0.9}, false, true},
      {{1.0, 0.9, 0.8}, false, false},
      {{1.0, 1.0, 1.0}, false, false},
      {{1.0, 0.9, 0.9}, false, false},
      {{kUndefined, 0.9, 1.0}, false, false},
      {{1.0, 0.9, kUndefined}, false, false},
  };
  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  for (const Case& c : cases) {
    SetNatal(s, &foundation::ChartRecord::Dist, 5, {c.g[0], c.g[1], c.g[2], 1.0});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(OrbitalPoint(0, 5, 4, 0), out), c.least) << c.g[0] << " " << c.g[1] << " " << c.g[2];
    // A symmetric extreme lies at sample 2; tolerance a rounding of T.
    if (c.least) {
      EXPECT_NEAR(out.OutEvent.ExactMoment, s.Args.BirthT, 1e-15);
    }
    EXPECT_EQ(s.Evaluate(OrbitalPoint(0, 5, 5, 0)), c.greatest) << c.g[0] << " " << c.g[1] << " " << c.g[2];
  }
}

// The expected moment is not written down. The test finds the right day with LuminaryDistance and
// then asks the same function whether the reported moment is nearer than the points 10 minutes
// before and after it.
TEST(OrbitalPoint, MoonPerigeeRefined) {
  const auto& settings = foundation::kDefaultSettings;
  const auto r = [&](double t) { return ephemeris::LuminaryDistance(1, t, settings); };
  // The first day of 2000 nearer than the days either side: a perigee comes every 27.6 days.
  double best = kUndefined;
  // Days 1 to 29 cover more than one cycle of 27.6 days, so a perigee must turn up. best doubles
  // as the found flag: the loop ends once it leaves kUndefined, which keeps the first hit.
  for (int day = 1; day < 30 && best == kUndefined; ++day) {
    const double t = 1.0 + day * DAY;
    if (r(t) < r(t - DAY) && r(t) < r(t + DAY)) best = t;
  }
  // Without a day found, the samples below would be built around the undefined marker, so the test
  // stops here.
  ASSERT_NE(best, kUndefined);

  EvaluatorSamples s;
  s.Args.ExactTimeFlag = true;
  s.Args.EventT = best;
  // Sample 2 sits at best, the event time, with one day between the samples.
  SetTransit(s, &PositionsRecord::Dist, 1, {r(best - DAY), r(best), r(best + DAY), r(best + 2 * DAY)});
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(OrbitalPoint(1, 1, 4, 0), out));
  const double e = out.OutEvent.ExactMoment;
  // Ties the moment to this perigee; the two comparisons below would also hold for the perigee of
  // another month.
  ASSERT_NEAR(e, best, DAY);
  // Within a few minutes of the least distance: 10 minutes either side are farther.
  EXPECT_LT(r(e), r(e - DAY / 144));
  EXPECT_LT(r(e), r(e + DAY / 144));

  // A step of three days is outside the refined range: the moment is the fit of the samples.
  s.Args.TransitStepDays = 3.0;
  // These distances are invented, so a moment refined with LuminaryDistance would have no reason
  // to land on the fitted vertex. The parabola has a = (1.0 + 1.2) / 2 - 0.9 = 0.2 and b = (1.2 -
  // 1.0) / 2 = 0.1, and -b / 2a = -0.25.
  SetTransit(s, &PositionsRecord::Dist, 1, {1.0, 0.9, 1.2, 1.3});
  ASSERT_TRUE(s.Evaluate(OrbitalPoint(1, 1, 4, 0), out));
  // Vertex of the parabola through (-1, 1.0), (0, 0.9), (1, 1.2): at -0.25 steps; tolerance 1e-9 of a step.
  EXPECT_NEAR((out.OutEvent.ExactMoment - best) / (3 * DAY), -0.25, 1e-9);
}

// ---- numeric indicators -----------------------------------------------------------------------

SingleEvent Indicator(std::uint8_t indicator, std::uint8_t side = 0, double period = 0, double offset = 0,
                      std::uint8_t obj = 0, double power = 1) {
  // The aggregate follows the field order of SeNumericIndicator. In these tests obj matters to the
  // distance indicators and power to indicator 25; the zeros in the middle are fields they leave
  // idle.
  SingleEvent e = MakeSingleEvent(etNumericIndicator);
  e.As<SeNumericIndicator>() = {indicator, side, period, offset, 0, 0, 0, obj, power};
  return e;
}

// The Sun, the Earth and the planets at distance 0, except Jupiter (and Saturn when given).
struct SolarSystem {
  EvaluatorSamples s;
  SolarSystem() {
    // The bodies get 0, not undefined. A body at distance 0 still counts in the total mass but
    // does not pull the barycentre away from the Sun, so the offset is owed to the planets a test
    // moves out.
    for (int b = 0; b <= 9; ++b) {
      SetNatalHelio(s, b, {0, 0, 0, 0});
      SetNatal(s, &foundation::ChartRecord::HelioDist, b, {0, 0, 0, 0});
      SetNatal(s, &foundation::ChartRecord::HelioLat, b, {0, 0, 0, 0});
    }
  }
  // Masses are in units of the Sun's, which is the 1 that the sum starts from.
  static double Total() {
    double m = 1;
    for (double x : ephemeris::PlanetMasses) m += x;
    return m;
  }
  // With Jupiter alone at distance r, the barycentre lies at its share of the total mass times r.
  static double Jupiter(double r) { return ephemeris::PlanetMasses[5] * r / Total(); }
};

// Checks the decision and hands back the strength from fresh outputs. A wrong decision does not
// stop the test, so the caller's comparison still runs.
long double StrengthOf(const EvaluatorSamples& s, const SingleEvent& e, bool expectOccurs = true) {
  EvaluationOutputs out;
  EXPECT_EQ(s.Evaluate(e, out), expectOccurs);
  return out.Strength;
}

TEST(NumericIndicator, ConstantAndNone) {
  EvaluatorSamples s;
  // Indicator 0 is a constant that needs no positions: nothing has been put into the samples here.
  EXPECT_EQ(StrengthOf(s, Indicator(0)), 1.0);
  // These numbers are refused outright, unlike 19 and 20 below, which occur with strength 0.
  for (std::uint8_t i : {5, 21, 22, 23, 24, 26, 255}) EXPECT_FALSE(s.Evaluate(Indicator(i))) << int{i};
  // The barycentre of undefined positions is still computed: 19 and 20 occur with 0.
  EXPECT_EQ(StrengthOf(s, Indicator(19)), 0);
  EXPECT_EQ(StrengthOf(s, Indicator(20)), 0);
  // A side that is neither natal nor transit has no samples.
  EXPECT_FALSE(s.Evaluate(Indicator(19, 2)));
}

TEST(NumericIndicator, Barycentre) {
  SolarSystem sys;
  EvaluatorSamples& s = sys.s;
  SetNatalHelio(s, 5, {0, 0, 0, 0});
  SetNatal(s, &foundation::ChartRecord::HelioDist, 5, {5.2, 5.2, 5.2, 5.2});
  // Distance from the solar surface: (r + 1) / 2.2; tolerance 1e-12.
  const double r = SolarSystem::Jupiter(5.2) * 149597870.0 / 696000.0 - 1;
  // The scale runs from -1, the Sun's centre, to 1.2 solar radii above the surface, so adding 1
  // and dividing by 2.2 maps it to 0 to 1. r is the barycentre's distance turned into solar radii,
  // less 1 for the surface.
  EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(1))), (r + 1) / 2.2, 1e-12);
  // Seen against Jupiter itself: the middle of the scale.
  EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(2))), 0.5, 1e-12);
  // Saturn at 90 pulls the barycentre ahead of Jupiter.
  SetNatalHelio(s, 6, {90, 90, 90, 90});
  SetNatal(s, &foundation::ChartRecord::HelioDist, 6, {9.5, 9.5, 9.5, 9.5});
  // The total mass divides both components and cancels, so mass times distance of the two planets
  // is enough for the direction. Jupiter stands at 0, which makes this angle the lead over
  // Jupiter; -180 to 180 is then mapped to 0 to 1.
  const double b = std::atan2(ephemeris::PlanetMasses[6] * 9.5, ephemeris::PlanetMasses[5] * 5.2) * 180 / kPi;
  EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(2))), (b + 180) / 360, 1e-12);
  // Saturn goes back to the centre so that Jupiter alone drives the speed below.
  SetNatal(s, &foundation::ChartRecord::HelioDist, 6, {0, 0, 0, 0});

  // Radial speed: the barycentre moving out at the top of the scale gives 1.
  const double dr = 0.00123 * 696000.0 / 149597870.0 / (ephemeris::PlanetMasses[5] / SolarSystem::Total());
  // The speed is taken from sample 2 to sample 3, where the distance grows by dr. Dividing by
  // Jupiter's share of the mass makes dr large enough for the barycentre itself to move 0.00123
  // solar radii.
  SetNatal(s, &foundation::ChartRecord::HelioDist, 5, {5.2, 5.2, 5.2 + dr, 5.2});
  EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(3))), 1.0, 1e-9);
  s.Args.NatalStepDays = 2.0;
  // The same shift over two days is half the speed. Standing still is 0.5 on this scale and the
  // top speed 1, so half of it gives (0.5 + 1) / 2 = 0.75.
  EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(3))), 0.75, 1e-9);
}

// The barycentre's height goes with the sine of the latitude while its distance in the plane goes
// with Jupiter's full distance, so 1.3 degrees gives atan(sin 1.3), about 1.2997. The masses
// cancel, and a southern latitude changes just the sign.
TEST(NumericIndicator, BarycentreLatitude) {
  struct Case {
    double lat, expected;
  };
  // The barycentre's latitude follows Jupiter's: atan(sin 1.3 deg) in degrees.
  const double l = std::atan(std::sin(1.3 * kPi / 180)) * 180 / kPi;
  const std::vector<Case> cases = {{1.3, l}, {-1.3, -l}, {0, 0}};
  SolarSystem sys;
  EvaluatorSamples& s = sys.s;
  SetNatal(s, &foundation::ChartRecord::HelioDist, 5, {5.2, 5.2, 5.2, 5.2});
  for (const Case& c : cases) {
    SetNatal(s, &foundation::ChartRecord::HelioLat, 5, {c.lat, c.lat, c.lat, c.lat});
    // Tolerance 1e-12 degrees.
    EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(18))), c.expected, 1e-12) << c.lat;
  }
}

// With q the reference distance over the current one, the strengths are q squared - 1, q cubed - 1
// and q - 1: at half the distance 3, 7 and 1. The change indicators subtract the term of sample 1
// from that of sample 2, 4 - 1 = 3 for the squares. With sample 1 undefined its term counts as 0,
// leaving 1 - 0 = 1.
TEST(NumericIndicator, Distances) {
  struct Case {
    std::string name;
    std::uint8_t indicator, obj;
    // d is the distance at sample 2 and d1 the one at sample 1.
    double d, d1;
    bool occurs;
    double strength;
  };
  const double mars = foundation::MeanGeoDistances[4];
  const double marsAxis = foundation::SemiMajorAxes[4];
  const std::vector<Case> cases = {
      {"at the mean distance", 6, 4, mars, mars, true, 0.0},
      {"at half of it", 6, 4, mars / 2, mars, true, 3.0},
      {"change from the mean to half", 7, 4, mars / 2, mars, true, 3.0},
      {"cube law at half", 8, 4, mars / 2, mars, true, 7.0},
      {"change of the cube law", 9, 4, mars / 2, mars, true, 7.0},
      {"inverse at half", 10, 4, mars / 2, mars, true, 1.0},
      {"change of the inverse", 11, 4, mars / 2, mars, true, 1.0},
      {"heliocentric at half the axis", 12, 4, marsAxis / 2, marsAxis, true, 3.0},
      {"heliocentric inverse change", 17, 4, marsAxis / 2, marsAxis, true, 1.0},
      {"distance undefined", 6, 4, kUndefined, mars, false, 0},
      {"distance 0", 6, 4, 0, mars, false, 0},
      {"previous distance undefined", 7, 4, mars, kUndefined, true, 1.0},
      {"object above Pluto", 6, 10, mars, mars, false, 0},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    // In this table the indicators from 12 on measure from the Sun, against the semi-major axis
    // instead of the mean geocentric distance.
    const bool helio = c.indicator >= 12;
    // The event still asks for object 10, but the write stops at index 9, Pluto's slot.
    const std::size_t obj = std::min<std::size_t>(c.obj, 9);
    SetTransit(s, helio ? &PositionsRecord::HelioDist : &PositionsRecord::Dist, static_cast<int>(obj),
               {c.d1, c.d, c.d, c.d});
    EvaluationOutputs out;
    // The side byte plays no part: the transit records are read.
    EXPECT_EQ(s.Evaluate(Indicator(c.indicator, 0, 0, 0, c.obj), out), c.occurs) << c.name;
    // Six-byte values carry 40 bits: tolerance 1e-9.
    if (c.occurs) {
      EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
    }
  }
  // A previous distance of 0 is a division by zero.
  SetTransit(s, &PositionsRecord::Dist, 4, {0, mars, mars, mars});
  // A current distance of 0 merely refuses the event, while a previous one of 0 raises the error
  // to the caller.
  EXPECT_THROW(s.Evaluate(Indicator(7, 0, 0, 0, 4)), foundation::FloatError);
}

// The wave is the sine of 360 degrees times elapsed time over period, plus the offset: 7.5 days of
// 10 give 270 degrees and -1. A negative period counts bars and needs a feed. Origin 2 gives 0 at
// a time when origin 0 gives 1. At 45 degrees indicator 25 has a base of 0.5, which power 2 turns
// into 0.25.
TEST(NumericIndicator, TimeWaves) {
  struct Case {
    std::string name;
    std::uint8_t indicator;
    double period, offset, eventT, power;
    std::uint8_t origin;
    bool occurs;
    double strength;
  };
  const double birth = 0.5;
  const std::vector<Case> cases = {
      {"a quarter period after T = 0", 4, 1, 0, DAY / 4, 1, 0, true, 1.0},
      {"offset 90 at T = 0", 4, 2, 90, 0, 1, 0, true, 1.0},
      {"three quarters of a 10-day period", 4, 10, 0, 7.5 * DAY, 1, 0, true, -1.0},
      {"age origin, a quarter after birth", 4, 1, 0, birth + DAY / 4, 1, 1, true, 1.0},
      {"another origin", 4, 1, 0, DAY / 4, 1, 2, true, 0.0},
      {"no feed", 4, -10, 0, DAY / 4, 1, 0, false, 0},
      {"period 0", 4, 0, 0, DAY / 4, 1, 0, false, 0},
      {"power wave at 45 degrees", 25, 8, 0, DAY, 1, 0, true, 0.5},
      {"squared power wave at 45 degrees", 25, 8, 0, DAY, 2, 0, true, 0.25},
  };
  EvaluatorSamples s;
  s.Args.BirthT = birth;
  foundation::Settings settings = foundation::kDefaultSettings;
  // Args points at a local copy, so the loop can change the origin from row to row without
  // touching the shared defaults, and the copy must live as long as the evaluations.
  s.Args.AstroSettings = &settings;
  for (const Case& c : cases) {
    settings.WaveTimeOrigin = c.origin;
    s.Args.EventT = c.eventT;
    EvaluationOutputs out;
    // Refused rows go on to the strength check as well and must leave it at 0.
    EXPECT_EQ(s.Evaluate(Indicator(c.indicator, 0, c.period, c.offset, 0, c.power), out), c.occurs) << c.name;
    // Tolerance 1e-9 for the reduction of the angle.
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-9) << c.name;
  }
}

TEST(NumericIndicator, WavesOverTheBarsOfTheFeed) {
  EvaluatorSamples s;
  BarFeed feed(5);
  s.Args.DataFeed = &feed;
  // A quarter of a 20-bar period; tolerance 1e-12.
  EXPECT_NEAR(static_cast<double>(StrengthOf(s, Indicator(4, 0, -20))), 1.0, 1e-12);
  // Having a feed does not rescue a period of 0.
  EXPECT_FALSE(s.Evaluate(Indicator(4, 0, 0)));
  // With a current bar of -1 both wave indicators refuse the event instead of working out a phase
  // from it.
  feed.Bar = -1;
  EXPECT_FALSE(s.Evaluate(Indicator(4, 0, -20)));
  EXPECT_FALSE(s.Evaluate(Indicator(25, 0, -20)));
}

// ---- cycles -----------------------------------------------------------------------------------

SingleEvent Cycle(double period, double target, double orb, std::uint8_t curve = 0) {
  SingleEvent e = MakeSingleEvent(etCycle);
  e.As<SeCycle>() = {period, target, orb, curve};
  return e;
}

// The deviation is phase minus target taken the short way round: 90 - 350 = -260 becomes 100.
// Curve 0 gives (cos(pi x 5 / 10) + 1) / 2 = 0.5 for 5 degrees in an orb of 10, and curve 1 gives
// exp(-x squared) times (1 - x squared) with x = 0.5. Curve 2 still occurs, with strength 0.
TEST(Cycle, PhaseSinceTheEpoch) {
  struct Case {
    std::string name;
    double target, orb;
    std::uint8_t curve;
    bool occurs;
    double delta, strength;
  };
  // A 10-day cycle 2.5 days after 1900-01-01: phase 90.
  const std::vector<Case> cases = {
      {"5 past the target", 85, 10, 0, true, 5, 0.5},
      {"5 before the target", 95, 10, 0, true, -5, 0.5},
      {"Mexican hat", 85, 10, 1, true, 5, std::exp(-0.25) * 0.75},
      {"another curve", 85, 10, 2, true, 5, 0},
      {"12 past the target", 78, 10, 0, false, 0, 0},
      {"on the target", 90, 1, 0, true, 0, 1},
      {"across 0", 350, 120, 0, true, 100, (std::cos(kPi * 100 / 120) + 1) / 2},
  };
  EvaluatorSamples s;
  // The cycle counts from 1900-01-01, so the event time is built from that date and does not
  // depend on which T the date has.
  s.Args.EventT = foundation::DateToT(1900, 1, 1, 0.0) + 2.5 * DAY;
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Cycle(10, c.target, c.orb, c.curve), out), c.occurs) << c.name;
    // Tolerances: 1e-6 degrees of phase from the subtraction of T.
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.delta, 1e-6) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), c.strength, 1e-6) << c.name;
  }
}

// A negative period counts bars: bar 1 of 4 is phase 90, right on the target, so even an orb of 1
// admits it. Without a feed there is no bar to count and the event is refused.
TEST(Cycle, BarsOfTheFeed) {
  EvaluatorSamples s;
  EXPECT_FALSE(s.Evaluate(Cycle(-4, 90, 1)));
  BarFeed feed(1);
  s.Args.DataFeed = &feed;
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(Cycle(-4, 90, 1), out));
  EXPECT_EQ(out.SecondaryValue, 0);
  // An orb of 360 would admit any phase, so the refusal is due to the period of 0.
  EXPECT_FALSE(s.Evaluate(Cycle(0, 0, 360)));
  feed.Bar = -1;
  EXPECT_FALSE(s.Evaluate(Cycle(-4, 90, 1)));
}

// ---- user waves -------------------------------------------------------------------------------

SingleEvent Wave(const UserWave& w) {
  SingleEvent e = MakeSingleEvent(etUserWave);
  e.As<SeUserWave>().UWAVE = w;
  return e;
}

// The angle of a wave is the sum of coefficient times object, here minus object 0 plus object 1,
// the Moon less the Sun. Coordinate kind 0 reads longitudes, 1 heliocentric longitudes, 2 house
// positions and 3 phases.
UserWave AngleWave(std::uint8_t coordKind) {
  UserWave w = DefaultWave();
  w.CoordKind = coordKind;
  w.Coef1 = -1;
  w.Obj1 = 0;
  w.Coef2 = 1;
  w.Obj2 = 1;
  w.Harmonics[0] = {1.0f, 0.0f, 1.0f};  // sin x
  return w;
}

// The sum is brought into 0 to 360 before it is reported and put through the sine: 10 - 100 = -90
// becomes 270, with strength -1. An undefined value refuses the event when the kind reads it.
TEST(UserWave, OverAnAngle) {
  struct Case {
    std::string name;
    std::uint8_t coordKind;
    double sun, moon;
    bool occurs;
    double angle;
  };
  const std::vector<Case> cases = {
      {"elongation 90", 0, 10, 100, true, 90},
      {"negative sum reduced", 0, 100, 10, true, 270},
      {"heliocentric", 1, 30, 60, true, 30},
      {"house positions", 2, 5, 50, true, 45},
      {"undefined Moon", 0, 10, kUndefined, false, 0},
      {"undefined Sun", 0, kUndefined, 100, false, 0},
      // Another kind reads nothing: every value counts as 0.
      {"kind 7", 7, kUndefined, kUndefined, true, 0},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    // Longitudes and heliocentric longitudes get the same values, and the house positions follow
    // below, so a row needs one pair of inputs whichever kind it reads.
    for (auto field : {&PositionsRecord::Lon, &PositionsRecord::Helio}) {
      for (std::size_t k = 0; k < 4; ++k) {
        (s.Transit[k].*field)[0] = c.sun == kUndefined ? foundation::kUndefinedReal48 : DoubleToReal48(c.sun);
        (s.Transit[k].*field)[1] = c.moon == kUndefined ? foundation::kUndefinedReal48 : DoubleToReal48(c.moon);
      }
    }
    SetTransit(s, &PositionsRecord::HousePos, 0, {c.sun, c.sun, c.sun, c.sun});
    SetTransit(s, &PositionsRecord::HousePos, 1, {c.moon, c.moon, c.moon, c.moon});
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(Wave(AngleWave(c.coordKind)), out), c.occurs) << c.name;
    if (!c.occurs) continue;
    // Tolerance 1e-9 for the six-byte values and the single-precision amplitude.
    EXPECT_NEAR(static_cast<double>(out.SecondaryValue), c.angle, 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), std::sin(c.angle * kPi / 180), 1e-9) << c.name;
  }
}

TEST(UserWave, PhasesObjectsOutsideTheArraysAndTimeWaves) {
  EvaluatorSamples s;
  for (auto& rec : s.Transit) {
    rec.Phase[0] = 0;
    rec.Phase[4] = 200;
  }
  // This wave is altered step by step, so the order matters: the zero coefficient is tried while
  // Obj2 is still 200, an object outside the arrays.
  UserWave w = AngleWave(3);
  w.Obj2 = 4;
  EvaluationOutputs out;
  ASSERT_TRUE(s.Evaluate(Wave(w), out));
  EXPECT_EQ(out.SecondaryValue, 200);
  // The phase exists for the bodies only; longitudes for the 40 objects.
  w.Obj2 = 12;
  EXPECT_FALSE(s.Evaluate(Wave(w)));
  w = AngleWave(0);
  w.Obj2 = 200;
  EXPECT_FALSE(s.Evaluate(Wave(w)));
  // A zero coefficient does not read its object.
  w.Coef2 = 0;
  // Index 1 is sample 2, the single record given a longitude, so the wave must read that one: -15
  // becomes 345.
  s.Transit[1].Lon[0] = DoubleToReal48(15);
  ASSERT_TRUE(s.Evaluate(Wave(w), out));
  EXPECT_EQ(out.SecondaryValue, 345);

  UserWave t = DefaultWave();
  // Mode 1 runs over time instead of an angle. Its SecondaryValue is then the elapsed days, 1.0
  // after one day, and not the 90 degrees put through the sine.
  t.Mode = 1;
  t.Period = 4;
  t.Harmonics[0] = {1.0f, 0.0f, 1.0f};
  s.Args.EventT = DAY;  // a quarter period
  ASSERT_TRUE(s.Evaluate(Wave(t), out));
  EXPECT_EQ(out.SecondaryValue, 1.0);
  EXPECT_NEAR(static_cast<double>(out.Strength), 1.0, 1e-9);  // tolerance: reduction of the angle
  // Mode 2 is not refused: the event occurs, with strength 0.
  t.Mode = 2;
  ASSERT_TRUE(s.Evaluate(Wave(t), out));
  EXPECT_EQ(out.Strength, 0);
  t.Mode = 1;
  // A period of 0 faults here, whereas the time wave of the numeric indicator just refuses it.
  t.Period = 0;
  EXPECT_THROW(s.Evaluate(Wave(t)), foundation::FloatError);
}

}  // namespace
}  // namespace natalfit::events
