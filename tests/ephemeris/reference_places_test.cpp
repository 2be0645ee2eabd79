// Our apparent places against an independent ephemeris (a committed table of its places, both in
// ephemeris time), at the accuracy of the truncated series.
#include <gtest/gtest.h>

#include <cmath>

#include "ephemeris/body_positions.h"
#include "foundation/settings.h"
#include "tests/ephemeris/reference_places.h"

namespace natalfit::ephemeris {
namespace {

using testing::kReferencePlaces;
using testing::ReferencePlace;

struct Place {
  double lon, lat, dist;
};

Place Ours(double jd_tt, int body) {
  foundation::Settings s;
  s.DeltaTMode = 0;
  const double T = (jd_tt - 2415020.0) / 36525.0;
  const SunChartResult sun = SunChartPosition(T, s);
  if (body == 0) return {sun.Lon, sun.Lat, sun.Dist};
  if (body == 1) {
    const MoonChartResult m = MoonChartPosition(T, s);
    return {m.Lon, m.Lat, m.Dist};
  }
  const PlanetChartResult p = PlanetChartPosition(body, T, sun.Sun, s);
  return {p.Lon, p.Lat, p.Dist};
}

constexpr double kJd1600 = 2305447.5;
constexpr double kJd1900 = 2415020.5;

TEST(ReferencePlaces, Modern) {
  // Degrees for longitude and latitude, relative for the distance. The planets' distance is the length
  // of the reduced vector, which differs from the reference's by up to about 1e-4 through aberration.
  struct Tolerance {
    double angle, dist;
  };
  const Tolerance tol[10] = {{0.002, 1e-5}, {0.01, 3e-4}, {0.005, 2e-4}, {0.005, 2e-4}, {0.005, 2e-4},
                             {0.005, 2e-4}, {0.005, 2e-4}, {0.005, 2e-4}, {0.01, 2e-4},  {0.02, 2e-4}};
  int checked = 0;
  for (const ReferencePlace& r : kReferencePlaces) {
    if (r.jd_tt < kJd1600) continue;
    if (r.body == 9 && r.jd_tt < kJd1900) continue;  // Pluto's series begins about 1890
    SCOPED_TRACE(::testing::Message() << "body " << r.body << " JD " << r.jd_tt);
    const Place o = Ours(r.jd_tt, r.body);
    const Tolerance& t = tol[r.body];
    EXPECT_NEAR(std::remainder(o.lon - r.lon, 360.0), 0.0, t.angle);
    EXPECT_NEAR(o.lat - r.lat, 0.0, t.angle);
    EXPECT_NEAR(o.dist / r.dist - 1.0, 0.0, t.dist);
    ++checked;
  }
  EXPECT_EQ(checked, 300);
}

TEST(ReferencePlaces, UranusAndNeptuneBefore1600) {
  // The element method's longitudes, within 0.1 degree.
  int checked = 0;
  for (const ReferencePlace& r : kReferencePlaces) {
    if (r.jd_tt >= kJd1600 || (r.body != 7 && r.body != 8)) continue;
    SCOPED_TRACE(::testing::Message() << "body " << r.body << " JD " << r.jd_tt);
    EXPECT_NEAR(std::remainder(Ours(r.jd_tt, r.body).lon - r.lon, 360.0), 0.0, 0.1);
    ++checked;
  }
  EXPECT_EQ(checked, 8);
}

}  // namespace
}  // namespace natalfit::ephemeris
