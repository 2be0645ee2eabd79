/*
 * Evaluates whole event models against natal charts, first with a tiny model on hand-made
 * longitudes and then with a generated model on computed charts. A model file is written and
 * loaded into a list, each person's two charts are wrapped in evaluation arguments, and
 * EvaluateAll returns a weighted sum and fills a list of found events. The threaded test shares
 * one loaded list between eight threads and expects exactly the results of a sequential pass.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <thread>
#include <vector>

#include "ephemeris/chart_engine.h"
#include "events/event_model_list.h"
#include "events/positions_record.h"
#include "tests/events/ini_fixture.h"
#include "tests/fixtures/event_model_writer.h"

namespace natalfit::events {
namespace {

using testing::WriteFile;

// One person's two natal charts and four cleared transit records.
struct PersonSamples {
  ChartRecord Birth, Later;
  std::array<PositionsRecord, 4> Transit;

  // The result points into this object, so the samples must outlive it and stay where they are.
  // Only the two computed charts are supplied; natal slots 0 and 3 are null.
  EvaluationArgs Args() const {
    EvaluationArgs a;
    a.Natal = {nullptr, &Birth, &Later, nullptr};
    for (std::size_t k = 0; k < 4; ++k) a.Transit[k] = &Transit[k];
    a.TransitStepDays = 1.0;
    a.NoEventDate = true;
    return a;
  }
};

std::vector<int> Indexes(const std::vector<TEvInfoElementAbout>& found) {
  std::vector<int> r;
  for (const TEvInfoElementAbout& f : found) r.push_back(f.EventIndex);
  return r;
}

// Hand-made charts: the Sun at 15 (Aries), the Moon at 100 (Cancer), moving on.
class SmallModel : public ::testing::Test {
 protected:
  SmallModel() {
    p_.Birth.T = 0.8;
    p_.Later.T = 0.8 + DAY / 96;
    for (ChartRecord* c : {&p_.Birth, &p_.Later}) {
      c->ComputeFlags[0] = 1;
      c->ComputeFlags[1] = 1;
    }
    p_.Birth.Lon[0] = 15.0;
    p_.Later.Lon[0] = 15.01;
    p_.Birth.Lon[1] = 100.0;
    p_.Later.Lon[1] = 100.13;
    // NoTitle has no "_H" and takes no item, so the indexes are 0 for the Sun in sign 1, 1 for the
    // Moon in sign 2 and 2 for Lights. Signs span 30 degrees: 15 falls in sign 1 and 100 in sign
    // 4, so items 0 and 2 occur and item 1 does not.
    const auto path = WriteFile("model",
                                "[OPTIONS]\n"
                                "[SunAries]\n_H=Sun in Aries\n_T=0\nP0=0\nP1=0\nP3=1\nWEIGHT=2\n"
                                "[NoTitle]\n_T=0\nP0=0\nP1=1\nP3=4\n"
                                "[MoonTaurus]\n_H=Moon in Taurus\n_T=0\nP0=0\nP1=1\nP3=2\n"
                                "[Lights]\n_H=Sun or Moon in Aries or Cancer\n_T=0\nP0=0\nP1=0 1\nP3=1 4\nWEIGHT=0\n");
    list_.LoadFromFile(path, "", 0);
  }
  PersonSamples p_;
  TEvList list_;
};

TEST_F(SmallModel, FoundEventsAndWeightedSum) {
  ASSERT_EQ(list_.Count(), 3);
  std::vector<TEvInfoElementAbout> found;
  // Item 0 adds 1 * 2 and Lights adds 2 * 0, so the sum is 2 although two events are found.
  EXPECT_EQ(list_.EvaluateAll(p_.Args(), 0, &found, true), 2.0);
  EXPECT_EQ(Indexes(found), (std::vector<int>{0, 2}));
  EXPECT_EQ(found[0].Value, 1.0);
  EXPECT_EQ(found[1].Value, 2.0);  // both lights
  EXPECT_EQ(found[0].Tag, 0);
}

TEST_F(SmallModel, WeightZeroIsEvaluatedOnlyForAFoundList) {
  EXPECT_EQ(list_.EvaluateAll(p_.Args(), 0, nullptr, false), 2.0);
  // The entry with index 9 is there beforehand to show that passing false appends to the list,
  // where true empties it first.
  std::vector<TEvInfoElementAbout> found = {TEvInfoElementAbout(9, 0, 1, 1, 0, 0)};
  list_.EvaluateAll(p_.Args(), 0, &found, false);
  EXPECT_EQ(Indexes(found), (std::vector<int>{9, 0, 2}));
}

TEST_F(SmallModel, SecondaryValueIsUndefinedUnlessOneObjectPerRole) {
  // Placements never count as single-object definitions, whatever their object set holds.
  std::vector<TEvInfoElementAbout> found;
  list_.EvaluateAll(p_.Args(), 1, &found, true);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].SecondaryValue, kUndefined);
  EXPECT_EQ(found[1].SecondaryValue, kUndefined);
  EXPECT_EQ(found[1].Value, 2.0);  // the accumulator: one per hit of a counting type
}

TEST_F(SmallModel, UndefinedBirthValuesStayUndefinedAndDoNotOccur) {
  // Without a Sun longitude, item 0 cannot occur, and Lights drops from two hits to one through
  // the Moon alone.
  p_.Birth.Lon[0] = kUndefined;
  p_.Later.Lon[0] = kUndefined;
  std::vector<TEvInfoElementAbout> found;
  list_.EvaluateAll(p_.Args(), 0, &found, true);
  ASSERT_EQ(Indexes(found), (std::vector<int>{2}));
  EXPECT_EQ(found[0].Value, 1.0);
}

// ---- one model, many persons, many threads --------------------------------------------------------

TEST(EventModelThreads, EightThreadsGiveTheSequentialResults) {
  TEvList list;
  list.LoadFromFile(WriteFile("generated", fixtures::GeneratedEventModel(200)), "", 0);
  ASSERT_EQ(list.Count(), 200);
  PointSet first, second;
  list.GetRequiredObjects(first, second);

  constexpr int kPersons = 24;
  std::vector<PersonSamples> persons(kPersons);
  for (int i = 0; i < kPersons; ++i) {
    PersonSamples& p = persons[static_cast<std::size_t>(i)];
    p.Birth.Person.Latitude = -40 + 3.5 * i;
    p.Birth.Person.Longitude = -120 + 10 * i;
    // The flags must be set before the copy below, so that both charts compute every object the
    // model needs.
    foundation::SetComputeFlags(p.Birth, first, second);
    p.Birth.T = 0.3 + 0.031 * i;
    p.Later = p.Birth;
    p.Later.T = p.Birth.T + DAY / 96;
    for (ChartRecord* c : {&p.Birth, &p.Later}) {
      ephemeris::CalculateChartWithMotion(*c, ephemeris::kCivilFromDate, ephemeris::kTwoInstants, kDefaultSettings);
    }
  }

  struct Result {
    double Sum = 0;
    std::vector<TEvInfoElementAbout> Found;
  };
  std::vector<Result> sequential(kPersons), parallel(kPersons);
  for (int i = 0; i < kPersons; ++i) {
    Result& r = sequential[static_cast<std::size_t>(i)];
    r.Sum = list.EvaluateAll(persons[static_cast<std::size_t>(i)].Args(), 0, &r.Found, true);
  }
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    // t is captured by value because the loop changes it while threads run. Thread t takes persons
    // t, t + 8 and t + 16, so no two threads write the same Result and no lock is needed; the list
    // itself is shared.
    threads.emplace_back([&, t] {
      for (int i = t; i < kPersons; i += 8) {
        Result& r = parallel[static_cast<std::size_t>(i)];
        r.Sum = list.EvaluateAll(persons[static_cast<std::size_t>(i)].Args(), 0, &r.Found, true);
      }
    });
  }
  for (std::thread& th : threads) th.join();

  std::size_t occurred = 0;
  for (int i = 0; i < kPersons; ++i) {
    SCOPED_TRACE(i);
    const auto k = static_cast<std::size_t>(i);
    // The sums are compared for exact equality, without a tolerance: both passes do the same
    // arithmetic in the same order for a given person.
    EXPECT_EQ(parallel[k].Sum, sequential[k].Sum);
    EXPECT_EQ(parallel[k].Found, sequential[k].Found);
    occurred += sequential[k].Found.size();
  }
  // The comparison means something only when events occur, and not all of them.
  EXPECT_GT(occurred, 0u);
  EXPECT_LT(occurred, static_cast<std::size_t>(kPersons) * 200);
}

}  // namespace
}  // namespace natalfit::events
