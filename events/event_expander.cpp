/*
 * Turns one event definition, whose fields may be sets, into single events, has them decided and
 * adds up the hits. An entry function clears the sums and builds an Expander around a decider; Run
 * switches on the type, writes the fixed fields into one working event and loops over the set
 * members. Decide drops events that cannot be computed, Evaluate calls the decider, and Hit
 * updates the count, the list and the sums. The working event is reused within an expansion, so
 * the varying fields must be rewritten before each decision.
 */
#include "events/event_expander.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <optional>

#include "events/object_filter.h"
#include "foundation/aspect_points.h"

namespace natalfit::events {
namespace {

constexpr int kObjects = foundation::kChartObjectCount;
// The aspect rows visited: 1 .. the low byte of AspectCount.
constexpr int kAspectRows = foundation::AspectCount & 0xFF;
// Slots scanned in the ATA2 array of an extra-body aspect definition; a slot holding 0 is empty.
constexpr int kExtraBodies = 70;

// Calls f for each member of lo..hi in increasing order, a byte of the set at a time (f never
// changes the set: every caller passes a copy of a definition's set or a set made for the call).
template <typename F>
void ForMembers(const PointSet& set, int lo, int hi, F&& f) {
  // The clamp keeps the byte index inside the set and the remainder below non-negative. When lo
  // ends up above hi, no member is visited.
  lo = std::max(lo, 0);
  hi = std::min(hi, PointSet::kMaxMember);
  // Starts at the byte that holds lo, which may begin below it. For 1..10 the bytes start at 0 and
  // 8.
  for (int first = lo - lo % 8; first <= hi; first += 8) {
    unsigned bits = set.bytes[static_cast<std::size_t>(first / 8)];
    // Clears the members below lo: for lo = 1 the first byte loses bit 0 only.
    if (first < lo) bits &= ~0u << (lo - first);
    // Clears the members above hi: for hi = 10 the byte starting at 8 is masked with 7, which
    // keeps 8, 9 and 10. The shift is at most 7 here, because first + 7 > hi.
    if (first + 7 > hi) bits &= (1u << (hi - first + 1)) - 1;
    while (bits != 0) {
      f(first + std::countr_zero(bits));
      // Drops the lowest set bit, the one just handed to f, so the loop runs once per member and
      // not once per bit.
      bits &= bits - 1;
    }
  }
}
template <typename F>
void ForObjects(const PointSet& set, F&& f) {
  ForMembers(set, 0, kObjects - 1, f);
}

// The single events store set members and row numbers in one byte.
std::uint8_t B(int n) { return static_cast<std::uint8_t>(n); }

// The types whose evaluation may see the data feed. Evaluate hands the others arguments with a
// null DataFeed, so a new type that reads prices must be listed here.
bool PassesFeed(std::uint8_t type) {
  switch (type) {
    case etNumericIndicator:
    case etPriceBar:
    case etPriceDate:
    case etPricePattern:
    case etPriceMonth:
    case etReserved38:
    case etCycle:
    case etUserWave:
    case etDegreeRuler:
      return true;
    default:
      return false;
  }
}

// Working copies of the eight samples with the longitudes continued from sample 2 by the rough
// daily motions (aspects in the extrapolated mode).
struct ExtrapolatedSamples {
  // Index k holds sample k + 1 in both arrays, as in EvaluationArgs.
  std::array<ChartRecord, 4> Natal;
  std::array<PositionsRecord, 4> Transit;
};

// Objects beyond the table get motion 0, so in the extrapolated mode they stand at their sample 2
// longitude in all samples.
double ApproxMotion(std::size_t obj) {
  return obj < foundation::ApproxDailyMotions.size() ? foundation::ApproxDailyMotions[obj] : 0.0;
}

// The samples are copied whole and only Lon is replaced, so latitudes, speeds and the rest stay
// those of the real samples. The caller owns the result and must keep it alive as long as
// arguments point into it.
std::unique_ptr<ExtrapolatedSamples> ExtrapolateLongitudes(const EvaluationArgs& args) {
  auto x = std::make_unique<ExtrapolatedSamples>();
  for (int k = 0; k < 4; ++k) {
    x->Natal[static_cast<std::size_t>(k)] = args.NatalSample(k + 1);
    x->Transit[static_cast<std::size_t>(k)] = args.TransitRecord(k + 1);
  }
  static constexpr int kSteps[4] = {-1, 0, 1, 2};
  // The base longitudes come from sample 2 of the caller, which the loop never changes, so each
  // result is independent of the order of the samples.
  const ChartRecord& n2 = args.NatalSample(2);
  const PositionsRecord& t2 = args.TransitRecord(2);
  for (std::size_t obj = 0; obj < static_cast<std::size_t>(kObjects); ++obj) {
    const double m = ApproxMotion(obj);
    const double ln = n2.Lon[obj];
    const double lt = Real48ToDouble(t2.Lon[obj]);
    // Index 1 is sample 2, the base itself, and keeps its value unrounded.
    for (const int k : {0, 2, 3}) {
      const auto ks = static_cast<std::size_t>(k);
      // An undefined base cannot be continued; the copies then keep the longitudes they were
      // copied with.
      if (ln != kUndefined) {
        // With longitude 359.5, motion 1 a day and a step of one day, samples 1, 3 and 4 become
        // 358.5, 0.5 and 1.5.
        x->Natal[ks].Lon[obj] = ModReal(360, ln + kSteps[k] * m * args.NatalStepDays);
      }
      if (lt != kUndefined) {
        // Transit longitudes are held as Real48, unlike the natal doubles, so the result is
        // converted back before it is stored.
        x->Transit[ks].Lon[obj] =
            foundation::DoubleToReal48OrUndefined(ModReal(360, lt + kSteps[k] * m * args.TransitStepDays));
      }
    }
  }
  return x;
}

// The evaluator as the expander calls it by default: a direct call, where a decider given by
// the caller goes through its std::function. The evaluator rewrites every output, so one set of
// outputs serves all single events; a caller's decider gets cleared outputs each time.
struct EvaluatorDecider {
  // Read by Evaluate at compile time: false means the Aux values are copied once at the end of
  // Run, true means after each decision.
  static constexpr bool kOutputsPerCall = false;
  bool operator()(const SingleEvent& e, const EvaluationArgs& args, EvaluationOutputs& out) const {
    return EvaluateSingleEvent(e, args, out);
  }
  EvaluationOutputs& Outputs;
};
struct CallerDecider {
  static constexpr bool kOutputsPerCall = true;
  bool operator()(const SingleEvent& e, const EvaluationArgs& args, EvaluationOutputs& out) const {
    // Without this a decider that leaves an output unwritten would pass on the value of the single
    // event before.
    out = EvaluationOutputs{};
    return Decide(e, args, out);
  }
  // Both members are references, so the function and the outputs must outlive the Expander that
  // uses them.
  const SingleEventDecider& Decide;
  EvaluationOutputs& Outputs;
};

template <typename Decider>
class Expander {
 public:
  // Keeps references only, to the decider as well; the object is meant to live for a single Run,
  // as its hit count starts at 0 and is not reset.
  Expander(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList, ExpansionSums& sums,
           const Decider& decide)
      : def_(def), args_(args), hitList_(hitList), sums_(sums), decide_(decide) {}

  int Run();

 private:
  // A cleared single event of the definition's type with its header bytes.
  SingleEvent Start() const {
    // The type fixes which fields the event holds, so the As calls in Run must name the struct
    // that belongs to the same type.
    SingleEvent e = MakeSingleEvent(def_.EventType());
    e.Mode = def_.Mode();
    e.SpareByte = def_.SpareByte();
    e.EventType = def_.EventType();
    return e;
  }

  // Computability, then the evaluator; the hit procedure when it occurs.
  void Decide(SingleEvent& e, const EvaluationArgs& args) {
    // The check reads the base samples of the caller's own arguments, even when args is another
    // set.
    if (!SingleEventComputable(e, args_.TransitRecord(2), args_.NatalSample(2))) return;
    Evaluate(e, args);
  }
  void Evaluate(SingleEvent& e, const EvaluationArgs& args) {
    EvaluationOutputs& out = decide_.Outputs;
    const EvaluationArgs& passed = PassesFeed(e.EventType) ? args : NoFeed(args);
    const bool occurs = decide_(e, passed, out);
    if constexpr (Decider::kOutputsPerCall) {
      // Assigned, not added: after the expansion the sums hold the Aux values of the last single
      // event evaluated, whether it occurred or not.
      sums_.Aux1 = out.Aux1;
      sums_.Aux2 = out.Aux2;
    } else {
      evaluated_ = true;
    }
    // The output event goes into the list, not the working one, so an exact moment written by the
    // decider is kept with the hit.
    if (occurs) Hit(e, out.OutEvent, out.Strength, out.SecondaryValue);
  }
  // args without the data feed; args itself when it has none (the service's case), so the
  // copy is made only for a feed.
  const EvaluationArgs& NoFeed(const EvaluationArgs& args) {
    if (args.DataFeed == nullptr) return args;
    // The caller's arguments do not change during an expansion, so their copy is made once and
    // reused for all single events.
    if (&args == &args_) {
      if (!argsNoFeed_) {
        argsNoFeed_.emplace(args);
        argsNoFeed_->DataFeed = nullptr;
      }
      return *argsNoFeed_;
    }
    // Other arguments, such as the extrapolated ones, are copied afresh on each call. The returned
    // reference holds only until the next such call.
    noFeedCopy_.emplace(args);
    noFeedCopy_->DataFeed = nullptr;
    return *noFeedCopy_;
  }

  void Hit(SingleEvent& e, SingleEvent& outEvent, long double strength, long double secondary) {
    ++hits_;
    e.Hit = 1;
    outEvent.Hit = 1;
    // The list is optional; with none the expansion still counts and sums.
    if (hitList_ != nullptr) {
      if (e.Mode == 0) {
        hitList_->AddUnique(outEvent);
      } else {
        hitList_->Add(outEvent);
      }
    }
    // Only mode 0 feeds the strength and secondary sums, while the count and the accumulator grow
    // in every mode.
    if (e.Mode == 0) {
      sums_.SumStrength += strength;
      sums_.SumSecondary += secondary;
    }
    // Two aspect hits of strength 0.25 and 0.5 add 0.75, whereas two placement hits add 2 whatever
    // their strength.
    sums_.Accumulator += IsStrengthType(e.EventType) ? strength : 1.0L;
  }

  void Aspects();
  void AgeWindow();
  void Figures();

  const EventDefinition& def_;
  const EvaluationArgs& args_;
  // The feedless copy of args_, made on first need and then kept for the whole expansion.
  std::optional<EvaluationArgs> argsNoFeed_;
  // The feedless copy of any other arguments, overwritten each time one is needed.
  std::optional<EvaluationArgs> noFeedCopy_;
  TSingleEventsList* hitList_;
  ExpansionSums& sums_;
  const Decider& decide_;
  int hits_ = 0;
  // A single event was evaluated into the shared outputs. Their Aux values are copied to the
  // sums when the expansion ends: the evaluator only clears them, so one copy at the end gives
  // what a copy after each evaluation would.
  bool evaluated_ = false;
};

template <typename Decider>
void Expander<Decider>::Aspects() {
  const auto d = def_.View<AspectView>();
  // With the same side and equal filters at both ends, the pair (a, b) says the same as (b, a), so
  // one of them can be dropped.
  const bool symmetric = d.A0 == d.A3 && FilterEquals(d.A11, d.A44);
  std::unique_ptr<ExtrapolatedSamples> x;
  EvaluationArgs extrapolatedArgs = args_;
  // Only A55 = 1 builds the extrapolated samples. The argument copy then points into x, which
  // lives until the end of this method and so outlasts every evaluation.
  if (d.A55 == 1) {
    x = ExtrapolateLongitudes(args_);
    for (std::size_t k = 0; k < 4; ++k) {
      extrapolatedArgs.Natal[k] = &x->Natal[k];
      extrapolatedArgs.Transit[k] = &x->Transit[k];
    }
  }
  const EvaluationArgs& passed = x ? extrapolatedArgs : args_;
  const ChartRecord& n2 = args_.NatalSample(2);
  const ChartRecord& n3 = args_.NatalSample(3);
  const PositionsRecord& t2 = args_.TransitRecord(2);
  // Index 2 is transit record 3, so in the extrapolated mode the filters see its continued
  // longitudes. Record 2 is the same in both sets.
  const PositionsRecord& t3 = x ? x->Transit[2] : args_.TransitRecord(3);
  const Settings& settings = args_.Config();

  SingleEvent e = Start();
  auto& f = e.As<SeAspect>();
  f.A0 = d.A0;
  f.A11 = d.A11;
  f.A3 = d.A3;
  f.A44 = d.A44;
  f.A5 = d.A5;
  f.A6 = d.A6;
  f.V7 = d.V7;
  f.A8 = d.A8;
  f.A9 = d.A9;
  f.A55 = d.A55;
  ForObjects(d.A1, [&](int first) {
    ForObjects(d.A4, [&](int second) {
      // A pair is skipped only if its mirror image also comes up. With A1 = {1, 2} and A4 = {1, 2,
      // 3} in the symmetric case, (1, 2), (1, 3) and (2, 3) remain; (2, 1) and the pairs of an
      // object with itself go.
      if (symmetric && d.A4.Contains(first) && d.A1.Contains(second) && !(first < second)) return;
      f.A1 = B(first);
      f.A4 = B(second);
      ForMembers(d.A2, 1, kAspectRows, [&](int row) {
        f.A2 = B(row);
        // Checked here, before the filters, so that they are applied only to events that can be
        // computed. That is why Evaluate is called directly below instead of Decide, which would
        // repeat the check.
        if (!SingleEventComputable(e, t2, n2)) return;
        if (!FilterMatches(f.A1, d.A0, d.A11, n2, n3, t2, t3, d.V7, settings)) return;
        // The second end has its own side and filter but shares V7 with the first.
        if (!FilterMatches(f.A4, d.A3, d.A44, n2, n3, t2, t3, d.V7, settings)) return;
        Evaluate(e, passed);
      });
    });
  });
}

template <typename Decider>
void Expander<Decider>::Figures() {
  const auto d = def_.View<AspectFigureView>();
  PointSet universe;
  // F7 = 1 limits both the objects and their partners to 0 and 2..9; otherwise every chart object
  // may take part.
  if (d.F7 == 1) {
    universe.Include(0);
    for (int b = 2; b <= 9; ++b) universe.Include(b);
  } else {
    universe = PointSet::Range(0, kObjects - 1);
  }
  SingleEvent e = Start();
  // Overrides the definition's mode: figure hits are always listed through AddUnique and always
  // enter the strength sums.
  e.Mode = 0;
  auto& f = e.As<SeAspectFigure>();
  f.F1 = d.F1;
  f.F2A = d.F2A;
  f.F3 = d.F3;
  f.F6 = d.F6;
  f.F7 = d.F7;
  const ChartRecord& n2 = args_.NatalSample(2);
  const ChartRecord& n3 = args_.NatalSample(3);
  const PositionsRecord& t2 = args_.TransitRecord(2);
  const PositionsRecord& t3 = args_.TransitRecord(3);
  ForMembers(d.F5, 1, 10, [&](int figure) {
    f.F5 = B(figure);
    ForObjects(d.F2 * universe, [&](int obj) {
      f.F2 = B(obj);
      // Rebuilt for each object, because the exclusion below must not carry over to the next. All
      // partners travel in one single event instead of one event per partner.
      PointSet partners = d.F4 * universe;
      // On the same side an object cannot be its own partner. With F2 = {0, 1, 2}, F4 = {0, 1, 2,
      // 3} and F7 = 1, object 0 gets partners {2, 3} and object 2 gets {0, 3}; object 1 is not
      // visited.
      if (d.F1 == d.F3) partners.Exclude(obj);
      f.F4 = partners;
      if (!FilterMatches(f.F2, d.F1, d.F2A, n2, n3, t2, t3, 0, args_.Config())) return;
      Decide(e, args_);
    });
  });
}

template <typename Decider>
void Expander<Decider>::AgeWindow() {
  const auto d = def_.View<AgeWindowView>();
  // Without both moments there is no age, and the window yields no hit.
  if (args_.EventT == kUndefined || args_.BirthT == kUndefined) return;
  // The moment at which the person is x years old: years to days, then days to Julian centuries,
  // the unit of BirthT and EventT.
  const auto years = [&](double x) { return args_.BirthT + x * foundation::TropicalYear * DAY; };
  bool occurs = false;
  switch (d.TST1) {
    case 0:
      // Cases 0 and 1 split time without gap or overlap: for TST2 = 30 the exact moment of age 30
      // belongs to case 0.
      occurs = years(d.TST2) >= args_.EventT;
      break;
    case 1:
      occurs = years(d.TST2) < args_.EventT;
      break;
    case 2:
      // Open at the start and closed at the end: with 30 and 40, age 30 exactly is outside and age
      // 40 exactly is inside.
      occurs = years(d.TST2) < args_.EventT && args_.EventT <= years(d.TST3);
      break;
    default:
      break;
  }
  if (!occurs) return;
  SingleEvent e = Start();
  auto& f = e.As<SeAgeWindow>();
  f.TST1 = d.TST1;
  f.TST2 = d.TST2;
  f.TST3 = d.TST3;
  // The decider is bypassed, so the working event doubles as the output event. Strength 1 makes
  // the accumulator grow by 1, and the Aux sums stay 0 because nothing was evaluated.
  Hit(e, e, 1.0L, 1.0L);
}

template <typename Decider>
int Expander<Decider>::Run() {
  // The cases share one pattern: copy the fixed fields once, then write each set member into its
  // field and decide. Loop nesting sets the order in which hits reach the list.
  const std::uint8_t type = def_.EventType();
  switch (type) {
    case etPlacement: {
      const auto d = def_.View<PlacementView>();
      SingleEvent e = Start();
      auto& f = e.As<SePlacement>();
      f.P0 = d.P0;
      f.P2 = d.P2;
      f.P3 = d.P3;
      f.P4 = d.P4;
      f.P5 = d.P5;
      f.P6 = d.P6;
      ForObjects(d.P1, [&](int obj) {
        f.P1 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etMotion: {
      const auto d = def_.View<MotionView>();
      SingleEvent e = Start();
      auto& f = e.As<SeMotion>();
      f.V0 = d.V0;
      f.V2 = d.V2;
      f.V3 = d.V3;
      f.V4 = d.V4;
      f.V5 = d.V5;
      ForObjects(d.V1, [&](int obj) {
        f.V1 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etAspect:
      Aspects();
      break;
    case etMidpoint: {
      const auto d = def_.View<MidpointView>();
      SingleEvent e = Start();
      auto& f = e.As<SeMidpoint>();
      f.M0 = d.M0;
      f.M4 = d.M4;
      f.M6 = d.M6;
      f.M7 = d.M7;
      f.M8 = d.M8;
      ForObjects(d.M1, [&](int first) {
        ForObjects(d.M2, [&](int second) {
          // Pairs are settled before the objects and rows are walked, so a rejected pair costs no
          // further work.
          if (!foundation::AdmitPair(first, d.M1, second, d.M2, 0)) return;
          f.M1 = B(first);
          f.M2 = B(second);
          ForObjects(d.M5, [&](int obj) {
            // On the same side, a body that is one end of the midpoint is not also tested against
            // it.
            if (d.M0 == d.M4 && (obj == first || obj == second)) return;
            f.M5 = B(obj);
            ForMembers(d.M3, 1, kAspectRows, [&](int row) {
              f.M3 = B(row);
              Decide(e, args_);
            });
          });
        });
      });
      break;
    }
    case etDegreeWindow: {
      const auto d = def_.View<DegreeWindowView>();
      SingleEvent e = Start();
      auto& f = e.As<SeDegreeWindow>();
      f.C0 = d.C0;
      f.C3 = d.C3;
      f.C4 = d.C4;
      f.C5 = d.C5;
      // C3 chooses how the set C2 is used: once per sign for 0, 1, 2 and 7, not at all for 4, 5
      // and 6. Any other value expands to nothing.
      const bool bySign = d.C3 == 0 || d.C3 == 1 || d.C3 == 2 || d.C3 == 7;
      const bool single = d.C3 == 4 || d.C3 == 5 || d.C3 == 6;
      if (!bySign && !single) break;
      ForObjects(d.C1, [&](int obj) {
        f.C1 = B(obj);
        if (single) {
          // The set C2 is not read here; the field gets a fixed 1 and each object is decided once.
          // Three objects give 3 single events, against up to 36 by sign.
          f.C2 = 1;
          Decide(e, args_);
        } else {
          ForMembers(d.C2, 1, 12, [&](int sign) {
            f.C2 = B(sign);
            Decide(e, args_);
          });
        }
      });
      break;
    }
    case etSpeedRange: {
      const auto d = def_.View<SpeedRangeView>();
      SingleEvent e = Start();
      auto& f = e.As<SeSpeedRange>();
      f.V1 = d.V1;
      f.V3 = d.V3;
      f.V4 = d.V4;
      f.V5 = d.V5;
      f.V6 = d.V6;
      ForObjects(d.V2, [&](int obj) {
        f.V2 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etDifferenceSpeedRange: {
      const auto d = def_.View<DifferenceSpeedRangeView>();
      SingleEvent e = Start();
      auto& f = e.As<SeDifferenceSpeedRange>();
      f.D1 = d.D1;
      f.D2 = d.D2;
      f.D4 = d.D4;
      f.D5 = d.D5;
      f.D6 = d.D6;
      f.D7 = d.D7;
      ForObjects(d.D3, [&](int obj) {
        f.D3 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etPhaseSector: {
      const auto d = def_.View<PhaseSectorView>();
      SingleEvent e = Start();
      auto& f = e.As<SePhaseSector>();
      f.F0 = d.F0;
      f.F1 = d.F1;
      f.F3 = d.F3;
      // Members of F2 outside 1..8 are ignored.
      ForMembers(d.F2, 1, 8, [&](int phase) {
        f.F2 = B(phase);
        Decide(e, args_);
      });
      break;
    }
    case etAngleCombination: {
      const auto d = def_.View<AngleCombinationView>();
      SingleEvent e = Start();
      auto& f = e.As<SeAngleCombination>();
      f.AN1 = d.AN1;
      f.AN3 = d.AN3;
      f.AN5 = d.AN5;
      f.AN6 = d.AN6;
      f.AN61 = d.AN61;
      f.AN7 = d.AN7;
      f.AN8 = d.AN8;
      ForObjects(d.AN2, [&](int first) {
        ForObjects(d.AN4, [&](int second) {
          // Here the pair with the larger first object is kept, and so is an object with itself:
          // AN2 = AN4 = {1, 2} on one side gives (1, 1), (2, 1) and (2, 2). In the aspects the
          // smaller object comes first and equal ones are dropped.
          if (d.AN1 == d.AN3 && d.AN4.Contains(first) && d.AN2.Contains(second) && !(first >= second)) return;
          f.AN2 = B(first);
          f.AN4 = B(second);
          Decide(e, args_);
        });
      });
      break;
    }
    case etOrbitalPoint: {
      const auto d = def_.View<OrbitalPointView>();
      SingleEvent e = Start();
      auto& f = e.As<SeOrbitalPoint>();
      f.O1 = d.O1;
      f.O4 = d.O4;
      // The kind is the outer loop, so all objects of one kind are decided before the next kind.
      ForMembers(d.O3, 0, 7, [&](int kind) {
        f.O3 = B(kind);
        ForObjects(d.O2, [&](int obj) {
          f.O2 = B(obj);
          Decide(e, args_);
        });
      });
      break;
    }
    case etAspectFigure:
      Figures();
      break;
    case etLeftRight: {
      const auto d = def_.View<LeftRightView>();
      SingleEvent e = Start();
      auto& f = e.As<SeLeftRight>();
      f.LR1 = d.LR1;
      f.LR3 = d.LR3;
      f.LR4 = d.LR4;
      f.LR5 = d.LR5;
      f.LR6 = d.LR6;
      ForObjects(d.LR2, [&](int obj) {
        // LR4 is one object, not a set; on the same side it is not compared with itself.
        if (d.LR1 == d.LR3 && obj == d.LR4) return;
        f.LR2 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etBetween: {
      const auto d = def_.View<BetweenView>();
      SingleEvent e = Start();
      auto& f = e.As<SeBetween>();
      f.BT1 = d.BT1;
      f.BT3 = d.BT3;
      f.BT4 = d.BT4;
      f.BT5 = d.BT5;
      f.BT6 = d.BT6;
      ForObjects(d.BT2, [&](int obj) {
        // BT4 and BT5 are the two limits, and on the same side neither is tested for lying between
        // them.
        if (d.BT1 == d.BT3 && (obj == d.BT4 || obj == d.BT5)) return;
        f.BT2 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etSeparation: {
      const auto d = def_.View<SeparationView>();
      SingleEvent e = Start();
      auto& f = e.As<SeSeparation>();
      f.CT0 = d.CT0;
      f.CT1 = d.CT1;
      f.CT3 = d.CT3;
      f.CT4 = d.CT4;
      f.CT5 = d.CT5;
      f.CT6 = d.CT6;
      ForObjects(d.CT2, [&](int obj) {
        f.CT2 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etCalendar: {
      const auto d = def_.View<CalendarView>();
      SingleEvent e = Start();
      auto& f = e.As<SeCalendar>();
      f.DAY1 = d.DAY1;
      // DAY1 picks the one condition to expand. The fields of the other conditions stay as Start
      // cleared them, and a DAY1 above 3 expands to nothing.
      switch (d.DAY1) {
        case 0:
          ForMembers(d.DAY2, 1, 7, [&](int v) {
            f.DAY2 = B(v);
            Decide(e, args_);
          });
          break;
        case 1:
          ForMembers(d.DAY3, 1, 31, [&](int v) {
            f.DAY3 = B(v);
            Decide(e, args_);
          });
          break;
        case 2:
          ForMembers(d.DAY4, 1, 12, [&](int v) {
            f.DAY4 = B(v);
            Decide(e, args_);
          });
          break;
        case 3:
          // This condition has no set: both values go into one single event.
          f.DAY5 = d.DAY5;
          f.DAY6 = d.DAY6;
          Decide(e, args_);
          break;
        default:
          break;
      }
      break;
    }
    case etVoidOfCourse: {
      const auto d = def_.View<VoidOfCourseView>();
      SingleEvent e = Start();
      auto& f = e.As<SeVoidOfCourse>();
      f.VC0 = d.VC0;
      f.VC1 = d.VC1;
      f.VC2 = d.VC2;
      Decide(e, args_);
      break;
    }
    case etCompositePoint: {
      const auto d = def_.View<CompositePointView>();
      SingleEvent e = Start();
      auto& f = e.As<SeCompositePoint>();
      f.PT1 = d.PT1;
      f.PT2 = d.PT2;
      f.PT3 = d.PT3;
      f.PT35 = d.PT35;
      f.PT4 = d.PT4;
      f.PT5 = d.PT5;
      f.PT6 = d.PT6;
      f.PT65 = d.PT65;
      f.PT100 = d.PT100;
      f.PT9 = d.PT9;
      f.PT10 = d.PT10;
      f.PT11 = d.PT11;
      f.PT12 = d.PT12;
      ForObjects(d.PT8, [&](int obj) {
        f.PT8 = B(obj);
        ForMembers(d.PT7, 1, kAspectRows, [&](int row) {
          f.PT7 = B(row);
          Decide(e, args_);
        });
      });
      break;
    }
    case etNextBodyAhead: {
      const auto d = def_.View<NextBodyAheadView>();
      SingleEvent e = Start();
      // The braces fill the struct by position, here and in the cases below, so the values must
      // follow its declaration order. Two fields of the same type swapped by mistake would still
      // compile.
      e.As<SeNextBodyAhead>() = {d.FPB1, d.FPB2, d.FPB3};
      Decide(e, args_);
      break;
    }
    case etIntercepted: {
      const auto d = def_.View<InterceptedView>();
      SingleEvent e = Start();
      // The order is that of the struct's members, not of the numbers in the names: IPL4 and IPL5
      // come first.
      e.As<SeIntercepted>() = {d.IPL4, d.IPL5, d.IPL1, d.IPL2, d.IPL3};
      Decide(e, args_);
      break;
    }
    case etSignRuler: {
      const auto d = def_.View<SignRulerView>();
      SingleEvent e = Start();
      e.As<SeSignRuler>() = {d.ZR1, d.ZR2, d.ZR3};
      Decide(e, args_);
      break;
    }
    case etHouseRuler: {
      const auto d = def_.View<HouseRulerView>();
      SingleEvent e = Start();
      e.As<SeHouseRuler>() = {d.HR1, d.HR2, d.HR3};
      Decide(e, args_);
      break;
    }
    case etRelation: {
      const auto d = def_.View<RelationView>();
      SingleEvent e = Start();
      e.As<SeRelation>() = {d.RS1, d.RS1A, d.RS2, d.RS3, d.RS4, d.RS5, d.RS6, d.RS7, d.RS8, d.RS9, d.RS10};
      Decide(e, args_);
      break;
    }
    case etLetterGroup: {
      const auto d = def_.View<LetterGroupView>();
      SingleEvent e = Start();
      auto& f = e.As<SeLetterGroup>();
      f.MM1 = d.MM1;
      f.MM2 = d.MM2;
      // The text is cut to the 14 characters the single event takes: a length of 20 becomes 14, a
      // length of 5 stays 5.
      f.MM3.Length = d.MM3.Length < 14 ? d.MM3.Length : 14;
      // Always copies 14 bytes, so with a shorter text the bytes after its end come along; Length
      // alone tells where the text stops.
      std::memcpy(f.MM3.Chars, d.MM3.Chars, 14);
      f.MM4 = d.MM4;
      f.MM5 = d.MM5;
      Decide(e, args_);
      break;
    }
    case etHarmonicCluster: {
      const auto d = def_.View<HarmonicClusterView>();
      SingleEvent e = Start();
      e.As<SeHarmonicCluster>() = {d.IS1, d.IS2, d.IS3, d.IS4, d.IS5, d.IS6, d.IS7};
      Decide(e, args_);
      break;
    }
    case etDignity: {
      const auto d = def_.View<DignityView>();
      SingleEvent e = Start();
      auto& f = e.As<SeDignity>();
      f.PD1 = d.PD1;
      f.PD2 = d.PD2;
      f.PD3 = d.PD3;
      ForObjects(d.PD4, [&](int obj) {
        f.PD4 = B(obj);
        Decide(e, args_);
      });
      break;
    }
    case etMoonNextAspect: {
      const auto d = def_.View<MoonNextAspectView>();
      SingleEvent e = Start();
      e.As<SeMoonNextAspect>() = {d.MA1, d.MA2, d.MA3, d.MA3A, d.MA4, d.MA5};
      Decide(e, args_);
      break;
    }
    case etExtraBodyAspect: {
      const auto d = def_.View<ExtraBodyAspectView>();
      SingleEvent e = Start();
      auto& f = e.As<SeExtraBodyAspect>();
      f.ATA1 = d.ATA1;
      f.ATA4 = d.ATA4;
      f.ATA6 = d.ATA6;
      ForObjects(d.ATA5, [&](int obj) {
        f.ATA5 = B(obj);
        ForMembers(d.ATA3, 1, kAspectRows, [&](int row) {
          f.ATA3 = B(row);
          for (int i = 0; i < kExtraBodies; ++i) {
            // An empty slot is passed over and does not end the list, so numbers may stand in any
            // slots. A number entered in two slots is decided twice, and both hits count.
            if (d.ATA2[i] == 0) continue;
            f.ATA2 = d.ATA2[i];
            Decide(e, args_);
          }
        });
      });
      break;
    }
    case etSharedSignHouse: {
      const auto d = def_.View<SharedSignHouseView>();
      SingleEvent e = Start();
      auto& f = e.As<SeSharedSignHouse>();
      f.ZA1 = d.ZA1;
      f.ZA3 = d.ZA3;
      f.ZA4 = d.ZA4;
      f.ZA6 = d.ZA6;
      f.ZA7 = d.ZA7;
      f.ZA8 = d.ZA8;
      ForObjects(d.ZA2, [&](int first) {
        ForObjects(d.ZA5, [&](int second) {
          // The rule of the aspect pairs, but applied as soon as both sides are the same, with no
          // comparison of filters.
          if (d.ZA1 == d.ZA4 && d.ZA5.Contains(first) && d.ZA2.Contains(second) && !(first < second)) return;
          f.ZA2 = B(first);
          f.ZA5 = B(second);
          // Each pair is decided for up to twelve kinds, 0..11, and each that occurs is a hit of
          // its own.
          ForMembers(d.ZA9, 0, 11, [&](int kind) {
            f.ZA9 = B(kind);
            Decide(e, args_);
          });
        });
      });
      break;
    }
    case etAgeWindow:
      AgeWindow();
      break;
    case etNumericIndicator: {
      const auto d = def_.View<NumericIndicatorView>();
      SingleEvent e = Start();
      e.As<SeNumericIndicator>() = {d.NEV1, d.NEV2, d.NEV3, d.NEV4, d.NEV5, d.NEV6, d.NEV7, d.NEV8, d.NEV9};
      Decide(e, args_);
      break;
    }
    case etNumericAngle: {
      const auto d = def_.View<NumericAngleView>();
      SingleEvent e = Start();
      e.As<SeNumericAngle>() = {d.NUMANGL1, d.NUMANGL2, d.NUMANGL3, d.NUMANGL4, d.NUMANGL5,
                                d.NUMANGL6, d.NUMANGL7, d.NUMANGL8, d.NUMANGL9};
      Decide(e, args_);
      break;
    }
    case etPlanetaryHour: {
      const auto d = def_.View<PlanetaryHourView>();
      SingleEvent e = Start();
      e.As<SePlanetaryHour>() = {d.PL_HOURS1, d.PL_HOURS2, d.PL_HOURS3};
      Decide(e, args_);
      break;
    }
    case etPairSeries: {
      const auto d = def_.View<PairSeriesView>();
      SingleEvent e = Start();
      e.As<SePairSeries>() = {d.METR1, d.METR11, d.METR2, d.METR3, d.METR4, d.METR5};
      Decide(e, args_);
      break;
    }
    case etPriceBar: {
      const auto d = def_.View<PriceBarView>();
      SingleEvent e = Start();
      e.As<SePriceBar>() = {d.PRICE0, d.PRICE2, d.PRICE5, d.PRICE3};
      Decide(e, args_);
      break;
    }
    case etPriceDate: {
      const auto d = def_.View<PriceDateView>();
      SingleEvent e = Start();
      e.As<SePriceDate>() = {d.PRICE1, d.PRICE3, d.PRICE5, d.PRICE7, d.PRICE8, d.PRICE9, d.PRICE10};
      Decide(e, args_);
      break;
    }
    case etPricePattern: {
      const auto d = def_.View<PricePatternView>();
      SingleEvent e = Start();
      // For any other PRICE8 the fields stay cleared, but the event is still passed on with its
      // header bytes, so the decision is left to the decider.
      if (d.PRICE8 == 0 || d.PRICE8 == 1) {
        e.As<SePricePattern>() = {d.PRICE1, d.PRICE2, d.PRICE3, d.PRICE4, d.PRICE5, d.PRICE6, d.PRICE7, d.PRICE8,
                                  {d.PRICE_1_1, d.PRICE_1_2, d.PRICE_1_3, d.PRICE_1_4, d.PRICE_1_5, d.PRICE_1_6,
                                   d.PRICE_1_7, d.PRICE_1_8, d.PRICE_1_9, d.PRICE_1_10}};
      }
      Decide(e, args_);
      break;
    }
    case etPriceMonth: {
      const auto d = def_.View<PriceMonthView>();
      SingleEvent e = Start();
      e.As<SePriceMonth>() = {d.PR_M0, d.PR_M1, d.PR_M2};
      Decide(e, args_);
      break;
    }
    case etReserved38: {
      // This type has no fields to copy; the event carries only its header bytes.
      SingleEvent e = Start();
      Decide(e, args_);
      break;
    }
    case etBeforeAfter: {
      const auto d = def_.View<BeforeAfterView>();
      SingleEvent e = Start();
      e.As<SeBeforeAfter>() = {d.IMPORTANT_T1, d.IMPORTANT_T2};
      Decide(e, args_);
      break;
    }
    case etCycle: {
      const auto d = def_.View<CycleView>();
      SingleEvent e = Start();
      e.As<SeCycle>() = {d.INTERACT_1, d.INTERACT_2, d.INTERACT_3, d.INTERACT_4};
      Decide(e, args_);
      break;
    }
    case etUserWave: {
      const auto d = def_.View<UserWaveView>();
      SingleEvent e = Start();
      e.As<SeUserWave>() = {d.UWAVE};
      Decide(e, args_);
      break;
    }
    case etDegreeRuler: {
      const auto d = def_.View<DegreeRulerView>();
      SingleEvent e = Start();
      e.As<SeDegreeRuler>() = {d.U_R_1, d.U_R_2, d.U_R_3, d.U_R_4, d.U_R_5, d.U_R_6};
      Decide(e, args_);
      break;
    }
    default:  // 28 and types above 42 expand to nothing
      break;
  }
  // False when no single event reached the evaluator. The outputs may then still hold values from
  // an earlier expansion with the same scratch, and the Aux sums must keep their zeros.
  if (evaluated_) {
    // Copied as memory: the evaluator cleared them as memory, and an x87 load of those stores
    // would wait for them to reach the cache.
    const EvaluationOutputs& out = decide_.Outputs;
    std::memcpy(&sums_.Aux1, &out.Aux1, sizeof out.Aux1);
    std::memcpy(&sums_.Aux2, &out.Aux2, sizeof out.Aux2);
  }
  // Counts every single event that occurred, in any mode and whether or not a list was given.
  return hits_;
}

// ExpansionSums{}: zero bytes are +0.0L, so the sums are cleared as memory rather than through
// the x87 unit one value at a time.
void ClearSums(ExpansionSums& sums) {
  // Each member of the sums must be named here; one left out would carry its value over from the
  // event expanded before.
  for (long double* v : {&sums.SumStrength, &sums.SumSecondary, &sums.Aux1, &sums.Aux2, &sums.Accumulator}) {
    std::memset(v, 0, sizeof *v);
  }
}

}  // namespace

// Decides what a hit adds to the accumulator: its strength for these types, 1 for the others.
bool IsStrengthType(std::uint8_t type) {
  switch (type) {
    case etAspect:
    case etMidpoint:
    case etAngleCombination:
    case etAspectFigure:
    case etSeparation:
    case etCompositePoint:
    case etExtraBodyAspect:
      return true;
    default:
      // A range over the type numbers, so any type numbered between these two counts as a strength
      // type without being named.
      return type >= etNumericIndicator && type <= etDegreeRuler;
  }
}

int ExpandAndEvaluateEvent(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList,
                           ExpansionSums& sums, const SingleEventDecider& decide) {
  // The caller's decider runs with outputs local to this call, so nothing is left over for the
  // next expansion.
  sums = ExpansionSums{};
  EvaluationOutputs outputs;
  const CallerDecider caller{decide, outputs};
  Expander<CallerDecider> expander(def, args, hitList, sums, caller);
  return expander.Run();
}

int ExpandAndEvaluateEvent(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList,
                           ExpansionSums& sums, ExpansionScratch& scratch) {
  ClearSums(sums);
  // The outputs live in the caller's scratch and are overwritten by each evaluation. Expansions
  // that run at the same time therefore need a scratch each.
  const EvaluatorDecider evaluator{scratch.Outputs};
  Expander<EvaluatorDecider> expander(def, args, hitList, sums, evaluator);
  return expander.Run();
}

int ExpandAndEvaluateEvent(const EventDefinition& def, const EvaluationArgs& args, TSingleEventsList* hitList,
                           ExpansionSums& sums) {
  // Suits a single call; a caller that expands many events can pass one scratch to the overload
  // above and reuse it.
  ExpansionScratch scratch;
  return ExpandAndEvaluateEvent(def, args, hitList, sums, scratch);
}

}  // namespace natalfit::events

