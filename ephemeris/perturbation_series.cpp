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
    u_ *= t_;
    v_ *= t_;
  }
  DL += DLC * u_ + DLS * v_;
  DR += DRC * u_ + DRS * v_;
  DB += DBC * u_ + DBS * v_;
}

void PerturbationSeries::AddTerms(std::span<const PerturbationTerm> terms) {
  // AddPerturbationTerm for each row, with the running sums and the last argument in locals: the
  // same products and sums in the same order.
  double u = u_, v = v_, dl = DL, dr = DR, db = DB;
  for (const PerturbationTerm& r : terms) {
    if (r.IT == 0) {
      const std::size_t i1 = FittedIndex(r.I1), i = FittedIndex(r.I);
      const CosSin cs = AddTheorem(c1_[i1], s1_[i1], c_[i], s_[i]);
      u = cs.c;
      v = cs.s;
    } else {
      u *= t_;
      v *= t_;
    }
    dl += r.DLC * u + r.DLS * v;
    dr += r.DRC * u + r.DRS * v;
    db += r.DBC * u + r.DBS * v;
  }
  u_ = u;
  v_ = v;
  DL = dl;
  DR = dr;
  DB = db;
}

void AddTermGroup(PerturbationSeries& series, const TermGroup& group, double anomaly) {
  series.SetPerturber(anomaly, group.lowest, group.highest);
  series.AddTerms(group.terms);
}

}  // namespace natalfit::ephemeris
