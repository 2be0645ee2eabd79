// Accuracy of the analytical ephemeris against the Swiss Ephemeris, used here only as an independent
// reference. For moments spread over 1000-2100 it compares the apparent geocentric ecliptic longitude
// and latitude (true equinox of date) and the distance of the Sun, the Moon and the eight planets, with
// both sides fed the same ephemeris time (TT), and prints one Markdown table: per body and century the
// largest and the RMS error. 1800-2100 uses the reference's ephemeris files, 1000-1800 (outside the
// files installed by swe-basic-data) its analytical Moshier mode.
//
// Usage: ephemeris_accuracy [moments in 1800-2100 (default 3000)] [moments in 1000-1800 (default 400)]
#include <swephexp.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "ephemeris/body_positions.h"
#include "foundation/settings.h"

namespace {

using namespace natalfit;

constexpr std::array<const char*, 10> kNames = {"Sun",     "Moon",   "Mercury", "Venus",   "Mars",
                                                 "Jupiter", "Saturn", "Uranus",  "Neptune", "Pluto"};

struct Place {
  double lon;
  double lat;
  double dist;  // AU
};

// Our apparent places of the ten bodies, chart objects 0..9, for ephemeris time JD.
std::array<Place, 10> Ours(double jd_tt) {
  foundation::Settings settings;
  settings.DeltaTMode = 0;  // the argument already is ephemeris time
  settings.ApparentPositions = 1;
  const double T = (jd_tt - 2415020.0) / 36525.0;
  std::array<Place, 10> out{};
  const ephemeris::SunChartResult sun = ephemeris::SunChartPosition(T, settings);
  out[0] = {sun.Lon, sun.Lat, sun.Dist};
  const ephemeris::MoonChartResult moon = ephemeris::MoonChartPosition(T, settings);
  out[1] = {moon.Lon, moon.Lat, moon.Dist};
  for (int body = 2; body <= 9; ++body) {
    const ephemeris::PlanetChartResult p = ephemeris::PlanetChartPosition(body, T, sun.Sun, settings);
    out[static_cast<std::size_t>(body)] = {p.Lon, p.Lat, p.Dist};
  }
  return out;
}

bool Reference(double jd_tt, int body, int32 flags, Place& place) {
  double xx[6] = {};
  char serr[AS_MAXCH] = {};
  const int32 used = swe_calc(jd_tt, body, flags, xx, serr);
  if (used < 0) {
    std::fprintf(stderr, "reference failed for %s at JD %.5f: %s\n", kNames[static_cast<std::size_t>(body)], jd_tt,
                 serr);
    return false;
  }
  if ((used & flags & (SEFLG_SWIEPH | SEFLG_MOSEPH)) == 0) {
    std::fprintf(stderr, "reference fell back to another ephemeris at JD %.5f: %s\n", jd_tt, serr);
    return false;
  }
  place = {xx[0], xx[1], xx[2]};
  return true;
}

struct Stats {
  int n = 0;
  double lon_max = 0, lon_sq = 0, lat_max = 0, lat_sq = 0, dist_max = 0, dist_sq = 0;

  void Add(double dlon, double dlat, double ddist) {
    ++n;
    lon_max = std::max(lon_max, std::fabs(dlon));
    lat_max = std::max(lat_max, std::fabs(dlat));
    dist_max = std::max(dist_max, std::fabs(ddist));
    lon_sq += dlon * dlon;
    lat_sq += dlat * dlat;
    dist_sq += ddist * ddist;
  }
  double Rms(double sq) const { return n ? std::sqrt(sq / n) : 0.0; }
};

// Calendar year of a Julian day (Julian calendar before 1582-10-15), to file moments under a century.
int YearOf(double jd) {
  const double z = std::floor(jd + 0.5);
  double a = z;
  if (z >= 2299161) {
    const double alpha = std::floor((z - 1867216.25) / 36524.25);
    a = z + 1 + alpha - std::floor(alpha / 4);
  }
  const double b = a + 1524;
  const double c = std::floor((b - 122.1) / 365.25);
  const double d = std::floor(365.25 * c);
  const double e = std::floor((b - d) / 30.6001);
  const double month = e < 14 ? e - 1 : e - 13;
  return static_cast<int>(month > 2 ? c - 4716 : c - 4715);
}

}  // namespace

int main(int argc, char** argv) {
  const int modern = argc > 1 ? std::atoi(argv[1]) : 3000;
  const int early = argc > 2 ? std::atoi(argv[2]) : 400;
  swe_set_ephe_path(nullptr);

  struct Span {
    double jd0, jd1;
    int count;
    int32 flags;
  };
  // 1000-01-01 (Julian), 1800-01-01 and 2100-01-01 (Gregorian), 0h TT.
  const Span spans[] = {{2378496.5, 2488069.5, modern, SEFLG_SWIEPH}, {2086307.5, 2378496.5, early, SEFLG_MOSEPH}};

  std::map<int, std::array<Stats, 10>> by_century;
  std::array<Stats, 10> modern_total{}, early_total{};
  int failures = 0;
  for (const Span& span : spans) {
    const double step = (span.jd1 - span.jd0) / span.count;
    for (int i = 0; i < span.count; ++i) {
      // Evenly spread, with the time of day wandering through the day.
      const double jd = span.jd0 + (i + 0.5) * step + std::fmod(i * 0.6180339887, 1.0);
      const std::array<Place, 10> ours = Ours(jd);
      const int century = YearOf(jd) / 100 * 100;
      for (int body = 0; body < 10; ++body) {
        Place ref{};
        if (!Reference(jd, body, span.flags, ref)) {
          ++failures;
          continue;
        }
        const Place& o = ours[static_cast<std::size_t>(body)];
        const double dlon = std::remainder(o.lon - ref.lon, 360.0) * 3600.0;
        const double dlat = (o.lat - ref.lat) * 3600.0;
        const double ddist = (o.dist / ref.dist - 1.0) * 1e6;
        by_century[century][static_cast<std::size_t>(body)].Add(dlon, dlat, ddist);
        (span.flags == SEFLG_SWIEPH ? modern_total : early_total)[static_cast<std::size_t>(body)].Add(dlon, dlat,
                                                                                                       ddist);
      }
    }
  }
  swe_close();

  char version[AS_MAXCH] = {};
  std::printf("Reference: Swiss Ephemeris %s; %d moments in 1800-2100 (ephemeris files), %d in 1000-1800 "
              "(Moshier).\n",
              swe_version(version), modern, early);
  std::printf("Longitude and latitude errors in arcseconds, distance errors in parts per million.\n\n");
  std::printf("Worst per body:\n\n");
  std::printf("| body | 1800-2100 lon max | lon RMS | lat max | lat RMS | dist max | 1000-1800 lon max | lat max | "
              "dist max |\n");
  std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int body = 0; body < 10; ++body) {
    const Stats& m = modern_total[static_cast<std::size_t>(body)];
    const Stats& e = early_total[static_cast<std::size_t>(body)];
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.1f | %.1f | %.1f | %.0f |\n", kNames[static_cast<std::size_t>(body)],
                m.lon_max, m.Rms(m.lon_sq), m.lat_max, m.Rms(m.lat_sq), m.dist_max, e.lon_max, e.lat_max, e.dist_max);
  }
  std::printf("\nPer body and century:\n\n");
  std::printf("| body | century | moments | lon max | lon RMS | lat max | lat RMS | dist max | dist RMS |\n");
  std::printf("|---|---|---:|---:|---:|---:|---:|---:|---:|\n");
  for (int body = 0; body < 10; ++body) {
    for (const auto& [century, stats] : by_century) {
      const Stats& s = stats[static_cast<std::size_t>(body)];
      if (s.n == 0) continue;
      std::printf("| %s | %d-%d | %d | %.2f | %.2f | %.2f | %.2f | %.1f | %.1f |\n",
                  kNames[static_cast<std::size_t>(body)], century, century + 100, s.n, s.lon_max, s.Rms(s.lon_sq),
                  s.lat_max, s.Rms(s.lat_sq), s.dist_max, s.Rms(s.dist_sq));
    }
  }
  if (failures) std::fprintf(stderr, "%d reference evaluations failed\n", failures);
  return failures ? 1 : 0;
}
