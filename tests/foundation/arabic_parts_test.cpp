/*
 * Checks formulas coded as bytes, where a byte is an object number, a sign or a marker around a
 * text constant, together with the points they use, the cycle derived from those points and the
 * renumbering of older point numbers. Evaluation and point collection both have to track whether a
 * marker is open, since the same byte is an object outside and text inside. Bytes builds the
 * formulas because code 0 is a valid object and would end a C string.
 */
#include "foundation/arabic_parts.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::foundation {
namespace {

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (const int c : codes) s += static_cast<char>(c);
  return s;
}

ObjectValues SunMoonMercury(double sun, double moon, double mercury) {
  // All other objects stay undefined, so a formula that names one of them has no result.
  ObjectValues v = UndefinedValues<kChartObjectCount>();
  v[obSun] = sun;
  v[obMoon] = moon;
  v[obMercury] = mercury;
  return v;
}

TEST(EvalFormula, SumsObjectsConstantsAndRates) {
  const ObjectValues values = SunMoonMercury(10, 100, 20);
  const double t2000 = DateToT(2000, 1, 1, 0);
  const double one_year = TropicalYear * DAY;
  struct Case { std::string formula; double t; double want; };
  // Code 251 subtracts what follows: 10 - 100 = -90, reduced to 270. Digits after the point are
  // minutes, so 10.30 adds 10.5 and gives 20.5. Between 253 markers stands a yearly rate counted
  // from 2000: 1.30 after one year gives 10 + 1.5 = 11.5.
  const Case cases[] = {
      {std::string(kDefaultArabicPartFormula), 0, 90},
      {Bytes({0, 251, 1}), 0, 270},  // reduced into [0, 360)
      {Bytes({0, 254, '1', '0', '.', '3', '0', 254}), 0, 20.5},
      {Bytes({0, 254, '1', '0', ',', '3', '0', 254}), 0, 20.5},
      {Bytes({0, 254, '1', '0', 251, '.', '3', '0', 254}), 0, 359.5},  // the sign byte acts inside a constant
      {Bytes({0, 254, 'a', 'b', 254}), 0, 10},                           // no number: adds nothing
      {Bytes({0, 253, '1', '.', '3', '0', 253}), t2000 + one_year, 11.5},
      {Bytes({0, 251, 253, '1', 253}), t2000 + 2 * one_year, 8},
      {Bytes({0, 253, '1', 253}), t2000, 10},
      {"", 0, 0},
      {Bytes({1, 3}), 0, kUndefined},  // Venus is undefined
      {Bytes({0, 45}), 0, kUndefined},  // 45 is no object
      {Bytes({0, 252}), 0, kUndefined},
      {Bytes({0, 254, 45, 254}), 0, 10},  // inside a constant it is text
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(EvalFormula(c.formula, values, c.t), c.want, 1e-9) << testing::PrintToString(c.formula);
  }
  EXPECT_EQ(EvalFormula(kDefaultArabicPartFormula, SunMoonMercury(10, 100, kUndefined), 0), kUndefined);
}

TEST(FormulaPoints, ObjectCodesOutsideTexts) {
  EXPECT_EQ(FormulaPoints(kDefaultArabicPartFormula), (PointSet{0, 1, 2}));
  // 45 is collected although EvalFormula finds no object for it, while 230 is dropped.
  EXPECT_EQ(FormulaPoints(Bytes({5, 254, '1', '2', 254, 7, 253, 9, 253, 45, 230})), (PointSet{5, 7, 45}));
  EXPECT_EQ(FormulaPoints(Bytes({254, 5, 253, 6, 254, 7})), (PointSet{6}));  // one flag for both markers
}

TEST(PointCycle, RowsAndTheFormulaPoint) {
  // The formula point borrows from its members: the period comes from one object and the
  // retrograde flag from another.
  const PointCycleInfo moon_formula = PointCycle(obFormulaPart, kDefaultSettings);
  EXPECT_EQ(moon_formula.Period, 0.0007480263257681514);  // exact: the Moon's row
  EXPECT_EQ(moon_formula.MayRetrograde, 1);                // Mercury's
  EXPECT_EQ(moon_formula.Kind, 3);

  Settings sun_only = kDefaultSettings;
  // The length must be given, since a view made from the pointer alone would stop at the zero byte
  // and be empty, which is the next case.
  sun_only.ArabicPartFormula = std::string_view("\x00", 1);
  EXPECT_EQ(PointCycle(obFormulaPart, sun_only).Period, PointCycles[obSun].Period);
  EXPECT_EQ(PointCycle(obFormulaPart, sun_only).MayRetrograde, 0);
  Settings constant_only = kDefaultSettings;
  constant_only.ArabicPartFormula = "";
  EXPECT_EQ(PointCycle(obFormulaPart, constant_only).Period, 9.99315537255);

  EXPECT_EQ(PointCycle(obJupiter, kDefaultSettings).Period, PointCycles[obJupiter].Period);
  for (const int bad : {-1, 40, 255}) EXPECT_EQ(PointCycle(bad, kDefaultSettings).Period, kUndefined) << bad;
}

TEST(RemapPoint, OlderNumbering) {
  struct Case { int mode; int n; int want; };
  // In mode 1, 35 to 59 move down by 20 and 0 to 14 stay; 255 marks a number without a
  // counterpart.
  for (const Case c : {Case{1, 40, 20}, {1, 20, 255}, {1, 5, 5}, {1, 14, 14}, {1, 15, 255}, {1, 35, 15},
                       {1, 59, 39}, {1, 60, 255}, {1, 255, 255}, {0, 77, 77}, {0, 20, 20}, {2, 20, 20}}) {
    EXPECT_EQ(RemapPoint(c.mode, c.n), c.want) << c.mode << " " << c.n;
  }
  // Members that map to 255 are dropped, here 20, 60 and 200.
  EXPECT_EQ(RemapPointSet(1, PointSet{5, 20, 40, 59, 60, 200}), (PointSet{5, 20, 39}));
  EXPECT_EQ(RemapPointSet(0, PointSet{5, 200, 201, 207}), (PointSet{5, 200}));
}

}  // namespace
}  // namespace natalfit::foundation
