/*
 * Searches a chart for named aspect figures, each stored as a list of angular offsets from an
 * anchor longitude. FindFigure places the offsets around the anchor, collects the objects near
 * each point through a FigureSearch, and then weighs the pairs between successive points. A link
 * holds when its summed weight is not zero, so strength is both result and test and must be
 * cleared between links. The anchor is a plain longitude that the caller chooses; nothing here
 * checks that an object stands there.
 */
#include "events/aspect_figures.h"

#include <cmath>

#include "events/evaluator_helpers.h"
#include "foundation/angles.h"
#include "foundation/numeric.h"

namespace natalfit::events {

using foundation::AngleDist;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;

namespace {

constexpr AspectFigure Row(const char* upper, const char* name, const char* shortName, std::uint8_t count, std::uint8_t oneWay,
                 std::array<double, 5> angles) {
  AspectFigure f;
  f.NameUpper = foundation::ShortString<35>(upper);
  f.Name = foundation::ShortString<35>(name);
  f.ShortName = foundation::ShortString<25>(shortName);
  f.PointCount = count;
  f.OneWay = oneWay;
  f.Angles = angles;
  return f;
}

// The search state: the positions, the partner set, the orb and the running strength.
class FigureSearch {
 public:
  FigureSearch(std::span<const double, foundation::kChartObjectCount> positions, const PointSet& objects, double orb,
               const foundation::Settings& settings)
      : positions_(positions), objects_(objects), orb_(orb), settings_(settings) {}

  // The usable objects within the orb of the point x.
  PointSet ObjectsNearPoint(double x) const {
    PointSet s;
    for (int i = 0; i < foundation::kChartObjectCount; ++i) {
      if (Usable(i) && AngleDist(positions_[Slot(i)] - x) <= orb_) s.Include(i);
    }
    return s;
  }

  // Adds the weight of every pair (i of s1, j of s2, i != j) whose distance is within the orb of
  // angle; a term whose weight cannot be computed adds 1.
  void PairAspectStrength(const PointSet& s1, const PointSet& s2, double angle) {
    // Adds to strength without clearing it, so the caller decides which links are summed together.
    for (int i = 0; i < foundation::kChartObjectCount; ++i) {
      if (!s1.Contains(i) || !Usable(i)) continue;
      for (int j = 0; j < foundation::kChartObjectCount; ++j) {
        if (j == i || !s2.Contains(j) || !Usable(j)) continue;
        const double d = AngleDist(positions_[Slot(i)] - positions_[Slot(j)]);
        // Being near both points is not enough; the two objects must also keep the angle between
        // themselves. With orb 3, objects at 117.5 and 242.5 are near 120 and 240, but stand 125
        // apart, 5 off, and do not count.
        if (std::fabs(d - angle) > orb_) continue;
        try {
          strength += OrbWeight(settings_.OrbCurve, orb_, 0, settings_.OrbCurveWidth, d - angle, settings_);
        } catch (const foundation::FloatError&) {
          // The pair is within the orb, so it must still count as a link even without a weight.
          strength += 1.0;
        }
      }
    }
  }

  long double strength = 0;

 private:
  static std::size_t Slot(int i) { return static_cast<std::size_t>(i); }
  bool Usable(int i) const { return objects_.Contains(i) && positions_[Slot(i)] != kUndefined; }

  std::span<const double, foundation::kChartObjectCount> positions_;
  const PointSet& objects_;
  double orb_;
  const foundation::Settings& settings_;
};

}  // namespace

constinit const std::array<AspectFigure, kAspectFigureCount> AspectFigures = {
    Row("GRAND TRINE", "Grand Trine", "gr trine", 2, 1, {120, 240}),
    Row("GRAND SQUARE", "Grand Square", "gr sqr", 3, 1, {90, 180, 270}),
    Row("MYSTIC RECTANGLE", "Mystic Rectangle", "mystic r", 3, 0, {60, 180, 240}),
    Row("KITE", "Kite", "Kite", 3, 1, {120, 180, 240}),
    Row("T SQUARE", "T Square", "T Square", 2, 1, {90, 270}),
    Row("THE FINGER OF GOD", "Finger of God", "Finger of God 150-150-6", 2, 1, {150, 210}),
    Row("120-60-180", "120-60-180", "120-60-180", 2, 0, {60, 240}),
    // The stored link 240 exceeds every folded distance, so small orbs never find this row.
    Row("60-60-120", "60-60-120", "", 2, 1, {60, 300}),
    Row("GRAND QUINTILE", "Grand Quintile", "gr quintile", 4, 1, {72, 144, 216, 288}),
    Row("GRAND SEXTILE", "Grand Sextile", "gr sextile", 5, 1, {60, 120, 180, 240, 300}),
};

bool FindFigure(const AspectFigure& figure, std::span<const double, foundation::kChartObjectCount> positions,
                const PointSet& objects, double p, double orb, long double& strength,
                const foundation::Settings& settings) {
  FigureSearch s(positions, objects, orb, settings);
  const auto& a = figure.Angles;
  // Angles has five entries; the cap keeps the index in point within them.
  const int count = figure.PointCount > 5 ? 5 : figure.PointCount;
  strength = 0;
  if (count < 2) return false;
  // k counts from 1 and dir -1 mirrors the figure. With p 350 and offset 120 the point is 110
  // forwards and 230 backwards.
  const auto point = [&](int k, double dir) { return ModReal(360, p + dir * a[static_cast<std::size_t>(k - 1)]); };

  if (figure.OneWay == 1) {
    PointSet prev = s.ObjectsNearPoint(point(1, 1));
    PointSet next = s.ObjectsNearPoint(point(2, 1));
    s.PairAspectStrength(prev, next, a[1] - a[0]);
    bool found = s.strength != 0;
    for (int k = 3; k <= count && found; ++k) {
      // Cleared so that a nonzero value speaks for this link alone; a broken link thus ends the
      // loop with strength 0.
      s.strength = 0;
      prev = next;
      next = s.ObjectsNearPoint(point(k, 1));
      s.PairAspectStrength(prev, next, a[static_cast<std::size_t>(k - 1)] - a[static_cast<std::size_t>(k - 2)]);
      found = s.strength != 0;
    }
    strength = s.strength;
    return found;
  }
  if (figure.OneWay != 0) return false;

  // Two-point figures are not cleared between directions, so both add up; three-point figures
  // return on the first direction that completes, and otherwise reach the second with strength 0.
  for (const double dir : {1.0, -1.0}) {
    const PointSet n1 = s.ObjectsNearPoint(point(1, dir));
    const PointSet n2 = s.ObjectsNearPoint(point(2, dir));
    s.PairAspectStrength(n1, n2, a[1] - a[0]);
    if (s.strength != 0 && count == 3) {
      s.strength = 0;
      const PointSet n3 = s.ObjectsNearPoint(point(3, dir));
      s.PairAspectStrength(n2, n3, a[2] - a[1]);
      if (s.strength != 0) {
        strength = s.strength;
        return true;
      }
    }
  }
  strength = s.strength;
  return s.strength != 0;
}

}  // namespace natalfit::events
