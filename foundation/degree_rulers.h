// The planet that rules a degree of the zodiac under five systems of rulership.
#pragma once

#include <array>
#include <cstdint>

namespace natalfit::foundation {

// One term of a sign: its ruler rules the degrees within the sign below End (from the previous
// term's End on).
struct DegreeTerm {
  std::uint8_t Ruler;
  std::uint8_t End;
};

using SignTerms = std::array<DegreeTerm, 5>;

// Index 0 Aries .. 11 Pisces. Rulers are the bodies 0 Sun .. 6 Saturn.
extern const std::array<std::uint8_t, 12> DomicileRulers;
extern const std::array<std::uint8_t, 12> DetrimentRulers;
extern const std::array<SignTerms, 12> TermsSystem2;
extern const std::array<SignTerms, 12> TermsSystem3;
// The rulers of the 36 faces of 10 degrees repeat this order from 0 Aries.
extern const std::array<std::uint8_t, 7> FaceRulerOrder;

// System 0 domicile, 1 detriment, 2 and 3 terms, 4 faces. Lon is reduced to [0, 360) first; a
// system outside 0..4 or a non-finite Lon gives 255.
std::uint8_t DegreeRuler(int system, double lon);

}  // namespace natalfit::foundation
