// Row types of the coefficient tables of the analytical series, and the layout that tells a
// planetary-type series which multiples its tables hold.
#pragma once

#include <array>
#include <cstddef>
#include <span>

namespace natalfit::ephemeris {

// One periodic term of a planetary-type series: the multiples I1 of the body's own mean anomaly and
// I of the perturber's, the time flag IT (0 a new argument; k > 0 the previous row's argument times t,
// giving t^k after a chain), and the cosine and sine coefficients of longitude, radius and latitude.
struct PerturbationTerm {
  int I1;
  int I;
  int IT;
  double DLC;
  double DLS;
  double DRC;
  double DRS;
  double DBC;
  double DBS;
};

// One term group: its rows and the range of perturber multiples its table holds.
struct TermGroup {
  std::span<const PerturbationTerm> terms;
  int lowest;
  int highest;
};

// The tables of one planetary-type series, in the order the series applies its groups.
struct TermSeriesLayout {
  int own_lowest;
  int own_highest;
  std::array<TermGroup, 5> groups;
  std::size_t group_count;

  constexpr std::span<const TermGroup> Groups() const { return {groups.data(), group_count}; }
};

// Pluto's term has no time flag.
struct PlutoTerm {
  int I1;
  int I;
  double DLC;
  double DLS;
  double DRC;
  double DRS;
  double DBC;
  double DBS;
};

// Lunar solar term: coefficients of DLAM, DS (sine) and GAM1C, SINPI (cosine) for the argument
// P L + Q LS + R F + S D; arcseconds.
struct MoonSolarTerm {
  double COEFFL;
  double COEFFS;
  double COEFFG;
  double COEFFP;
  int P;
  int Q;
  int R;
  int S;
};

// Lunar latitude term: COEFFN sin(P L + Q LS + R F + S D), arcseconds.
struct MoonLatitudeTerm {
  double COEFFN;
  int P;
  int Q;
  int R;
  int S;
};

// Lunar planetary term: A sin 2pi(PHASE + RATE t), arcseconds.
struct MoonPlanetaryTerm {
  double A;
  double PHASE;
  double RATE;
};

// Largest multiple any table of the series holds, either sign.
inline constexpr int kMaxMultiple = 16;

// True when every row of the layout indexes inside its own table and its group's table, and every row
// with IT = k > 0 follows a row of the same multiples with IT = k - 1.
constexpr bool TermsFitLayout(const TermSeriesLayout& layout) {
  if (layout.own_lowest < -kMaxMultiple || layout.own_highest > kMaxMultiple) return false;
  for (const TermGroup& g : layout.Groups()) {
    if (g.lowest < -kMaxMultiple || g.highest > kMaxMultiple) return false;
    // The previous row is kept by index, not by pointer: a pointer compared with null is no
    // constant expression when the build checks pointers at run time.
    std::size_t n = 0;
    for (const PerturbationTerm& row : g.terms) {
      if (row.I1 < layout.own_lowest || row.I1 > layout.own_highest) return false;
      if (row.I != 0 && (row.I < g.lowest || row.I > g.highest)) return false;
      if (row.IT < 0) return false;
      if (row.IT > 0) {
        if (n == 0) return false;
        const PerturbationTerm& previous = g.terms[n - 1];
        if (previous.I1 != row.I1 || previous.I != row.I || previous.IT != row.IT - 1) return false;
      }
      ++n;
    }
  }
  return true;
}

}  // namespace natalfit::ephemeris
