// Arabic-part formulas, the cycle record of a chart object and the renumbering of object numbers.
//
// A formula is a byte string: 0..39 the value of that object, added with the current sign;
// 250 makes the sign +, 251 makes it - (wherever they stand); 254 opens and closes a constant in
// packed D.MMSS degrees, 253 a yearly rate in D.MMSS degrees per tropical year since 2000-01-01.
#pragma once

#include <cstdint>
#include <string_view>

#include "foundation/astro_tables.h"
#include "foundation/houses_of_points.h"
#include "foundation/point_set.h"
#include "foundation/settings.h"

namespace natalfit::foundation {

inline constexpr std::uint8_t kFormulaPlus = 250;
inline constexpr std::uint8_t kFormulaMinus = 251;
inline constexpr std::uint8_t kFormulaRate = 253;
inline constexpr std::uint8_t kFormulaConstant = 254;

// The object codes a formula uses (bytes below 250 outside constants and rates).
PointSet FormulaPoints(std::string_view formula);

// The formula's longitude in [0, 360) on the values at T (Julian centuries); undefined when an
// object it uses is undefined or is no object (a code above 39). A constant or rate whose text
// is no number adds nothing.
double EvalFormula(std::string_view formula, ChartValues values, double t);

// The cycle record of an object; for the formula point 34 the fastest period and any retrograde
// motion of the objects settings.ArabicPartFormula uses. A point outside 0..39 gives an undefined
// period.
PointCycleInfo PointCycle(int point, const Settings& settings);

// n in the current numbering: mode 1 maps the older numbering (0..59; others are dropped), any
// other mode keeps n. 255 marks a dropped number.
std::uint8_t RemapPoint(int mode, int n);
// Every member 0..200 of source renumbered; dropped numbers are left out.
PointSet RemapPointSet(int mode, const PointSet& source);

}  // namespace natalfit::foundation
