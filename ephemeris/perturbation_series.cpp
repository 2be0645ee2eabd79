#include "ephemeris/perturbation_series.h"

#include <cmath>

#include "ephemeris/trig.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

void PerturbationSeries::SetOwnAnomaly(double m, int lowest, int highest) {
  c1_[Index(0)] = 1.0;
  s1_[Index(0)] = 0.0;
  c1_[Index(1)] = foundation::Cosine(m);
  s1_[Index(1)] = foundation::Sine(m);
  for (int k = 2; k <= highest; ++k) {
    const CosSin cs = AddTheorem(c1_[Index(k - 1)], s1_[Index(k - 1)], c1_[Index(1)], s1_[Index(1)]);
    c1_[Index(k)] = cs.c;
    s1_[Index(k)] = cs.s;
  }
  for (int k = 1; k <= -lowest; ++k) {
    c1_[Index(-k)] = c1_[Index(k)];
    s1_[Index(-k)] = -s1_[Index(k)];
  }
}

void PerturbationSeries::SetPerturber(double m, int lowest, int highest) {
  c_[Index(0)] = 1.0;
  s_[Index(0)] = 0.0;
  c_[Index(-1)] = foundation::Cosine(m);
  s_[Index(-1)] = -foundation::Sine(m);
  for (int k = -1; k > lowest; --k) {
    const CosSin cs = AddTheorem(c_[Index(k)], s_[Index(k)], c_[Index(-1)], s_[Index(-1)]);
    c_[Index(k - 1)] = cs.c;
    s_[Index(k - 1)] = cs.s;
  }
  if (highest >= 1) {
    c_[Index(1)] = c_[Index(-1)];
    s_[Index(1)] = -s_[Index(-1)];
  }
}

void PerturbationSeries::SetPerturberMultiple(int k, double c, double s) {
  c_[Index(k)] = c;
  s_[Index(k)] = s;
}

void PerturbationSeries::AddPerturbationTerm(int I1, int I, int IT, double DLC, double DLS, double DRC,
                                             double DRS, double DBC, double DBS) {
  if (IT == 0) {
    const CosSin cs = AddTheorem(c1_[Index(I1)], s1_[Index(I1)], c_[Index(I)], s_[Index(I)]);
    u_ = cs.c;
    v_ = cs.s;
  } else {
    // u_ and v_ still hold the preceding row's argument, so a chain IT = 0, 1, 2 yields the
    // factors 1, t, t * t; reordering rows changes the sums.
    u_ *= t_;
    v_ *= t_;
  }
  DL += DLC * u_ + DLS * v_;
  DR += DRC * u_ + DRS * v_;
  DB += DBC * u_ + DBS * v_;
}

namespace {

// Two doubles in one register (a vector of the compiler, which takes SSE2 or its like): the cosine
// and sine parts of a term side by side.
using Pair = double __attribute__((vector_size(16)));

}  // namespace

void PerturbationSeries::AddTerms(std::span<const PerturbationTerm> terms) {
  // AddPerturbationTerm for each row with the cosine and sine of the argument side by side: each sum
  // keeps its cosine terms and its sine terms apart and adds the two at the end, so the sums may
  // differ from the row-by-row ones in their last bits. The argument itself, c1 c - s1 s and
  // s1 c + c1 s, and its multiples by t have the bits AddPerturbationTerm gives them.
  Pair uv = {u_, v_};
  Pair dl = {DL, 0.0}, dr = {DR, 0.0}, db = {DB, 0.0};
  const Pair tt = {t_, t_};
  for (const PerturbationTerm& r : terms) {
    if (r.IT == 0) {
      const std::size_t i1 = FittedIndex(r.I1), i = FittedIndex(r.I);
      const double c1 = c1_[i1], s1 = s1_[i1], c = c_[i], s = s_[i];
      const Pair own = {c1, s1}, turned = {-s1, c1}, cc = {c, c}, ss = {s, s};
      uv = own * cc + turned * ss;
    } else {
      uv *= tt;
    }
    dl += Pair{r.DLC, r.DLS} * uv;
    dr += Pair{r.DRC, r.DRS} * uv;
    db += Pair{r.DBC, r.DBS} * uv;
  }
  u_ = uv[0];
  v_ = uv[1];
  DL = dl[0] + dl[1];
  DR = dr[0] + dr[1];
  DB = db[0] + db[1];
}

void AddTermGroup(PerturbationSeries& series, const TermGroup& group, double anomaly) {
  series.SetPerturber(anomaly, group.lowest, group.highest);
  series.AddTerms(group.terms);
}

}  // namespace natalfit::ephemeris
