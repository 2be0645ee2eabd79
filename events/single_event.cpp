/*
 * Compares single events, decides whether one can be computed from the given positions, builds
 * blank ones by type, and gathers the objects a definition needs. Work on a SingleEvent goes
 * through std::visit on its Fields variant, and overload resolution then picks the FieldsEqual or
 * Computable that fits the field struct, with a template as the fallback. The presence tests read
 * the natal chart for side 0 and the transit record for side 1. CollectEventObjects works on the
 * definition instead, whose views can hold sets where a single event holds one member. Apart from
 * the blanks cached in MakeSingleEvent, nothing is kept between calls.
 */
#include "events/single_event.h"

#include <array>
#include <initializer_list>
#include <utility>

namespace natalfit::events {

namespace {

// ---- equality ---------------------------------------------------------------------------------

template <typename T>
bool Eq(const T& a, const T& b) {
  // Doubles are compared exactly, without a tolerance, so two NaN fields make their events
  // unequal.
  return a == b;
}
bool Eq(const PointSet& a, const PointSet& b) { return a == b; }
bool Eq(const ObjectFilter& a, const ObjectFilter& b) { return FilterEquals(a, b); }
bool Eq(const PriceParam& a, const PriceParam& b) { return SamePriceParam(a, b); }
// Only the counted characters matter: bytes past the length are ignored, and lengths 14 and 20 are
// equal when the 14 characters match, since View() caps both.
bool Eq(const Text14& a, const Text14& b) { return a.View() == b.View(); }

// Goes through Eq for each element rather than the tuple's own ==, so the overloads above apply.
// They must stay declared above this point: argument-dependent lookup does not search the unnamed
// namespace, so a later one would go unseen.
template <typename... A>
bool TupleEq(const std::tuple<const A&...>& x, const std::tuple<const A&...>& y) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    // The fold stops at the first pair that differs.
    return (Eq(std::get<I>(x), std::get<I>(y)) && ...);
  }(std::index_sequence_for<A...>{});
}

// Compared() decides what equality means: a field left out of it, such as A6 of SeAspect, can
// differ and the events are still equal. It has to be a const method, because TupleEq takes tuples
// of const references. Types without a Compared() need an overload of their own below.
template <typename T>
bool FieldsEqual(const T& a, const T& b) {
  return TupleEq(a.Compared(), b.Compared());
}

// Events without fields are never equal, not even to themselves. The same holds for price patterns
// below.
bool FieldsEqual(const std::monostate&, const std::monostate&) { return false; }
bool FieldsEqual(const SePricePattern&, const SePricePattern&) { return false; }
bool FieldsEqual(const SeUserWave& a, const SeUserWave& b) { return WaveEquals(a.UWAVE, b.UWAVE); }

// RS3 selects which further fields count. With RS3 0 only RS4 is compared after the common fields,
// so events that differ in RS5 are still equal; with 6 the common fields are enough. RS9 is never
// compared, and any RS3 above 6 makes the events unequal.
bool FieldsEqual(const SeRelation& a, const SeRelation& b) {
  if (a.RS1 != b.RS1 || a.RS1A != b.RS1A || a.RS2 != b.RS2 || a.RS3 != b.RS3) return false;
  switch (a.RS3) {
    case 0: return a.RS4 == b.RS4;
    case 1: return a.RS5 == b.RS5;
    case 2: return a.RS6 == b.RS6;
    case 3: return a.RS7 == b.RS7 && a.RS8 == b.RS8;
    case 4:
    case 5: return a.RS10 == b.RS10;
    case 6: return true;
    default: return false;
  }
}

// NEV1 selects the fields that count, and the others may differ freely: two events with NEV1 2 and
// the same NEV2 are equal whatever their NEV8. Values 18 to 24 and above 25 never compare equal.
bool FieldsEqual(const SeNumericIndicator& a, const SeNumericIndicator& b) {
  if (a.NEV1 != b.NEV1) return false;
  const int n = a.NEV1;
  if (n == 0) return true;
  if (n >= 1 && n <= 3) return a.NEV2 == b.NEV2;
  if (n == 4) return a.NEV3 == b.NEV3 && a.NEV4 == b.NEV4;
  if (n == 5) {
    return a.NEV2 == b.NEV2 && a.NEV5 == b.NEV5 && a.NEV6 == b.NEV6 && a.NEV7 == b.NEV7 && a.NEV4 == b.NEV4 &&
           a.NEV8 == b.NEV8;
  }
  if (n >= 6 && n <= 17) return a.NEV8 == b.NEV8;
  if (n == 25) return a.NEV3 == b.NEV3 && a.NEV4 == b.NEV4 && a.NEV9 == b.NEV9;
  return false;
}

// ---- computability ----------------------------------------------------------------------------

bool IsSide(std::uint8_t s) { return s <= 1; }

// Answers presence questions for the Computable overloads. It keeps references to both records, so
// it must not outlive them; SingleEventComputable makes one for the length of a call.
class Presence {
 public:
  Presence(const PositionsRecord& t, const ChartRecord& n) : transit_(t), natal_(n) {}
  bool operator()(std::uint8_t side, int obj) const { return ObjectPresent(side, obj, transit_, natal_); }
  bool All(std::uint8_t side, std::initializer_list<int> objs) const {
    for (int o : objs) {
      if (!(*this)(side, o)) return false;
    }
    return true;
  }
  // Every member counts: one above 39 is no chart object and so never present.
  bool AllOf(std::uint8_t side, const PointSet& s) const {
    for (int o = 0; o <= PointSet::kMaxMember; ++o) {
      if (s.Contains(o) && !(*this)(side, o)) return false;
    }
    return true;
  }
  // The phase (or, for houses, the house position) of a body on its side is defined.
  bool PhaseDefined(std::uint8_t side, int obj) const {
    // Only bodies 0 to 9 are looked up here, and this test must come before the array access.
    // There is no test for negative numbers, which cannot arise from the byte fields the callers
    // pass.
    if (obj > 9) return false;
    if (side == 0) return natal_.Phase[obj] != kUndefined;
    if (side == 1) return transit_.Phase[obj] != kUndefined;
    return false;
  }
  bool HousePosDefined(std::uint8_t side, int obj) const {
    if (obj > 9) return false;
    if (side == 0) return natal_.HousePos[obj] != kUndefined;
    // The transit record stores this as a Real48, so it is widened before the comparison; the
    // natal value is compared as it stands.
    if (side == 1) return Real48ToDouble(transit_.HousePos[obj]) != kUndefined;
    return false;
  }

 private:
  const PositionsRecord& transit_;
  const ChartRecord& natal_;
};

PointSet SetOf(std::initializer_list<int> members) {
  PointSet s{};
  for (int m : members) s.Include(m);
  return s;
}


// Of the bodies 0 to 9 only object 1, the Moon, is left out.
bool SunOrPlanet(int o) { return o == 0 || (o >= 2 && o <= 9); }

// AllObjectsAllowed on the set of the listed objects, without building the set.
bool AllListedAllowed(std::uint8_t kind, std::initializer_list<int> objs) {
  for (const int o : objs) {
    // Numbers above 39 are passed over, just as AllObjectsAllowed never looks at them. Object 40
    // therefore passes here for any kind, and it takes a presence test to reject it.
    if (o >= 0 && o <= 39 && !ObjectAllowedForKind(kind, o)) return false;
  }
  return true;
}

bool Computable(const std::monostate&, const Presence&) { return true; }

bool Computable(const SePlacement& e, const Presence& p) { return p(e.P0, e.P1) && ObjectAllowedForKind(e.P4, e.P1); }
bool Computable(const SeMotion& e, const Presence& p) { return p(e.V0, e.V1) && ObjectAllowedForKind(e.V5, e.V1); }
// Kind 7 also needs the phase of both objects and kind 8 the house position of both. Filters are
// accepted only for the kinds listed in the switch: an event of kind 7 with both phases defined
// still fails if A11 or A44 is not empty.
bool Computable(const SeAspect& e, const Presence& p) {
  if (!ObjectAllowedForKind(e.V7, e.A1) || !ObjectAllowedForKind(e.V7, e.A4)) return false;
  if (!p(e.A0, e.A1) || !p(e.A3, e.A4)) return false;
  if (e.V7 == 7 && !(p.PhaseDefined(e.A0, e.A1) && p.PhaseDefined(e.A3, e.A4))) return false;
  if (e.V7 == 8 && !(p.HousePosDefined(e.A0, e.A1) && p.HousePosDefined(e.A3, e.A4))) return false;
  switch (e.V7) {
    case 0: case 1: case 2: case 3: case 8: case 13: return true;
    default: return !FilterNotEmpty(e.A11) && !FilterNotEmpty(e.A44);
  }
}
bool Computable(const SeMidpoint& e, const Presence& p) {
  return p(e.M0, e.M1) && p(e.M0, e.M2) && p(e.M4, e.M5) && AllListedAllowed(e.M7, {e.M1, e.M2, e.M5});
}
bool Computable(const SeDegreeWindow& e, const Presence& p) { return p(e.C0, e.C1) && ObjectAllowedForKind(e.C3, e.C1); }
bool Computable(const SeSpeedRange& e, const Presence& p) { return p(e.V1, e.V2) && ObjectAllowedForKind(e.V3, e.V2); }
bool Computable(const SeDifferenceSpeedRange& e, const Presence& p) {
  return p(e.D1, e.D2) && p(e.D1, e.D3) && AllListedAllowed(e.D4, {e.D2, e.D3});
}
// Objects 0 and 1 must be present on the same side as F0, whichever body F0 names.
bool Computable(const SePhaseSector& e, const Presence& p) { return p.All(e.F1, {0, 1, e.F0}); }
bool Computable(const SeAngleCombination& e, const Presence& p) {
  if (!AllListedAllowed(e.AN7, {e.AN2, e.AN4})) return false;
  if (!p(e.AN1, e.AN2) || !p(e.AN3, e.AN4)) return false;
  return e.AN7 != 7 || (p.PhaseDefined(e.AN1, e.AN2) && p.PhaseDefined(e.AN3, e.AN4));
}
// The range test keeps out object 0 and everything above 9, even when present.
bool Computable(const SeOrbitalPoint& e, const Presence& p) { return e.O2 >= 1 && e.O2 <= 9 && p(e.O1, e.O2); }
bool Computable(const SeAspectFigure& e, const Presence& p) {
  if (e.F7 == 1 && !(SunOrPlanet(e.F2) && e.F4 <= PointSet{0, 2, 3, 4, 5, 6, 7, 8, 9})) return false;
  return p(e.F1, e.F2) && p.AllOf(e.F3, e.F4);
}
bool Computable(const SeLeftRight& e, const Presence& p) { return p(e.LR1, e.LR2) && p(e.LR3, e.LR4); }
bool Computable(const SeBetween& e, const Presence& p) { return p(e.BT1, e.BT2) && p.All(e.BT3, {e.BT4, e.BT5}); }
// CT0 narrows the objects after both are known to be present: 1 excludes object 1, 2 excludes
// object 0, and 3 takes any of 0 to 9. With CT0 2 and CT2 0 the event is not computable; other CT0
// values add no limit.
bool Computable(const SeSeparation& e, const Presence& p) {
  if (!p(e.CT1, e.CT2) || !p(e.CT3, e.CT4)) return false;
  const int a = e.CT2, b = e.CT4;
  switch (e.CT0) {
    case 1: return SunOrPlanet(a) && SunOrPlanet(b);
    case 2: return a >= 1 && a <= 9 && b >= 1 && b <= 9;
    case 3: return a <= 9 && b <= 9;
    default: return true;
  }
}
bool Computable(const SeVoidOfCourse& e, const Presence& p) {
  // A side byte above 1 skips the presence test and the event passes, unlike the overloads that
  // call p directly, where such a side counts as absent. VC0 2 gives true here, while P0 2 in a
  // placement gives false. Many of the overloads below follow this pattern.
  return !IsSide(e.VC0) || (p(e.VC0, 1) && p.AllOf(e.VC0, e.VC1));
}
// PT9 sets the sides: 0 takes the three points from transit and PT8 from natal, 1 the reverse, 2
// all from transit and 3 all from natal. Any other value skips presence and leaves only the kind
// test. CollectEventObjects uses the same mapping, so change both together.
bool Computable(const SeCompositePoint& e, const Presence& p) {
  bool present = true;
  switch (e.PT9) {
    case 0: present = p.All(1, {e.PT1, e.PT2, e.PT3}) && p(0, e.PT8); break;
    case 1: present = p.All(0, {e.PT1, e.PT2, e.PT3}) && p(1, e.PT8); break;
    case 2: present = p.All(1, {e.PT1, e.PT2, e.PT3, e.PT8}); break;
    case 3: present = p.All(0, {e.PT1, e.PT2, e.PT3, e.PT8}); break;
    default: break;
  }
  return present && AllListedAllowed(e.PT12, {e.PT1, e.PT2, e.PT3, e.PT8});
}
bool Computable(const SeNextBodyAhead& e, const Presence& p) { return !IsSide(e.FPB1) || p.All(e.FPB1, {e.FPB2, e.FPB3}); }
bool Computable(const SeIntercepted& e, const Presence& p) {
  if (e.IPL4 == 0 && IsSide(e.IPL1) && !p(e.IPL1, e.IPL2)) return false;
  // Object 18 is the first of the cusps 18 to 29, and its presence is taken for the whole group.
  // The house ruler and relation tests do the same.
  return !IsSide(e.IPL3) || p(e.IPL3, 18);
}
bool Computable(const SeSignRuler& e, const Presence& p) { return !IsSide(e.ZR1) || p.All(e.ZR1, {e.ZR2, e.ZR3}); }
bool Computable(const SeHouseRuler& e, const Presence& p) { return !IsSide(e.HR1) || p(e.HR1, 18); }
bool Computable(const SeRelation& e, const Presence& p) { return !IsSide(e.RS1A) || p(e.RS1A, 18); }
bool Computable(const SeLetterGroup& e, const Presence& p) {
  // A text with no third character names no object, so the event passes.
  return !IsSide(e.MM1) || p.AllOf(e.MM1, LettersToObjectSet(e.MM3.View()));
}
bool Computable(const SeDignity& e, const Presence& p) { return !IsSide(e.PD1) || p(e.PD1, e.PD4); }
bool Computable(const SeMoonNextAspect& e, const Presence& p) { return !IsSide(e.MA1) || p(e.MA1, 1); }
bool Computable(const SeExtraBodyAspect& e, const Presence& p) { return !IsSide(e.ATA4) || p(e.ATA4, e.ATA5); }
bool Computable(const SeSharedSignHouse& e, const Presence& p) {
  return (!IsSide(e.ZA1) || p(e.ZA1, e.ZA2)) && (!IsSide(e.ZA4) || p(e.ZA4, e.ZA5));
}
bool Computable(const SeNumericIndicator& e, const Presence& p) {
  // Only these NEV1 values need bodies on side NEV2, and then all of 0 to 9 except object 1; for
  // the rest the event passes without a lookup.
  const bool bodies = e.NEV1 == 1 || e.NEV1 == 2 || e.NEV1 == 3 || e.NEV1 == 5;
  return !(bodies && IsSide(e.NEV2)) || p.All(e.NEV2, {0, 2, 3, 4, 5, 6, 7, 8, 9});
}
bool Computable(const SeNumericAngle& e, const Presence& p) {
  if (!ObjectAllowedForKind(e.NUMANGL4, e.NUMANGL2) || !ObjectAllowedForKind(e.NUMANGL4, e.NUMANGL3)) return false;
  return !IsSide(e.NUMANGL1) || p.All(e.NUMANGL1, {e.NUMANGL2, e.NUMANGL3});
}
// A type with no overload above lands here and passes without a look at the positions, so a new
// field struct is computable until it gets an overload.
template <typename T>
bool Computable(const T&, const Presence&) {
  return true;
}

// ---- building single events by type -----------------------------------------------------------

template <std::size_t I = 1>
void EmplaceForType(SingleEventFields& f, std::uint8_t type) {
  // Walks the variant at compile time, starting at 1 to pass over std::monostate. The constexpr
  // test ends the recursion before an index past the last alternative is instantiated. If no kType
  // matches, the variant is left as it was.
  if constexpr (I < std::variant_size_v<SingleEventFields>) {
    using T = std::variant_alternative_t<I, SingleEventFields>;
    if (T::kType == type) {
      // Emplacing without arguments value-initializes the struct, which is what makes its plain
      // fields zero.
      f.emplace<I>();
    } else {
      EmplaceForType<I + 1>(f, type);
    }
  }
}

}  // namespace

SingleEvent MakeSingleEvent(std::uint8_t type) {
  // Every expansion starts from one: copied from blanks made once rather than cleared and
  // emplaced by a search over the types each time.
  static const std::array<SingleEvent, etDegreeRuler + 1> kBlanks = [] {
    std::array<SingleEvent, etDegreeRuler + 1> blanks{};
    for (std::size_t t = 0; t < blanks.size(); ++t) {
      blanks[t].EventType = static_cast<std::uint8_t>(t);
      EmplaceForType(blanks[t].Fields, static_cast<std::uint8_t>(t));
    }
    return blanks;
  }();
  // The table is indexed by type and ends at etDegreeRuler. A higher number, say 200, falls
  // through to an event that carries its type but no fields, so a new type above that end needs a
  // larger table.
  if (type < kBlanks.size()) return kBlanks[type];
  SingleEvent e;  // no fields
  e.EventType = type;
  return e;
}

bool SingleEventEquals(const SingleEvent& a, const SingleEvent& b) {
  // ExactMoment and SpareByte are not compared, so the same event found at two moments is equal.
  if (a.Mode != b.Mode || a.Hit != b.Hit || a.EventType != b.EventType) return false;
  // Equal indexes guarantee that b holds the type being visited; without this test std::get below
  // could throw.
  if (a.Fields.index() != b.Fields.index()) return false;
  return std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        return FieldsEqual(x, std::get<T>(b.Fields));
      },
      a.Fields);
}

// Kinds 0, 5 and 10 accept any number without a range check, and an unknown kind accepts none.
// Kind 9 is the narrowest run, 2 to 9, so it refuses object 1, which kind 7 accepts.
bool ObjectAllowedForKind(std::uint8_t kind, int obj) {
  switch (kind) {
    case 0: case 5: case 10: return true;
    case 1: case 3: case 4: case 6: case 8: case 13: return obj >= 0 && obj <= 9;
    case 2: return SunOrPlanet(obj) || obj == 30 || obj == 34;
    case 7: case 11: return obj >= 1 && obj <= 9;
    case 9: return obj >= 2 && obj <= 9;
    case 12: return SunOrPlanet(obj);
    default: return false;
  }
}

// An empty set passes for every kind, even an unknown one.
bool AllObjectsAllowed(std::uint8_t kind, const PointSet& objects) {
  for (int o = 0; o <= 39; ++o) {
    if (objects.Contains(o) && !ObjectAllowedForKind(kind, o)) return false;
  }
  return true;
}

bool ObjectPresent(std::uint8_t side, int obj, const PositionsRecord& transitRecord2, const ChartRecord& natalSample2) {
  // Must come first, since obj indexes the arrays below.
  if (obj < 0 || obj > 39) return false;
  if (side == 0) return natalSample2.ComputeFlags[obj] != 0;
  if (side == 1) return Real48ToDouble(transitRecord2.Lon[obj]) != kUndefined;
  return false;
}

bool SingleEventComputable(const SingleEvent& e, const PositionsRecord& transitRecord2,
                           const ChartRecord& natalSample2) {
  const Presence p(transitRecord2, natalSample2);
  return std::visit([&](const auto& x) { return Computable(x, p); }, e.Fields);
}

// Both sets are overwritten, not added to. noCusps drops only the natal cusps that first starts
// with; a definition that needs cusps still adds them below.
void CollectEventObjects(const EventDefinition& def, PointSet& first, PointSet& second, bool noCusps) {
  const PointSet cusps = PointSet::Range(18, 29);
  first = noCusps ? PointSet{} : cusps;
  second = PointSet{};
  // A side other than 0 or 1 adds nothing.
  const auto add = [&](std::uint8_t side, const PointSet& s) {
    if (side == 0) first = first + s;
    if (side == 1) second = second + s;
  };
  // A filter may concern either side or both, and each side it concerns gets all twelve cusps.
  const auto addCusps = [&](const ObjectFilter& f) {
    bool natal = false, transit = false;
    FilterSides(f, natal, transit);
    if (natal) first = first + cusps;
    if (transit) second = second + cusps;
  };
  const PointSet bodies = PointSet::Range(0, 9);

  // Each view must match the event type of its case. Types without a case add nothing, which
  // leaves first with its starting cusps and second empty.
  switch (def.EventType()) {
    case etPlacement: {
      const auto v = def.View<PlacementView>();
      add(v.P0, v.P1);
      // Cusps are needed only when houses are given. Any P5 other than 0 counts as the transit
      // side.
      if (!v.P2.Empty()) add(v.P5 == 0 ? 0 : 1, cusps);
      break;
    }
    case etMotion: {
      const auto v = def.View<MotionView>();
      add(v.V0, v.V1);
      break;
    }
    case etAspect: {
      const auto v = def.View<AspectView>();
      add(v.A0, v.A1);
      add(v.A3, v.A4);
      addCusps(v.A11);
      addCusps(v.A44);
      break;
    }
    case etMidpoint: {
      const auto v = def.View<MidpointView>();
      add(v.M0, v.M1 + v.M2);
      add(v.M4, v.M5);
      break;
    }
    case etDegreeWindow: {
      const auto v = def.View<DegreeWindowView>();
      add(v.C0, v.C1);
      break;
    }
    case etSpeedRange: {
      const auto v = def.View<SpeedRangeView>();
      add(v.V1, v.V2);
      break;
    }
    case etDifferenceSpeedRange: {
      const auto v = def.View<DifferenceSpeedRangeView>();
      add(v.D1, v.D3 + SetOf({v.D2}));
      break;
    }
    case etPhaseSector: {
      const auto v = def.View<PhaseSectorView>();
      add(v.F1, SetOf({0, 1, v.F0}));
      break;
    }
    case etAngleCombination: {
      const auto v = def.View<AngleCombinationView>();
      add(v.AN1, v.AN2);
      add(v.AN3, v.AN4);
      break;
    }
    case etOrbitalPoint: {
      const auto v = def.View<OrbitalPointView>();
      add(v.O1, v.O2);
      break;
    }
    case etAspectFigure: {
      const auto v = def.View<AspectFigureView>();
      add(v.F1, v.F2);
      add(v.F3, v.F4);
      addCusps(v.F2A);
      break;
    }
    case etLeftRight: {
      const auto v = def.View<LeftRightView>();
      add(v.LR1, v.LR2);
      add(v.LR3, SetOf({v.LR4}));
      break;
    }
    case etBetween: {
      const auto v = def.View<BetweenView>();
      add(v.BT1, v.BT2);
      add(v.BT3, SetOf({v.BT4}));
      add(v.BT3, SetOf({v.BT5}));
      break;
    }
    case etSeparation: {
      const auto v = def.View<SeparationView>();
      add(v.CT1, v.CT2);
      add(v.CT3, SetOf({v.CT4}));
      break;
    }
    case etVoidOfCourse: {
      const auto v = def.View<VoidOfCourseView>();
      // The Moon is added even when VC1 does not name it, because Computable requires it too.
      add(v.VC0, v.VC1 + SetOf({1}));
      break;
    }
    case etCompositePoint: {
      const auto v = def.View<CompositePointView>();
      const PointSet three = SetOf({v.PT1, v.PT2, v.PT3});
      switch (v.PT9) {
        case 0: add(0, v.PT8); add(1, three); break;
        case 1: add(0, three); add(1, v.PT8); break;
        case 2: add(1, v.PT8); add(1, three); break;
        case 3: add(0, v.PT8); add(0, three); break;
        default: break;
      }
      break;
    }
    case etNextBodyAhead: {
      const auto v = def.View<NextBodyAheadView>();
      // All ten bodies are collected, although Computable tests only FPB2 and FPB3.
      add(v.FPB1, bodies + SetOf({v.FPB2, v.FPB3}));
      break;
    }
    case etIntercepted: {
      const auto v = def.View<InterceptedView>();
      add(v.IPL1, SetOf({v.IPL2}));
      add(v.IPL3 == 0 ? 0 : 1, cusps);
      break;
    }
    case etSignRuler: {
      const auto v = def.View<SignRulerView>();
      add(v.ZR1, SetOf({v.ZR2, v.ZR3}));
      break;
    }
    case etHouseRuler: {
      const auto v = def.View<HouseRulerView>();
      add(v.HR1, bodies + cusps);
      break;
    }
    case etRelation: {
      const auto v = def.View<RelationView>();
      add(v.RS1, bodies);
      add(v.RS1A, cusps);
      break;
    }
    case etLetterGroup: {
      const auto v = def.View<LetterGroupView>();
      // The cap of 15 lets up to five letters count, at places 3, 6, 9, 12 and 15. The Text14 of a
      // single event ends at 14 characters and so reaches only the first four.
      const std::string_view text(v.MM3.Chars, std::min<std::size_t>(v.MM3.Length, 15));
      add(v.MM1, LettersToObjectSet(text));
      break;
    }
    case etHarmonicCluster: {
      const auto v = def.View<HarmonicClusterView>();
      add(v.IS1, v.IS3);
      break;
    }
    case etDignity: {
      const auto v = def.View<DignityView>();
      add(v.PD1, v.PD4);
      break;
    }
    case etMoonNextAspect: {
      const auto v = def.View<MoonNextAspectView>();
      add(v.MA1, v.MA3 + v.MA3A + bodies);
      addCusps(v.MA4);
      break;
    }
    case etExtraBodyAspect: {
      const auto v = def.View<ExtraBodyAspectView>();
      add(v.ATA4, v.ATA5);
      break;
    }
    case etSharedSignHouse: {
      const auto v = def.View<SharedSignHouseView>();
      add(v.ZA1, v.ZA2);
      addCusps(v.ZA3);
      add(v.ZA4, v.ZA5);
      addCusps(v.ZA6);
      if (v.ZA7 == 1) add(v.ZA8, cusps);
      break;
    }
    case etNumericIndicator: {
      const auto v = def.View<NumericIndicatorView>();
      // The NEV1 ranges do not overlap, so at most one of these three lines adds objects. The last
      // one always uses the transit side, whatever NEV2 holds.
      if (v.NEV1 >= 1 && v.NEV1 <= 3) add(v.NEV2, SetOf({0, 2, 3, 4, 5, 6, 7, 8, 9}));
      if (v.NEV1 == 4) add(v.NEV2, bodies);
      if (v.NEV1 >= 5 && v.NEV1 <= 16) add(1, SetOf({v.NEV8}));
      break;
    }
    case etNumericAngle: {
      const auto v = def.View<NumericAngleView>();
      add(v.NUMANGL1, SetOf({v.NUMANGL2, v.NUMANGL3}));
      break;
    }
    case etUserWave: {
      const auto v = def.View<UserWaveView>();
      // A user wave has no side field here; its objects are all taken from the transit records.
      add(1, ObjectsOfWave(v.UWAVE));
      break;
    }
    case etDegreeRuler: {
      const auto v = def.View<DegreeRulerView>();
      add(v.U_R_1, SetOf({v.U_R_2, v.U_R_3}));
      break;
    }
    default:
      break;
  }
}

PointSet LettersToObjectSet(std::string_view text) {
  PointSet s{};
  // p counts characters from 1, hence the p - 1 below. "xxBxxC" gives objects 1 and 2, and one or
  // two characters left over at the end are ignored.
  for (std::size_t p = 3; p <= text.size(); p += 3) {
    // The cast keeps bytes above 127 positive where char is signed: byte 200 gives 135 instead of
    // a negative number that would be dropped. Characters before 'A' give a negative n and are
    // skipped.
    const int n = static_cast<unsigned char>(text[p - 1]) - 'A';
    if (n >= 0 && n <= 207) s.Include(n);
  }
  return s;
}

// Each limit belongs to the class above it: for object 1 a speed of 11.9 gives 0, 12.0 gives 1 and
// 13.5 gives 2. Objects above 9 have no limits and always give 2. The caller must pass the
// magnitude, since any negative speed would give 0.
std::uint8_t SpeedClass(std::uint8_t, std::uint8_t obj, double absSpeed) {
  if (obj > 9) return 2;
  const SpeedLimit& l = SpeedLimits[obj];
  if (absSpeed < l.Low) return 0;
  if (absSpeed < l.High) return 1;
  return 2;
}

}  // namespace natalfit::events
