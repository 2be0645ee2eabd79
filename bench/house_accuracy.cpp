// Accuracy of the house cusps against the Swiss Ephemeris, used here only as an independent reference.
// For moments spread over 1800-2100 (and fewer over 1000-1800) at places with latitudes up to 66 degrees
// north and south, it compares the Ascendant, the MC and the twelve cusps of every house system that both
// have, in two ways:
// - same ARMC and obliquity: the reference is handed our sidereal angle and obliquity, so the difference
//   is that of the house formulas (and of our Placidus search, which stops within 0.001 degrees);
// - full chart: each side from the universal-time moment and the place with its own sidereal time and
//   obliquity (ours: mean sidereal time, the principal nutation term only).
// It also compares the topocentric house positions of ecliptic points with the reference's, at the same
// ARMC, up to 60 degrees of latitude. Prints Markdown tables; errors in arcseconds.
//
// Usage: house_accuracy [moments in 1800-2100 (default 3000)] [moments in 1000-1800 (default 400)]
#include <swephexp.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/house_positions.h"
#include "ephemeris/houses.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/sexagesimal.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace {

using namespace natalfit;

struct SystemPair {
  const char* name;
  int ours;
  char reference;
};

// The systems both sides have. The reference's Porphyry, Alcabitius and others have no counterpart here,
// and our solar, East Point and twelve-East-Points systems none there.
constexpr std::array<SystemPair, 9> kSystems = {{
    {"Topocentric", foundation::hsTopocentric, 'T'},
    {"Placidus", foundation::hsPlacidus, 'P'},
    {"Regiomontanus", foundation::hsRegiomontanus, 'R'},
    {"Campanus", foundation::hsCampanus, 'C'},
    {"Koch", foundation::hsKoch, 'K'},
    {"Equal (Ascendant)", foundation::hsEqualAsc, 'E'},
    {"Equal (MC)", foundation::hsEqualFromMC, 'D'},
    {"Morinus", foundation::hsMorinus, 'M'},
    {"Whole sign", foundation::hsWholeSign, 'W'},
}};

// A cusp more than 90 degrees off is the opposite point (our topocentric cusps 2 and 6 turn over near 66
// degrees, where the orientation rule of the house circle picks the other end); it is counted apart
// instead of swamping the error statistics.
constexpr double kReversed = 90.0 * 3600.0;

struct Stats {
  long n = 0;
  long reversed = 0;
  double max = 0, sq = 0;
  void Add(double arcsec) {
    if (std::fabs(arcsec) > kReversed) {
      ++reversed;
      return;
    }
    ++n;
    max = std::max(max, std::fabs(arcsec));
    sq += arcsec * arcsec;
  }
  double Rms() const { return n ? std::sqrt(sq / static_cast<double>(n)) : 0.0; }
};

double DiffArcsec(double ours, double reference) { return std::remainder(ours - reference, 360.0) * 3600.0; }

struct Moment {
  double jd_ut;
  double lat;
  double lon;
};

std::vector<Moment> Moments(int n, double jd_from, double jd_to, std::mt19937_64& rng) {
  std::uniform_real_distribution<double> lat(-66.0, 66.0), lon(-180.0, 180.0), frac(0.0, 1.0);
  std::vector<Moment> out;
  for (int i = 0; i < n; ++i) {
    const double jd = jd_from + (jd_to - jd_from) * (i + frac(rng)) / n;
    out.push_back({jd, lat(rng), lon(rng)});
  }
  return out;
}

struct Ours {
  foundation::ChartRecord chart;
  double T;
};

Ours Chart(const Moment& m) {
  Ours o;
  o.T = (m.jd_ut - 2415020.0) / 36525.0;
  o.chart.T = o.T;
  // Only the polar test reads the packed latitude; the cusps take the decimal one.
  o.chart.Person.Latitude = foundation::DecimalToDegMin(m.lat);
  return o;
}

ephemeris::HouseCusps OurCusps(const Ours& o, const Moment& m, int system) {
  foundation::Settings s;
  s.HouseSystem = static_cast<foundation::THouseSystem>(system);
  ephemeris::HouseCusps c;
  ephemeris::ChartHouses(o.chart, m.lat, m.lon, o.T, s, c);
  return c;
}

// Rows: Ascendant, MC, then one per system over its twelve cusps.
constexpr int kRows = 2 + static_cast<int>(kSystems.size());
const char* RowName(int row) { return row == 0 ? "Ascendant" : row == 1 ? "MC" : kSystems[row - 2].name; }

constexpr std::array<double, 5> kBands = {0.0, 30.0, 50.0, 60.0, 66.0};
constexpr int kBandCount = static_cast<int>(kBands.size()) - 1;
int Band(double lat) {
  for (int b = kBandCount - 1; b >= 0; --b) {
    if (std::fabs(lat) >= kBands[b]) return b;
  }
  return 0;
}

struct Table {
  std::array<Stats, kRows> same;
  std::array<Stats, kRows> full;
  std::array<std::array<Stats, kBandCount>, kRows> full_band;
  Stats armc, obliquity;  // full chart: the inputs of every system
  long undefined = 0;
};

void Compare(const std::vector<Moment>& moments, Table& t) {
  for (const Moment& m : moments) {
    const Ours o = Chart(m);
    const double armc = foundation::ModReal(360, 15.0 * ephemeris::SiderealTime(o.T, 0.0) + m.lon);
    const double eps = ephemeris::Obliquity(o.T);
    const int band = Band(m.lat);

    for (int k = 0; k < static_cast<int>(kSystems.size()); ++k) {
      const ephemeris::HouseCusps ours = OurCusps(o, m, kSystems[k].ours);
      if (ours[0] == foundation::kUndefined) {
        ++t.undefined;
        continue;
      }
      double same[13] = {}, same_ascmc[10] = {}, full[13] = {}, full_ascmc[10] = {};
      swe_houses_armc(armc, m.lat, eps, kSystems[k].reference, same, same_ascmc);
      swe_houses_ex(m.jd_ut, 0, m.lat, m.lon, kSystems[k].reference, full, full_ascmc);
      if (k == 0) {
        t.armc.Add(DiffArcsec(armc, full_ascmc[2]));
        double nut[6] = {};
        char serr[AS_MAXCH] = {};
        swe_calc(m.jd_ut + swe_deltat(m.jd_ut), SE_ECL_NUT, 0, nut, serr);
        t.obliquity.Add(DiffArcsec(eps, nut[0]));
      }
      for (int i = 0; i < 12; ++i) {
        t.same[k + 2].Add(DiffArcsec(ours[i], same[i + 1]));
        const double d = DiffArcsec(ours[i], full[i + 1]);
        t.full[k + 2].Add(d);
        t.full_band[k + 2][band].Add(d);
      }
      // The Ascendant is cusp 1 of the equal houses, the MC cusp 10 of the equal houses from the MC.
      const int row = kSystems[k].ours == foundation::hsEqualAsc ? 0 : kSystems[k].ours == foundation::hsEqualFromMC ? 1 : -1;
      if (row >= 0) {
        const int i = row == 0 ? 0 : 9;
        t.same[row].Add(DiffArcsec(ours[i], same_ascmc[row]));
        const double d = DiffArcsec(ours[i], full_ascmc[row]);
        t.full[row].Add(d);
        t.full_band[row][band].Add(d);
      }
    }
  }
}

// Topocentric house positions of ecliptic points with some latitude, at the same ARMC and obliquity.
Stats HousePositions(const std::vector<Moment>& moments, long& skipped) {
  Stats s;
  for (const Moment& m : moments) {
    if (std::fabs(m.lat) > 60.0) continue;
    const double T = (m.jd_ut - 2415020.0) / 36525.0;
    const double armc = foundation::ModReal(360, 15.0 * ephemeris::SiderealTime(T, 0.0) + m.lon);
    const double eps = ephemeris::Obliquity(T);
    for (double lon = 7.0; lon < 360.0; lon += 45.0) {
      for (double lat : {-5.0, 0.0, 4.0}) {
        double ecl[3] = {lon, lat, 1.0}, eq[3] = {};
        swe_cotrans(ecl, eq, -eps);
        const double ours = ephemeris::TopoHousePosition(m.lat, eq[1], eq[0], armc).P1;
        char serr[AS_MAXCH] = {};
        double xpin[2] = {lon, lat};
        const double ref = (swe_house_pos(armc, m.lat, eps, 'T', xpin, serr) - 1.0) * 30.0;
        if (ours == foundation::kUndefined) {
          ++skipped;
          continue;
        }
        s.Add(DiffArcsec(ours, ref));
      }
    }
  }
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  const int n_modern = argc > 1 ? std::atoi(argv[1]) : 3000;
  const int n_old = argc > 2 ? std::atoi(argv[2]) : 400;
  std::mt19937_64 rng(20061);
  const double jd1000 = swe_julday(1000, 1, 1, 0.0, SE_GREG_CAL);
  const double jd1800 = swe_julday(1800, 1, 1, 0.0, SE_GREG_CAL);
  const double jd2100 = swe_julday(2100, 1, 1, 0.0, SE_GREG_CAL);
  const std::vector<Moment> modern = Moments(n_modern, jd1800, jd2100, rng);
  const std::vector<Moment> old = Moments(n_old, jd1000, jd1800, rng);

  Table t_modern, t_old;
  Compare(modern, t_modern);
  Compare(old, t_old);
  long hp_skipped = 0;
  const Stats hp = HousePositions(modern, hp_skipped);
  char version[AS_MAXCH] = {};
  swe_version(version);
  swe_close();

  std::printf("Reference: Swiss Ephemeris %s; %d moments in 1800-2100 and %d in 1000-1800, latitudes uniform in "
              "[-66, 66], longitudes in [-180, 180]. Errors in arcseconds.\n\n",
              version, n_modern, n_old);
  std::printf("| | values (1800-2100) | same ARMC and obliquity max | RMS | full chart 1800-2100 max | RMS | full chart "
              "1000-1800 max | RMS | opposite point (same ARMC) |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int r = 0; r < kRows; ++r) {
    std::printf("| %s | %ld | %.3f | %.3f | %.2f | %.2f | %.2f | %.2f | %ld |\n", RowName(r),
                t_modern.same[r].n + t_modern.same[r].reversed, t_modern.same[r].max, t_modern.same[r].Rms(),
                t_modern.full[r].max, t_modern.full[r].Rms(), t_old.full[r].max, t_old.full[r].Rms(),
                t_modern.same[r].reversed);
  }
  std::printf("| ARMC (input) | 3000 | | | %.2f | %.2f | %.2f | %.2f | |\n", t_modern.armc.max, t_modern.armc.Rms(),
              t_old.armc.max, t_old.armc.Rms());
  std::printf("| obliquity (input) | 3000 | | | %.2f | %.2f | %.2f | %.2f | |\n", t_modern.obliquity.max,
              t_modern.obliquity.Rms(), t_old.obliquity.max, t_old.obliquity.Rms());
  std::printf("\nFull chart, 1800-2100, largest error by latitude band:\n\n| |");
  for (int b = 0; b < kBandCount; ++b) std::printf(" %g-%g |", kBands[b], kBands[b + 1]);
  std::printf("\n|---|");
  for (int b = 0; b < kBandCount; ++b) std::printf("---:|");
  std::printf("\n");
  for (int r = 0; r < kRows; ++r) {
    std::printf("| %s |", RowName(r));
    for (int b = 0; b < kBandCount; ++b) std::printf(" %.2f |", t_modern.full_band[r][b].max);
    std::printf("\n");
  }
  std::printf("\nTopocentric house positions of ecliptic points (latitudes -5, 0, 4), same ARMC, places up to 60 "
              "degrees: %ld points, max %.4f, RMS %.4f; %ld without a position.\n",
              hp.n, hp.max, hp.Rms(), hp_skipped);
  std::printf("Charts whose cusps were undefined (no quadrant solution): %ld.\n", t_modern.undefined + t_old.undefined);
  return 0;
}
