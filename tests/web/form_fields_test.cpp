#include "web/form_fields.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/numeric.h"

namespace natalfit::web {
namespace {

TEST(FormFields, ScoreToFitnessLine) {
  const struct {
    double score;
    const char* line;
  } cases[] = {
      {25.0, "Fitness (0-100 scale)=50.00%"},  {60.0, "Fitness (0-100 scale)=100.00%"},
      {1000.0, "Fitness (0-100 scale)=100.00%"}, {-10.0, "Fitness (0-100 scale)= 0.00%"},
      {-500.0, "Fitness (0-100 scale)= 0.00%"}, {0.0, "Fitness (0-100 scale)=14.29%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitnessCaption(FitnessFromScore(c.score)), c.line) << c.score;
  }
}

TEST(FormFields, ScoresThatMarkNoResultRaise) {
  for (const double s : {1e12, foundation::kUndefined, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity()}) {
    EXPECT_THROW(FitnessFromScore(s), foundation::Error) << s;
  }
}

TEST(FormFields, HouseSystemFromTheTypedLatitude) {
  const struct {
    const char* text;
    int side;
    foundation::THouseSystem system;
  } cases[] = {
      {"67.00", 0, foundation::hsTopocentric}, {"67.00", 1, foundation::hsTopocentric},
      {"67.01", 0, foundation::hsEqualAsc},    {"67.01", 1, foundation::hsEqualAsc},
      {"40.43", 0, foundation::hsTopocentric}, {"70", 1, foundation::hsEqualAsc},
  };
  for (const auto& c : cases) {
    const double latitude = ReadCoordinateText(c.text, c.side);
    EXPECT_EQ(HouseSystemForLatitude(latitude), c.system) << c.text << " side " << c.side;
    const foundation::Settings s = RequestSettings(latitude);
    EXPECT_EQ(s.HouseSystem, c.system);
    EXPECT_EQ(s.TopocentricCorrection, 0);
    EXPECT_EQ(s.DeltaTMode, 1);  // every other setting keeps its built-in default
    foundation::Settings others = s;
    others.HouseSystem = foundation::hsPlacidus;
    EXPECT_EQ(others, foundation::kDefaultSettings);
  }
}

TEST(FormFields, TimeTextWithAmPm) {
  // Tolerance 1e-12 h: the values are short decimals through one parse and one subtraction.
  const struct {
    const char* text;
    bool pm;
    double packed;
  } cases[] = {
      {"14:30", false, 2.30},  {"14:30", true, 14.30}, {"12:15", false, 0.15},  {"12:15", true, 12.15},
      {"9:5", false, 9.5},     {"9:5", true, 21.5},    {"9:30:15", false, 0.0}, {"9:30:15", true, 12.0},
      {" 9 : 30 ", false, 9.30}, {"", true, 12.0},     {"9,30", false, 9.30},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(ReadTimeText(c.text, c.pm), c.packed, 1e-12) << '"' << c.text << "\" pm " << c.pm;
  }
}

TEST(FormFields, WholeNumbersAndTheirDefaults) {
  EXPECT_EQ(ReadWholeNumber("1991", kDefaultYear), 1991);
  EXPECT_EQ(ReadWholeNumber(" 1991 ", kDefaultYear), 1991);
  EXPECT_EQ(ReadWholeNumber("-44", kDefaultYear), -44);
  for (const char* bad : {"", "abc", "19x1", "1991.5", "99999999999"}) {
    EXPECT_EQ(ReadWholeNumber(bad, kDefaultYear), 2006) << bad;
    EXPECT_EQ(ReadWholeNumber(bad, kDefaultDay), 1) << bad;
  }
}

TEST(FormFields, CoordinatesReadAndShown) {
  // Tolerance 1e-12: short decimals through one parse.
  EXPECT_NEAR(ReadCoordinateText("40.43", 0), 40.43, 1e-12);
  EXPECT_NEAR(ReadCoordinateText(" 40:43", 1), -40.43, 1e-12);
  EXPECT_NEAR(ReadCoordinateText("74,00", 1), -74.0, 1e-12);
  EXPECT_EQ(ReadCoordinateText("north", 1), 0.0);

  const struct {
    double x;
    const char* text;
    int side;
  } cases[] = {{40.4251, "40.4251", 0}, {-74.0023, "74.0023", 1}, {-4.0, "4.0000", 1},
               {0.0, "0.0000", 1},      {5.3, "5.3000", 0},       {123.45678, "123.4568", 0}};
  for (const auto& c : cases) {
    const ShownCoordinate shown = ShowCoordinateText(c.x);
    EXPECT_EQ(shown.Text, c.text) << c.x;
    EXPECT_EQ(shown.SideIndex, c.side) << c.x;
  }
}

TEST(FormFields, ClockOfANewForm) {
  const struct {
    int hour, minute;
    const char* text;
    int pm;
  } cases[] = {{0, 5, "12:05", 0}, {8, 5, "8:05", 0}, {12, 5, "12:05", 1}, {14, 30, "2:30", 1},
               {23, 59, "11:59", 1}, {9, 10, "9:10", 0}};
  for (const auto& c : cases) {
    const ClockText clock = InitialClockText(c.hour, c.minute);
    EXPECT_EQ(clock.Text, c.text) << c.hour << ':' << c.minute;
    EXPECT_EQ(clock.PmIndex, c.pm) << c.hour << ':' << c.minute;
  }
}

TEST(FormFields, BirthDataThatCannotBeScored) {
  foundation::PersonRecord good;
  good.Year = 1991;
  good.Month = 7;
  good.Day = 4;
  good.Latitude = 90.0;
  good.Longitude = -180.0;
  good.Zone = 15.0;
  EXPECT_NO_THROW(CheckBirthData(good));

  const auto with = [&](auto change) {
    foundation::PersonRecord p = good;
    change(p);
    return p;
  };
  const foundation::PersonRecord bad[] = {
      with([](auto& p) { p.Year = 70000; }),       with([](auto& p) { p.Year = -32769; }),
      with([](auto& p) { p.Month = 0; }),          with([](auto& p) { p.Day = 40000; }),
      with([](auto& p) { p.Latitude = 90.01; }),   with([](auto& p) { p.Latitude = -89.99; }),
      with([](auto& p) { p.Longitude = 180.01; }), with([](auto& p) { p.Zone = -15.01; }),
      with([](auto& p) { p.Zone = 1e300; }),
  };
  for (const auto& p : bad) EXPECT_THROW(CheckBirthData(p), foundation::Error);
  EXPECT_NO_THROW(CheckBirthData(with([](auto& p) { p.Year = 32767; })));
  EXPECT_NO_THROW(CheckBirthData(with([](auto& p) { p.Year = -32768; })));
}

}  // namespace
}  // namespace natalfit::web
