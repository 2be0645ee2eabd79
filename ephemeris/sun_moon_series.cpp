/*
 * Evaluates the Sun's and the Moon's places as sums of sines and cosines whose arguments are
 * multiples of a few slowly changing angles. The Sun goes through PerturbationSeries, one
 * perturber's group after another. The Moon has its own tables of multiples, and the positions
 * each term reads in them are worked out at compile time. In both, the sums are gathered in
 * arcseconds or small radius units and scaled only at the end.
 */
#include "ephemeris/sun_moon_series.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <span>

#include "ephemeris/moon_terms.h"
#include "ephemeris/perturbation_series.h"
#include "ephemeris/sun_terms.h"
#include "ephemeris/trig.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

static_assert(TermsFitLayout(kSunLayout));

EclipticPolar SunPosition(double t) {
  const double m2 = Anomaly(0.1387306, 162.5485917, t);
  const double m3 = Anomaly(0.9931266, 99.9973604, t);
  const double m4 = Anomaly(0.0543250, 53.1666028, t);
  const double m5 = Anomaly(0.0551750, 8.4293972, t);
  const double m6 = Anomaly(0.8816500, 3.3938722, t);
  const double d = Anomaly(0.8274, 1236.8531, t);
  const double a = Anomaly(0.3749, 1325.5524, t);
  const double f = Anomaly(0.2591, 1342.2278, t);

  // The own table has to be filled before the first group, since each row combines it with the
  // perturber's. Each AddTermGroup call overwrites entries of the one perturber table, while DL,
  // DR and DB go on accumulating.
  PerturbationSeries s(t);
  s.SetOwnAnomaly(m3, kSunLayout.own_lowest, kSunLayout.own_highest);
  AddTermGroup(s, kSunLayout.groups[0], m2);
  AddTermGroup(s, kSunLayout.groups[1], m4);
  AddTermGroup(s, kSunLayout.groups[2], m5);
  AddTermGroup(s, kSunLayout.groups[3], m6);

  // The Moon's pull on the Earth.
  s.DL += 6.45 * foundation::Sine(d) - 0.42 * foundation::Sine(d - a) + 0.18 * foundation::Sine(d + a) +
          0.17 * foundation::Sine(d - m3) - 0.06 * foundation::Sine(d + m3);
  s.DR += 30.76 * foundation::Cosine(d) - 3.06 * foundation::Cosine(d - a) + 0.85 * foundation::Cosine(d + a) -
          0.58 * foundation::Cosine(d + m3) + 0.57 * foundation::Cosine(d - m3);
  s.DB += 0.576 * foundation::Sine(f);

  s.DL += 6.40 * foundation::Sine(kTwoPi * (0.6983 + 0.0561 * t)) +
          1.87 * foundation::Sine(kTwoPi * (0.5764 + 0.4174 * t)) +
          0.27 * foundation::Sine(kTwoPi * (0.4189 + 0.3306 * t)) +
          0.20 * foundation::Sine(kTwoPi * (0.3581 + 2.4814 * t));

  EclipticPolar out;
  // Everything inside FracPositive is in revolutions; 1296000 is the arcseconds in one. A DL of
  // 6480 arcseconds adds 0.005 revolution, or 1.8 degrees.
  out.L = 360.0 * FracPositive(0.7859453 + m3 / kTwoPi + ((6191.2 + 1.1 * t) * t + s.DL) / 1296000.0);
  out.R = 1.0001398 - 0.0000007 * t + s.DR * 1e-6;
  out.B = s.DB / 3600.0;
  return out;
}

namespace {

// Arcseconds in a radian: dividing by it turns the lunar corrections into radians.
constexpr double kArc = 206264.81;

// Takes its argument in revolutions, unlike foundation::Sine, which takes radians: 1.25 is reduced
// to 0.25 and gives the sine of a quarter turn. Both are used in MoonPosition, so the qualifier
// matters.
double Sine(double x) { return foundation::Sine(kTwoPiMoon * FracPositive(x)); }

// CO[j, i], SI[j, i] for j = -6..6 and the arguments i = 0 (L), 1 (LS), 2 (F), 3 (D).
class MoonTables {
 public:
  // The factor is applied to the first multiple only, but the addition theorem multiplies pairs,
  // so entry j carries its j-th power: 0.9975 at j = 1 becomes about 0.9925 at j = 3. Entries
  // beyond `highest` are not written and stay 0 in a fresh table.
  void Fill(int i, double argument, int highest, double factor) {
    co_[i][Index(0)] = 1.0;
    si_[i][Index(0)] = 0.0;
    co_[i][Index(1)] = foundation::Cosine(argument) * factor;
    si_[i][Index(1)] = foundation::Sine(argument) * factor;
    for (int j = 2; j <= highest; ++j) {
      const CosSin cs = AddTheorem(co_[i][Index(j - 1)], si_[i][Index(j - 1)], co_[i][Index(1)], si_[i][Index(1)]);
      co_[i][Index(j)] = cs.c;
      si_[i][Index(j)] = cs.s;
    }
    for (int j = 1; j <= highest; ++j) {
      co_[i][Index(-j)] = co_[i][Index(j)];
      si_[i][Index(-j)] = -si_[i][Index(j)];
    }
  }

  // Where the multiples of one row stand in the tables: the non-zero ones in the order of the
  // arguments L, LS, F, D, as flat positions in co_ and si_.
  struct Row {
    std::uint8_t count = 0;
    std::array<std::uint8_t, 4> at{};
  };
  static constexpr Row RowOf(int p, int q, int r, int s) {
    Row row;
    const std::array<int, 4> multipliers = {p, q, r, s};
    for (int i = 0; i < 4; ++i) {
      const int k = multipliers[static_cast<std::size_t>(i)];
      // Each argument owns 13 consecutive entries, j = -6 at the start, so 13 must match the width
      // of co_ and si_. Multipliers (1, 0, 0, -2) give positions 7 and 3 * 13 + 4 = 43, with a
      // count of 2. The largest position, 51, fits the byte.
      if (k != 0) row.at[row.count++] = static_cast<std::uint8_t>(i * 13 + static_cast<int>(Index(k)));
    }
    return row;
  }

  // Cosine and sine of P L + Q LS + R F + S D. Starting from the first non-zero multiple's own pair
  // is the product with (1, 0) without its multiplications: 1 c - 0 s and 0 c + 1 s are c and s for
  // any finite c and s but a zero's sign, which no sum that follows can tell.
  CosSin Term(const Row& row) const {
    if (row.count == 0) return {1.0, 0.0};
    const double* co = &co_[0][0];
    const double* si = &si_[0][0];
    CosSin xy{co[row.at[0]], si[row.at[0]]};
    for (int n = 1; n < row.count; ++n) {
      const std::size_t a = row.at[static_cast<std::size_t>(n)];
      xy = AddTheorem(xy.c, xy.s, co[a], si[a]);
    }
    return xy;
  }

 private:
  static constexpr std::size_t Index(int j) { return static_cast<std::size_t>(j + 6); }
  double co_[4][13] = {};
  double si_[4][13] = {};
};

// The limits 4, 3, 4 and 6 are the `highest` values MoonPosition passes to Fill, and have to
// change with them. A multiple above its limit but within 6 would read a zero pair and silently
// wipe out its term.
constexpr bool MoonMultipliersFit(std::span<const MoonSolarTerm> rows) {
  for (const MoonSolarTerm& r : rows) {
    if (r.P < -4 || r.P > 4 || r.Q < -3 || r.Q > 3 || r.R < -4 || r.R > 4 || r.S < -6 || r.S > 6) return false;
  }
  return true;
}
static_assert(MoonMultipliersFit(kMoonSolarTerms1) && MoonMultipliersFit(kMoonSolarTerms2) &&
              MoonMultipliersFit(kMoonSolarTerms3));

template <std::size_t N>
constexpr std::array<MoonTables::Row, N> RowsOf(const MoonSolarTerm (&rows)[N]) {
  std::array<MoonTables::Row, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = MoonTables::RowOf(rows[i].P, rows[i].Q, rows[i].R, rows[i].S);
  return out;
}
template <std::size_t N>
constexpr std::array<MoonTables::Row, N> RowsOf(const MoonLatitudeTerm (&rows)[N]) {
  std::array<MoonTables::Row, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = MoonTables::RowOf(rows[i].P, rows[i].Q, rows[i].R, rows[i].S);
  return out;
}
// Entry i describes row i of the table it was built from, so terms and positions must be passed as
// matching pairs. AddSolarRows can only enforce equal lengths.
constexpr auto kSolarRows1 = RowsOf(kMoonSolarTerms1);
constexpr auto kSolarRows2 = RowsOf(kMoonSolarTerms2);
constexpr auto kSolarRows3 = RowsOf(kMoonSolarTerms3);
constexpr auto kLatitudeRows = RowsOf(kMoonLatitudeTerms);

// One group of solar rows into the four sums, row by row in the table's order.
template <std::size_t N>
void AddSolarRows(const MoonTables& tables, const MoonSolarTerm (&rows)[N], const std::array<MoonTables::Row, N>& at,
                  double& dlam, double& ds, double& gam1c, double& sinpi) {
  for (std::size_t i = 0; i < N; ++i) {
    const MoonSolarTerm& r = rows[i];
    const CosSin xy = tables.Term(at[i]);
    dlam += r.COEFFL * xy.s;
    ds += r.COEFFS * xy.s;
    gam1c += r.COEFFG * xy.c;
    sinpi += r.COEFFP * xy.c;
  }
}

}  // namespace

EclipticPolar MoonPosition(double t) {
  // Slow corrections to the mean arguments. The rates are revolutions per century: 0.05611 makes
  // one cycle in about 17.8 centuries.
  const double s1 = Sine(0.19833 + 0.05611 * t);
  const double s2 = Sine(0.27869 + 0.04508 * t);
  const double s3 = Sine(0.16827 - 0.36903 * t);
  const double s4 = Sine(0.34734 - 5.37261 * t);
  const double s5 = Sine(0.10498 - 5.37899 * t);
  const double s6 = Sine(0.42681 - 0.41855 * t);
  const double s7 = Sine(0.14943 - 5.37511 * t);
  const double dl0 = 0.84 * s1 + 0.31 * s2 + 14.27 * s3 + 7.26 * s4 + 0.28 * s5 + 0.24 * s6;
  const double dl = 2.94 * s1 + 0.31 * s2 + 14.27 * s3 + 9.34 * s4 + 1.12 * s5 + 0.83 * s6;
  const double dls = -6.40 * s1 - 1.89 * s6;
  const double df = 0.21 * s1 + 0.31 * s2 + 14.27 * s3 - 88.70 * s4 - 15.30 * s5 + 0.24 * s6 - 1.86 * s7;
  // D is the Moon's mean longitude less the Sun's, so its correction is the difference of theirs.
  const double dd = dl0 - dls;
  const double dgam = -3.332e-6 * Sine(0.59734 - 5.37261 * t) - 5.39e-7 * Sine(0.35498 - 5.37899 * t) -
                      6.4e-8 * Sine(0.39943 - 5.37511 * t);

  const double t2 = t * t;
  // Whole revolutions are dropped before scaling: at t = 1 the count 1337.46165536 leaves
  // 0.46165536. The correction is added afterwards, so an argument may lie slightly outside one
  // turn.
  const double l0 = kTwoPiMoon * FracPositive(0.60643382 + 1336.85522467 * t - 0.00000313 * t2) + dl0 / kArc;
  const double l = kTwoPiMoon * FracPositive(0.37489701 + 1325.55240982 * t + 0.00002565 * t2) + dl / kArc;
  const double ls = kTwoPiMoon * FracPositive(0.99312619 + 99.99735956 * t - 0.00000044 * t2) + dls / kArc;
  const double f = kTwoPiMoon * FracPositive(0.25909118 + 1342.2278298 * t - 0.00000892 * t2) + df / kArc;
  const double d = kTwoPiMoon * FracPositive(0.82736186 + 1236.85308708 * t - 0.00000397 * t2) + dd / kArc;

  double dlam = 0.0;
  double ds = 0.0;
  double gam1c = 0.0;
  // The sum for the sine of the parallax, in arcseconds, starts from its constant part; the solar
  // rows add the variations.
  double sinpi = 3422.7;

  MoonTables tables;
  tables.Fill(0, l, 4, 1.000002208);
  tables.Fill(1, ls, 3, 0.997504612 - 0.002495388 * t);
  tables.Fill(2, f, 4, 1.000002708 + 139.978 * dgam);
  tables.Fill(3, d, 6, 1.0);

  AddSolarRows(tables, kMoonSolarTerms1, kSolarRows1, dlam, ds, gam1c, sinpi);
  AddSolarRows(tables, kMoonSolarTerms2, kSolarRows2, dlam, ds, gam1c, sinpi);
  AddSolarRows(tables, kMoonSolarTerms3, kSolarRows3, dlam, ds, gam1c, sinpi);

  double n = 0.0;
  for (std::size_t i = 0; i < kLatitudeRows.size(); ++i) n += kMoonLatitudeTerms[i].COEFFN * tables.Term(kLatitudeRows[i]).s;

  for (const MoonPlanetaryTerm& r : kMoonPlanetaryTerms) dlam += r.A * Sine(r.PHASE + r.RATE * t);

  EclipticPolar out;
  // The longitude builds on l0, the mean longitude; l only served as a table argument. dlam must
  // already hold both the solar and the planetary terms.
  out.L = 360.0 * FracPositive((l0 + dlam / kArc) / kTwoPiMoon);
  const double s = f + ds / kArc;
  // The same expression as the factor given to Fill for F; the two belong together.
  const double fact = 1.000002708 + 139.978 * dgam;
  out.B = (fact * (18519.7 + gam1c) * foundation::Sine(s) - 6.24 * foundation::Sine(3.0 * s) + n) / 3600.0;
  sinpi *= 0.999953253;
  // Distance in Earth radii is the reciprocal of the parallax's sine. The constant part alone
  // gives 206264.81 / 3422.54, about 60.27.
  out.R = kArc / sinpi;
  return out;
}

}  // namespace natalfit::ephemeris
