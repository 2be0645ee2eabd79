#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "events/object_filter.h"
#include "events/positions_record.h"
#include "events/price_param.h"
#include "events/user_wave.h"

namespace natalfit::events {
namespace {

ObjectFilter Parsed(const std::string& text) {
  ObjectFilter f{};
  ParseFilter(text, f);
  return f;
}

// ---- the filter text ----------------------------------------------------------------------------

struct FilterTextCase {
  const char* Text;
  std::vector<int> Signs, Houses, Ruled;
  int HouseSource, RuledSource, Motion, Combine;
};

class FilterText : public ::testing::TestWithParam<FilterTextCase> {};

TEST_P(FilterText, Parses) {
  const FilterTextCase& c = GetParam();
  const ObjectFilter f = Parsed(c.Text);
  // Going from 0 to 127 also catches a number stored in a wrong set or without its offset: token
  // 14 must give house 2, with sign 14 and house 14 absent.
  for (int i = 0; i < 128; ++i) {
    EXPECT_EQ(f.Signs.Has(i), std::count(c.Signs.begin(), c.Signs.end(), i) == 1) << "sign " << i;
    EXPECT_EQ(f.Houses.Has(i), std::count(c.Houses.begin(), c.Houses.end(), i) == 1) << "house " << i;
    EXPECT_EQ(f.RuledHouses.Has(i), std::count(c.Ruled.begin(), c.Ruled.end(), i) == 1) << "ruled " << i;
  }
  EXPECT_EQ(f.HouseSource, c.HouseSource);
  EXPECT_EQ(f.RuledSource, c.RuledSource);
  EXPECT_EQ(f.Motion, c.Motion);
  EXPECT_EQ(f.Combine, c.Combine);
}

// A token is a comma, digits and a star with nothing between them, so ",1 *" and ",13" give
// nothing, while text around a whole token is skipped. Signs keep their number, houses are written
// 12 higher and ruled houses 24 higher: 14 is house 2 and 36 is ruled house 12. Token 103 gives
// house source 3 and 151 gives ruled source 1.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FilterText,
    ::testing::Values(FilterTextCase{"", {}, {}, {}, 0, 0, 0, 0}, FilterTextCase{",1*", {1}, {}, {}, 0, 0, 0, 0},
                      FilterTextCase{",11*", {11}, {}, {}, 0, 0, 0, 0},
                      FilterTextCase{",3*,14*,201*", {3}, {2}, {}, 0, 0, 1, 0},
                      FilterTextCase{"x,36*y,25*", {}, {}, {12, 1}, 0, 0, 0, 0},
                      FilterTextCase{",100*,105*", {}, {}, {}, 0, 0, 0, 0},
                      FilterTextCase{",149*,103*,151*", {}, {}, {}, 3, 1, 0, 0},
                      FilterTextCase{",202*,201*,210*", {}, {}, {}, 0, 0, 1, 1},
                      FilterTextCase{",1 *,13", {}, {}, {}, 0, 0, 0, 0}));

TEST(Filter, EmptinessAndEquality) {
  EXPECT_FALSE(FilterNotEmpty(Parsed(",103*,210*")));
  EXPECT_TRUE(FilterNotEmpty(Parsed(",202*")));
  EXPECT_FALSE(FilterEquals(Parsed(""), Parsed(",1*")));
  // Filters without any condition are equal whatever their source or combine flag. Once a sign is
  // given the flag counts, but the order of the tokens does not.
  EXPECT_TRUE(FilterEquals(Parsed(""), Parsed(",210*,104*")));
  EXPECT_TRUE(FilterEquals(Parsed(",1*,210*"), Parsed(",210*,1*")));
  EXPECT_FALSE(FilterEquals(Parsed(",1*,210*"), Parsed(",1*")));
}

TEST(Filter, SidesOfTheCuspsNeeded) {
  // House source 0 needs natal cusps, 1 needs transit cusps and 2 needs neither; a source without
  // a house needs nothing. In the fifth case house 1 asks for the natal side and ruled house 1,
  // with source 1, for the transit side.
  struct Case {
    const char* Text;
    bool Natal, Transit;
  } cases[] = {{",1*", false, false},    {",13*", true, false},         {",13*,101*", false, true},
               {",13*,102*", false, false}, {",25*,151*,13*", true, true}, {",101*", false, false}};
  for (const Case& c : cases) {
    bool natal = true, transit = true;
    FilterSides(Parsed(c.Text), natal, transit);
    EXPECT_EQ(natal, c.Natal) << c.Text;
    EXPECT_EQ(transit, c.Transit) << c.Text;
  }
}

// ---- matching -----------------------------------------------------------------------------------

class FilterMatching : public ::testing::Test {
 protected:
  void SetUp() override {
    // Cleared records hold undefined positions, so a test that reads transit cusps must set them
    // itself.
    ClearPositionsRecord(t2_);
    ClearPositionsRecord(t3_);
    for (int h = 1; h <= 12; ++h) n2_.Lon[static_cast<std::size_t>(17 + h)] = 30.0 * (h - 1) + 10.0;  // house h from 10 + 30(h-1)
  }
  // By default this tests object 4 on side 0, by the longitude in n2_. Side 1 reads t2_, kind 1
  // takes right ascension and kind 2 the heliocentric longitude.
  bool Match(const std::string& text, std::uint8_t obj = 4, std::uint8_t side = 0, std::uint8_t kind = 0) {
    return FilterMatches(obj, side, Parsed(text), n2_, n3_, t2_, t3_, kind);
  }

  ChartRecord n2_, n3_;
  PositionsRecord t2_{}, t3_{};
};

TEST_F(FilterMatching, CombineAnyOrAll) {
  n2_.Lon[4] = 15.0;  // Aries, house 1
  EXPECT_TRUE(Match(",1*,22*"));        // sign holds, house 10 does not
  EXPECT_FALSE(Match(",1*,22*,210*"));  // all parts must hold
  EXPECT_TRUE(Match(",1*,13*,210*"));
  EXPECT_TRUE(Match(""));
  EXPECT_FALSE(Match(",2*"));
}

TEST_F(FilterMatching, UndefinedCuspsMakeThePartNeutral) {
  n2_.Lon[4] = 15.0;
  // Index 20 is the cusp of house 3. One undefined cusp leaves the test for house 10 undecided
  // too, although the cusp of house 10 is set.
  n2_.Lon[20] = kUndefined;
  EXPECT_FALSE(Match(",22*"));         // any: neutral is false
  EXPECT_TRUE(Match(",22*,1*,210*"));  // all: neutral is true
}

TEST_F(FilterMatching, MotionAcrossZeroIsDirect) {
  // Motion runs from n2_ to n3_ by the shorter way round: 359.9 to 0.1 is 0.2 forward, not 359.8
  // back. Equal positions count as direct.
  const struct {
    double From, To;
    bool Retrograde;
  } cases[] = {{10.0, 9.9, true}, {359.9, 0.1, false}, {0.1, 359.9, true}, {5.0, 5.0, false}};
  for (const auto& c : cases) {
    n2_.Lon[4] = c.From;
    n3_.Lon[4] = c.To;
    EXPECT_EQ(Match(",202*"), c.Retrograde) << c.From << " -> " << c.To;
    EXPECT_EQ(Match(",201*"), !c.Retrograde) << c.From << " -> " << c.To;
  }
}

TEST_F(FilterMatching, HeliocentricKindTestsOnlyTheSign) {
  // Longitude 200 lies in sign 7 and house 7 and moves back to 199, while Helio 5 lies in sign 1.
  // The first match can hold under "all" only if the sign comes from Helio and the house and
  // motion parts are left out.
  n2_.Lon[4] = 200.0;
  n2_.Helio[4] = 5.0;
  n3_.Lon[4] = 199.0;
  EXPECT_TRUE(Match(",1*,22*,201*,210*", 4, 0, 2));
  EXPECT_FALSE(Match(",1*", 4, 0, 0));
  EXPECT_FALSE(Match(",22*", 4, 0, 2));  // no signs given: the neutral value of "any"
  EXPECT_TRUE(Match(",22*,210*", 4, 0, 2));
}

TEST_F(FilterMatching, RightAscensionOfAnObjectWithoutOneFails) {
  n2_.RA[4] = 5.0;
  EXPECT_TRUE(Match(",1*", 4, 0, 1));
  EXPECT_FALSE(Match(",1*", 20, 0, 1));
}

TEST_F(FilterMatching, TransitObjectUsesItsRecordAndTheSwappedCusps) {
  t2_.Lon[4] = foundation::DoubleToReal48(45.0);
  for (int h = 1; h <= 12; ++h) {
    t2_.Lon[static_cast<std::size_t>(17 + h)] = foundation::DoubleToReal48(30.0 * (h - 1));
  }
  // Transit cusps for a transit object come from record 2: 45 lies in house 2.
  EXPECT_TRUE(Match(",14*,101*", 4, 1));
  // For a natal object they come from record 3, whose cusps are undefined: neutral.
  n2_.Lon[4] = 45.0;
  EXPECT_FALSE(Match(",14*,101*", 4, 0));
}

TEST_F(FilterMatching, OtherSidesAndObjectsFailANonEmptyFilter) {
  n2_.Lon[4] = 15.0;
  // At 15 degrees the sign holds, so side 2 alone makes this false. The empty filter below passes
  // even for an object and a side that fail any condition.
  EXPECT_FALSE(Match(",1*", 4, 2));
  EXPECT_FALSE(Match(",1*,210*", 40, 0));
  EXPECT_TRUE(Match("", 40, 7));
}

// ---- waves --------------------------------------------------------------------------------------

TEST(Wave, FormatThenParseGivesTheWaveBack) {
  UserWave w{};
  w.Mode = 1;
  w.Period = 29.530589;
  w.CoordKind = 4;
  w.Coef1 = -128;
  w.Coef2 = 127;
  w.Coef3 = 0;
  w.Coef4 = -1;
  w.Obj1 = 9;
  w.Obj2 = 39;
  w.Obj3 = 200;
  w.Obj4 = 0;
  for (int i = 0; i < 12; ++i) w.Harmonics[i] = {0.125f * static_cast<float>(i), -2.5f, static_cast<float>(i + 1)};
  UserWave back{};
  ParseWave(FormatWave(w), back);
  EXPECT_EQ(back.Mode, w.Mode);
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_NEAR(double{back.Period}, double{w.Period}, 1e-5);  // RealToStrAuto keeps 5 decimals from 1 up
  EXPECT_EQ(back.CoordKind, w.CoordKind);
  EXPECT_EQ(back.Coef1, w.Coef1);
  EXPECT_EQ(back.Coef2, w.Coef2);
  EXPECT_EQ(back.Coef4, w.Coef4);
  EXPECT_EQ(back.Obj2, w.Obj2);
  EXPECT_EQ(back.Obj3, w.Obj3);
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(float{back.Harmonics[i].A}, float{w.Harmonics[i].A}) << i;  // exact: multiples of 1/8
    EXPECT_EQ(float{back.Harmonics[i].B}, float{w.Harmonics[i].B}) << i;
    EXPECT_EQ(float{back.Harmonics[i].F}, float{w.Harmonics[i].F}) << i;
  }
}

TEST(Wave, ParseDefaultsAndSkippedFields) {
  UserWave w{};
  ParseWave("", w);
  EXPECT_EQ(double{w.Period}, 30.0);
  EXPECT_EQ(float{w.Harmonics[11].F}, 1.0f);
  EXPECT_EQ(float{w.Harmonics[11].A}, 0.0f);
  // Runs of separators count as one: the empty second field is skipped and 7 becomes the period.
  ParseWave("1\x01\x01" "7\x01x\x01", w);
  EXPECT_EQ(w.Mode, 1);
  EXPECT_EQ(double{w.Period}, 7.0);
  EXPECT_EQ(w.CoordKind, 0);
  // The literal is split after the separators because a hex escape would take a following digit
  // into itself. The eighth field is Obj1, which keeps the low byte: 300 - 256 = 44.
  ParseWave("0\x01" "30\x01" "0\x01" "1\x01" "0\x01" "0\x01" "0\x01" "300\x01", w);
  EXPECT_EQ(w.Obj1, 44);
}

TEST(Wave, Values) {
  const UserWave def = DefaultWave();
  for (double x : {0.0, 45.0, 123.4}) EXPECT_EQ(WaveValueDeg(def, x), 0.0);
  UserWave w{};
  // A weighs the sine and B, used further down, the cosine, so this wave is plain sin x.
  w.Harmonics[0] = {1.0f, 0.0f, 1.0f};
  for (double x : {0.0, 30.0, 90.0, 250.0}) {
    EXPECT_NEAR(WaveValueDeg(w, x), std::sin(x * std::numbers::pi / 180), 1e-12) << x;
  }
  UserWave t{};
  t.Mode = 1;
  t.Period = 30.0;
  t.Harmonics[0] = {0.0f, 1.0f, 1.0f};
  EXPECT_NEAR(WaveValueTime(t, 15 * DAY), -1.0, 1e-9);  // half a period
  EXPECT_NEAR(WaveValueTime(t, 30 * DAY), 1.0, 1e-9);
  t.Period = 0.0;
  EXPECT_THROW(WaveValueTime(t, 15 * DAY), foundation::FloatError);
}

TEST(Wave, EqualityAndObjects) {
  UserWave a = DefaultWave(), b = DefaultWave();
  b.Harmonics[0].A = 5.0f;
  b.Period = 99.0;
  EXPECT_TRUE(WaveEquals(a, b));  // mode 0: harmonics and period are not compared
  b.Obj2 = 3;
  EXPECT_FALSE(WaveEquals(a, b));
  a.Mode = b.Mode = 1;
  EXPECT_FALSE(WaveEquals(a, b));  // periods differ
  b.Period = a.Period;
  // Mode 1 compares the periods but not Obj2, which is still 3 in b. Mode 2 waves are unequal even
  // with equal periods.
  EXPECT_TRUE(WaveEquals(a, b));
  a.Mode = b.Mode = 2;
  EXPECT_FALSE(WaveEquals(a, b));

  UserWave w{};
  w.Coef1 = 1;
  w.Obj1 = 5;
  w.Coef2 = 0;
  w.Obj2 = 6;
  w.Coef3 = -2;
  w.Obj3 = 250;
  EXPECT_EQ(ObjectsOfWave(w), (PointSet{5}));  // Obj2 and Obj4 have coefficient 0; 250 is left out
  EXPECT_EQ(ObjectsOfWave(DefaultWave()), (PointSet{0, 1}));
}

// ---- price parameters ---------------------------------------------------------------------------

TEST(PriceParamText, ParsesWordsWithDefaults) {
  // Runs of semicolons count as one, so in "2;;5" the 5 becomes the value. A comma also works as
  // the decimal sign, words that are no numbers leave the defaults, and kind 300 wraps to 44.
  const struct {
    const char* Text;
    int Kind;
    double Value;
    int A, B;
  } cases[] = {{"", 0, 1.0, 1, 2}, {"2;;5", 2, 5.0, 1, 2}, {"1;2,5;7;-8", 1, 2.5, 7, -8}, {"x;y;z;w", 0, 1.0, 1, 2},
               {"300;0.5", 44, 0.5, 1, 2}};
  for (const auto& c : cases) {
    PriceParam p{};
    ParsePriceParam(c.Text, p);
    EXPECT_EQ(p.Kind, c.Kind) << c.Text;
    EXPECT_EQ(double{p.Value}, c.Value) << c.Text;
    EXPECT_EQ(std::int32_t{p.A}, c.A) << c.Text;
    EXPECT_EQ(std::int32_t{p.B}, c.B) << c.Text;
  }
}

TEST(PriceParamSame, ByKind) {
  // v1b differs from v1 in A and B alone, and kind 0 compares only the value. Kind 2 does the
  // reverse, and kind 3 equals nothing, not even the same contents.
  const PriceParam v1{0, 1.5, 1, 2}, v1b{0, 1.5, 9, 9}, v2{0, 2.0, 1, 2};
  EXPECT_TRUE(SamePriceParam(v1, v1b));
  EXPECT_FALSE(SamePriceParam(v1, v2));
  EXPECT_TRUE(SamePriceParam(PriceParam{2, 1.0, 3, 4}, PriceParam{2, 9.0, 3, 4}));
  EXPECT_FALSE(SamePriceParam(PriceParam{2, 1.0, 3, 4}, PriceParam{2, 1.0, 3, 5}));
  EXPECT_FALSE(SamePriceParam(PriceParam{3, 1.0, 1, 2}, PriceParam{3, 1.0, 1, 2}));
  EXPECT_FALSE(SamePriceParam(PriceParam{0, 1.0, 1, 2}, PriceParam{1, 1.0, 1, 2}));
  EXPECT_FALSE(PriceParamActive(PriceParam{3, 1.0, 1, 2}));
  EXPECT_TRUE(PriceParamActive(PriceParam{4, 1.0, 1, 2}));
}

// The undefined value 1e10 is a longitude like any other to a filter: sign 10, and 280 degrees
// for the houses.
TEST_F(FilterMatching, UndefinedValuesAreComputedWith) {
  for (int h = 1; h <= 12; ++h) {
    const double cusp = 30.0 * (h - 1) + 5.0;  // house 10 runs from 275 to 305
    n2_.Lon[static_cast<std::size_t>(17 + h)] = cusp;
    t2_.Lon[static_cast<std::size_t>(17 + h)] = foundation::DoubleToReal48(cusp);
  }
  const std::uint8_t lot = 34;  // undefined on both sides, in every coordinate
  ASSERT_EQ(n2_.Lon[lot], kUndefined);
  ASSERT_EQ(Real48ToDouble(t2_.Lon[lot]), kUndefined);
  const struct {
    const char* Text;
    std::uint8_t Side, Kind;
    bool Passes;
  } cases[] = {
      {",10*", 0, 0, true},           {",1*", 0, 0, false},          {",22*", 0, 0, true},
      {",21*,23*", 0, 0, false},      {",10*", 1, 0, true},          {",22*,101*", 1, 0, true},
      {",10*", 0, 2, true},           {",10*", 1, 2, true},          {",9*,11*", 0, 2, false},
      {",10*,22*,201*,210*", 0, 0, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Match(c.Text, lot, c.Side, c.Kind), c.Passes)
        << c.Text << " side " << int{c.Side} << " kind " << int{c.Kind};
  }
}

}  // namespace
}  // namespace natalfit::events

namespace natalfit::events {
namespace {

// ---- ruled houses -------------------------------------------------------------------------------

// Three sets of cusps, each house in its own sign, so that every source and every house has
// rulers of its own (rulers by sign: Aries Mars, Taurus Venus, Gemini Mercury, Cancer Moon, Leo Sun,
// Virgo Mercury, Libra Venus, Scorpio Pluto, Sagittarius Jupiter, Capricorn Saturn, Aquarius Uranus,
// Pisces Neptune).
//   natal sample 2:    house 1 in Cancer (Moon) ... 10 in Aries (Mars), 11 Taurus (Venus), 12 Gemini
//   transit record 2:  house 1 in Aries (Mars) ... 10 in Capricorn (Saturn), 12 in Pisces (Neptune)
//   transit record 3:  house 1 in Capricorn (Saturn) ... 8 in Leo (Sun), 10 in Libra (Venus)
class RuledHouses : public ::testing::Test {
 protected:
  void SetUp() override {
    ClearPositionsRecord(t2_);
    ClearPositionsRecord(t3_);
    for (int h = 1; h <= 12; ++h) {
      const auto cusp = static_cast<std::size_t>(17 + h);
      n2_.Lon[cusp] = ModReal(360, 105.0 + 30.0 * (h - 1));
      t2_.Lon[cusp] = foundation::DoubleToReal48(ModReal(360, 15.0 + 30.0 * (h - 1)));
      t3_.Lon[cusp] = foundation::DoubleToReal48(ModReal(360, 285.0 + 30.0 * (h - 1)));
    }
    for (std::size_t b = 0; b < 10; ++b) {
      n2_.Lon[b] = n3_.Lon[b] = 50.0;
      t2_.Lon[b] = t3_.Lon[b] = foundation::DoubleToReal48(50.0);
    }
  }
  bool Match(const std::string& text, std::uint8_t obj, std::uint8_t side) {
    ObjectFilter f{};
    ParseFilter(text, f);
    return FilterMatches(obj, side, f, n2_, n3_, t2_, t3_, 0);
  }

  ChartRecord n2_, n3_;
  PositionsRecord t2_{}, t3_{};
};

TEST_F(RuledHouses, RulersOfTheChosenHousesFromTheChosenCusps) {
  const struct {
    const char* Text;
    int Obj, Side;
    bool Passes;
  } cases[] = {
      // Natal cusps (no source token), whatever the object's side.
      {",25*", 1, 0, true},        {",25*", 4, 0, false},       {",25*", 1, 1, true},   {",25*", 4, 1, false},
      {",34*", 4, 0, true},        {",34*", 6, 0, false},       {",36*", 2, 0, true},   {",36*", 8, 0, false},
      {",29*", 9, 0, true},        {",29*", 0, 0, false},       {",26*,35*", 0, 0, true}, {",26*,35*", 3, 0, true},
      {",26*,35*", 9, 0, false},   {",150*,30*", 5, 1, true},
      // Transit cusps: record 2 for a transit object, record 3 for a natal one.
      {",25*,151*", 4, 1, true},   {",25*,151*", 1, 1, false},  {",25*,151*", 6, 0, true},
      {",25*,151*", 4, 0, false},  {",34*,151*", 6, 1, true},   {",34*,151*", 3, 0, true},
      {",34*,151*", 4, 1, false},  {",32*,152*", 9, 1, true},   {",32*,152*", 0, 0, true},
      {",32*,152*", 7, 0, false},
      // A cusp is not a ruler.
      {",25*", 18, 0, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Match(c.Text, static_cast<std::uint8_t>(c.Obj), static_cast<std::uint8_t>(c.Side)), c.Passes)
        << c.Text << " object " << c.Obj << " side " << c.Side;
  }
}

TEST_F(RuledHouses, EachTokenNamesTheRulerOfItsHouse) {
  // The one ruler of each house's sign, typed from the cusps above: natal sample 2 for a natal
  // source, transit record 2 for a transit object with a transit source.
  const int natalRuler[13] = {-1, 1, 0, 2, 3, 9, 5, 6, 7, 8, 4, 3, 2};
  const int transitRuler[13] = {-1, 4, 3, 2, 1, 0, 2, 3, 9, 5, 6, 7, 8};
  for (int h = 1; h <= 12; ++h) {
    const std::string token = "," + std::to_string(24 + h) + "*";
    for (int obj = 0; obj <= 9; ++obj) {
      const auto o = static_cast<std::uint8_t>(obj);
      EXPECT_EQ(Match(token, o, 0), obj == natalRuler[h]) << token << " object " << obj;
      EXPECT_EQ(Match(token + ",151*", o, 1), obj == transitRuler[h]) << token << " object " << obj;
    }
  }
}

TEST_F(RuledHouses, HousesAndRuledHousesTakeTheirOwnSources) {
  // Houses from the natal cusps, ruled houses from the transit ones; 110 lies in natal house 1 and
  // in house 4 of transit record 2, whose first house Mars rules.
  t2_.Lon[4] = foundation::DoubleToReal48(110.0);
  EXPECT_TRUE(Match(",13*,25*,151*,210*", 4, 1));
  EXPECT_FALSE(Match(",16*,25*,151*,210*", 4, 1));
  EXPECT_FALSE(Match(",13*,25*,210*", 4, 1));  // natal house 1 is the Moon's
  // The other way round for a natal object: houses from transit record 3 (50 lies in its house 5),
  // ruled houses from the natal cusps (Venus rules natal house 4).
  EXPECT_TRUE(Match(",17*,101*,28*,210*", 3, 0));
  EXPECT_FALSE(Match(",16*,101*,28*,210*", 3, 0));
  EXPECT_FALSE(Match(",17*,101*,25*,210*", 3, 0));
}

}  // namespace
}  // namespace natalfit::events
