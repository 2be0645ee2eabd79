/*
 * Reads an object filter from its token text and decides whether a chart object passes it.
 * ParseFilter fills the sets and codes; FilterMatches turns each part into one truth value and
 * joins the parts by "or", or by "and" when Combine is set. A part that was not given takes the
 * value that cannot change the join: false for "or", true for "and".
 */
#include "events/object_filter.h"

#include <algorithm>
#include <string>

namespace natalfit::events {

bool SmallSet128::Empty() const {
  return std::all_of(std::begin(Bytes), std::end(Bytes), [](std::uint8_t b) { return b == 0; });
}

namespace {

// The comma and star bound the number, so a search for 1 does not hit ",11*" or ",101*".
bool HasToken(std::string_view text, int n) {
  const std::string token = "," + std::to_string(n) + "*";
  return text.find(token) != std::string_view::npos;
}

// Gives the offset of the lowest number present, not of the first in the text: with base 200,
// ",202*,201*" gives 1. A result of 0 means either the base itself or no token at all.
int FirstToken(std::string_view text, int base, int count) {
  for (int i = 0; i < count; ++i) {
    if (HasToken(text, base + i)) return i;
  }
  return 0;
}


// The twelve cusps a part of the filter reads: the natal ones for source 0, otherwise the
// transit record of the object's own side swapped (record 3 for side 0, record 2 for side 1),
// kept as the model was trained with it.
void CuspsFor(std::uint8_t source, std::uint8_t side, const ChartRecord& natal2, const PositionsRecord& transit2,
              const PositionsRecord& transit3, foundation::ObjectValues& values) {
  if (source == 0) {
    values = natal2.Lon;
  } else {
    foundation::Real48ToDoubles(side == 1 ? transit2.Lon : transit3.Lon, values);
  }
}

}  // namespace

void ParseFilter(std::string_view text, ObjectFilter& f) {
  f = ObjectFilter{};
  text = text.substr(0, std::min<std::size_t>(text.size(), 255));
  if (text.empty()) return;
  f.HouseSource = static_cast<std::uint8_t>(FirstToken(text, 100, 50));
  f.RuledSource = static_cast<std::uint8_t>(FirstToken(text, 150, 50));
  f.Motion = static_cast<std::uint8_t>(FirstToken(text, 200, 3));
  if (HasToken(text, 210)) f.Combine = 1;
  // One number range serves three sets: 1..12 are signs, 13..24 houses and 25..36 ruled houses. So
  // ",15*" adds house 3 and ",25*" adds ruled house 1.
  for (int i = 1; i <= 12; ++i) {
    if (HasToken(text, i)) f.Signs.Add(i);
    if (HasToken(text, i + 12)) f.Houses.Add(i);
    if (HasToken(text, i + 24)) f.RuledHouses.Add(i);
  }
}

// The sources and Combine do not count, as they only qualify parts that are given.
bool FilterNotEmpty(const ObjectFilter& f) {
  return !f.Signs.Empty() || !f.Houses.Empty() || !f.RuledHouses.Empty() || f.Motion != 0;
}

bool FilterEquals(const ObjectFilter& a, const ObjectFilter& b) {
  if (a.Signs == b.Signs && a.Houses == b.Houses && a.RuledHouses == b.RuledHouses &&
      a.HouseSource == b.HouseSource && a.RuledSource == b.RuledSource && a.Motion == b.Motion &&
      a.Combine == b.Combine) {
    return true;
  }
  // Two filters without parts are equal even if their sources or Combine differ, because both pass
  // every object.
  return !FilterNotEmpty(a) && !FilterNotEmpty(b);
}

void FilterSides(const ObjectFilter& f, bool& natal, bool& transit) {
  natal = false;
  transit = false;
  // A source matters only when its set has members, since FilterMatches reads no cusps for an
  // empty set.
  if (!f.Houses.Empty()) {
    if (f.HouseSource == 0) natal = true;
    if (f.HouseSource == 1) transit = true;
  }
  if (!f.RuledHouses.Empty()) {
    if (f.RuledSource == 0) natal = true;
    if (f.RuledSource == 1) transit = true;
  }
}

bool FilterMatches(std::uint8_t obj, std::uint8_t side, const ObjectFilter& f, const ChartRecord& natalSample2,
                   const ChartRecord& natalSample3, const PositionsRecord& transitRecord2,
                   const PositionsRecord& transitRecord3, std::uint8_t coordKind, const Settings& settings) {
  if (!FilterNotEmpty(f)) return true;
  if (obj > 39 || side > 1) return false;
  const bool all = f.Combine != 0;
  const bool neutral = all;

  const double x = side == 0 ? natalSample2.Lon[obj] : Real48ToDouble(transitRecord2.Lon[obj]);
  // An undefined value is tested like any other (1e10 is sign 10, at 280 degrees), as trained
  // models saw it.
  const auto signIn = [&](double v) { return f.Signs.Has(SignOf(v)); };

  // For these kinds the sign alone decides, and houses, ruled houses and motion are not looked at.
  // A filter with no signs therefore gives the neutral value. Objects above 9 have no right
  // ascension here, so with kind 1 they are tested as undefined.
  if (coordKind == 1 || coordKind == 2) {
    double v = kUndefined;
    if (coordKind == 1) {
      if (obj <= 9) v = side == 0 ? natalSample2.RA[obj] : Real48ToDouble(transitRecord2.RA[obj]);
    } else {
      v = side == 0 ? natalSample2.Helio[obj] : Real48ToDouble(transitRecord2.Helio[obj]);
    }
    return f.Signs.Empty() ? neutral : signIn(v);
  }

  const bool signPart = f.Signs.Empty() ? neutral : signIn(x);

  bool housePart = neutral;
  if (!f.Houses.Empty()) {
    foundation::ObjectValues cusps;
    CuspsFor(f.HouseSource, side, natalSample2, transitRecord2, transitRecord3, cusps);
    // Without defined cusps the part stays neutral, as if it had not been given.
    if (CuspsDefinedValues(cusps)) housePart = f.Houses.Has(HouseOfValues(cusps, x, settings));
  }

  bool ruledPart = neutral;
  if (!f.RuledHouses.Empty()) {
    foundation::ObjectValues cusps;
    CuspsFor(f.RuledSource, side, natalSample2, transitRecord2, transitRecord3, cusps);
    if (CuspsDefinedValues(cusps)) {
      // Once the cusps are known the part must be earned: the object has to rule at least one of
      // the listed houses.
      ruledPart = false;
      for (int h = 1; h <= 12 && !ruledPart; ++h) {
        if (f.RuledHouses.Has(h)) ruledPart = HouseRulers(h, cusps).Contains(obj);
      }
    }
  }

  bool motionPart = neutral;
  if (f.Motion != 0) {
    const double later = side == 0 ? natalSample3.Lon[obj] : Real48ToDouble(transitRecord3.Lon[obj]);
    const double d = AngleDiff(x, later);
    // Direction comes from the change between the two samples; no change at all counts as direct.
    motionPart = f.Motion == 1 ? d >= 0 : f.Motion == 2 ? d < 0 : false;
  }

  if (all) return signPart && housePart && ruledPart && motionPart;
  return signPart || housePart || ruledPart || motionPart;
}

}  // namespace natalfit::events
