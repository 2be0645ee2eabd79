// The term machinery shared by the Sun's and the planets' series: the tables of multiples of the
// body's own mean anomaly (C1, S1) and of a perturber's (C, S), and the sums of the periodic terms.
#pragma once

#include <array>
#include <span>
#include <stdexcept>

#include "ephemeris/series_terms.h"

namespace natalfit::ephemeris {

// State of one evaluation of a planetary-type series at t (ephemeris centuries from J2000.0).
// DL and DB are arcseconds, DR is in the body's radius unit.
class PerturbationSeries {
 public:
  explicit PerturbationSeries(double t) : t_(t) {}

  // Own table: C1[k], S1[k] = cos, sin of k M for k = 0..highest, and negative k down to lowest.
  void SetOwnAnomaly(double m, int lowest, int highest);
  // A perturber's table: C[0] = 1, C[-1] = cos M', S[-1] = -sin M', then down to `lowest` by the
  // addition theorem; C[1] = cos M', S[1] = sin M' as well when `highest` is 1.
  void SetPerturber(double m, int lowest, int highest = 0);
  // Sets one entry of the perturber's table directly (the groups whose table is not a plain run of
  // multiples of one anomaly).
  void SetPerturberMultiple(int k, double c, double s);

  void AddPerturbationTerm(int I1, int I, int IT, double DLC, double DLS, double DRC, double DRS,
                           double DBC, double DBS);
  // The rows of one group of a series table (whose multiples TermsFitLayout proves in range), in
  // order; a row of IT = k > 0 takes the previous row's argument times t.
  void AddTerms(std::span<const PerturbationTerm> terms);

  double C1(int k) const { return c1_[Index(k)]; }
  double S1(int k) const { return s1_[Index(k)]; }
  double C(int k) const { return c_[Index(k)]; }
  double S(int k) const { return s_[Index(k)]; }
  double t() const { return t_; }

  double DL = 0.0;
  double DR = 0.0;
  double DB = 0.0;

 private:
  static constexpr int kSize = 2 * kMaxMultiple + 1;
  static std::size_t Index(int k) {
    if (k < -kMaxMultiple || k > kMaxMultiple) throw std::out_of_range("multiple outside the series tables");
    return static_cast<std::size_t>(k + kMaxMultiple);
  }
  // Index without the range test, for the rows of the series tables: every table's rows are proved
  // to fit (TermsFitLayout, asserted where each table is defined), so the test could never fail there.
  static constexpr std::size_t FittedIndex(int k) { return static_cast<std::size_t>(k + kMaxMultiple); }

  double t_;
  std::array<double, kSize> c1_{};
  std::array<double, kSize> s1_{};
  std::array<double, kSize> c_{};
  std::array<double, kSize> s_{};
  double u_ = 0.0;
  double v_ = 0.0;
};

// One group of a series: fills its table from the perturber's anomaly (radians), then adds its rows.
void AddTermGroup(PerturbationSeries& series, const TermGroup& group, double anomaly);

}  // namespace natalfit::ephemeris
