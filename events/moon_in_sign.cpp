/*
 * Follows the Moon from two position samples, treating its motion as a straight line through them.
 * VoidOfCourseTest turns each aspect row into one or two target points around the body and stops
 * at the first that PerfectsInSign accepts. MoonAspectInSign instead gathers the perfection times
 * of many bodies, sorts them, and lets the mode decide which candidates face the result sets and
 * the filter.
 */
#include "events/moon_in_sign.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "events/evaluator_helpers.h"
#include "foundation/angles.h"
#include "foundation/astro_tables.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::AspectCount;
using foundation::AspectTable;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;
using foundation::SignOf;

namespace {

double RowAngle(int k) { return AspectTable[static_cast<std::size_t>(k)].Angle; }

// The antiscia and parallel rows carry codes, not angles.
bool IsCodedRow(int k) { return RowAngle(k) >= foundation::kAngleAntiscion; }

struct Candidate {
  double Time;
  std::uint8_t Obj;
  std::uint8_t Row;
};

}  // namespace

// The fraction f has no upper limit, so the motion is carried on past the second sample as long as
// the sign lasts. With the Moon at 10 and then 22 and a fixed target at 25, the gaps are 15 and 3,
// f is 1.25 and the meeting at 25 is still in the sign.
bool PerfectsInSign(double m0, double m1, double a0, double a1) {
  if (std::fabs(AngleDiff(m0, a0)) > 30) return false;
  const double f = foundation::Interpolate(0, 1, AngleDiff(m0, a0), AngleDiff(m1, a1), 0);
  if (f < 0) return false;
  if (SignOf(ModReal(360, m0 + f * AngleDiff(m0, m1))) != SignOf(m0)) return false;
  // Degrees within the sign are compared, so a target at degree 5 of its sign is refused for a
  // Moon at degree 10.
  return ModReal(30, a0) >= ModReal(30, m0);
}

bool VoidOfCourseTest(const PointSet& aspects, double m0, double m1, double b0, double b1) {
  if (std::fabs(AngleDiff(m0, m1)) > 30) return true;
  if (aspects.Contains(1) && PerfectsInSign(m0, m1, b0, b1)) return true;
  // 180 degrees ahead and behind are the same point, so row 5 needs one test where the loop below
  // makes two.
  if (aspects.Contains(5) && PerfectsInSign(m0, m1, ModReal(360, b0 + 180), ModReal(360, b1 + 180))) return true;
  for (int k = 2; k <= AspectCount; ++k) {
    if (!aspects.Contains(k) || k == 5 || k == 19 || k == 20 || k == 22 || k == 23) continue;
    const double w = RowAngle(k);
    if (PerfectsInSign(m0, m1, ModReal(360, b0 + w), ModReal(360, b1 + w))) return true;
    if (PerfectsInSign(m0, m1, ModReal(360, b0 - w), ModReal(360, b1 - w))) return true;
  }
  return false;
}

bool MoonAspectInSign(ObjectPositions posNow, ObjectPositions posLater, std::uint8_t mode, const PointSet& objects,
                      const PointSet& aspects, const PointSet& resultObjects, const PointSet& resultAspects,
                      std::uint8_t filterSide, const ObjectFilter& filter, const foundation::ChartRecord& filterChart1,
                      const foundation::ChartRecord& filterChart2, const PositionsRecord& filterRecord1,
                      const PositionsRecord& filterRecord2, std::uint8_t& obj, std::uint8_t& aspect,
                      const foundation::Settings& settings) {
  obj = 0;
  aspect = 0;
  const double moonNow = posNow[1];
  const double moonLater = posLater[1];
  const int sign = SignOf(moonNow);
  // The end of the sign as a step fraction: sign 4 ends at 120, and the remainder makes sign 12
  // end at 0.
  const double exit = foundation::InterpolateFromAngle(0, 1, moonNow, moonLater, (sign % 12) * 30.0);

  std::vector<Candidate> candidates;
  for (int o = 0; o < foundation::kChartObjectCount; ++o) {
    const auto i = static_cast<std::size_t>(o);
    if (o == 1 || !objects.Contains(o) || posNow[i] == kUndefined || moonNow == kUndefined) continue;
    for (int k = 1; k <= AspectCount; ++k) {
      if (!aspects.Contains(k) || IsCodedRow(k)) continue;
      const double w = RowAngle(k);
      const auto consider = [&](double offset) {
        const double t = PerfectionTime(ModReal(360, posNow[i] + offset), ModReal(360, posLater[i] + offset), moonNow,
                                        moonLater);
        // A perfection exactly at the sign's end does not count.
        if (t != kUndefined && t < exit) {
          candidates.push_back({t, static_cast<std::uint8_t>(o), static_cast<std::uint8_t>(k)});
        }
      };
      consider(w);
      // For rows 1 and 5 the second offset would enter the same perfection twice.
      if (k != 1 && k != 5) consider(-w);
    }
  }
  // Equal times keep the order of object, then row, so the first and last candidates are well
  // defined.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.Time < b.Time; });

  // The outputs are written before the tests, so a rejected candidate is still reported with a
  // false result.
  const auto passes = [&](const Candidate& c) {
    obj = c.Obj;
    aspect = c.Row;
    if (!resultObjects.Contains(c.Obj) || !resultAspects.Contains(c.Row)) return false;
    return !FilterNotEmpty(filter) || FilterMatches(c.Obj, filterSide, filter, filterChart1, filterChart2,
                                                    filterRecord1, filterRecord2, 0, settings);
  };
  if (candidates.empty()) return false;
  switch (mode) {
    case 0:
      return passes(candidates.front());
    case 1:
      return passes(candidates.back());
    case 2:
      for (const Candidate& c : candidates) {
        if (passes(c)) return true;
      }
      return false;
    default:
      return false;
  }
}

}  // namespace natalfit::events
