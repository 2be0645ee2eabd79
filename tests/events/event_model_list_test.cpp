/*
 * Checks TEvList and ExtrapolateNatalSamples from the outside. The loading tests write a small INI
 * text to a temporary file, load it into a list and compare items, options and return value, so
 * the section order in each text matters. Later tests build lists and chart records in memory:
 * they check list clearing and object sets, then the two natal samples continued from a birth
 * chart and one a quarter of an hour later, and finally the time steps that EvaluateAll accepts.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "events/event_model_list.h"
#include "foundation/angles.h"
#include "tests/events/ini_fixture.h"

namespace natalfit::events {
namespace {

using testing::TempFile;
using testing::WriteFile;

// Keeps list order, so comparing the result with a literal vector checks the number of items and
// their order at once.
std::vector<std::string> Titles(const TEvList& list) {
  std::vector<std::string> r;
  for (const EventItem& item : list.Items) r.push_back(item.Title);
  return r;
}

// ---- loading ------------------------------------------------------------------------------------

TEST(EventModelLoad, OptionsInTheMiddleAndARejectedSectionKeepFileOrder) {
  // B has no "_H": it is no event, takes no item and no network input, so C is item 1.
  const auto path = WriteFile("model",
                              "[A]\n_H=first\n_T=0\nP1=0\n"
                              "[B]\n_T=0\nP1=1\n"
                              "[OPTIONS]\nNObjMod=0\nHEADER=Demo\nSTYLE=3\nUserI2=7\nViru_CountGroups=2\n"
                              "[C]\n_H=second\n_T=1\nV1=2\nWEIGHT=2,5\n");
  TEvList list;
  bool existed = false;
  // The return value is the index of the last section, not an item count: four sections, with
  // [OPTIONS] and the rejected [B] included, give 3 although only two items are stored.
  EXPECT_EQ(list.LoadFromFile(path, "", 0, existed), 3);
  EXPECT_TRUE(existed);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(list.Items[0].Weight, 1.0);  // absent WEIGHT
  // The file writes the weight as "2,5", so a decimal comma must be read like a point.
  EXPECT_EQ(list.Items[1].Weight, 2.5);
  EXPECT_EQ(list.Items[1].Definition.EventType(), etMotion);
  EXPECT_EQ(list.Items[0].OrbProp, kUndefined);
  EXPECT_EQ(list.Header, "Demo");
  EXPECT_EQ(list.Style, 3);
  // The text sets neither CycType nor MaxRange; both expected values are the defaults for absent
  // keys.
  EXPECT_EQ(list.CycType, 1);
  EXPECT_EQ(list.MaxRange, 1.0);
  EXPECT_EQ(list.UserI2, 7);
  EXPECT_EQ(list.GroupCount, 2);
  // A new list starts with "All Events" here. Loading an [OPTIONS] section without Viru_Headers
  // replaces that with an empty string, even though the group count is 2.
  EXPECT_EQ(list.GroupHeaders, "");
}

TEST(EventModelLoad, HeaderIsKeptWholeAndGroupStringsAreCutTo255) {
  const std::string longText(300, 'h');
  const auto path = WriteFile("model", "[OPTIONS]\nHEADER=" + longText + "\nViru_Headers=" + longText + "\n");
  TEvList list;
  list.LoadFromFile(path, "", 0);
  EXPECT_EQ(list.Header, longText);
  EXPECT_EQ(list.GroupHeaders, longText.substr(0, 255));
}

TEST(EventModelLoad, EveryItemHasUvl1SetAndKeepsItsBytes) {
  const auto path = WriteFile("model", "[A]\n_H=a\n_T=0\nP0=1\n[B]\n_H=b\n_T=17\nFPB2=3\nFPB3=4\n");
  TEvList list;
  list.LoadFromFile(path, "", 0);
  ASSERT_EQ(list.Count(), 2);
  for (const EventItem& item : list.Items) EXPECT_EQ(item.Definition.Header().UVL1, 1);
  // B omits FPB1, whose default is the buffer's current byte: A's P0.
  EXPECT_EQ(list.Items[1].Definition.View<NextBodyAheadView>().FPB1, 1);
  EXPECT_EQ(list.Items[0].Extra2, 100);
}

TEST(EventModelLoad, MaxCountCountsTheOptionsSection) {
  const auto path = WriteFile("model", "[OPTIONS]\n[A]\n_H=a\n_T=0\n[B]\n_H=b\n_T=0\n[C]\n_H=c\n_T=0\n");
  TEvList list;
  // The limit of 2 is used up by [OPTIONS] and [A], so b and c are not loaded. The return value
  // ignores the limit: four sections still give 3.
  EXPECT_EQ(list.LoadFromFile(path, "", 2), 3);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"a"}));
}

// The prefix applies to the options section too, which is found as [XOPTIONS]. Matching is
// case-sensitive: [xc] is left out along with [b].
TEST(EventModelLoad, PrefixSelectsSections) {
  const auto path = WriteFile("model", "[XOPTIONS]\nHEADER=x\n[Xa]\n_H=a\n_T=0\n[b]\n_H=b\n_T=0\n[xc]\n_H=c\n_T=0\n");
  TEvList list;
  list.LoadFromFile(path, "X", 0);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"a"}));
  EXPECT_EQ(list.Header, "x");
}

TEST(EventModelLoad, SecondFileAppends) {
  const auto a = WriteFile("model", "[A]\n_H=a\n_T=0\n");
  const auto b = WriteFile("model", "[B]\n_H=b\n_T=0\n");
  TEvList list;
  list.LoadFromFile(a, "", 0);
  // The result describes only the file just read, whose single section gives 0, while the items
  // join those already in the list and FileName moves on to the second file.
  EXPECT_EQ(list.LoadFromFile(b, "", 0), 0);
  EXPECT_EQ(Titles(list), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(list.FileName, b);
}

TEST(EventModelLoad, MissingFileIsAnEmptyModelNamedAfterTheFile) {
  const auto path = TempFile("Absent.NN2");
  TEvList list;
  // Starts as true so that the check below proves the call wrote false.
  bool existed = true;
  EXPECT_EQ(list.LoadFromFile(path, "", 0, existed), -1);
  EXPECT_FALSE(existed);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Header, path.filename().string());
  EXPECT_EQ(list.GroupCount, 0);
  EXPECT_EQ(list.MaxRange, 1.0);
}

TEST(EventModelLoad, ExistingUnreadableFileRaises) {
  // A directory exists but cannot be read as a file, which separates a read failure, which throws,
  // from a missing file, which yields an empty model.
  const auto dir = TempFile("model_dir");
  std::filesystem::create_directory(dir);
  TEvList list;
  EXPECT_THROW(list.LoadFromFile(dir, "", 0), foundation::IoError);
}

TEST(EventModelList, ExtractFileNameTakesEitherSeparator) {
  EXPECT_EQ(ExtractFileName("C:\\models\\Vodex.NN2"), "Vodex.NN2");
  EXPECT_EQ(ExtractFileName("/srv/data/Vodex.NN2"), "Vodex.NN2");
  EXPECT_EQ(ExtractFileName("a/b\\c"), "c");
  EXPECT_EQ(ExtractFileName("plain"), "plain");
}

TEST(EventModelList, GroupsAndClear) {
  TEvList list;
  EXPECT_EQ(list.GroupHeaders, "All Events");
  EventDefinition d;
  EventHeader h{};
  h.GrInd = 4;
  d.SetView(h);
  list.Add(d, "t", 1.0, kUndefined, kUndefined, 2.7);
  list.ResetGroups();
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{list.Items[0].Definition.Header().GrInd}, 0);
  list.Header = "h";
  list.Clear();
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(list.Header, "");
  EXPECT_EQ(list.GroupWeights, "");
  EXPECT_EQ(list.GroupCount, 1);
  EventItem item;
  // The two accessors treat a bad index differently: GetItem throws, ItemPtr returns null.
  EXPECT_THROW(list.GetItem(0, item), foundation::Error);
  EXPECT_EQ(list.ItemPtr(-1), nullptr);
}

TEST(EventModelList, RequiredObjectsAreTheUnionOverItems) {
  const auto path = WriteFile("model", "[A]\n_H=a\n_T=0\nP0=0\nP1=0 4\n[B]\n_H=b\n_T=1\nV0=1\nV1=2\n");
  TEvList list;
  list.LoadFromFile(path, "", 0);
  PointSet first, second;
  list.GetRequiredObjects(first, second);
  // 18 must be in the first set although no key in the text lists it. The 2 given by B belongs to
  // the second set alone.
  EXPECT_TRUE(first.Contains(0) && first.Contains(4) && first.Contains(18));
  EXPECT_FALSE(first.Contains(2));
  EXPECT_EQ(second, (PointSet{2}));
}

// ---- extrapolated natal samples -----------------------------------------------------------------

TEST(EventModelSamples, ExtrapolatedFifteenMinutesBeforeAndThirtyAfter) {
  // One step is DAY / 96, a quarter of an hour. Angles move along the shorter arc and wrap: 359 to
  // 1 is +2, so one step back gives 357 and two steps forward give 3. RA from 1 to 359 is -2,
  // giving 3 and 357. Latitude is continued linearly without wrapping.
  ChartRecord birth, later;
  birth.T = 0.75;
  later.T = 0.75 + DAY / 96;
  birth.Lon[0] = 359;
  later.Lon[0] = 1;
  birth.Lon[35] = 10;
  later.Lon[35] = 12;
  birth.Lat[1] = 4.5;
  later.Lat[1] = 4.0;
  birth.RA[2] = 1;
  later.RA[2] = 359;
  birth.Helio[3] = 100;
  later.Helio[3] = 101;
  later.Lon[5] = 20;        // undefined at birth: stays undefined
  birth.Helio[30] = 50;     // above the bodies: copied, not continued
  later.Helio[30] = 60;
  birth.Decl[0] = -3;       // every other value is the birth chart's
  birth.Speed[0] = 1.01;
  ChartRecord early, late;
  ExtrapolateNatalSamples(birth, later, early, late);
  const double tol = 1e-12;  // degrees
  EXPECT_NEAR(early.T, birth.T - DAY / 96, 1e-15);  // centuries
  EXPECT_NEAR(late.T, birth.T + 2 * DAY / 96, 1e-15);
  EXPECT_NEAR(early.Lon[0], 357, tol);
  EXPECT_NEAR(late.Lon[0], 3, tol);
  EXPECT_NEAR(early.Lon[35], 8, tol);
  EXPECT_NEAR(late.Lon[35], 14, tol);
  EXPECT_NEAR(early.Lat[1], 5.0, tol);
  EXPECT_NEAR(late.Lat[1], 3.5, tol);
  EXPECT_NEAR(early.RA[2], 3, tol);
  EXPECT_NEAR(late.RA[2], 357, tol);
  EXPECT_NEAR(early.Helio[3], 99, tol);
  EXPECT_NEAR(late.Helio[3], 102, tol);
  EXPECT_EQ(early.Lon[5], kUndefined);
  EXPECT_EQ(late.Lon[5], kUndefined);
  // Set in neither input: a new ChartRecord starts with undefined values, and they must stay so.
  EXPECT_EQ(early.Lat[0], kUndefined);
  EXPECT_EQ(late.Helio[30], 50);
  EXPECT_EQ(early.Decl[0], -3);
  EXPECT_EQ(late.Speed[0], 1.01);
}

// Every continued angle has the bits of the interpolation from the birth value (at 0) through
// the later one (at 1) to -1 and 2 steps, over angles of every size and either order.
TEST(EventModelSamples, ContinuedAnglesHaveTheBitsOfTheInterpolation) {
  // The fixed seed makes each run use the same angles. Every call to next advances this state, so
  // adding or reordering calls changes all later values.
  std::uint64_t state = 12345;
  const auto next = [&] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    // Dropping 11 of 64 bits leaves 53, as many as a double holds exactly; scaling by 2^-53 gives
    // a value from 0 up to but not including 1.
    return static_cast<double>(state >> 11) * 0x1p-53;
  };
  // Comparing bit patterns is stricter than ==, which would accept 0.0 for -0.0.
  const auto bits = [](double x) { return std::bit_cast<std::uint64_t>(x); };
  for (int round = 0; round < 200; ++round) {
    ChartRecord birth, later;
    later.T = birth.T + DAY / 96;
    for (std::size_t i = 0; i < foundation::kChartObjectCount; ++i) {
      birth.Lon[i] = next() * 360;
      // Every third round puts the later longitude within 5e-10 degrees of the birth value, to
      // exercise tiny differences. The other rounds range from -180 to 540, so unnormalized input
      // is covered as well.
      later.Lon[i] = round % 3 == 0 ? birth.Lon[i] + (next() - 0.5) * 1e-9 : next() * 720 - 180;
    }
    for (std::size_t b = 0; b < foundation::kBodyCount; ++b) {
      birth.RA[b] = next() * 360;
      later.RA[b] = next() * 360;
      birth.Helio[b] = next() * 360;
      later.Helio[b] = birth.Helio[b] + next() * 2;
    }
    ChartRecord early, late;
    ExtrapolateNatalSamples(birth, later, early, late);
    const auto check = [&](double y0, double y1, double e, double l) {
      EXPECT_EQ(bits(e), bits(foundation::InterpolateToAngle(y0, y1, 0.0, 1.0, -1.0))) << y0 << " " << y1;
      EXPECT_EQ(bits(l), bits(foundation::InterpolateToAngle(y0, y1, 0.0, 1.0, 2.0))) << y0 << " " << y1;
    };
    for (std::size_t i = 0; i < foundation::kChartObjectCount; ++i) check(birth.Lon[i], later.Lon[i], early.Lon[i], late.Lon[i]);
    for (std::size_t b = 0; b < foundation::kBodyCount; ++b) {
      check(birth.RA[b], later.RA[b], early.RA[b], late.RA[b]);
      check(birth.Helio[b], later.Helio[b], early.Helio[b], late.Helio[b]);
    }
  }
}

TEST(EventModelSamples, LongitudeThatCannotBeContinuedBecomesUndefined) {
  ChartRecord birth, later;
  later.T = birth.T + DAY / 96;
  // An infinite birth value has no usable difference to the later one. The result must be
  // kUndefined in both samples, not NaN or an exception.
  birth.Lon[2] = std::numeric_limits<double>::infinity();
  later.Lon[2] = 3;
  ChartRecord early, late;
  ExtrapolateNatalSamples(birth, later, early, late);
  EXPECT_EQ(early.Lon[2], kUndefined);
  EXPECT_EQ(late.Lon[2], kUndefined);
}

TEST(EventModelEvaluate, StepsMustBePositive) {
  TEvList list;
  ChartRecord birth, later;
  PositionsRecord t;
  EvaluationArgs args;
  // Only the two middle natal samples are given. The last call below succeeds, so the null outer
  // ones are not what makes the earlier calls throw.
  args.Natal = {nullptr, &birth, &later, nullptr};
  args.Transit = {&t, &t, &t, &t};
  args.TransitStepDays = 1;
  // Each step is made zero while the other is positive, so each throw has one cause. The list is
  // empty, which means the steps are checked even when there is nothing to evaluate.
  later.T = birth.T;
  EXPECT_THROW(list.EvaluateAll(args, 0, nullptr, false), foundation::Error);
  later.T = birth.T + DAY / 96;
  args.TransitStepDays = 0;
  EXPECT_THROW(list.EvaluateAll(args, 0, nullptr, false), foundation::Error);
  args.TransitStepDays = 1;
  EXPECT_EQ(list.EvaluateAll(args, 0, nullptr, false), 0.0);
}

}  // namespace
}  // namespace natalfit::events
