// Whole charts for a few births against the Swiss Ephemeris 2.10.03 (its own ephemeris files and
// delta-T, apparent places of the true equinox of date), the reference of the accuracy harness. The
// tolerances are those of the analytical series and of the house formulas, not of the reference.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "ephemeris/chart_engine.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::ChartRecord;
using foundation::Settings;

struct GoldenBirth {
  const char* name;
  int year, month, day;
  double time, zone, latitude, longitude;  // packed D.MMSS / H.MMSS
  double jd_ut;
  std::array<double, 10> bodies;  // apparent geocentric longitudes of the Sun .. Pluto
  double mean_node, mean_apogee;
  std::array<double, 12> placidus, koch, regiomontanus, campanus, topocentric;
  double prenatal_new_moon_jd, prenatal_new_moon_lon;
  double eclipse_before_jd, eclipse_after_jd;  // greatest eclipse of the reference's global search
};

const GoldenBirth kBirths[] = {
    {"Berlin", 1990, 6, 15, 14.30, 2.00, 52.31, 13.24, 2448058.020833,
     {84.1495, 345.6365, 65.7265, 48.8021, 11.0563, 105.8940, 294.0307, 278.1644, 283.7166, 225.4011},
     309.6968, 234.9537,
     {190.0431, 214.8849, 246.1090, 283.2849, 318.9009, 347.6916, 10.0431, 34.8849, 66.1090, 103.2849, 138.9009, 167.6916},
     {190.0431, 218.4363, 247.3845, 283.2849, 313.1347, 341.4873, 10.0431, 38.4363, 67.3845, 103.2849, 133.1347, 161.4873},
     {190.0431, 212.3699, 242.3065, 283.2849, 321.6222, 348.6170, 10.0431, 32.3699, 62.3065, 103.2849, 141.6222, 168.6170},
     {190.0431, 224.4588, 255.8738, 283.2849, 309.3815, 337.5959, 10.0431, 44.4588, 75.8738, 103.2849, 129.3815, 157.5959},
     {190.0431, 214.9680, 246.4855, 283.2849, 318.7831, 347.6878, 10.0431, 34.9680, 66.4855, 103.2849, 138.7831, 167.6878},
     2448035.991054, 63.0525, 2447918.312774, 2448094.626525},
    {"New York", 1955, 2, 24, 19.15, -5.00, 40.43, -74.00, 2435163.510417,
     {335.6224, 5.9763, 314.3667, 291.0298, 29.0028, 110.5159, 231.1618, 114.1386, 208.0530, 145.3257},
     272.5116, 238.5080,
     {175.1139, 200.7361, 230.8729, 264.3482, 298.0256, 328.6835, 355.1139, 20.7361, 50.8729, 84.3482, 118.0256, 148.6835},
     {175.1139, 204.6073, 233.7860, 264.3482, 296.4549, 325.7334, 355.1139, 24.6073, 53.7860, 84.3482, 116.4549, 145.7334},
     {175.1139, 199.5926, 228.5731, 264.3482, 300.6534, 330.3696, 355.1139, 19.5926, 48.5731, 84.3482, 120.6534, 150.3696},
     {175.1139, 206.0570, 235.6509, 264.3482, 293.4026, 323.7611, 355.1139, 26.0570, 55.6509, 84.3482, 113.4026, 143.7611},
     {175.1139, 200.7418, 230.9314, 264.3482, 297.9353, 328.6648, 355.1139, 20.7418, 50.9314, 84.3482, 117.9353, 148.6648},
     2435161.162689, 333.2589, 2435101.816798, 2435278.673736},
    {"Sydney", 2010, 11, 3, 6.00, 11.00, -33.52, 151.13, 2455503.291667,
     {220.2496, 173.6878, 230.5760, 212.6791, 243.9620, 353.9291, 191.6800, 357.1231, 325.9198, 273.4150},
     275.4424, 344.2473,
     {221.0515, 250.2633, 273.4751, 296.1580, 322.6039, 357.5137, 41.0515, 70.2633, 93.4751, 116.1580, 142.6039, 177.5137},
     {221.0515, 250.5644, 274.6797, 296.1580, 327.4073, 4.7855, 41.0515, 70.5644, 94.6797, 116.1580, 147.4073, 184.7855},
     {221.0515, 253.4269, 275.9422, 296.1580, 320.7629, 357.3211, 41.0515, 73.4269, 95.9422, 116.1580, 140.7629, 177.3211},
     {221.0515, 257.4838, 278.8859, 296.1580, 316.5906, 350.5008, 41.0515, 77.4838, 98.8859, 116.1580, 136.5906, 170.5008},
     {221.0515, 250.1886, 273.4091, 296.1580, 322.6189, 357.5137, 41.0515, 70.1886, 93.4091, 116.1580, 142.6189, 177.5137},
     2455477.280886, 194.3953, 2455389.314939, 2455565.868522},
};

ChartRecord Chart(const GoldenBirth& b, const Settings& s) {
  ChartRecord c;
  c.Person.Year = b.year;
  c.Person.Month = b.month;
  c.Person.Day = b.day;
  c.Person.Time = b.time;
  c.Person.Zone = b.zone;
  c.Person.Latitude = b.latitude;
  c.Person.Longitude = b.longitude;
  foundation::SetComputeFlags(c, foundation::ComputablePoints, foundation::PointSet{});
  CalculateChartWithMotion(c, kDateFromCivil, kTwoInstants, s);
  return c;
}

double Diff(double a, double b) { return std::fabs(foundation::AngleDiff(a, b)); }

double Minutes(double t, double jd) { return std::fabs(t - (jd - 2415020.0) / 36525.0) / foundation::DAY * 1440.0; }

TEST(GoldenCharts, AgainstTheReference) {
  for (const GoldenBirth& b : kBirths) {
    SCOPED_TRACE(b.name);
    Settings s;
    s.UseMeanNode = 1;
    s.HouseSystem = foundation::hsPlacidus;
    const ChartRecord c = Chart(b, s);
    EXPECT_NEAR(c.T, (b.jd_ut - 2415020.0) / 36525.0, 1e-11);  // centuries, the reference's rounding
    for (int i = 0; i < 10; ++i) {
      // degrees: 10 arcseconds for the Sun, 40 for the Moon and 30 for the planets, 0.02 degrees for Pluto
      const double tol = i == 0 ? 10.0 / 3600 : i == 1 ? 40.0 / 3600 : i < 9 ? 30.0 / 3600 : 0.02;
      EXPECT_LT(Diff(c.Lon[i], b.bodies[i]), tol) << "body " << i;
    }
    EXPECT_LT(Diff(c.Lon[30], b.mean_node), 0.01) << "mean node";  // degrees
    // The mean apogee is linear in time here: a tenth of a degree off in the 20th century.
    EXPECT_LT(Diff(c.Lon[33], b.mean_apogee), 0.15) << "mean apogee";
    // degrees: the sidereal time without the equation of the equinoxes and the obliquity with one
    // nutation term are within a few arcseconds; the reference gives the cusps to 0.0001
    for (int i = 0; i < 12; ++i) EXPECT_LT(Diff(c.Lon[18 + i], b.placidus[i]), 0.01) << "Placidus cusp " << i + 1;
    const std::pair<foundation::THouseSystem, const std::array<double, 12>*> systems[] = {
        {foundation::hsKoch, &b.koch},
        {foundation::hsRegiomontanus, &b.regiomontanus},
        {foundation::hsCampanus, &b.campanus},
        {foundation::hsTopocentric, &b.topocentric}};
    for (const auto& [system, cusps] : systems) {
      s.HouseSystem = system;
      const ChartRecord h = Chart(b, s);
      for (int i = 0; i < 12; ++i) {
        EXPECT_LT(Diff(h.Lon[18 + i], (*cusps)[i]), 0.01) << "system " << int(system) << " cusp " << i + 1;
      }
    }
    // The last new moon: the same lunation within two minutes of time.
    EXPECT_LT(Diff(c.Lon[17], b.prenatal_new_moon_lon), 0.02);  // degrees
    // The eclipses: the new moon of the same eclipse, within an hour of its greatest phase.
    EXPECT_LT(Minutes(c.PrenatalEclipseT, b.eclipse_before_jd), 60.0);
    EXPECT_LT(Minutes(c.PostnatalEclipseT, b.eclipse_after_jd), 60.0);
    EXPECT_NEAR(c.Speed[1], 13.2, 2.2);  // degrees per day
  }
}

}  // namespace
}  // namespace natalfit::ephemeris
