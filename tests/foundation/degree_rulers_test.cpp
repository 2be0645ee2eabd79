/*
 * Checks DegreeRuler, which turns a system number from 0 to 4 and a longitude into a ruling body.
 * Hand-picked cases cover every system, then the term tables and the face order are walked edge by
 * edge to prove that neighbouring parts meet without gap or overlap. Invalid input is expected to
 * give 255.
 */
#include "foundation/degree_rulers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "foundation/chart_objects.h"

namespace natalfit::foundation {
namespace {

TEST(DegreeRuler, GivenCases) {
  struct Case { int system; double lon; int want; };
  // Longitudes are reduced to one circle first: 360 acts as 0, -30 as 330 and 366 as 6. In system
  // 4, 125 lies in face 12, and 12 % 7 = 5 picks Saturn.
  for (const Case c : {Case{0, 330, obJupiter}, {0, 0, obMars},       {0, 359.99, obJupiter}, {1, 0, obVenus},
                       {1, 300, obSun},         {2, 0, obJupiter},    {2, 6, obVenus},        {2, 5.999, obJupiter},
                       {3, 200, obVenus},       {3, 198.9, obJupiter},  {3, 204, obMars},       {3, 186, obVenus},
                       {4, 0, obMars},          {4, 10, obSun},       {4, 20, obVenus},       {4, 30, obMercury},
                       {4, 125, obSaturn},      {4, 359.99, obMars},  {4, 330, obSaturn},     {4, 340, obJupiter},
                       {0, 360, obMars},        {0, -30, obJupiter},  {2, 366, obVenus}}) {
    EXPECT_EQ(DegreeRuler(c.system, c.lon), c.want) << c.system << " " << c.lon;
  }
}

TEST(DegreeRuler, EveryTermIncludesItsLowEndAndExcludesItsHighEnd) {
  for (int system : {2, 3}) {
    const auto& table = system == 2 ? TermsSystem2 : TermsSystem3;
    for (int sign = 0; sign < 12; ++sign) {
      double low = 30.0 * sign;
      for (const DegreeTerm& term : table[sign]) {
        // End counts degrees within the sign, so the start of the sign is added. Each high then
        // becomes the next low, which tests both sides of every border.
        const double high = 30.0 * sign + term.End;
        EXPECT_EQ(DegreeRuler(system, low), term.Ruler) << system << " " << low;
        EXPECT_EQ(DegreeRuler(system, std::nextafter(high, 0.0)), term.Ruler) << system << " " << high;
        low = high;
      }
    }
  }
  for (int face = 0; face < 36; ++face) {
    // The seven rulers repeat over 36 faces of 10 degrees; as 36 is 5 * 7 + 1, the last face has
    // the same ruler as the first.
    EXPECT_EQ(DegreeRuler(4, 10.0 * face), FaceRulerOrder[face % 7]) << face;
    EXPECT_EQ(DegreeRuler(4, std::nextafter(10.0 * face + 10, 0.0)), FaceRulerOrder[face % 7]) << face;
  }
}

TEST(DegreeRuler, BadSystemOrLongitudeGives255) {
  for (const int system : {-1, 5, 255}) EXPECT_EQ(DegreeRuler(system, 10), 255) << system;
  // NaN and infinity cannot be reduced to a circle, so they get the same 255 as an unknown system.
  EXPECT_EQ(DegreeRuler(0, std::numeric_limits<double>::quiet_NaN()), 255);
  EXPECT_EQ(DegreeRuler(0, std::numeric_limits<double>::infinity()), 255);
}

}  // namespace
}  // namespace natalfit::foundation
