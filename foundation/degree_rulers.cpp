/*
 * Finds the body that rules a zodiac longitude by reading constant tables. DegreeRuler reduces the
 * longitude to one turn and splits it into a sign and a degree within that sign. Systems 0 and 1
 * need the sign alone, 2 and 3 also search the sign's row of terms by degree, and 4 ignores signs
 * and counts steps of ten degrees.
 */
#include "foundation/degree_rulers.h"

#include <cmath>

#include "foundation/angles.h"
#include "foundation/chart_objects.h"

namespace natalfit::foundation {

const std::array<std::uint8_t, 12> DomicileRulers = {obMars, obVenus,   obMercury, obMoon,   obSun,    obMercury,
                                                     obVenus, obMars,   obJupiter, obSaturn, obSaturn, obJupiter};

// Each entry is the domicile ruler of the opposite sign, six places on: Aries has Venus, the
// domicile ruler of Libra. Changing one table without the other breaks this relation.
const std::array<std::uint8_t, 12> DetrimentRulers = {obVenus, obMars,  obJupiter, obSaturn, obSaturn, obJupiter,
                                                      obMars,  obVenus, obMercury, obMoon,   obSun,    obMercury};

// In each row the End values rise and finish at 30. TermRuler depends on that order, as it takes
// the first entry whose End exceeds the degree.
const std::array<SignTerms, 12> TermsSystem2 = {{
    {{{obJupiter, 6}, {obVenus, 12}, {obMercury, 20}, {obMars, 25}, {obSaturn, 30}}},   // Aries
    {{{obVenus, 8}, {obMercury, 14}, {obJupiter, 22}, {obSaturn, 27}, {obMars, 30}}},   // Taurus
    {{{obMercury, 6}, {obJupiter, 12}, {obVenus, 17}, {obMars, 24}, {obSaturn, 30}}},   // Gemini
    {{{obMars, 7}, {obVenus, 13}, {obMercury, 19}, {obJupiter, 26}, {obSaturn, 30}}},   // Cancer
    {{{obJupiter, 6}, {obVenus, 11}, {obSaturn, 18}, {obMercury, 24}, {obMars, 30}}},   // Leo
    {{{obMercury, 7}, {obVenus, 17}, {obJupiter, 21}, {obMars, 28}, {obSaturn, 30}}},   // Virgo
    {{{obSaturn, 6}, {obMercury, 14}, {obJupiter, 21}, {obVenus, 28}, {obMars, 30}}},   // Libra
    {{{obMars, 7}, {obVenus, 11}, {obMercury, 19}, {obJupiter, 24}, {obSaturn, 30}}},   // Scorpio
    {{{obJupiter, 12}, {obVenus, 17}, {obMercury, 21}, {obSaturn, 26}, {obMars, 30}}},  // Sagittarius
    {{{obMercury, 7}, {obJupiter, 14}, {obVenus, 22}, {obSaturn, 26}, {obMars, 30}}},   // Capricorn
    {{{obMercury, 7}, {obVenus, 13}, {obJupiter, 20}, {obMars, 25}, {obSaturn, 30}}},   // Aquarius
    {{{obVenus, 12}, {obJupiter, 16}, {obMercury, 19}, {obMars, 28}, {obSaturn, 30}}},  // Pisces
}};

// Kept exactly as the trained models saw them, Venus twice in Libra included.
const std::array<SignTerms, 12> TermsSystem3 = {{
    {{{obJupiter, 6}, {obVenus, 14}, {obMercury, 21}, {obMars, 26}, {obSaturn, 30}}},  // Aries
    {{{obVenus, 8}, {obMercury, 15}, {obJupiter, 22}, {obSaturn, 26}, {obMars, 30}}},  // Taurus
    {{{obMercury, 7}, {obJupiter, 14}, {obVenus, 21}, {obSaturn, 25}, {obMars, 30}}},  // Gemini
    {{{obMars, 6}, {obJupiter, 13}, {obMercury, 20}, {obVenus, 27}, {obSaturn, 30}}},  // Cancer
    {{{obSaturn, 6}, {obMercury, 13}, {obVenus, 19}, {obJupiter, 25}, {obMars, 30}}},  // Leo
    {{{obMercury, 7}, {obVenus, 13}, {obJupiter, 18}, {obSaturn, 24}, {obMars, 30}}},  // Virgo
    {{{obSaturn, 6}, {obVenus, 11}, {obJupiter, 19}, {obVenus, 24}, {obMars, 30}}},    // Libra
    {{{obMars, 6}, {obJupiter, 14}, {obVenus, 21}, {obMercury, 27}, {obSaturn, 30}}},  // Scorpio
    {{{obJupiter, 8}, {obVenus, 14}, {obMercury, 19}, {obSaturn, 25}, {obMars, 30}}},  // Sagittarius
    {{{obVenus, 6}, {obMercury, 12}, {obJupiter, 19}, {obMars, 25}, {obSaturn, 30}}},  // Capricorn
    {{{obSaturn, 6}, {obMercury, 12}, {obVenus, 20}, {obJupiter, 25}, {obMars, 30}}},  // Aquarius
    {{{obVenus, 8}, {obJupiter, 14}, {obMercury, 20}, {obMars, 26}, {obSaturn, 30}}},  // Pisces
}};

// Seven rulers do not divide 36 faces evenly: five full cycles fill 35 faces, and the last one,
// from 350 degrees, is Mars again.
const std::array<std::uint8_t, 7> FaceRulerOrder = {obMars, obSun, obVenus, obMercury, obMoon, obSaturn, obJupiter};

namespace {

// End is exclusive: in the Aries row of TermsSystem2, degree 5.9 gives Jupiter and exactly 6 gives
// Venus. The final return answers for a degree that no End exceeds.
std::uint8_t TermRuler(const SignTerms& terms, double degree) {
  for (const DegreeTerm& t : terms) {
    if (degree < t.End) return t.Ruler;
  }
  return terms.back().Ruler;
}

}  // namespace

std::uint8_t DegreeRuler(int system, double lon) {
  // Checking the system here means that the default branch below can only be system 4. The value
  // 255 cannot be mistaken for a ruler, since those are 0..6.
  if (system < 0 || system > 4 || !std::isfinite(lon)) return 255;
  const double x = ModReal(360, lon);
  const int sign = SignOf(x);  // 1..12
  // A longitude of 95 is in sign 4, at degree 95 - 90 = 5.
  const double degree = x - 30.0 * (sign - 1);
  const auto s = static_cast<std::size_t>(sign - 1);
  switch (system) {
    case 0:
      return DomicileRulers[s];
    case 1:
      return DetrimentRulers[s];
    case 2:
      return TermRuler(TermsSystem2[s], degree);
    case 3:
      return TermRuler(TermsSystem3[s], degree);
    default: {
      // A longitude of 95 is in face 9, and 9 % 7 = 2 gives Venus. The cap keeps the face number
      // within 0..35.
      const int face = std::min(35, static_cast<int>(x / 10.0));
      return FaceRulerOrder[static_cast<std::size_t>(face % 7)];
    }
  }
}

}  // namespace natalfit::foundation
