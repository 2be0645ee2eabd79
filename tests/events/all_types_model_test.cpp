/*
 * Runs one model built from many event types over synthetic births, and compares the list's
 * evaluation with itself across threads and with a step-by-step evaluation outside the list. The
 * section table becomes model text in which row i is event i, so an event index in a result leads
 * straight back to its row. A loaded list names the objects it needs, so loading comes before the
 * preparation of a person's charts. The prepared arguments point into that person's own charts,
 * which must therefore stay where they are until evaluation is over.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "events/event_definition_reader.h"
#include "events/event_expander.h"
#include "events/event_model_list.h"
#include "events/pair_series.h"
#include "events/positions_record.h"
#include "foundation/numeric.h"
#include "foundation/person_record.h"
#include "tests/events/ini_fixture.h"

namespace natalfit::events {
namespace {

using foundation::kUndefined;

// Sections of every decided type, mostly on the natal side; those marked dated read the transit
// records or the event moment, so only persons with an event date can have them. Never names why a
// section cannot occur in the service. Type 8 with kind 9 has its own test below: it raises for
// every person without an event date.
struct Section {
  int Type;
  // The check runs one way: a dated section must not occur for a person without an event date,
  // while an undated one may occur for anybody.
  bool Dated;
  const char* Body;
  // Null means the section has to occur for at least one person of the whole run. Any text turns
  // this round, so that a single hit fails, and the text is printed with the failure.
  const char* Never = nullptr;
};

// The order of the rows is the numbering of the events. A row may go in anywhere, because the hit
// counts and the checks are indexed by position and not by type, and one type may fill several
// rows.
const std::vector<Section>& Sections() {
  static const std::vector<Section> table = {
      {0, false, "P0=0\nP1=0 1 2\nP3=1 2 3 4"},
      {0, false, "P0=0\nP1=3 4 5 6\nP2=1 4 7 10\nP3=5 6 7 8 9"},
      {0, true, "P0=1\nP1=0 1\nP3=1 2 3 4 5 6"},
      {1, false, "V0=0\nV1=1 2 3\nV2=0 1 2\nV3=0 1\nV4=1 2"},
      {1, false, "V0=0\nV1=4 5 6 7\nV2=1 2\nV3=0 1\nV4=1 2"},
      {2, false, "A0=0\nA1=0 1 2 3 4\nA2=1 2 3 4 5 6 7 8 9 10\nA3=0\nA4=0 1 2 3 4 5 6\nA5=0 1\nA6=6"},
      {2, true, "A0=1\nA1=1 2 3 4\nA2=1 2 3 4 5\nA3=0\nA4=0 1 2 3 4 5 6 7 8 9\nA5=0 1\nA6=3"},
      {3, false, "M0=0\nM1=0 1 2\nM2=3 4 5\nM3=1 2 3 4 5\nM4=0\nM5=0 1 2 3 4 5 6 7 8 9\nM6=2"},
      {3, true, "M0=1\nM1=0 1 2\nM2=3 4 5\nM3=1 2 3\nM4=0\nM5=0 1 2 3 4 5 6\nM6=3"},
      {4, false, "C0=0\nC1=0 1 2\nC2=1 5 9\nC3=0\nC4=0\nC5=10"},
      {4, false, "C0=0\nC1=0 1 2 3\nC2=1 2 3 4 5 6\nC3=0\nC4=0\nC5=30"},
      {5, false, "V1=0\nV2=0 1 2\nV3=0\nV4=0\nV5=2\nV6=2"},
      {5, false, "V1=0\nV2=3 4 5\nV3=0\nV4=0.3\nV5=14\nV6=2"},
      {6, false, "D1=0\nD2=0\nD3=1 2 3 4\nD4=0\nD5=-20\nD6=20\nD7=2"},
      {7, false, "F0=1\nF1=0\nF2=1 2 3 4 5 6 7 8"},
      {7, false, "F0=4\nF1=1\nF2=1 2 3 4"},
      {8, false, "AN1=0\nAN2=0 1 2\nAN3=0\nAN4=3 4 5 6\nAN5=0\nAN6=180\nAN7=0\nAN8=1 2"},
      {8, false, "AN1=0\nAN2=1 2\nAN3=0\nAN4=3 4\nAN5=0\nAN6=30\nAN7=5\nAN8=1 2"},
      {9, false, "O1=0\nO2=0 1 2 3 4\nO3=1 2 3 4 5 6 7 8 9 10\nO4=5"},
      {10, false, "F1=0\nF2=0 1 2 3 4\nF3=0\nF4=5 6 7 8 9\nF5=1 2 3 4 5 6\nF6=5\nF7=0"},
      {11, false, "LR1=0\nLR2=0 1 2\nLR3=0\nLR4=3\nLR5=0\nLR6=90"},
      {11, false, "LR1=0\nLR2=4 5\nLR3=0\nLR4=1\nLR5=1\nLR6=120"},
      {12, false, "BT1=0\nBT2=1 2 3 4 5\nBT3=0\nBT4=0\nBT5=6\nBT6=180"},
      {12, false, "BT1=0\nBT2=0\nBT3=0\nBT4=2\nBT5=3\nBT6=60"},
      {13, false, "CT0=0\nCT1=0\nCT2=0 1 2 3 4 5 6\nCT3=0\nCT4=7\nCT5=0\nCT6=30"},
      {14, false, "DAY1=0\nDAY2=0 1 2 3 4 5 6\nDAY3=1 2 3 4 5 6 7 8 9 10 11 12\nDAY4=1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 21 22 23 24 25 26 27 28 29 30 31\nDAY5=0\nDAY6=59"},
      {15, false, "VC0=1"},
      {15, false, "VC0=0"},
      {16, false, "PT1=0\nPT2=1\nPT3=2\nPT35=3\nPT7=1 2 3 4 5 6\nPT8=0 1 2 3 4 5 6 7 8 9\nPT10=4"},
      {17, false, "FPB1=0\nFPB2=0\nFPB3=1"},
      {17, false, "FPB1=0\nFPB2=2\nFPB3=3"},
      {18, false, "IPL4=0\nIPL5=1\nIPL1=0\nIPL2=0\nIPL3=0"},
      {18, false, "IPL4=1\nIPL5=1 2 3\nIPL1=0\nIPL2=4\nIPL3=1"},
      {19, false, "ZR1=0\nZR2=0\nZR3=0"},
      {19, false, "ZR1=0\nZR2=2\nZR3=2"},
      {19, false, "ZR1=0\nZR2=3\nZR3=4"},
      {20, false, "HR1=0\nHR2=1\nHR3=1"},
      {20, false, "HR1=0\nHR2=10\nHR3=10"},
      {21, false, "RS1=0\nRS1A=0\nRS2=1\nRS3=0\nRS4=0 1 2 3 4 5 6 7 8 9\nRS5=1 2 3 4 5 6 7 8 9 10 11 12"},
      {21, false, "RS1=0\nRS1A=0\nRS2=10\nRS3=1\nRS4=0 1 2 3 4\nRS5=1 4 7 10"},
      {23, false, "IS1=0\nIS2=0\nIS3=0 1 2 3 4\nIS4=0\nIS5=0\nIS6=1\nIS7=0"},
      {24, false, "PD1=0\nPD2=0\nPD3=0\nPD4=0 1 2 3 4 5 6"},
      {24, false, "PD1=0\nPD2=1\nPD3=0\nPD4=0 1 2 3 4 5 6"},
      {25, false, "MA1=0\nMA2=2\nMA3=0 1 2 3 4 5 6 7 8 9\nMA3A=0 1 2 3 4 5 6 7 8 9\nMA5=1 2 3 4 5"},
      {25, true, "MA1=1\nMA2=0\nMA3=0 1 2 3 4 5 6 7 8 9\nMA3A=0 1 2 3 4 5 6 7 8 9\nMA5=1 2 3 4 5"},
      {26, false, "ATA1=0\nATA2=1\nATA3=1 2 3\nATA4=0\nATA5=0 1 2\nATA6=5", "no external ephemeris"},
      {27, false, "ZA1=0\nZA2=0 1 2 3 4\nZA4=0\nZA5=5 6 7 8 9\nZA7=0\nZA8=0\nZA9=1 2 3 4 5 6 7 8 9 10"},
      {29, false, "TST1=0\nTST2=0\nTST3=100"},
      {29, false, "TST1=1\nTST2=0\nTST3=0.5"},
      {30, false, "NEV1=0\nNEV2=0\nNEV3=0\nNEV4=100\nNEV5=0\nNEV6=0\nNEV7=1\nNEV8=0\nNEV9=1"},
      {31, false, "NUMANGL1=0\nNUMANGL2=0\nNUMANGL3=1\nNUMANGL4=0\nNUMANGL8=360\nNUMANGL9=0"},
      {32, true, "PL_HOURS1=0 1 2 3 4 5 6\nPL_HOURS2=0\nPL_HOURS3=1", "nothing fills the planetary hours"},
      {32, true, "PL_HOURS2=1\nPL_HOURS3=1", "nothing fills the planetary hours"},
      {33, true, "METR1=0\nMETR2=0\nMETR3=1\nMETR4=5", "no pair series loaded"},
      {34, false, "PRICE0=1\nPRICE2=0\nPRICE3=2;;5\nPRICE5=1", "no price feed"},
      {35, false, "PRICE1=1\nPRICE3=2;;5", "no price feed"},
      {37, false, "PR_M0=0\nPR_M1=1\nPR_M2=0 1 2", "no price feed"},
      {39, true, "IMPORTANT_T1=1\nIMPORTANT_T2=1.1"},
      {39, true, "IMPORTANT_T1=0\nIMPORTANT_T2=1.1"},
      {40, false, "INTERACT_1=0\nINTERACT_2=0\nINTERACT_3=90", "no price feed"},
      // Without an event date the phase stands at the undefined moment itself, the same for everyone.
      {40, false, "INTERACT_1=29.5\nINTERACT_2=0\nINTERACT_3=90"},
      {41, false, "UWAVE=1"},
      {42, false, "U_R_1=0\nU_R_2=0\nU_R_3=1\nU_R_4=0\nU_R_5=0 1 2 3 4 5 6 7 8 9"},
  };
  return table;
}

// Row 3, the first of type 1, becomes "[E3]", "_H=event 3", "_T=1" and then its Body. The Body
// carries no final line break, so the one added here ends its last key and the second leaves a
// blank line before the next section.
std::string ModelText(const std::vector<Section>& sections) {
  std::string text = "[OPTIONS]\nHEADER=All types\n\n";
  for (std::size_t i = 0; i < sections.size(); ++i) {
    const std::string n = std::to_string(i);
    text += "[E" + n + "]\n_H=event " + n + "\n_T=" + std::to_string(sections[i].Type) + "\n" + sections[i].Body +
            "\n\n";
  }
  return text;
}

struct Birth {
  int Year, Month, Day;
  double Time, Zone, Latitude, Longitude;
  std::string Name;
};

// Births over 1900-2050 and latitudes -60..70; every third name carries an event date.
std::vector<Birth> Births() {
  std::vector<Birth> r;
  for (int i = 0; i < 40; ++i) {
    Birth b;
    // The multiplication comes before the integer division, which spreads 40 births evenly: i = 0
    // gives 1900, i = 20 gives 1900 + 2980 / 39 = 1976 and i = 39 gives 2049.
    b.Year = 1900 + (i * 149) / 39;
    // The step 7 shares no factor with 12, so twelve births in a row fall in twelve different
    // months.
    b.Month = 1 + (i * 7) % 12;
    // Days stop at 28, which keeps the date valid in February too.
    b.Day = 1 + (i * 11) % 28;
    b.Time = (i * 5) % 24 + 0.15;
    b.Zone = (i % 5) - 2;
    // The 130.0 makes this a floating division, so the latitudes rise in equal steps from -60 at i
    // = 0 to 70 at i = 39.
    b.Latitude = -60 + (130.0 * i) / 39;
    b.Longitude = -170 + (i * 37) % 340;
    // The event date follows the bar as day.month.year: i = 3 gives "x|4.4.1993". The other names
    // have no bar and leave the person undated.
    b.Name = i % 3 == 0 ? "x|" + std::to_string(1 + i % 28) + "." + std::to_string(1 + i % 12) + "." +
                              std::to_string(1990 + i % 40)
                        : "x";
    r.push_back(b);
  }
  return r;
}

// One person's charts, computed as the scorer computes them.
struct Person {
  // Args holds the addresses of Birth, Later and the Transit records of this same object. Copying
  // or moving a prepared Person would leave the new one pointing at the old one's charts, so it is
  // prepared in its final place.
  foundation::ChartRecord Birth, Later;
  std::array<PositionsRecord, 4> Transit;
  EvaluationArgs Args;
};

// The list must be loaded already, since it decides which objects are computed. The settings must
// outlive the person, because Args keeps their address.
void Prepare(Person& p, const Birth& b, const TEvList& list, const foundation::Settings& settings) {
  foundation::PackedBirthRecord packed;
  packed.Year = static_cast<std::int16_t>(b.Year);
  packed.Month = static_cast<std::int16_t>(b.Month);
  packed.Day = static_cast<std::int16_t>(b.Day);
  packed.Time = b.Time;
  packed.Zone = b.Zone;
  packed.Latitude = b.Latitude;
  packed.Longitude = b.Longitude;
  packed.Name = b.Name;
  foundation::EventDate date;
  // The name serves as the carrier of the event date. An EventTime still equal to kUndefined after
  // this call is what marks the person as undated below.
  foundation::ParseDateField(date, packed.Name.View());
  foundation::PersonRecord person;
  foundation::PackedBirthToPerson(packed, person);

  PointSet natal, transit;
  list.GetRequiredObjects(natal, transit);
  foundation::SetChartPerson(p.Birth, person, packed.Name.Str());
  // The birth chart is computed for the natal and transit objects together, while the place record
  // further down asks for the transit ones only.
  foundation::SetComputeFlags(p.Birth, natal + transit, PointSet{});
  ephemeris::CalculateChart(p.Birth, ephemeris::kDateFromCivil, settings);
  p.Later = p.Birth;
  // The second natal sample stands a 96th of a day after birth, which is 15 minutes. T is the
  // input this time, hence the other calculation mode: the civil date copied from the birth chart
  // still belongs to the earlier moment.
  p.Later.T = p.Birth.T + DAY / 96;
  ephemeris::CalculateChart(p.Later, ephemeris::kCivilFromDate, settings);

  const bool noDate = date.EventTime == kUndefined;
  if (noDate) {
    // Args points at these records even without an event date, so they are put into a cleared
    // state and not left as they were constructed.
    for (PositionsRecord& rec : p.Transit) ClearPositionsRecord(rec);
  } else {
    // This record is never calculated. It only carries the event's place, a zone of zero and the
    // compute flags into the calls below.
    foundation::ChartRecord place;
    place.Person.Zone = 0.0;
    place.Person.Latitude = date.EventLatitude;
    place.Person.Longitude = date.EventLongitude;
    foundation::SetComputeFlags(place, transit, PointSet{});
    for (const int k : {1, 0, 2, 3}) {
      // Record 1 stands at the event moment, record 0 one day before it, and records 2 and 3 one
      // and two days after it. This spacing has to agree with the TransitStepDays of 1.0 set
      // below.
      FillPositionsRecord(p.Transit[static_cast<std::size_t>(k)], place.Person, place.ComputeFlags,
                          date.EventTime + (k - 1) * DAY, p.Birth, nullptr, false, settings);
    }
  }
  p.Args.Transit = {&p.Transit[0], &p.Transit[1], &p.Transit[2], &p.Transit[3]};
  // Only the two inner samples are given, and the list works with the outer two empty. The plain
  // road in the second test fills them itself from ExtrapolateNatalSamples.
  p.Args.Natal = {nullptr, &p.Birth, &p.Later, nullptr};
  p.Args.TransitStepDays = 1.0;
  // For an undated person this is kUndefined, and NoEventDate says so separately.
  p.Args.EventT = date.EventTime;
  p.Args.ZoneHours = 0.0;
  p.Args.NoEventDate = noDate;
  p.Args.AstroSettings = &settings;
  p.Args.PairSeries = &PlanetarySeries();
}

// Keeps the event indexes in the order found and drops the values and the sum. Comparing two
// results therefore compares which events occurred; the values are compared in the second test.
std::vector<int> Occurred(const TEvList& list, const EvaluationArgs& args) {
  std::vector<TEvInfoElementAbout> found;
  list.EvaluateAll(args, 1, &found, true);
  std::vector<int> r;
  for (const TEvInfoElementAbout& f : found) r.push_back(f.EventIndex);
  return r;
}

// Both house systems the web form chooses between, without the topocentric correction.
std::array<foundation::Settings, 2> FormSettings() {
  std::array<foundation::Settings, 2> s;
  s[0].HouseSystem = foundation::hsTopocentric;
  s[1].HouseSystem = foundation::hsEqualAsc;
  for (foundation::Settings& one : s) one.TopocentricCorrection = 0;
  return s;
}

// The sequential run comes first and serves both as the reference for the threads and as the
// source of the hit counts.
TEST(AllTypesModel, RealBirthsEvaluateOnEightThreadsAsInSequenceAndEveryTypeOccurs) {
  const std::vector<Section>& sections = Sections();
  TEvList list;
  bool existed = false;
  list.LoadFromFile(testing::WriteFile("all_types", ModelText(sections)), "", 0, existed);
  ASSERT_TRUE(existed);
  // An equal count is needed before anything is indexed: event numbers are used below as positions
  // in the section table and in hits.
  ASSERT_EQ(list.Count(), static_cast<int>(sections.size()));

  const std::vector<Birth> births = Births();
  const std::array<foundation::Settings, 2> settings = FormSettings();
  // Sized once and never grown, because a reallocation would move the persons away from the
  // addresses stored in their Args.
  std::vector<Person> persons(births.size() * settings.size());
  for (std::size_t i = 0; i < persons.size(); ++i) {
    // Each birth takes two neighbouring places, one for each house system: of the 80 persons,
    // number 7 is birth 3 with settings 1.
    Prepare(persons[i], births[i / settings.size()], list, settings[i % settings.size()]);
  }

  std::vector<std::vector<int>> sequential(persons.size()), parallel(persons.size());
  std::vector<int> hits(sections.size(), 0);
  for (std::size_t i = 0; i < persons.size(); ++i) {
    SCOPED_TRACE(i);
    // An exception ends the test here, before any thread starts. One escaping from a thread
    // function would terminate the whole program instead.
    ASSERT_NO_THROW(sequential[i] = Occurred(list, persons[i].Args));
    for (const int e : sequential[i]) {
      ++hits[static_cast<std::size_t>(e)];
      if (persons[i].Args.NoEventDate) {
        EXPECT_FALSE(sections[static_cast<std::size_t>(e)].Dated) << "event " << e;
      }
    }
  }
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      // Thread t takes persons t, t + 8, t + 16 and so on, ten of the 80 each. No two threads
      // write the same element of parallel, so no lock is needed there; the list and the pair
      // series are shared by all of them.
      for (std::size_t i = t; i < persons.size(); i += 8) parallel[i] = Occurred(list, persons[i].Args);
    });
  }
  // The results may be read only after every thread has been joined.
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(parallel, sequential);

  for (std::size_t e = 0; e < sections.size(); ++e) {
    const Section& s = sections[e];
    SCOPED_TRACE("event " + std::to_string(e) + " of type " + std::to_string(s.Type) + ": " + s.Body);
    if (s.Never != nullptr) {
      EXPECT_EQ(hits[e], 0) << s.Never;
    } else {
      // One occurrence among the 80 persons is enough. A section that stops occurring after a
      // change to the births needs new values or other births.
      EXPECT_GT(hits[e], 0);
    }
  }
}

// EvaluateAll against the plain road of the same steps: the extrapolated samples made by
// ExtrapolateNatalSamples, no house table, and each single event decided with cleared outputs by a
// decider of the caller's. The list's own road (the house table of the birth chart, one set of
// outputs for all single events, the evaluator called directly) must give the same bits.
TEST(AllTypesModel, TheListsRoadGivesThePlainRoadsBits) {
  const std::vector<Section>& sections = Sections();
  TEvList list;
  list.LoadFromFile(testing::WriteFile("all_types_plain", ModelText(sections)), "", 0);
  ASSERT_EQ(list.Count(), static_cast<int>(sections.size()));
  // Wraps the evaluator in the decider type, which makes the expander take each decision through
  // the caller's function.
  const SingleEventDecider plain = [](const SingleEvent& e, const EvaluationArgs& a, EvaluationOutputs& out) {
    return EvaluateSingleEvent(e, a, out);
  };
  const std::vector<Birth> births = Births();
  const std::array<foundation::Settings, 2> settings = FormSettings();
  for (std::size_t i = 0; i < births.size() * settings.size(); ++i) {
    SCOPED_TRACE(i);
    Person p;
    Prepare(p, births[i / settings.size()], list, settings[i % settings.size()]);
    std::vector<TEvInfoElementAbout> found;
    const double sum = list.EvaluateAll(p.Args, 1, &found, true);

    foundation::ChartRecord early, late;
    ExtrapolateNatalSamples(p.Birth, p.Later, early, late);
    // The copy keeps the transit side and the settings and replaces the natal side with all four
    // samples. The step and the birth moment are set here because Prepare does not fill them; the
    // step comes to about 1/96 day.
    EvaluationArgs args = p.Args;
    args.Natal = {&early, &p.Birth, &p.Later, &late};
    args.NatalStepDays = (p.Later.T - p.Birth.T) / DAY;
    args.BirthT = p.Birth.T;
    std::vector<TEvInfoElementAbout> want;
    double wantSum = 0;
    for (int e = 0; e < list.Count(); ++e) {
      const EventItem& item = *list.ItemPtr(e);
      // Fresh sums for each event, so nothing carries over from the one before.
      ExpansionSums sums;
      const int hits = ExpandAndEvaluateEvent(item.Definition, args, nullptr, sums, plain);
      const double value = static_cast<double>(sums.Accumulator);
      // Added in event order and for events without hits as well. Floating-point addition depends
      // on its order, so another order could change the last bits compared below.
      wantSum += item.Weight * value;
      // The secondary value is expected only for definitions of a single object; for the rest the
      // list must report kUndefined.
      const double secondary = IsSingleObjectDefinition(item.Definition, args.Config())
                                   ? static_cast<double>(sums.SumSecondary)
                                   : kUndefined;
      if (hits != 0) want.emplace_back(e, 0, value, secondary, sums.Aux1, sums.Aux2);
    }
    EXPECT_EQ(found, want);
    // Comparing the bit patterns is stricter than comparing the doubles: it tells 0.0 from -0.0
    // and accepts no rounding difference.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(sum), std::bit_cast<std::uint64_t>(wantSum));
  }
}

// The angle between two bodies is measured in the transit records whatever the sides say, but
// the objects are required on the sides given. On natal sides the records never hold the bodies,
// dated or not, and the zero distances raise the documented floating-point error; transit sides
// need an event date and are evaluated only with one.
TEST(AllTypesModel, AngleBetweenBodiesReadsTheTransitRecords) {
  // AN1 and AN3, the two sides, are left out here and appended for each list, so the two models
  // differ in nothing else. The leading line break closes the "[E0]" line.
  const std::string body = "\n_H=Mars and Jupiter square from the Sun\n_T=8\nAN2=4\nAN4=5\nAN5=90\nAN6=180\nAN7=9\nAN8=1 2\n";
  TEvList natal, transit;
  natal.LoadFromFile(testing::WriteFile("bodies_natal", "[OPTIONS]\n[E0]" + body + "AN1=0\nAN3=0\n"), "", 0);
  transit.LoadFromFile(testing::WriteFile("bodies_transit", "[OPTIONS]\n[E0]" + body + "AN1=1\nAN3=1\n"), "", 0);
  ASSERT_EQ(natal.Count(), 1);
  ASSERT_EQ(transit.Count(), 1);
  const foundation::Settings settings = FormSettings()[0];
  Birth b = Births()[4];
  for (const char* name : {"x", "x|15.3.1990"}) {
    SCOPED_TRACE(name);
    b.Name = name;
    Person p;
    Prepare(p, b, natal, settings);
    // Raised with and without an event date, since the natal list asks for no transit objects and
    // the records lack both bodies in either case.
    EXPECT_THROW(Occurred(natal, p.Args), foundation::FloatError);
  }
  Person undated, dated;
  b.Name = "x";
  Prepare(undated, b, transit, settings);
  // The cleared records would give zero distances here too, but the event is passed over without a
  // date, so the result is empty and nothing is raised.
  EXPECT_TRUE(Occurred(transit, undated.Args).empty());
  b.Name = "x|15.3.1990";
  Prepare(dated, b, transit, settings);
  // A half-circle orb around the square holds every angle.
  EXPECT_EQ(Occurred(transit, dated.Args), std::vector<int>{0});
}

}  // namespace
}  // namespace natalfit::events
