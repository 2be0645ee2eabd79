/*
 * Evaluates Arabic part formulas, byte strings that mix operators, point numbers and numbers
 * written as text between paired delimiters. EvalFormula sums the signed terms and reduces the
 * total to one turn, while FormulaPoints collects just the points, from which PointCycle derives
 * the cycle of the formula part. RemapPoint and RemapPointSet translate point numbers, with 255 as
 * the answer for a number that has no counterpart.
 */
#include "foundation/arabic_parts.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "foundation/angles.h"
#include "foundation/constants.h"
#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"

namespace natalfit::foundation {

PointSet FormulaPoints(std::string_view formula) {
  PointSet points;
  bool in_text = false;
  for (const char ch : formula) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == kFormulaRate || c == kFormulaConstant) {
      // Bytes between delimiters belong to a number's text and must not be taken for point
      // numbers.
      in_text = !in_text;
    } else if (c < kFormulaPlus && !in_text) {
      points.Include(c);
    }
  }
  return points;
}

double EvalFormula(std::string_view formula, ChartValues values, double t) {
  double sum = 0;
  double sign = 1;
  bool in_constant = false;
  bool in_rate = false;
  std::string constant;
  std::string rate;
  for (const char ch : formula) {
    const auto c = static_cast<std::uint8_t>(ch);
    if (c == kFormulaPlus) {
      // The sign stays in force until the next operator byte, so it also covers a constant or rate
      // that follows.
      sign = 1;
    } else if (c == kFormulaMinus) {
      sign = -1;
    } else if (c == kFormulaConstant) {
      // The first delimiter opens the text and the second closes it and adds the term. Text that
      // cannot be read adds nothing.
      in_constant = !in_constant;
      if (!in_constant) {
        double v = 0;
        if (StrToRealComma(constant, v)) sum += sign * DegMinToDecimal(v);
        constant.clear();
      }
    } else if (c == kFormulaRate) {
      in_rate = !in_rate;
      if (!in_rate) {
        double v = 0;
        if (StrToRealComma(rate, v)) {
          // The divisor is a tropical year in the unit of t, so the rate counts once for each year
          // since the start of 2000: ten years later it adds ten times its value, and earlier
          // moments reverse its sign.
          sum += DegMinToDecimal(v) * sign * (t - DateToT(2000, 1, 1, 0)) / (TropicalYear * DAY);
        }
        rate.clear();
      }
    } else if (in_constant || in_rate) {
      if (in_constant) constant += ch;
      if (in_rate) rate += ch;
    } else {
      if (c >= kChartObjectCount) return kUndefined;
      const double value = values[c];
      // One undefined point makes the whole result undefined; adding the marker as a number would
      // give a plausible but false angle.
      if (value == kUndefined) return kUndefined;
      sum += sign * value;
    }
  }
  // Tested here because ModReal would raise on a non-finite sum.
  if (!std::isfinite(sum)) return kUndefined;
  return ModReal(360, sum);
}

PointCycleInfo PointCycle(int point, const Settings& settings) {
  if (point < 0 || point >= kChartObjectCount) return PointCycleInfo{kUndefined, 0, 0};
  // A copy, so the changes below leave the shared table alone.
  PointCycleInfo info = PointCycles[static_cast<std::size_t>(point)];
  if (point == obFormulaPart) {
    const PointSet used = FormulaPoints(settings.ArabicPartFormula);
    // Starting value for the minimum: the period of the formula part is the shortest among its
    // points and this number.
    info.Period = 9.99315537255;
    info.MayRetrograde = 0;
    for (int i = 0; i < kChartObjectCount; ++i) {
      if (!used.Contains(i)) continue;
      const PointCycleInfo& c = PointCycles[static_cast<std::size_t>(i)];
      info.Period = std::min(info.Period, c.Period);
      if (c.MayRetrograde == 1) info.MayRetrograde = 1;
    }
  }
  return info;
}

std::uint8_t RemapPoint(int mode, int n) {
  if (n < 0 || n > 255) return 255;
  if (mode != 1) return static_cast<std::uint8_t>(n);
  if (n < 0 || n >= static_cast<int>(PointNumberMap.size())) return 255;
  return PointNumberMap[static_cast<std::size_t>(n)];
}

PointSet RemapPointSet(int mode, const PointSet& source) {
  PointSet target;
  for (int i = 0; i <= 200; ++i) {
    if (!source.Contains(i)) continue;
    const std::uint8_t r = RemapPoint(mode, i);
    // Drops numbers without a counterpart or beyond what the set can hold. Sources that map to the
    // same number merge into one member.
    if (r != 255 && r <= PointSet::kMaxMember) target.Include(r);
  }
  return target;
}

}  // namespace natalfit::foundation
