// Accuracy of the lunation points of a chart against the Swiss Ephemeris, used here only as an
// independent reference: for births spread over 1900-2100 at places with latitudes up to 66 degrees, the
// prenatal new moon and the solar eclipses before and after the birth (visible anywhere, and visible at
// the birth place), in minutes of time. Prints one Markdown table.
//
// - Prenatal new moon: our moment against the reference's conjunction in apparent longitude nearest to it;
//   "same lunation" counts the births where that conjunction is also the reference's last one at or before
//   the birth (ours also accepts one up to two hours after it).
// - Eclipses: ours are new moons at which at least half of the Sun's disc is covered (settings
//   EclipseMinPercent 50), from a grid of places (anywhere) or at the birth place with the Sun up. The
//   reference's are the first eclipses found from the birth backwards and forwards whose obscuration
//   reaches one half at the point of greatest eclipse (anywhere) or at the place with the Sun up
//   (at the place). "Same eclipse" counts the births where both find the same one; the time columns
//   compare our moment with the reference's conjunction in longitude at that eclipse (the same quantity)
//   and with its greatest eclipse.
//
// Usage: lunation_accuracy [births, anywhere (default 600)] [births, at the place (default 150)]
#include <swephexp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "ephemeris/new_moons.h"
#include "foundation/settings.h"

namespace {

using namespace natalfit;

constexpr double kJd1900 = 2415020.0;

double TOfJd(double jd) { return (jd - kJd1900) / 36525.0; }
double JdOfT(double t) { return t * 36525.0 + kJd1900; }

double Reduce180(double x) {
  x = std::fmod(x, 360.0);
  if (x > 180.0) x -= 360.0;
  if (x <= -180.0) x += 360.0;
  return x;
}

// The reference's Moon minus Sun in apparent longitude, (-180, 180].
double Elongation(double jd_ut) {
  double sun[6], moon[6];
  char serr[AS_MAXCH];
  swe_calc_ut(jd_ut, SE_SUN, SEFLG_SWIEPH, sun, serr);
  swe_calc_ut(jd_ut, SE_MOON, SEFLG_SWIEPH, moon, serr);
  return Reduce180(moon[0] - sun[0]);
}

// The reference's conjunction in longitude nearest to jd (within half a lunation).
double ReferenceConjunction(double jd) {
  for (int i = 0; i < 30; ++i) {
    const double e = Elongation(jd);
    jd -= e / 12.19;
    if (std::fabs(e) < 1e-9) break;
  }
  return jd;
}

// The reference's last conjunction at or before jd.
double ReferenceLastConjunction(double jd) {
  double c = ReferenceConjunction(jd);
  if (c > jd) c = ReferenceConjunction(c - 29.53);
  return c;
}

bool MaxObscurationAnywhere(double jd_max, double& obscuration) {
  double geopos[10], attr[20];
  char serr[AS_MAXCH];
  if (swe_sol_eclipse_where(jd_max, SEFLG_SWIEPH, geopos, attr, serr) < 0) return false;
  obscuration = attr[2];
  return true;
}

// The reference's first eclipse from jd on (or back) whose greatest obscuration reaches one half.
double ReferenceEclipseAnywhere(double jd, bool backward) {
  double tret[10];
  char serr[AS_MAXCH];
  for (int n = 0; n < 60; ++n) {
    if (swe_sol_eclipse_when_glob(jd, SEFLG_SWIEPH, 0, tret, backward ? 1 : 0, serr) < 0) return 0.0;
    double obscuration = 0.0;
    if (MaxObscurationAnywhere(tret[0], obscuration) && obscuration >= 0.5) return tret[0];
    jd = tret[0] + (backward ? -1.0 : 1.0);
  }
  return 0.0;
}

// The same at the place: the obscuration at the place's greatest phase with the Sun up.
double ReferenceEclipseAtPlace(double jd, double lat, double lon, bool backward) {
  double geopos[3] = {lon, lat, 0.0};
  double tret[10], attr[20];
  char serr[AS_MAXCH];
  for (int n = 0; n < 400; ++n) {
    const int flags = swe_sol_eclipse_when_loc(jd, SEFLG_SWIEPH, geopos, tret, attr, backward ? 1 : 0, serr);
    if (flags < 0) return 0.0;
    if ((flags & SE_ECL_MAX_VISIBLE) != 0 && attr[2] >= 0.5) return tret[0];
    jd = tret[0] + (backward ? -1.0 : 1.0);
  }
  return 0.0;
}

struct Stats {
  const char* name;
  int n = 0;
  int same = 0;
  double conj_max = 0, conj_sq = 0;
  double great_max = 0, great_sq = 0;
  int great_n = 0;
  int ours_nearer = 0;       // ours is an eclipse nearer the birth that the reference's threshold skips
  int reference_nearer = 0;  // the reference's is nearer: ours skipped it

  void AddConjunction(double minutes) {
    ++same;
    conj_max = std::max(conj_max, std::fabs(minutes));
    conj_sq += minutes * minutes;
  }
  void AddGreatest(double minutes) {
    ++great_n;
    great_max = std::max(great_max, std::fabs(minutes));
    great_sq += minutes * minutes;
  }
  void Print() const {
    std::printf("| %s | %d | %d | %d / %d | %.2f | %.2f |", name, n, same, ours_nearer, reference_nearer, conj_max,
                same ? std::sqrt(conj_sq / same) : 0.0);
    if (great_n > 0) {
      std::printf(" %.1f | %.1f |\n", great_max, std::sqrt(great_sq / great_n));
    } else {
      std::printf(" | |\n");
    }
  }
};

constexpr double kMinutesPerDay = 1440.0;

// Compares one of our eclipse moments (T, undefined when none) with the reference's (JD of the greatest
// eclipse, 0 when none).
void CompareEclipse(Stats& s, double birth_jd, double ours_t, double reference_jd) {
  ++s.n;
  const bool ours_found = ours_t != foundation::kUndefined;
  const bool ref_found = reference_jd != 0.0;
  if (!ours_found || !ref_found) {
    if (ours_found) ++s.ours_nearer;
    if (ref_found) ++s.reference_nearer;
    return;
  }
  const double ours_jd = JdOfT(ours_t);
  if (std::fabs(ours_jd - reference_jd) > 5.0) {
    ++(std::fabs(ours_jd - birth_jd) < std::fabs(reference_jd - birth_jd) ? s.ours_nearer : s.reference_nearer);
    return;
  }
  s.AddConjunction((ours_jd - ReferenceConjunction(reference_jd)) * kMinutesPerDay);
  s.AddGreatest((ours_jd - reference_jd) * kMinutesPerDay);
}

}  // namespace

int main(int argc, char** argv) {
  const int births_anywhere = argc > 1 ? std::atoi(argv[1]) : 600;
  const int births_at_place = argc > 2 ? std::atoi(argv[2]) : 150;
  swe_set_ephe_path(nullptr);

  std::mt19937_64 rng(20260101);
  std::uniform_real_distribution<double> jd_dist(2415020.5, 2488069.5);  // 1900-2100
  std::uniform_real_distribution<double> lat_dist(-66.0, 66.0);
  std::uniform_real_distribution<double> lon_dist(-180.0, 180.0);

  Stats new_moon{"prenatal new moon"};
  Stats pre_any{"prenatal eclipse, anywhere"};
  Stats post_any{"postnatal eclipse, anywhere"};
  Stats pre_place{"prenatal eclipse, at the place"};
  Stats post_place{"postnatal eclipse, at the place"};

  foundation::Settings anywhere;
  anywhere.EclipseSearchMode = 1;
  anywhere.EclipseMinPercent = 50;
  foundation::Settings at_place = anywhere;
  at_place.EclipseSearchMode = 0;

  for (int i = 0; i < births_anywhere; ++i) {
    const double jd = jd_dist(rng);
    const double lat = lat_dist(rng);
    const double lon = lon_dist(rng);
    const double T = TOfJd(jd);

    const ephemeris::NewMoon nm = ephemeris::PrenatalNewMoon(T, anywhere);
    ++new_moon.n;
    if (nm.T != foundation::kUndefined) {
      const double ours_jd = JdOfT(nm.T);
      const double nearest = ReferenceConjunction(ours_jd);
      const double last = ReferenceLastConjunction(jd);
      // Ours may take a new moon up to two hours after the birth as the birth's own.
      const double last_or_at = std::fabs(ReferenceConjunction(jd) - jd) < 2.0 / 24 ? ReferenceConjunction(jd) : last;
      if (std::fabs(nearest - last_or_at) < 1.0) new_moon.AddConjunction((ours_jd - nearest) * kMinutesPerDay);
    }

    const ephemeris::EclipsesAround e = ephemeris::EclipsesAroundBirth(T, lat, lon, anywhere);
    CompareEclipse(pre_any, jd, e.PreT, ReferenceEclipseAnywhere(jd, true));
    CompareEclipse(post_any, jd, e.PostT, ReferenceEclipseAnywhere(jd, false));

    if (i < births_at_place) {
      const ephemeris::EclipsesAround p = ephemeris::EclipsesAroundBirth(T, lat, lon, at_place);
      CompareEclipse(pre_place, jd, p.PreT, ReferenceEclipseAtPlace(jd, lat, lon, true));
      CompareEclipse(post_place, jd, p.PostT, ReferenceEclipseAtPlace(jd, lat, lon, false));
    }
  }

  char version[AS_MAXCH] = {};
  swe_version(version);
  std::printf("Reference: Swiss Ephemeris %s; births uniform in 1900-2100, latitudes in [-66, 66], longitudes in "
              "[-180, 180]; EclipseMinPercent 50. Times in minutes.\n\n",
              version);
  std::printf(
      "| | births | same lunation / eclipse | other: ours nearer / reference nearer | vs conjunction max | RMS | "
      "vs greatest eclipse max | RMS |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (const Stats* s : {&new_moon, &pre_any, &post_any, &pre_place, &post_place}) s->Print();
  swe_close();
  return 0;
}
