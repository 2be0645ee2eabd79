// Decisions of the types about signs, houses, their rulers and the relations of objects at one
// moment: the next body ahead, intercepted signs, mutual receptions by sign and by house, the
// relations of a house ruler, harmonic clusters, dignities, shared signs and houses, and the
// ruler of an object's degree.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "events/evaluator_state.h"
#include "events/object_filter.h"
#include "foundation/angles.h"
#include "foundation/aspect_tests.h"
#include "foundation/astro_tables.h"
#include "foundation/chart_record.h"
#include "foundation/degree_rulers.h"
#include "foundation/houses_of_points.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::kChartObjectCount;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::ObjectValues;
using foundation::PointSet;
using foundation::RulerSets;
using foundation::SignOf;

namespace {

constexpr int kBodies = 10;

// The sentinel is matched exactly, so this test must come before any arithmetic on the value.
bool Defined(double x) { return x != kUndefined; }

// The 40 longitudes of sample k of a side: natal sample k for side 0, transit record k for
// side 1; none for any other side.
std::optional<ObjectValues> SideLongitudes(const TEvaluator& ev, std::uint8_t side, int k) {
  // k must be 1 to 4, since the record accessors do not check it. Transit values are widened to
  // doubles so that callers handle both sides alike.
  ObjectValues v;
  if (side == 0) {
    v = ev.Args.NatalSample(k).Lon;
  } else if (side == 1) {
    foundation::Real48ToDoubles(ev.Args.TransitRecord(k).Lon, v);
  } else {
    return std::nullopt;
  }
  return v;
}

// The value of a chart object in an array of 40; none for a number beyond the array.
std::optional<double> At(const ObjectValues& v, int obj) {
  if (obj < 0 || obj >= kChartObjectCount) return std::nullopt;
  return v[static_cast<std::size_t>(obj)];
}

// The defined value of obj in the kind at sample k of a side; none when the side, kind or
// object reads nothing or the value is undefined.
std::optional<double> DefinedValue(const TEvaluator& ev, std::uint8_t side, int k, std::uint8_t kind, int obj) {
  const std::optional<double> x = ev.Value(side, k, kind, obj);
  if (!x || !Defined(*x)) return std::nullopt;
  return x;
}

// "Cusp" h is object 17 + h for any house number whose slot the chart has (0 and 13..22 read
// the objects beside the cusps); beyond the 40 slots nothing is read.
bool IsHouse(int h) { return h >= 0 && foundation::obCusp1 + h - 1 < kChartObjectCount; }

// The house is not checked here: callers first pass it through IsHouse or use 1 to 12.
double Cusp(const ObjectValues& v, int house) { return v[static_cast<std::size_t>(foundation::obCusp1 + house - 1)]; }

// The longitude must be defined, because its sign is used as the table index without a check.
const PointSet& RulersOfSign(double lon) { return RulerSets[static_cast<std::size_t>(SignOf(lon))]; }

// Relation 3 of the relation type: some pair of bodies, one ruling each house, is in an aspect
// of the set within the orb.
bool RulersInAspect(const SeRelation& f, const ObjectValues& planets, const ObjectValues& cusps,
                    const PointSet& rulers) {
  if (f.RS7 == f.RS2 || !IsHouse(f.RS7)) return false;
  const double second = Cusp(cusps, f.RS7);
  if (!Defined(second)) return false;
  const PointSet& rulers2 = RulersOfSign(second);
  // Each unordered pair is visited once, so both assignments are tested: rulers {2} and rulers2
  // {4} match the first clause at i = 2, k = 4, and the swapped sets match the second. A body
  // ruling both houses is never paired with itself.
  for (int i = 0; i < kBodies - 1; ++i) {
    for (int k = i + 1; k < kBodies; ++k) {
      const bool pair = (rulers.Contains(i) && rulers2.Contains(k)) || (rulers2.Contains(i) && rulers.Contains(k));
      const double p = planets[static_cast<std::size_t>(i)];
      const double q = planets[static_cast<std::size_t>(k)];
      if (pair && Defined(p) && Defined(q) && foundation::HasAspect(f.RS8, f.RS9, p, q)) return true;
    }
  }
  return false;
}

}  // namespace

// Finds the body at the smallest positive distance ahead of FPB2 and holds when it is FPB3. An
// expected object numbered 10 or more cannot match, since the search covers only the bodies.
bool EvaluateNextBodyAhead(TEvaluator& ev) {
  const SeNextBodyAhead* pf = ev.Fields<SeNextBodyAhead>();
  if (pf == nullptr) return false;
  const SeNextBodyAhead f = *pf;
  const std::optional<ObjectValues> lon = SideLongitudes(ev, f.FPB1, 2);
  if (!lon) return false;
  const std::optional<double> x = At(*lon, f.FPB2);
  const std::optional<double> expected = At(*lon, f.FPB3);
  if (!x || !expected || !Defined(*x) || !Defined(*expected)) return false;
  // Only a strictly nearer body replaces the bound, so of two at the same distance the lower
  // number stays.
  double nearest = 10000.0;
  int ahead = -1;
  for (int j = 0; j < kBodies; ++j) {
    const double y = (*lon)[static_cast<std::size_t>(j)];
    if (j == f.FPB2 || !Defined(y)) continue;
    const double d = AngleDiff(*x, y);
    // From 350, a body at 5 is 15 ahead and one at 340 is 10 behind; one at exactly 350 is passed
    // over.
    if (d > 0 && d < nearest) {
      nearest = d;
      ahead = j;
    }
  }
  return ahead >= 0 && ahead == f.FPB3;
}

// IPL4 = 0 asks whether the object's sign is on neither cusp of its house, IPL4 = 1 whether a
// wanted house holds an intercepted sign. Object and cusps may come from different sides.
bool EvaluateIntercepted(TEvaluator& ev) {
  const SeIntercepted* pf = ev.Fields<SeIntercepted>();
  if (pf == nullptr) return false;
  const SeIntercepted f = *pf;
  const std::optional<ObjectValues> cusps = SideLongitudes(ev, f.IPL3, 2);
  if (!cusps || !foundation::CuspsDefinedValues(*cusps)) return false;
  if (f.IPL4 == 0) {
    const std::optional<double> lon = DefinedValue(ev, f.IPL1, 2, ckLongitude, f.IPL2);
    if (!lon) return false;
    const int h = foundation::HouseOfValues(*cusps, *lon, ev.Args.Config());
    if (h == 0) return false;
    // House 12 ends at cusp 1. With cusps at 25 and 65 the cusp signs are 1 and 3, so an object at
    // 40, in sign 2, is intercepted.
    const int next = h == 12 ? 1 : h + 1;
    const int s = SignOf(*lon);
    return s != SignOf(Cusp(*cusps, h)) && s != SignOf(Cusp(*cusps, next));
  }
  if (f.IPL4 == 1) {
    for (int h = 1; h <= 12; ++h) {
      if (f.IPL5.Contains(h) && foundation::HasInterceptedSign(*cusps, h)) return true;
    }
  }
  return false;
}

// Holds when each object stands in a sign the other rules. If both fields name one object, this
// comes down to that object standing in a sign it rules itself.
bool EvaluateSignRuler(TEvaluator& ev) {
  const SeSignRuler* pf = ev.Fields<SeSignRuler>();
  if (pf == nullptr) return false;
  const SeSignRuler f = *pf;
  const std::optional<double> a = DefinedValue(ev, f.ZR1, 2, ckLongitude, f.ZR2);
  const std::optional<double> b = DefinedValue(ev, f.ZR1, 2, ckLongitude, f.ZR3);
  if (!a || !b) return false;
  return RulersOfSign(*a).Contains(f.ZR3) && RulersOfSign(*b).Contains(f.ZR2);
}

// The exchange is by house: a ruler of the sign on cusp HR2 must stand in house HR3, and a ruler
// of the sign on cusp HR3 in house HR2.
bool EvaluateHouseRuler(TEvaluator& ev) {
  const SeHouseRuler* pf = ev.Fields<SeHouseRuler>();
  if (pf == nullptr) return false;
  const SeHouseRuler f = *pf;
  const std::optional<ObjectValues> lon = SideLongitudes(ev, f.HR1, 2);
  if (!lon || !IsHouse(f.HR2) || !IsHouse(f.HR3)) return false;
  const double cuspA = Cusp(*lon, f.HR2);
  const double cuspB = Cusp(*lon, f.HR3);
  if (!Defined(cuspA) || !Defined(cuspB)) return false;
  const PointSet& rulersA = RulersOfSign(cuspA);
  const PointSet& rulersB = RulersOfSign(cuspB);
  PointSet inA;
  PointSet inB;
  for (int j = 0; j < kBodies; ++j) {
    const double x = (*lon)[static_cast<std::size_t>(j)];
    if (!Defined(x)) continue;
    const int h = foundation::HouseOfValues(*lon, x, ev.Args.Config());
    if (h == f.HR2) inA.Include(j);
    if (h == f.HR3) inB.Include(j);
  }
  // One ruler in place is enough for each house. If body 4 rules HR2 and stands in HR3 while body
  // 2 does the reverse, both intersections are filled.
  return !(rulersA * inB).Empty() && !(rulersB * inA).Empty();
}

// Takes the rulers of the sign on cusp RS2 and, except for relation 3, tests them one by one. One
// ruler that meets the relation is enough, and rulers without a longitude are skipped.
bool EvaluateRelation(TEvaluator& ev) {
  const SeRelation* pf = ev.Fields<SeRelation>();
  if (pf == nullptr) return false;
  const SeRelation f = *pf;
  const foundation::Settings& settings = ev.Args.Config();
  const std::optional<ObjectValues> planets = SideLongitudes(ev, f.RS1, 2);
  // Any cusp side but 0 reads the transit record.
  const std::optional<ObjectValues> cusps = SideLongitudes(ev, f.RS1A == 0 ? 0 : 1, 2);
  if (!planets || !cusps || !IsHouse(f.RS2)) return false;
  const double x = Cusp(*cusps, f.RS2);
  if (!Defined(x)) return false;
  const PointSet& rulers = RulersOfSign(x);

  // Relation 3 pairs the rulers of two houses, so it cannot be tested ruler by ruler; this loop
  // only makes sure that there is one.
  if (f.RS3 == 3) {
    for (int j = 0; j < kBodies; ++j) {
      if (rulers.Contains(j)) return RulersInAspect(f, *planets, *cusps, rulers);
    }
    return false;
  }
  std::optional<ObjectValues> later;
  if (f.RS3 == 2) {
    later = SideLongitudes(ev, f.RS1, 3);
    if (!later) return false;
  }
  for (int j = 0; j < kBodies; ++j) {
    if (!rulers.Contains(j)) continue;
    const double p = (*planets)[static_cast<std::size_t>(j)];
    if (!Defined(p)) continue;
    switch (f.RS3) {
      case 0:
        if (f.RS4.Contains(SignOf(p))) return true;
        break;
      case 1: {
        const int h = foundation::HouseOfValues(*cusps, p, settings);
        if (f.RS5.Contains(h)) {
          // The reported event names the one house found in place of the whole wanted set.
          std::get<SeRelation>(ev.Out.OutEvent.Fields).RS5 = PointSet{h};
          return true;
        }
        break;
      }
      case 2: {
        // Bodies 0 and 1 never satisfy the motion relation. The break leaves only the switch, so
        // the next ruler is still tried.
        if (j < 2) break;
        const double q = (*later)[static_cast<std::size_t>(j)];
        if (!Defined(q)) break;
        // Motion is the change from sample 2 to sample 3: 359.5 to 0.2 gives +0.7, which is
        // forward. A body that did not move matches neither direction.
        const double m = AngleDiff(p, q);
        if (f.RS6 == 0 ? m > 0 : m < 0) return true;
        break;
      }
      case 4:
        if (foundation::EssentialDignity(j, p) == f.RS10) return true;
        break;
      case 5:
        if (foundation::HouseDignity(j, *cusps, p, settings) == f.RS10) return true;
        break;
      case 6:
        if (foundation::SignWithoutCusp(*cusps, p)) return true;
        break;
      default:
        return false;
    }
  }
  return false;
}

bool EvaluateHarmonicCluster(TEvaluator& ev) {
  const SeHarmonicCluster* pf = ev.Fields<SeHarmonicCluster>();
  if (pf == nullptr) return false;
  const SeHarmonicCluster f = *pf;
  // This check must stay ahead of the unconditional dereference below, since SideLongitudes
  // returns nothing for other sides.
  if (f.IS1 > 1) return false;
  ObjectValues v = foundation::UndefinedValues<kChartObjectCount>();
  if (f.IS7 == 0) {
    v = *SideLongitudes(ev, f.IS1, 2);
  } else if (f.IS7 == 1) {
    // What is not filled here stays undefined and drops out of the cluster, the Moon and the cusps
    // among them.
    for (int j = 0; j < kBodies; ++j) {
      if (j == foundation::obMoon) continue;
      v[static_cast<std::size_t>(j)] = *ev.Value(f.IS1, 2, ckHelioLongitude, j);
    }
  }
  // The members of the set with a value, in the harmonic.
  std::array<double, kChartObjectCount> members{};
  std::size_t count = 0;
  for (int j = 0; j < kChartObjectCount; ++j) {
    const double x = v[static_cast<std::size_t>(j)];
    // Positions that differ by a multiple of 360 / IS2 fall together: with IS2 = 4, longitudes 10
    // and 100 both become 40.
    if (f.IS3.Contains(j) && Defined(x)) members[count++] = ModReal(360, f.IS2 * x);
  }
  // The width is measured in the harmonic: IS5 = 8 accepts less than 4 degrees either side of the
  // centre, which for IS2 = 4 is 1 degree of plain longitude.
  const double halfWidth = f.IS5 / 2;
  const auto near = [&](double p) {
    int n = 0;
    for (std::size_t i = 0; i < count; ++i) {
      if (std::fabs(AngleDiff(p, members[i])) < halfWidth) ++n;
    }
    return n;
  };
  // A given centre is tested alone. Otherwise centres 0.0 to 359.9 are tried in tenths of a degree
  // until one gathers IS4 members.
  if (Defined(f.IS6)) return near(f.IS6) >= f.IS4;
  for (int k = 0; k < 3600; ++k) {
    if (near(k / 10.0) >= f.IS4) return true;
  }
  return false;
}

bool EvaluateDignity(TEvaluator& ev) {
  const SeDignity* pf = ev.Fields<SeDignity>();
  if (pf == nullptr) return false;
  const SeDignity f = *pf;
  const std::optional<ObjectValues> lon = SideLongitudes(ev, f.PD1, 2);
  if (!lon) return false;
  const std::optional<double> x = At(*lon, f.PD4);
  if (!x || !Defined(*x)) return false;
  if (f.PD2 == 0) return foundation::EssentialDignity(f.PD4, *x) == f.PD3;
  if (f.PD2 == 1) return foundation::HouseDignity(f.PD4, *lon, *x, ev.Args.Config()) == f.PD3;
  return false;
}

// Each object must pass its own filter, and an empty filter lets it through. Only then are the two
// placed by sign, house or sidereal sign, as ZA7 selects.
bool EvaluateSharedSignHouse(TEvaluator& ev) {
  const SeSharedSignHouse* pf = ev.Fields<SeSharedSignHouse>();
  if (pf == nullptr) return false;
  const SeSharedSignHouse f = *pf;
  const EvaluationArgs& args = ev.Args;
  const foundation::Settings& settings = args.Config();
  const auto passes = [&](std::uint8_t obj, std::uint8_t side, const ObjectFilter& filter) {
    return !FilterNotEmpty(filter) || FilterMatches(obj, side, filter, args.NatalSample(2), args.NatalSample(3),
                                                    args.TransitRecord(2), args.TransitRecord(3), 0, settings);
  };
  if (!passes(f.ZA2, f.ZA1, f.ZA3) || !passes(f.ZA5, f.ZA4, f.ZA6)) return false;
  const std::optional<double> a = DefinedValue(ev, f.ZA1, 2, ckLongitude, f.ZA2);
  const std::optional<double> b = DefinedValue(ev, f.ZA4, 2, ckLongitude, f.ZA5);
  if (!a || !b) return false;
  int w1 = 0;
  int w2 = 0;
  switch (f.ZA7) {
    case 0:
      w1 = SignOf(*a);
      w2 = SignOf(*b);
      break;
    case 1: {
      // Both objects are placed in the houses of one chart, that of ZA8, whatever sides they come
      // from.
      const std::optional<ObjectValues> cusps = SideLongitudes(ev, f.ZA8, 2);
      if (!cusps || !foundation::CuspsDefinedValues(*cusps)) return false;
      w1 = foundation::HouseOfValues(*cusps, *a, settings);
      w2 = foundation::HouseOfValues(*cusps, *b, settings);
      break;
    }
    case 2:
      // The sidereal sign depends on the moment, so each object takes that of its own side: birth
      // for side 0, the event otherwise.
      w1 = foundation::SiderealSignOf(*a, f.ZA1 == 0 ? args.BirthT : args.EventT, settings);
      w2 = foundation::SiderealSignOf(*b, f.ZA4 == 0 ? args.BirthT : args.EventT, settings);
      break;
    default:
      return false;
  }
  // The offset runs from the second object to the first, 0 to 11; adding 60, a multiple of 12,
  // keeps % from seeing a negative number. Places 2 and 11 give 51 % 12 = 3.
  return (w1 - w2 + 60) % 12 == f.ZA9;
}

bool EvaluateDegreeRuler(TEvaluator& ev) {
  const SeDegreeRuler* pf = ev.Fields<SeDegreeRuler>();
  if (pf == nullptr) return false;
  const SeDegreeRuler f = *pf;
  std::uint8_t kind;
  switch (f.U_R_6) {
    case 0: kind = ckLongitude; break;
    case 1: kind = ckHelioLongitude; break;
    case 8: kind = ckHousePosition; break;
    default: return false;
  }
  // The object is read one sample earlier than the reference, except for natal longitudes.
  const int objectSample = f.U_R_1 == 0 && f.U_R_6 == 0 ? 2 : 1;
  const std::optional<double> a = DefinedValue(ev, f.U_R_1, objectSample, kind, f.U_R_2);
  const std::optional<double> b = DefinedValue(ev, f.U_R_1, 2, kind, f.U_R_3);
  if (!a || !b) return false;
  // When both fields name one object its own position is used, otherwise its distance from the
  // reference: 10 and 350 give 20.
  const double x = f.U_R_2 == f.U_R_3 ? *a : ModReal(360, *a - *b);
  if (!f.U_R_5.Contains(foundation::DegreeRuler(f.U_R_4, x))) return false;
  // The outcome is yes or no, so both values are fixed and do not grade the match.
  ev.Out.Strength = 1.0;
  ev.Out.SecondaryValue = 1.0;
  return true;
}

}  // namespace natalfit::events
