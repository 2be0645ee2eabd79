// Decisions of the aspect-figure, calendar, void-of-course, Moon's next aspect, planetary-hour,
// pair-series and before/after types on hand-made samples and transit records.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "evaluator_fixture.h"
#include "events/pair_series.h"
#include "foundation/angles.h"
#include "foundation/constants.h"
#include "foundation/real48.h"
#include "foundation/time_scale.h"

namespace natalfit::events {
namespace {

using foundation::DAY;
using foundation::DateToT;
using foundation::kUndefined;
using foundation::PointSet;
using testing::EvaluatorSamples;

// The builder functions turn a few arguments into a SingleEvent of one type, the tests place
// positions, moments or rulers in an EvaluatorSamples, and Evaluate decides whether the event
// occurs. Details such as strength, exact moment and the narrowed event come back through
// EvaluationOutputs. The tables run many events against one sample set, so whatever differs
// between cases, such as EventT, ZoneHours or the transit rulers, is written into the shared
// samples before Evaluate is called. Outputs are created anew for each evaluation, so nothing left
// by an earlier case can satisfy a check.
constexpr double kDegree = std::numbers::pi / 180;

// Builds a figure anchored on object 0, the Sun, because F2 is fixed at 0. The sides choose natal
// (0) or transit (1) positions separately for the anchor and the partners, and the coordinate
// chooses geocentric (0) or heliocentric (1) longitudes.
SingleEvent Figure(std::uint8_t figure, PointSet partners, std::uint8_t coordinate = 0, std::uint8_t side = 0,
                   std::uint8_t partnerSide = 0, double orb = 1.0) {
  SingleEvent e = MakeSingleEvent(etAspectFigure);
  auto& f = e.As<SeAspectFigure>();
  f.F1 = side;
  f.F2 = 0;
  f.F3 = partnerSide;
  f.F4 = partners;
  f.F5 = figure;
  f.F6 = orb;
  f.F7 = coordinate;
  return e;
}

// The natal anchor at 10 needs trine corners at 130 and 250. Mercury and Jupiter fill them
// exactly, while Mars at 253 is 3 degrees off, so it fails with the default orb of 1 and passes
// with 3.5.
TEST(AspectFigure, FiguresOnSidesAndCoordinates) {
  struct Case {
    std::string name;
    SingleEvent event;
    bool occurs;
  };
  // Natal longitudes: a grand trine of the Sun with Mercury and Jupiter, Mars 3 degrees off the
  // Jupiter corner. Heliocentric longitudes: a grand trine with Venus and Saturn instead.
  EvaluatorSamples s;
  // The same longitudes go into all natal samples, so the expected results do not depend on which
  // sample the figure type reads.
  for (auto& chart : s.Natal) {
    chart.Lon[0] = 10;
    chart.Lon[2] = 130;
    chart.Lon[4] = 253;
    chart.Lon[5] = 250;
    chart.Helio[0] = 10;
    // Half a degree off the corner at 130, so the heliocentric case also shows that a link inside
    // the orb of 1 need not be exact.
    chart.Helio[3] = 130.5;
    chart.Helio[6] = 250;
  }
  // The transit Sun sits where the natal Sun does, the transit Moon off any figure.
  s.Transit[1].Lon[0] = foundation::DoubleToReal48(10);
  // Transit records hold six-byte reals, unlike the doubles of the natal charts, so the value has
  // to be converted on the way in.
  s.Transit[1].Lon[1] = foundation::DoubleToReal48(200);
  // A figure needs all its corners filled from the partner set: with {2} alone the corner at 250
  // stays empty, although Jupiter stands there. Figure numbers 0 and 11, coordinate 2 and side 2
  // are out of range and must give no event rather than a fault.
  const std::vector<Case> cases = {
      {"grand trine", Figure(1, {2, 5}), true},
      {"a corner 3 degrees off", Figure(1, {2, 4}), false},
      {"a corner outside the partners", Figure(1, {2}), false},
      {"wider orb takes the off corner", Figure(1, {2, 4}, 0, 0, 0, 3.5), true},
      {"grand square is not there", Figure(2, {2, 4, 5}), false},
      {"heliocentric longitudes", Figure(1, {3, 6}, 1), true},
      {"heliocentric longitudes, geocentric partners absent", Figure(1, {2, 5}, 1), false},
      {"transit anchor, natal partners", Figure(1, {2, 5}, 0, 1, 0), true},
      {"transit partners are elsewhere", Figure(1, {2, 5}, 0, 0, 1), false},
      {"figure 0", Figure(0, {2, 5}), false},
      {"figure 11", Figure(11, {2, 5}), false},
      {"coordinate 2", Figure(1, {2, 5}, 2), false},
      {"side 2", Figure(1, {2, 5}, 0, 2), false},
  };
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    if (c.occurs) {
      EXPECT_GT(out.Strength, 0) << c.name;
    }
  }
  // An exact link weighs 1 by the default raised-cosine curve.
  EvaluationOutputs out;
  // ASSERT rather than EXPECT, since the strength below means nothing if the figure is not found.
  ASSERT_TRUE(s.Evaluate(Figure(1, {2, 5}), out));
  EXPECT_NEAR(static_cast<double>(out.Strength), 1.0, 1e-12);
}

// Mode 0 asks for a state of the local date and mode 1 for a change of it. The selector picks
// weekday (0), day of the month (1), month (2) or a range of minutes of the day (3); weekdays run
// from Monday as 1 to Sunday as 7.
SingleEvent Calendar(std::uint8_t mode, std::uint8_t selector, std::uint8_t value, std::int32_t first = 0,
                     std::int32_t last = 59) {
  SingleEvent e = MakeSingleEvent(etCalendar);
  e.Mode = mode;
  auto& f = e.As<SeCalendar>();
  f.DAY1 = selector;
  // All three value fields get the same number, so a case need not know which one its selector
  // reads. Selector 3 uses the range in DAY5 and DAY6 instead.
  f.DAY2 = f.DAY3 = f.DAY4 = value;
  f.DAY5 = first;
  f.DAY6 = last;
  return e;
}

TEST(Calendar, StateOfTheLocalDate) {
  struct Case {
    std::string name;
    double t;
    double zone;
    SingleEvent event;
    bool occurs;
  };
  // 2006-01-01 is a Sunday.
  const double sundayNoon = DateToT(2006, 1, 1, 12.0);
  const double sunday22 = DateToT(2006, 1, 1, 22.0);
  // The zone is added before the date is taken: 02:00 on 1 January with zone -5 is 21:00 on 31
  // December, hence month 12. The minute is rounded and then capped: 23:59:50 is minute 1439.83,
  // which rounds to 1440 and is held at 1439, so a range of 1440 to 1440 cannot match.
  const std::vector<Case> cases = {
      {"weekday Sunday", sundayNoon, 0, Calendar(0, 0, 7), true},
      {"weekday Monday on a Sunday", sundayNoon, 0, Calendar(0, 0, 1), false},
      {"22:00 UT Sunday is Monday 03:00 five hours east", sunday22, 5, Calendar(0, 0, 1), true},
      {"and no longer Sunday", sunday22, 5, Calendar(0, 0, 7), false},
      {"the zone moves the day of the month", sunday22, 5, Calendar(0, 1, 2), true},
      {"day of the month", sundayNoon, 0, Calendar(0, 1, 1), true},
      {"another day", sundayNoon, 0, Calendar(0, 1, 2), false},
      {"month", sundayNoon, 0, Calendar(0, 2, 1), true},
      {"another month", sundayNoon, 0, Calendar(0, 2, 12), false},
      {"the zone moves the month back", DateToT(2006, 1, 1, 2.0), -5, Calendar(0, 2, 12), true},
      {"minute 30 in 0..59", DateToT(2006, 1, 1, 0.5), 0, Calendar(0, 3, 0, 0, 59), true},
      {"minute 30 in 31..59", DateToT(2006, 1, 1, 0.5), 0, Calendar(0, 3, 0, 31, 59), false},
      {"23:59:50 rounds to 1440, counted as 1439", DateToT(2006, 1, 1, 23 + 59.0 / 60 + 50.0 / 3600), 0,
       Calendar(0, 3, 0, 1439, 1439), true},
      {"and so not minute 1440", DateToT(2006, 1, 1, 23 + 59.0 / 60 + 50.0 / 3600), 0, Calendar(0, 3, 0, 1440, 1440),
       false},
      {"selector 4", sundayNoon, 0, Calendar(0, 4, 1), false},
      {"mode 2", sundayNoon, 0, Calendar(2, 0, 7), false},
      // The undefined moment reads as 1-1-1 at 0 h, a Monday, as the calendar conversion gives it.
      {"no event date: day 1", kUndefined, 0, Calendar(0, 1, 1), true},
      {"no event date: Monday", kUndefined, 0, Calendar(0, 0, 1), true},
      {"no event date: minute 0", kUndefined, 0, Calendar(0, 3, 0, 0, 0), true},
      {"no event date shifted by a zone is not day 1", kUndefined, 5, Calendar(0, 1, 1), false},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.Args.EventT = c.t;
    s.Args.ZoneHours = c.zone;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    // A calendar state has neither an exact moment nor a strength, and this holds whether or not
    // it occurs.
    EXPECT_EQ(out.OutEvent.ExactMoment, kUndefined) << c.name;
    EXPECT_EQ(out.Strength, 0) << c.name;
  }
}

// A change occurs when the local date at EventT has the wanted value and the local date one
// transit step earlier did not. The length of the step therefore matters: Monday noon with a step
// of 0.25 day looks back to Monday 06:00 and finds no change.
TEST(Calendar, ChangeOfTheLocalDate) {
  struct Case {
    std::string name;
    double t;
    double zone;
    double step;
    SingleEvent event;
    bool occurs;
    double midnight;  // universal moment of the local midnight when it occurs
  };
  // 2006-01-02 is a Monday.
  const double monday0030 = DateToT(2006, 1, 2, 0.5);
  const double mondayNoon = DateToT(2006, 1, 2, 12.0);
  // In the zone case 19:30 UT on Sunday is 00:30 on Monday locally, and one day back is still
  // Sunday. The change is dated at local midnight expressed in universal time, 19:00 UT on Sunday,
  // which is why five hours are taken off 2 January 0 h.
  const std::vector<Case> cases = {
      {"Monday after Sunday", monday0030, 0, 1.0, Calendar(1, 0, 1), true, DateToT(2006, 1, 2, 0.0)},
      {"Monday after Monday", mondayNoon, 0, 0.25, Calendar(1, 0, 1), false, 0},
      {"not the wanted weekday", monday0030, 0, 1.0, Calendar(1, 0, 2), false, 0},
      {"Monday after Sunday, five hours east", DateToT(2006, 1, 1, 19.5), 5, 1.0, Calendar(1, 0, 1), true,
       DateToT(2006, 1, 2, 0.0) - 5 * DAY / 24},
      {"a new day of the month", monday0030, 0, 1.0, Calendar(1, 1, 2), true, DateToT(2006, 1, 2, 0.0)},
      {"a new month", DateToT(2006, 2, 1, 3.0), 0, 1.0, Calendar(1, 2, 2), true, DateToT(2006, 2, 1, 0.0)},
      {"the same month", DateToT(2006, 2, 2, 3.0), 0, 1.0, Calendar(1, 2, 2), false, 0},
      {"minutes have no change", monday0030, 0, 1.0, Calendar(1, 3, 0, 0, 59), false, 0},
      {"no event date", kUndefined, 0, 1.0, Calendar(1, 0, 1), false, 0},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    s.Args.EventT = c.t;
    s.Args.ZoneHours = c.zone;
    s.Args.TransitStepDays = c.step;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    if (c.occurs) {
      EXPECT_NEAR(out.OutEvent.ExactMoment, c.midnight, 1e-12) << c.name;
    }
  }
}

// Takes the side whose positions are read, the objects the Moon may meet and the aspect rows that
// count; leaving an object or a row out can turn a course with an aspect into a void one.
SingleEvent VoidOfCourse(std::uint8_t side, PointSet objects, PointSet rows) {
  SingleEvent e = MakeSingleEvent(etVoidOfCourse);
  e.As<SeVoidOfCourse>() = {side, objects, rows};
  return e;
}

// The Moon at 29.5 moving half a degree a step, the other bodies far from any aspect to it; with
// `mars` an exact sextile of Mars 0.2 degree ahead of the Moon, where it still is in its sign.
// Side 0 fills the natal samples, side 1 the transit records.
void MoonAtTheSignEnd(EvaluatorSamples& s, int side, bool mars) {
  // Sends the same four values to the natal samples or the transit records, so one set-up serves
  // both sides.
  const auto put = [&](int obj, std::array<double, 4> lon) { side == 0 ? s.NatalLon(obj, lon) : s.TransitLon(obj, lon); };
  // The second value, 29.5, is where the Moon stands; it reaches the sign boundary at 30 in the
  // third.
  put(1, {29, 29.5, 30, 30.5});
  for (int b = 0; b <= 9; ++b) {
    // Skipping object 1 keeps the Moon's motion from being overwritten. The others stand at 40 to
    // 49, so even a conjunction with the nearest, 10.5 degrees ahead, falls beyond the end of the
    // sign.
    if (b != 1) put(b, {40.0 + b, 40.0 + b, 40.0 + b, 40.0 + b});
  }
  // Replaces the 44 set by the loop. The Moon is 60 degrees from Mars at 29.7, which lies between
  // 29.5 and 30, so the sextile perfects before the sign ends.
  if (mars) put(4, {89.7, 89.7, 89.7, 89.7});
}

TEST(VoidOfCourse, AnAspectBeforeTheSignEnds) {
  const PointSet bodies = PointSet{0} + PointSet::Range(2, 9);
  const PointSet rows = PointSet::Range(1, 5);
  EvaluatorSamples clear;
  MoonAtTheSignEnd(clear, 0, false);
  EvaluatorSamples sextile;
  MoonAtTheSignEnd(sextile, 0, true);
  // The natal side is left void and the transit side gets the sextile, so the two sides must give
  // opposite answers and a mix-up of sides shows.
  EvaluatorSamples transit;
  MoonAtTheSignEnd(transit, 0, false);
  MoonAtTheSignEnd(transit, 1, true);

  struct Case {
    std::string name;
    // A reference, not a copy: the three sample sets have to outlive the table.
    const EvaluatorSamples& samples;
    SingleEvent event;
    bool occurs;
  };
  const std::vector<Case> cases = {
      {"no aspect before 30: void", clear, VoidOfCourse(0, bodies, rows), true},
      {"a sextile to Mars perfects first", sextile, VoidOfCourse(0, bodies, rows), false},
      {"Mars not among the objects", sextile, VoidOfCourse(0, bodies - PointSet{4}, rows), true},
      {"sextiles not among the aspects", sextile, VoidOfCourse(0, bodies, {1, 3, 4, 5}), true},
      {"transit side reads the transit records", transit, VoidOfCourse(1, bodies, rows), false},
      {"natal side of the same samples", transit, VoidOfCourse(0, bodies, rows), true},
      {"another side tests nothing and is void", sextile, VoidOfCourse(2, bodies, rows), true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.samples.Evaluate(c.event), c.occurs) << c.name;
}

// Mode 0 tests the next aspect, mode 1 the last and mode 2 any of them. The aspected set limits
// which objects the search considers, while the found set and the rows are the conditions on the
// aspect that the search yields.
SingleEvent MoonNext(std::uint8_t mode, PointSet found, PointSet aspected, PointSet rows, std::uint8_t side = 0) {
  SingleEvent e = MakeSingleEvent(etMoonNextAspect);
  auto& f = e.As<SeMoonNextAspect>();
  f.MA1 = side;
  f.MA2 = mode;
  f.MA3 = found;
  f.MA3A = aspected;
  f.MA5 = rows;
  return e;
}

TEST(MoonNextAspect, WhichAspectTheMoonPerfectsNext) {
  // The Moon from 10 to 12 in Aries: the sextile to Mars (at 71) perfects at 11, the square to
  // Jupiter (at 101.5) at 11.5; the Part of Fortune (35) 1 degree ahead never counts.
  EvaluatorSamples s;
  s.NatalLon(1, {8, 10, 12, 14});
  s.NatalLon(4, {71, 71, 71, 71});
  s.NatalLon(5, {101.5, 101.5, 101.5, 101.5});
  s.NatalLon(35, {11, 11, 11, 11});
  const PointSet all = PointSet::Range(0, 39);
  const PointSet rows = PointSet::Range(1, 5);
  struct Case {
    std::string name;
    SingleEvent event;
    bool occurs;
    int obj, row;
  };
  // Taking Mars out of the aspected set makes Jupiter the next one. Asking for Jupiter in the
  // found set, or for squares in the rows, does not: the next aspect is still the Mars sextile and
  // the test fails. The zeros for object and row in the failing cases are never compared.
  const std::vector<Case> cases = {
      {"next: Mars sextile", MoonNext(0, all, all, rows), true, 4, 2},
      {"next must be Jupiter", MoonNext(0, {5}, all, rows), false, 0, 0},
      {"any: Jupiter square", MoonNext(2, {5}, all, rows), true, 5, 3},
      {"last: Jupiter square", MoonNext(1, all, all, rows), true, 5, 3},
      {"next found among squares only", MoonNext(0, all, all, {3}), false, 0, 0},
      {"Mars not aspected: Jupiter is next", MoonNext(0, all, all - PointSet{4}, rows), true, 5, 3},
      {"only points beyond the bodies aspected", MoonNext(2, all, {35}, rows), false, 0, 0},
      {"mode 3", MoonNext(3, all, all, rows), false, 0, 0},
      {"side 2", MoonNext(0, all, all, rows, 2), false, 0, 0},
  };
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    if (!c.occurs) continue;
    // On success the sets in the output event are narrowed to the single object and aspect row
    // that were found.
    EXPECT_EQ(out.OutEvent.As<SeMoonNextAspect>().MA3, PointSet{c.obj}) << c.name;
    EXPECT_EQ(out.OutEvent.As<SeMoonNextAspect>().MA5, PointSet{c.row}) << c.name;
  }
}

// Mode 2 with full object sets is the widest request, so a false result comes from the Moon
// itself. Mars at 71 would be reached at 11 by a moving Moon, but one standing at 10 never gets
// there.
TEST(MoonNextAspect, AStillOrUndefinedMoonNeverDecides) {
  const PointSet all = PointSet::Range(0, 39);
  EvaluatorSamples s;
  s.NatalLon(4, {71, 71, 71, 71});
  s.NatalLon(1, {10, 10, 10, 10});
  EXPECT_FALSE(s.Evaluate(MoonNext(2, all, all, PointSet::Range(1, 5))));
  s.NatalLon(1, {kUndefined, kUndefined, kUndefined, kUndefined});
  EXPECT_FALSE(s.Evaluate(MoonNext(2, all, all, PointSet::Range(1, 5))));
}

// Period 0 looks at planetary hours and compares with the set of rulers; period 1 looks at
// planetary days and compares with the single day ruler. Mode 0 tests the current ruler, mode 1
// the start of a new hour or day.
SingleEvent PlanetaryHour(std::uint8_t mode, PointSet rulers, std::uint8_t period, std::uint8_t dayRuler = 1) {
  SingleEvent e = MakeSingleEvent(etPlanetaryHour);
  e.Mode = mode;
  e.As<SePlanetaryHour>() = {rulers, period, dayRuler};
  return e;
}

// The state reads record 2, and the change reads the ruler and start in record 3. A new hour must
// begin at or after EventT and less than one step later; for a new day the window is 1.2 steps, so
// a start at 1.1 counts as a day but not as an hour.
TEST(PlanetaryHour, HoursAndDaysOfTheRulers) {
  struct Case {
    std::string name;
    std::uint8_t ruler2, ruler3;
    double start2, start3;  // days from EventT; kUndefined as it stands
    SingleEvent event;
    bool occurs;
  };
  const double u = kUndefined;
  // A change also needs a defined start in record 2: with it undefined, a Mars hour starting half
  // a day later in record 3 is still refused.
  const std::vector<Case> cases = {
      {"hour of Mars", 4, 4, -0.01, -0.01, PlanetaryHour(0, {4}, 0), true},
      {"hour of Mars, Jupiter wanted", 4, 4, -0.01, -0.01, PlanetaryHour(0, {5}, 0), false},
      {"a Mars hour began between the records", 3, 4, -0.01, 0.5, PlanetaryHour(1, {4}, 0), true},
      {"began at the event moment", 3, 4, -0.01, 0.0, PlanetaryHour(1, {4}, 0), true},
      {"began one step later", 3, 4, -0.01, 1.0, PlanetaryHour(1, {4}, 0), false},
      {"began before the event moment", 4, 4, -0.01, -0.01, PlanetaryHour(1, {4}, 0), false},
      {"record 2 has no hour start", 3, 4, u, 0.5, PlanetaryHour(1, {4}, 0), false},
      {"day of Venus", 3, 3, -0.4, -0.4, PlanetaryHour(0, {}, 1, 3), true},
      {"day of Venus, Saturn wanted", 3, 3, -0.4, -0.4, PlanetaryHour(0, {}, 1, 6), false},
      {"a Venus day began within 1.2 steps", 2, 3, -0.4, 1.1, PlanetaryHour(1, {}, 1, 3), true},
      {"an hour does not look that far", 2, 3, -0.4, 1.1, PlanetaryHour(1, {3}, 0), false},
      {"a Venus day began after 1.2 steps", 2, 3, -0.4, 1.25, PlanetaryHour(1, {}, 1, 3), false},
      {"period 2", 4, 4, -0.01, -0.01, PlanetaryHour(0, {4}, 2), false},
      {"mode 2", 4, 4, -0.01, -0.01, PlanetaryHour(2, {4}, 0), false},
  };
  EvaluatorSamples s;
  s.Args.EventT = 0.07;
  // Undefined passes through unshifted, since adding an offset would turn it into an
  // ordinary-looking moment. The expected exact moment comes from the same lambda, which allows an
  // exact comparison below.
  const auto at = [&](double days) { return days == u ? u : s.Args.EventT + days * DAY; };
  for (const Case& c : cases) {
    // Hour and day fields get the same ruler and start, so the difference between an hour case and
    // a day case comes from the period in the event alone.
    s.Transit[1].HourRuler = s.Transit[1].DayRuler = c.ruler2;
    s.Transit[2].HourRuler = s.Transit[2].DayRuler = c.ruler3;
    s.Transit[1].HourStart = s.Transit[1].DayStart = at(c.start2);
    s.Transit[2].HourStart = s.Transit[2].DayStart = at(c.start3);
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    EXPECT_EQ(out.Strength, c.occurs ? 1.0 : 0.0) << c.name;
    // A change is dated when the new hour or day began.
    EXPECT_EQ(out.OutEvent.ExactMoment, c.occurs && c.event.Mode == 1 ? at(c.start3) : kUndefined) << c.name;
  }
}

// A record that was never filled must match no ruler, whether asked through a wide set of rulers
// or through the day rulers 0 and 255.
TEST(PlanetaryHour, ANewRecordHasNoRuler) {
  // Also without an event date, where the undefined moments would pass the window test.
  EvaluatorSamples s;
  const PositionsRecord fresh;
  // All records are replaced, so neither the current one nor the next one read by a change holds a
  // ruler.
  s.Transit.fill(fresh);
  for (const SingleEvent& e :
       {PlanetaryHour(0, PointSet::Range(0, 207), 0), PlanetaryHour(1, PointSet::Range(0, 207), 0),
        PlanetaryHour(0, {}, 1, 255), PlanetaryHour(1, {}, 1, 255), PlanetaryHour(0, {}, 1, 0)}) {
    EXPECT_FALSE(s.Evaluate(e));
  }
}

// Function 0 is the sine and 1 the cosine, while 2 and 7 both give the angle in radians. The
// multiplier scales the series value, and reduce tells whether that value is first brought below
// 360.
SingleEvent PairSeries(std::uint8_t function, std::uint8_t a, std::uint8_t b, double multiplier, std::uint8_t reduce) {
  SingleEvent e = MakeSingleEvent(etPairSeries);
  e.As<SePairSeries>() = {0, function, a, b, multiplier, reduce};
  return e;
}

TEST(PairSeriesEvent, FunctionsOfTheSeriesValue) {
  // Mars and Jupiter at a constant 400 a day.
  TPlanetary_T series;
  // With the same value in every sample, reading the series between two samples still gives 400,
  // and the expected results need no interpolation.
  series.Records.push_back({4, 5, std::vector<double>(kMetricsSamples, 400.0)});
  // Both orders of the pair point to record 0, which is what lets Jupiter-Mars give the same
  // result as Mars-Jupiter.
  series.PairIndex[4][5] = series.PairIndex[5][4] = 0;
  struct Case {
    std::string name;
    SingleEvent event;
    bool occurs;
    long double strength;
  };
  // Reduction comes before the multiplier: 400 becomes 40 and then 20, whereas unreduced it
  // becomes 200. The angle itself is reduced at the end in any case: 3 times 400 is 1200, which
  // leaves 120.
  const std::vector<Case> cases = {
      {"sine of the reduced value halved", PairSeries(0, 4, 5, 0.5, 1), true, std::sin(20 * kDegree)},
      {"the pair in the other order", PairSeries(0, 5, 4, 0.5, 1), true, std::sin(20 * kDegree)},
      {"sine of the value halved", PairSeries(0, 4, 5, 0.5, 0), true, std::sin(200 * kDegree)},
      {"cosine", PairSeries(1, 4, 5, 0.5, 1), true, std::cos(20 * kDegree)},
      {"the angle itself, radians", PairSeries(2, 4, 5, 0.5, 1), true, 20 * kDegree},
      {"the angle itself, unreduced and tripled", PairSeries(7, 4, 5, 3, 0), true, 120 * kDegree},
      {"a pair without a series", PairSeries(0, 4, 6, 1, 1), false, kUndefined},
  };
  EvaluatorSamples s;
  s.Args.PairSeries = &series;
  s.Args.EventT = MetricsEpoch + 100.5 * DAY;
  for (const Case& c : cases) {
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    EXPECT_NEAR(static_cast<double>(out.Strength), static_cast<double>(c.strength), 1e-12) << c.name;
  }
  // A product beyond the doubles is a floating-point fault, not caught in this type.
  EXPECT_THROW(s.Evaluate(PairSeries(0, 4, 5, 1e308, 0)), foundation::FloatError);
  // Outside the series, or without an event date: no value.
  for (const double t : {MetricsEpoch - DAY, kUndefined}) {
    // One day before the first sample and an undefined moment both yield the undefined value as
    // strength, not 0.
    s.Args.EventT = t;
    EvaluationOutputs out;
    EXPECT_FALSE(s.Evaluate(PairSeries(0, 4, 5, 1, 1), out)) << t;
    EXPECT_EQ(out.Strength, kUndefined) << t;
  }
}

// With no series at all, whether a null pointer or an empty one, the strength stays 0. This
// differs from a loaded series that lacks the pair or the moment, where it becomes undefined.
TEST(PairSeriesEvent, NoSeriesLoadedNeverOccurs) {
  const TPlanetary_T empty;
  EvaluatorSamples s;
  s.Args.EventT = MetricsEpoch + 100.5 * DAY;
  for (const TPlanetary_T* series : {static_cast<const TPlanetary_T*>(nullptr), &empty}) {
    s.Args.PairSeries = series;
    EvaluationOutputs out;
    EXPECT_FALSE(s.Evaluate(PairSeries(0, 4, 5, 1, 1), out));
    EXPECT_EQ(out.Strength, 0);
  }
}

// Selector 0 includes the given moment itself and selector 1 excludes it, so a defined event
// moment satisfies exactly one of them: at 0.5 against 0.5 it is before. An undefined event moment
// satisfies neither.
TEST(BeforeAfter, TheEventMomentAgainstTheGivenOne) {
  struct Case {
    std::string name;
    double t;
    std::int32_t which;
    bool occurs;
  };
  const double given = 0.5;
  const std::vector<Case> cases = {
      {"before", 0.4, 0, true},       {"at the moment counts as before", 0.5, 0, true},
      {"after, before wanted", 0.6, 0, false}, {"after", 0.6, 1, true},
      {"at the moment is not after", 0.5, 1, false}, {"selector 2", 0.4, 2, false},
      {"no event date", kUndefined, 1, false},   {"no event date, before", kUndefined, 0, false},
  };
  EvaluatorSamples s;
  for (const Case& c : cases) {
    SingleEvent e = MakeSingleEvent(etBeforeAfter);
    e.As<SeBeforeAfter>() = {c.which, given};
    s.Args.EventT = c.t;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(e, out), c.occurs) << c.name;
    EXPECT_EQ(out.Strength, c.occurs ? 1.0 : 0.0) << c.name;
  }
}

// No event date: the undefined moment itself reads as 1-1-1, but shifted by a zone or a step its
// calendar arithmetic gives 21 and 20 July of a year no integer holds. Month, day and hours
// count; the weekday needs the year and never matches.
TEST(Calendar, AShiftedUndefinedMomentHasAMonthAndADayButNoWeekday) {
  struct Case {
    std::string name;
    double zone;
    SingleEvent event;
    bool occurs;
  };
  // With zone 0 the current date is the undefined moment itself, 1 January, and only the look back
  // one step is shifted, to 20 July; so day and month both change. With zone 5 both are shifted,
  // to 21 and 20 July, and the month stays the same.
  const std::vector<Case> cases = {
      {"state: day 21", 5, Calendar(0, 1, 21), true},
      {"state: not day 1", 5, Calendar(0, 1, 1), false},
      {"state: July", 5, Calendar(0, 2, 7), true},
      {"state: some minute of the day", 5, Calendar(0, 3, 0, 0, 1439), true},
      {"change: day 1 after 20 July", 0, Calendar(1, 1, 1), true},
      {"change: January after July", 0, Calendar(1, 2, 1), true},
      {"change: Monday after a day without a weekday", 0, Calendar(1, 0, 1), false},
      {"change: day 21 after day 20", 5, Calendar(1, 1, 21), true},
      {"change: July after July", 5, Calendar(1, 2, 7), false},
  };
  EvaluatorSamples s;
  s.Args.EventT = kUndefined;
  s.Args.TransitStepDays = 1.0;
  for (const Case& c : cases) {
    s.Args.ZoneHours = c.zone;
    EvaluationOutputs out;
    EXPECT_EQ(s.Evaluate(c.event, out), c.occurs) << c.name;
    // Only changes are dated, so states are left out of this check.
    if (c.occurs && c.event.Mode == 1) {
      // Midnight of 1-1-1 for the undefined moment itself; a day without a year has no midnight.
      EXPECT_EQ(out.OutEvent.ExactMoment, c.zone == 0 ? DateToT(1, 1, 1, 0.0) : kUndefined) << c.name;
    }
  }
  // Trying all seven weekdays shows that the missing weekday is not silently read as one of them.
  for (std::uint8_t weekday = 1; weekday <= 7; ++weekday) {
    s.Args.ZoneHours = 5;
    EvaluationOutputs out;
    EXPECT_FALSE(s.Evaluate(Calendar(0, 0, weekday), out)) << int{weekday};
  }
}

}  // namespace
}  // namespace natalfit::events
