#include "ephemeris/new_moons.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <numbers>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/body_positions.h"
#include "ephemeris/moon_terms.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::AngleDiff;
using foundation::ArcTan2Pos;
using foundation::DAY;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::Settings;

namespace {

// Radius times 180/pi in km: divided by a distance in km it gives the apparent radius in degrees.
constexpr double kSunRadiusDegKm = 39877862.54110529;
constexpr double kMoonRadiusDegKm = 99580.06479373707;
// A grid point farther than this from the Sun ends the anywhere test: no point sees an eclipse.
constexpr double kGridSeparationLimit = 2.5;

using Luminaries = LuminaryPlaces;

Luminaries LuminariesAt(double T, const Settings& settings) { return LuminariesChartPosition(T, settings); }

// The Moon's longitude minus the Sun's taken the other way round: Sun - Moon in (-180, 180].
double SunMinusMoon(double T, const Settings& settings) {
  const LuminaryLongitudes l = LuminaryLongitudesAt(T, settings);
  return AngleDiff(l.Moon, l.Sun);
}

// One linear step: where Sun - Moon crosses 0 between t - h and t + h.
double RefineNewMoon(double t, double h, const Settings& settings) {
  const double d1 = SunMinusMoon(t - h, settings);
  const double d2 = SunMinusMoon(t + h, settings);
  // With d1 = 0.6 and d2 = -0.4 the zero lies 0.6 of the way along the interval, at t + 0.2 h.
  return foundation::Interpolate(t - h, t + h, d1, d2, 0.0);
}

// The separation in degrees, [0, 90], of two places given in ecliptic coordinates, from the product
// of the cosines of the longitude and latitude differences. That is the spherical law of cosines
// when one of the two lies on the ecliptic, as the Sun does to within a second of arc.
double Separation(double lon1, double lat1, double lon2, double lat2) {
  // For small angles the product behaves like Pythagoras: differences of 0.3 and 0.4 degrees give
  // 0.5. The longitudes need no reduction, since the cosine is periodic.
  const double c = CosDeg(std::fabs(lon2 - lon1)) * CosDeg(std::fabs(lat2 - lat1));
  // Rounding may lift c slightly above 1, and the max keeps the root real. The absolute value of c
  // folds wide angles back, so 170 degrees becomes 10.
  return ArcTan2Pos(std::sqrt(std::max(0.0, 1.0 - c * c)), std::fabs(c)) * kRadToDeg;
}

// The part of the Sun's disc covered, in percent, by a disc of the Sun's radius at the separation.
double ObscuredPercent(double sun_radius, double sep) {
  // Two equal discs overlap in a lens of two circular segments, each cut at half the separation. A
  // separation of 0 gives 100 percent; one equal to the Sun's radius gives alpha = pi/3 and 39.1
  // percent.
  const double half = sep / 2.0;
  // Beyond two radii the absolute value keeps the root real, and the percentage then comes out
  // negative.
  const double q = std::sqrt(std::fabs(sun_radius * sun_radius - half * half));
  const double alpha = ArcTan2Pos(q, half);
  return 2.0 * (sun_radius * sun_radius * alpha - half * q) / (std::numbers::pi * sun_radius * sun_radius) * 100.0;
}

bool Covers(double sun_radius, double moon_radius, double sep, const Settings& settings) {
  // The Moon's radius decides only whether the discs touch; a larger Moon does not raise the
  // percentage.
  return sun_radius + moon_radius > sep && ObscuredPercent(sun_radius, sep) >= settings.EclipseMinPercent;
}

double SunRadius(double dist_au) { return kSunRadiusDegKm / (AstronomicalUnitKm * dist_au); }
double MoonRadius(double dist_au) { return kMoonRadiusDegKm / (AstronomicalUnitKm * dist_au); }

// The least separation, in Sun radii, beyond which a disc of the Sun's radius covers less than percent of
// the Sun by ObscuredPercent: found by bisection on that function (decreasing up to two radii, negative
// beyond) and widened by a millionth, far more than its rounding can move it.
double NoCoverRatio(std::uint8_t percent) {
  static const std::array<double, 256> ratios = [] {
    std::array<double, 256> out{};
    for (std::size_t p = 0; p < out.size(); ++p) {
      const double want = static_cast<double>(p);
      if (ObscuredPercent(1.0, 0.0) < want) continue;  // never covered: 0
      double lo = 0.0, hi = 2.0;
      if (ObscuredPercent(1.0, hi) >= want) {
        out[p] = 2.0 * (1.0 + 1e-6);
        continue;
      }
      for (int i = 0; i < 200 && lo < hi; ++i) {
        const double mid = 0.5 * (lo + hi);
        if (mid <= lo || mid >= hi) break;
        (ObscuredPercent(1.0, mid) >= want ? lo : hi) = mid;
      }
      out[p] = hi * (1.0 + 1e-6);
    }
    return out;
  }();
  return ratios[percent];
}

// A bound from below on the Moon's latitude in the chart over a stretch of time, from the lunar series'
// own argument of latitude with its five largest terms and the sums of the rest: no point of the Earth
// sees the Moon nearer the Sun than that latitude less the parallax, the Sun's latitude and what the
// chart's reduction to the ecliptic of date moves. All bounds hold with room to spare for
// |ephemeris centuries from J2000| <= 20, where the factors of the series' tables stay below 1.2.
namespace lunar_bounds {

constexpr double kArcsec = 206264.81;
constexpr double kTableFactor = 1.2;
constexpr double Abs(double x) { return x < 0.0 ? -x : x; }

struct MainTerm {
  double coeff;
  int p, s;  // of L and of D
};
// The largest terms of the argument of latitude (COEFFS of the solar rows with Q = R = 0).
constexpr std::array<MainTerm, 5> kMain = {{{22609.07, 1, 0}, {-4578.13, 1, -2}, {2373.36, 0, 2}, {767.96, 2, 0},
                                            {192.72, 1, 2}}};

constexpr bool IsMain(const MoonSolarTerm& r) {
  for (const MainTerm& m : kMain) {
    if (r.P == m.p && r.Q == 0 && r.R == 0 && r.S == m.s && r.COEFFS == m.coeff) return true;
  }
  return false;
}

// Rates of the series' mean arguments L, LS, F, D in radians per century.
constexpr double kRateL = kTwoPiMoon * 1325.55240982, kRateLS = kTwoPiMoon * 99.99735956;
constexpr double kRateF = kTwoPiMoon * 1342.2278298, kRateD = kTwoPiMoon * 1236.85308708;

struct Sums {
  double rest_s = 0.0;  // |COEFFS| of the rows other than the main ones
  double rate_s = 0.0;  // |COEFFS| times the rate of the row's argument, all rows
  double rate_l = 0.0;  // |COEFFL| times the rate of the row's argument
  double g = 0.0, p = 0.0, n = 0.0;
  int main_found = 0;
};

constexpr Sums TableSums() {
  Sums out;
  auto add = [&out](const MoonSolarTerm& r) {
    if (IsMain(r)) {
      ++out.main_found;
    } else {
      out.rest_s += Abs(r.COEFFS);
    }
    out.rate_s += Abs(r.COEFFS) * Abs(r.P * kRateL + r.Q * kRateLS + r.R * kRateF + r.S * kRateD);
    out.rate_l += Abs(r.COEFFL) * Abs(r.P * kRateL + r.Q * kRateLS + r.R * kRateF + r.S * kRateD);
    out.g += Abs(r.COEFFG);
    out.p += Abs(r.COEFFP);
  };
  for (const MoonSolarTerm& r : kMoonSolarTerms1) add(r);
  for (const MoonSolarTerm& r : kMoonSolarTerms2) add(r);
  for (const MoonSolarTerm& r : kMoonSolarTerms3) add(r);
  for (const MoonLatitudeTerm& r : kMoonLatitudeTerms) out.n += Abs(r.COEFFN);
  return out;
}
constexpr Sums kSums = TableSums();
static_assert(kSums.main_found == static_cast<int>(kMain.size()), "the main terms are rows of the series");

// What the series adds to F besides the mean argument (the df terms), and what the mean arguments of the
// main terms lack (the dl and dd terms times the multiples, and L's table factor), arcseconds.
constexpr double kDf = 0.21 + 0.31 + 14.27 + 88.70 + 15.30 + 0.24 + 1.86;
constexpr double kMainArgumentError = 10.0;
// The argument of latitude s = F + ds lies within this many radians of the estimate.
constexpr double kSpread = 1.01 * (kDf + kTableFactor * kSums.rest_s + kMainArgumentError) / kArcsec;
// ... and moves at most this many radians per century.
constexpr double kRate = 1.01 * (kRateF + kTableFactor * kSums.rate_s / kArcsec);
// The latitude amplitude's least factor (the series' fact with its dgam at the extreme).
constexpr double kFactMin = 1.000002708 - 139.978 * (3.332e-6 + 5.39e-7 + 6.4e-8);
constexpr double kFactMax = 1.000002708 + 139.978 * (3.332e-6 + 5.39e-7 + 6.4e-8);
// The largest latitude row (F - 2 D), taken apart from the sum of the others.
constexpr double kMainLat = -526.069;
static_assert(kMoonLatitudeTerms[0].COEFFN == kMainLat && kMoonLatitudeTerms[0].P == 0 && kMoonLatitudeTerms[0].Q == 0 &&
              kMoonLatitudeTerms[0].R == 1 && kMoonLatitudeTerms[0].S == -2);
// Degrees between the series' latitude and the chart's (the mean equator, the nutation and the true
// obliquity of the reduction), and the most the Sun's latitude in the chart can be.
constexpr double kReduction = 0.03;
constexpr double kSunLatMax = 0.02;
// The nearest the Moon and the Sun come in the series: the apparent radii and the parallax at most.
constexpr double kMoonDistMinAu = kArcsec / ((3422.7 + kTableFactor * kSums.p) * 0.999953253) * 4.26346e-5;
constexpr double kSunDistMinAu = 0.98;

// How fast, in degrees per hour, the Moon seen from a place can move against the Sun: the Moon's
// longitude (mean rate and the solar rows; the planetary rows move by far less) and latitude, the Sun's
// own motion, and the place turning with the Earth under the parallax.
constexpr double kCenturyHours = 36525.0 * 24.0;
constexpr double kMoonLonRate = (kTwoPiMoon * 1336.85522467 + kTableFactor * kSums.rate_l / kArcsec) * 57.29577951308232 /
                                kCenturyHours;
constexpr double kMoonLatRate = 5.2 * kRate / kCenturyHours;
constexpr double kSunRate = 1.1 / 24.0;
constexpr double kParallaxTurn = 0.0182 * (15.05 / 57.29577951308232) / (1.0 - 0.0182) * 57.29577951308232;
constexpr double kRelativeRate = 1.1;
static_assert(kMoonLonRate + kMoonLatRate + kSunRate + kParallaxTurn < kRelativeRate);
// How fast a point of the ecliptic moving with the Sun can change its altitude, degrees per hour.
constexpr double kAltitudeRate = 15.2;

}  // namespace lunar_bounds

// The Moon's latitude in the series, in degrees, lies in the interval returned, at every moment within
// half_window centuries of the ephemeris time t: the amplitude term and the largest latitude term as
// intervals, the rest by the sums of their rows.
LatitudeInterval SeriesLatitude(double t, double half_window) {
  using namespace lunar_bounds;
  const double t2 = t * t;
  const double f = kTwoPiMoon * FracPositive(0.25909118 + 1342.2278298 * t - 0.00000892 * t2);
  const double l = kTwoPiMoon * FracPositive(0.37489701 + 1325.55240982 * t + 0.00002565 * t2);
  const double d = kTwoPiMoon * FracPositive(0.82736186 + 1236.85308708 * t - 0.00000397 * t2);
  double ds = 0.0;
  for (const MainTerm& m : kMain) ds += m.coeff * foundation::Sine(m.p * l + m.s * d);
  const double window = std::fabs(half_window);
  const double spread = kSpread + kRate * window;
  const double sin_s = foundation::Sine(f + ds / kArcsec);
  const double sin_lo = std::max(-1.0, sin_s - spread), sin_hi = std::min(1.0, sin_s + spread);
  const double amp_lo = kFactMin * (18519.7 - kTableFactor * kSums.g);
  const double amp_hi = kFactMax * (18519.7 + kTableFactor * kSums.g);
  const double a_lo = sin_lo >= 0.0 ? amp_lo * sin_lo : amp_hi * sin_lo;
  const double a_hi = sin_hi <= 0.0 ? amp_lo * sin_hi : amp_hi * sin_hi;
  // The row COEFFN = kMainLat of F - 2 D with its arguments' corrections, table factor and motion.
  const double n_main = kMainLat * foundation::Sine(f - 2.0 * d);
  const double n_spread = 1.0 + std::fabs(kMainLat) * std::fabs(kRateF - 2.0 * kRateD) * 1.01 * window;
  const double rest = 6.24 + kTableFactor * (kSums.n - std::fabs(kMainLat));
  return {(a_lo + n_main - n_spread - rest) / 3600.0, (a_hi + n_main + n_spread + rest) / 3600.0};
}

// False only when no place of the Earth can see the Sun covered at a new moon near new_moon_t: within
// half_window centuries of it, the Moon's latitude stays farther from the Sun's than the parallax and
// the largest separation at which ObscuredPercent could still reach settings.EclipseMinPercent.
bool EclipsePossible(double new_moon_t, double half_window, const Settings& settings) {
  using namespace lunar_bounds;
  const double t = foundation::ApplyDeltaT(new_moon_t, settings.DeltaTMode) - 1.0;
  if (!(std::fabs(t) <= 20.0)) return true;
  const LatitudeInterval lat = SeriesLatitude(t, half_window);
  const double lat_min = (lat.Lo > 0.0 ? lat.Lo : lat.Hi < 0.0 ? -lat.Hi : 0.0) - kReduction;
  const double sun_radius = SunRadius(kSunDistMinAu);
  const double moon_radius = MoonRadius(kMoonDistMinAu);
  const double cover = std::min(sun_radius + moon_radius, sun_radius * NoCoverRatio(settings.EclipseMinPercent));
  const double parallax = std::asin(SinDeg(0.00244277 / kMoonDistMinAu)) * kRadToDeg;
  return !(lat_min > kSunLatMax + parallax + cover + 0.01);
}

// A high threshold leaves little room between samples: 95 percent needs a separation below about
// 0.08 of the Sun's radius, some 0.02 degrees, so the steps are halved.
bool FineGrids(const Settings& settings) { return settings.EclipseMinPercent >= 95; }

// Which samples of the place test after one computed in full surely cannot decide it: while the
// Moon, moving at most lunar_bounds::kRelativeRate against the Sun, cannot come near enough to cover it,
// or while the Sun's point of the ecliptic, its altitude changing at most lunar_bounds::kAltitudeRate,
// stays below the horizon (the Ascendant test's other half of the ecliptic; for latitudes where the
// Ascendant is the rising point of the ecliptic).
class UndecidingSamples {
 public:
  UndecidingSamples(int n, double latitude, const Settings& settings)
      : step_hours_(1.45 / n),
        cover_(std::min(SunRadius(lunar_bounds::kSunDistMinAu) + MoonRadius(lunar_bounds::kMoonDistMinAu),
                        SunRadius(lunar_bounds::kSunDistMinAu) * NoCoverRatio(settings.EclipseMinPercent)) +
               kMargin),
        horizon_(std::fabs(latitude) <= 66.0),
        sin_lat_(SinDeg(latitude)),
        cos_lat_(CosDeg(latitude)) {}

  // Of the `left` samples after the one at t with these values, how many surely cannot decide.
  int After(double t, const Luminaries& l, double sep, double longitude, int left, const Settings& settings) const {
    if (left <= 0 || !(std::fabs(l.SunLat) < kMargin)) return 0;
    const double te = foundation::ApplyDeltaT(t, settings.DeltaTMode) - 1.0;
    if (!(std::fabs(te) <= 20.0)) return 0;
    double more = 0.0;
    if (sep <= 20.0) more = (sep - 2.0 * kMargin - cover_) / (lunar_bounds::kRelativeRate * step_hours_);
    if (horizon_) {
      const double a = 15.0 * SiderealTime(t, longitude);
      const double eps = Obliquity(t);
      const double sin_decl = SinDeg(eps) * SinDeg(l.SunLon);
      const double cos_decl = std::sqrt(std::max(0.0, 1.0 - sin_decl * sin_decl));
      const double ra = ArcTan2Pos(CosDeg(eps) * SinDeg(l.SunLon), CosDeg(l.SunLon)) * kRadToDeg;
      const double sin_alt = sin_lat_ * sin_decl + cos_lat_ * cos_decl * CosDeg(a - ra);
      const double alt = std::asin(std::clamp(sin_alt, -1.0, 1.0)) * kRadToDeg;
      more = std::max(more, (-kHorizonMargin - alt) / (lunar_bounds::kAltitudeRate * step_hours_));
    }
    if (!(more >= 1.0)) return 0;
    return static_cast<int>(std::min(std::floor(more), static_cast<double>(left)));
  }

 private:
  static constexpr double kMargin = 1e-3;        // degrees
  static constexpr double kHorizonMargin = 0.5;  // degrees below the horizon
  double step_hours_;
  double cover_;
  bool horizon_;
  double sin_lat_, cos_lat_;
};

bool VisibleAtPlace(double new_moon_t, double latitude, double longitude, const Settings& settings) {
  if (!EclipsePossible(new_moon_t, EclipseWindow, settings)) return false;
  const int n = FineGrids(settings) ? 18 : 9;
  const UndecidingSamples passed(n, latitude, settings);
  for (int i = -n; i <= n; ++i) {
    const double t = new_moon_t + i * EclipseWindow / n;
    const Luminaries l = LuminariesAt(t, settings);
    const EclipticPoint moon = TopocentricEcliptic(l.MoonLon, l.MoonLat, latitude, longitude, t, l.MoonDist);
    const double sep = Separation(moon.Lon, moon.Lat, l.SunLon, l.SunLat);
    if (!std::isfinite(sep)) return false;
    const bool sun_up = AngleDiff(AscendantAt(t, latitude, longitude), l.SunLon) <= 0.0;
    if (sun_up && Covers(SunRadius(l.SunDist), MoonRadius(l.MoonDist), sep, settings)) return true;
    i += passed.After(t, l, sep, longitude, n - i, settings);
  }
  return false;
}

// Which points of the anywhere grid cannot decide the test: those whose separation from the Sun lies
// surely between what could count as covered and the grid's separation limit. A point's true angle
// from the Sun, taken from its direction vector, differs from the test's separation (a cosine product
// of the longitude and latitude differences) by far less than kMargin while the Sun's latitude stays
// below kSunLatLimit. Around such a point, the points whose place vectors lie within a distance d of
// its own see the Moon within asin(d sin(parallax) / (1 - sin(parallax))) of where it sees it; a row
// step moves the place vector by at most the latitude step, a column step by at most the cosine of
// the latitude times the longitude step (radians).
class UndecidingPoints {
 public:
  UndecidingPoints(const Luminaries& l, double sun_radius, double moon_radius, double sin_parallax, double row_step_rad,
                   const Settings& settings)
      : lo_(std::min(sun_radius + moon_radius, sun_radius * NoCoverRatio(settings.EclipseMinPercent)) + kMargin),
        hi_(kGridSeparationLimit - kMargin),
        sun_{CosDeg(l.SunLat) * CosDeg(l.SunLon), CosDeg(l.SunLat) * SinDeg(l.SunLon), SinDeg(l.SunLat)},
        scale_(1.01 * sin_parallax / (1.0 - sin_parallax)),
        row_step_(scale_ * row_step_rad),
        usable_(std::fabs(l.SunLat) < kSunLatLimit && sin_parallax > 0.0 && sin_parallax < 0.1 &&
                std::isfinite(row_step_) && row_step_ > 0.0) {}

  // What the Moon's sight line may turn, in the bound's units, from this point on without any point
  // deciding; negative when this point itself may decide.
  double Budget(const TopocentricPlaces::Vector& m) const {
    if (!usable_) return -1.0;
    const double dot = m.X * sun_.X + m.Y * sun_.Y + m.Z * sun_.Z;
    const double cx = m.Y * sun_.Z - m.Z * sun_.Y;
    const double cy = m.Z * sun_.X - m.X * sun_.Z;
    const double cz = m.X * sun_.Y - m.Y * sun_.X;
    if (!(dot > 0.0)) return -1.0;
    // tan(angle) = r; r - r^3 / 3 <= angle <= r.
    const double r = std::sqrt(cx * cx + cy * cy + cz * cz) / dot;
    const double low = (r - r * r * r / 3.0) * kRadToDeg;
    const double high = r * kRadToDeg;
    if (!(low >= lo_ && high <= hi_)) return -1.0;
    const double room = std::min(low - lo_, hi_ - high) * kDegToRad;
    return room - room * room * room / 6.0;  // <= sin(room)
  }
  double RowStep() const { return row_step_; }
  // True when no point can be near enough to cover: the Moon's geocentric place (m, unit length) lies
  // farther from the Sun than the parallax and the covering separation.
  bool NoneCovers(const TopocentricPlaces::Vector& m, double sin_parallax) const {
    if (!usable_) return false;
    const double dot = m.X * sun_.X + m.Y * sun_.Y + m.Z * sun_.Z;
    const double cx = m.Y * sun_.Z - m.Z * sun_.Y;
    const double cy = m.Z * sun_.X - m.X * sun_.Z;
    const double cz = m.X * sun_.Y - m.Y * sun_.X;
    const double angle = foundation::ArcTangent2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) * kRadToDeg;
    // The sight line from a place turns by at most asin(sin_parallax / (1 - 1e-9)) from the geocentric one.
    const double parallax = std::asin(std::min(1.0, sin_parallax * (1.0 + 1e-9))) * kRadToDeg;
    return angle - parallax >= lo_ + kMargin;
  }
  double ColumnStep(double cos_lat, double column_step_rad) const { return scale_ * cos_lat * column_step_rad; }

 private:
  static constexpr double kMargin = 1e-3;  // degrees
  static constexpr double kSunLatLimit = 1e-3;
  double lo_, hi_;
  TopocentricPlaces::Vector sun_;
  double scale_, row_step_;
  bool usable_;
};

// The rows of the anywhere grid, latitudes -90 + 180 j / (b + 1), for the two grid sizes, with the
// inverse of each row's |cos latitude| made a little smaller (rounding room) for the column bound.
struct GridRows {
  std::array<TopocentricPlaces::Row, 141> row{};
  std::array<double, 141> inverse_cos{};
};

const GridRows& GridRowsFor(int b) {
  auto make = [](int rows_b) {
    GridRows g;
    for (int j = 0; j <= rows_b; ++j) {
      const auto r = static_cast<std::size_t>(j);
      g.row[r] = TopocentricPlaces::RowAt(-90.0 + 180.0 * j / (rows_b + 1));
      g.inverse_cos[r] = (1.0 - 1e-12) / std::min(1.0, std::fabs(g.row[r].CosLat) + 1e-12);
    }
    return g;
  };
  static const GridRows coarse = make(70);
  static const GridRows fine = make(140);
  return b == 140 ? fine : coarse;
}

// With no horizon test, each east-longitude point also stands for its reflection on the far side.
// Points that surely cannot decide are passed over; the first that may is tested in full, in the grid's
// order, so the first hit still decides. budget[j] is what is left for row j of the current column
// from the points already found undeciding (negative: nothing).
bool VisibleAnywhere(double new_moon_t, const Settings& settings) {
  const int a = FineGrids(settings) ? 120 : 60;
  const int b = FineGrids(settings) ? 140 : 70;
  if (!EclipsePossible(new_moon_t, 0.0, settings)) return false;
  const Luminaries l = LuminariesAt(new_moon_t, settings);
  const double sun_radius = SunRadius(l.SunDist);
  const double moon_radius = MoonRadius(l.MoonDist);
  const TopocentricPlaces places(l.MoonLon, l.MoonLat, new_moon_t, l.MoonDist);
  const UndecidingPoints passed(l, sun_radius, moon_radius, places.SinParallax(), std::numbers::pi / (b + 1),
                                settings);
  const TopocentricPlaces::Vector geocentric = {CosDeg(l.MoonLat) * CosDeg(l.MoonLon), CosDeg(l.MoonLat) * SinDeg(l.MoonLon),
                                                SinDeg(l.MoonLat)};
  if (passed.NoneCovers(geocentric, places.SinParallax())) return false;
  const GridRows& rows = GridRowsFor(b);
  // Columns per unit of budget, a little less.
  const double column_scale = (1.0 - 1e-12) / passed.ColumnStep(1.0, std::numbers::pi / (a + 1));
  // until[r]: the last column through which row r is dealt with (known not to decide, or tested);
  // due[c]: the rows whose next point to test lies in column c, one bit each.
  std::array<int, 141> until{};
  std::array<std::array<std::uint64_t, 3>, 122> due{};
  until.fill(-1);
  for (int j = 0; j <= b; ++j) due[0][static_cast<std::size_t>(j / 64)] |= std::uint64_t{1} << (j % 64);
  auto deal = [&](int r, int through) {
    const auto q = static_cast<std::size_t>(r);
    through = std::min(through, a);
    if (through <= until[q]) return;
    const std::uint64_t bit = std::uint64_t{1} << (r % 64);
    const auto w = static_cast<std::size_t>(r / 64);
    due[static_cast<std::size_t>(until[q] + 1)][w] &= ~bit;
    until[q] = through;
    if (through < a) due[static_cast<std::size_t>(through + 1)][w] |= bit;
  };
  for (int i = 0; i <= a; ++i) {
    bool have_column = false;
    TopocentricPlaces::Column column{};
    std::array<std::uint64_t, 3>& now = due[static_cast<std::size_t>(i)];
    for (std::size_t w = 0; w < now.size(); ++w) {
      while (now[w] != 0) {
        const int j = static_cast<int>(w) * 64 + std::countr_zero(now[w]);
        if (!have_column) {
          column = places.ColumnAt(180.0 * i / (a + 1));
          have_column = true;
        }
        const TopocentricPlaces::Row& row = rows.row[static_cast<std::size_t>(j)];
        const double here = passed.Budget(places.Direction(row, column));
        if (here >= 0.0) {
          // Each row within reach keeps what is left of the budget after the row steps, for as many
          // column steps as that pays for.
          // Both quotients are >= 0, so the conversion cuts them down.
          const int reach = static_cast<int>(std::min(here / passed.RowStep(), static_cast<double>(b)));
          for (int k = std::max(0, j - reach); k <= std::min(b, j + reach); ++k) {
            const double left = here - passed.RowStep() * std::abs(k - j);
            if (!(left >= 0.0)) continue;
            const double columns = left * column_scale * rows.inverse_cos[static_cast<std::size_t>(k)] * (1.0 - 1e-12);
            deal(k, i + static_cast<int>(std::min(columns, static_cast<double>(a))));
          }
          continue;
        }
        deal(j, i);
        const EclipticPoint moon = places.At(row, column);
        const double sep = Separation(moon.Lon, moon.Lat, l.SunLon, l.SunLat);
        if (!(sep <= kGridSeparationLimit)) return false;
        if (Covers(sun_radius, moon_radius, sep, settings)) return true;
      }
    }
  }
  return false;
}

}  // namespace

LatitudeInterval MoonSeriesLatitudeBounds(double t, double half_window) { return SeriesLatitude(t, half_window); }

// Each expression keeps the order of operations of TopocentricEcliptic, so the values agree to the bit.
TopocentricPlaces::TopocentricPlaces(double lon, double lat, double T, double dist)
    : clock_(T),
      sp_(SinDeg(foundation::CheckedDiv(0.00244277, dist))),
      cos_lon_cos_lat_(CosDeg(lon) * CosDeg(lat)),
      cos_lat_sin_lon_(CosDeg(lat) * SinDeg(lon)),
      sin_lat_(SinDeg(lat)),
      sin_eps_(SinDeg(Obliquity(T))),
      cos_eps_(CosDeg(Obliquity(T))) {}

TopocentricPlaces::Column TopocentricPlaces::ColumnAt(double geo_lon) const {
  const double theta = 15.0 * clock_.At(geo_lon);
  return {SinDeg(theta), CosDeg(theta)};
}

TopocentricPlaces::Row TopocentricPlaces::RowAt(double geo_lat) { return {SinDeg(geo_lat), CosDeg(geo_lat)}; }

TopocentricPlaces::Vector TopocentricPlaces::Direction(const Row& row, const Column& column) const {
  return {cos_lon_cos_lat_ - sp_ * row.CosLat * column.CosTheta,
          cos_lat_sin_lon_ - sp_ * (sin_eps_ * row.SinLat + cos_eps_ * row.CosLat * column.SinTheta),
          sin_lat_ - sp_ * (cos_eps_ * row.SinLat - sin_eps_ * row.CosLat * column.SinTheta)};
}

EclipticPoint TopocentricPlaces::At(const Row& row, const Column& column) const {
  const Vector v = Direction(row, column);
  EclipticPoint out;
  out.Lon = ModReal(360, ArcTan2Pos(v.Y, v.X) * kRadToDeg);
  out.Lat = foundation::ArcTangent2(v.Z, std::sqrt(v.X * v.X + v.Y * v.Y)) * kRadToDeg;
  return out;
}

double MeanNewMoon(std::int64_t k, double T) {
  // Truncation goes toward zero, so a negative count is lowered first: 0.5 gives next = 1, while
  // -0.5 becomes -1.5, truncates to -1 and gives next = 0.
  double k0 = 12.3685 * T / (365.2558 * DAY);
  if (k0 < 0.0) k0 -= 1.0;
  // Trunc64 gives at most 2^63 - 1024 (the largest double below 2^63), so adding 1 fits; the
  // offset k may not.
  const std::int64_t next = foundation::Trunc64(k0) + 1;
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  // Both subtractions move away from the limit, so the test itself cannot overflow; a signed next
  // + k beyond the range would be undefined behaviour.
  if ((k > 0 && next > kMax - k) || (k < 0 && next < kMin - k)) {
    throw foundation::ConversionError("lunation index out of integer range");
  }
  const std::int64_t index = next + k;
  const double n = static_cast<double>(index);
  const double tau = n / 1236.85;
  const double tau2 = tau * tau;
  const double tau3 = tau2 * tau;
  const double m = 359.2242 + 29.10535608 * n - 0.0000333 * tau2 - 0.00000347 * tau3;
  const double mm = 306.0253 + 385.81691806 * n + 0.0107306 * tau2 + 0.00001236 * tau3;
  const double f = 21.2964 + 390.67050646 * n - 0.0016528 * tau2 - 0.00000239 * tau3;
  const double c = (0.1734 - 0.000393 * tau) * SinDeg(m) + 0.0021 * SinDeg(2 * m) - 0.4068 * SinDeg(mm) +
                   0.0161 * SinDeg(2 * mm) - 0.0004 * SinDeg(3 * mm) + 0.0104 * SinDeg(2 * f) -
                   0.0051 * SinDeg(m + mm) - 0.0074 * SinDeg(m - mm) + 0.0004 * SinDeg(2 * f + m) -
                   0.0004 * SinDeg(2 * f - m) - 0.0006 * SinDeg(2 * f + mm) + 0.0010 * SinDeg(2 * f - mm) +
                   0.0005 * SinDeg(m + 2 * mm);
  // The last terms take the argument T itself, not the lunation time tau.
  const double T2 = T * T;
  const double T3 = T2 * T;
  // Days after JD 2415020.0, kept apart from the epoch so that no digits are lost to it.
  const double days = 0.75933 + 29.53058868 * n + 0.0001178 * T2 - 0.000000155 * T3 +
                      0.00033 * SinDeg(166.56 + 132.87 * T - 0.009173 * T3) + c;
  return days / 36525.0;
}

double ExactNewMoon(double t0, const Settings& settings) {
  const double h = DAY / 24.0;
  const double t1 = RefineNewMoon(t0, h, settings);
  // The second step must centre on t1: close to the crossing, a shorter chord follows the curve of
  // the longitudes better.
  return RefineNewMoon(t1, h / 5.0, settings);
}

double AscendantAt(double T, double latitude, double longitude) {
  const double a = 15.0 * SiderealTime(T, longitude);
  const double eps = Obliquity(T);
  // The latitude brought into [-90, 90].
  const double phi = foundation::ArcTangent(SinDeg(latitude) / CosDeg(latitude));
  const double y = CosDeg(a);
  const double x = -SinDeg(a) * CosDeg(eps) - SinDeg(eps) * foundation::Tangent(phi);
  return ModReal(360, ArcTan2Pos(y, x) * kRadToDeg);
}

bool SolarEclipseVisible(double new_moon_t, double latitude, double longitude, const Settings& settings) {
  switch (settings.EclipseSearchMode) {
    case 0: return VisibleAtPlace(new_moon_t, latitude, longitude, settings);
    case 1: return VisibleAnywhere(new_moon_t, settings);
    default: return false;
  }
}

// At 12.3685 lunations a year, 5000 reach about 404 years and 200 about 16 years.
int EclipseSearchBound(std::uint8_t eclipse_search_mode) {
  switch (eclipse_search_mode) {
    case 0: return 5000;
    case 1: return 200;
    default: return 35;
  }
}

// The lunations around one moment T: their mean and exact new moons and whether each is a visible
// eclipse, each computed once however often the prenatal new moon and the two eclipse searches ask.
class LunationWork {
 public:
  LunationWork(double T, const Settings& settings) : T_(T), settings_(settings) {}

  double Mean(std::int64_t k) {
    return Remember(Find(k), &Entry::has_mean, &Entry::mean, [&] { return MeanNewMoon(k, T_); });
  }
  // mean is Mean(k).
  double Exact(std::int64_t k, double mean) {
    return Remember(Find(k), &Entry::has_exact, &Entry::exact, [&] { return ExactNewMoon(mean, settings_); });
  }
  // One place for the whole work: the eclipse searches of one chart.
  bool Visible(std::int64_t k, double mean, double latitude, double longitude) {
    return Remember(Find(k), &Entry::has_visible, &Entry::visible,
                    [&] { return SolarEclipseVisible(mean, latitude, longitude, settings_); });
  }
  // The Moon's longitude at an exact new moon, kept for the last one asked.
  double MoonLonAt(double t) {
    if (moon_t_ != t) {
      moon_lon_ = MoonLongitudeAt(t, settings_);
      moon_t_ = t;
    }
    return moon_lon_;
  }

  NewMoon Prenatal();
  EclipsesAround Eclipses(double latitude, double longitude);

 private:
  // The exact new moon of a lunation lies within minutes of its mean one, far less than kNear, for
  // moments within a thousand years of 1900 (the lunation formula's error and delta-T stay small).
  static constexpr double kNear = DAY;
  bool Near() const { return std::fabs(T_) <= 10.0; }

  // Offsets -2..1: the prenatal new moon's and those both eclipse searches start from.
  static constexpr std::int64_t kFirst = -2;
  struct Entry {
    bool has_mean = false, has_exact = false, has_visible = false;
    double mean = 0.0, exact = 0.0;
    bool visible = false;
  };
  // The value kept in e, computed on first use; computed every time for an offset not kept.
  template <class Value, class Compute>
  static Value Remember(Entry* e, bool Entry::*has, Value Entry::*value, Compute compute) {
    if (!e) return compute();
    if (!(e->*has)) {
      e->*value = compute();
      e->*has = true;
    }
    return e->*value;
  }
  Entry* Find(std::int64_t k) {
    const std::int64_t i = k - kFirst;
    return i >= 0 && i < static_cast<std::int64_t>(entries_.size()) ? &entries_[static_cast<std::size_t>(i)] : nullptr;
  }

  double T_;
  const Settings& settings_;
  std::array<Entry, 4> entries_{};
  double moon_t_ = kUndefined;  // never a moment asked for: T = kUndefined raises before
  double moon_lon_ = kUndefined;
};

NewMoon LunationWork::Prenatal() {
  std::array<double, 4> mean{};  // lunation offsets -2, -1, 0, 1
  for (int i = 0; i < 4; ++i) mean[static_cast<std::size_t>(i)] = Mean(i - 2);
  bool held = true;  // every exact new moon computed lies well within kNear of its mean one
  auto exact = [&](std::size_t i) {
    const double e = Exact(static_cast<std::int64_t>(i) - 2, mean[i]);
    held = held && std::fabs(e - mean[i]) < kNear / 4;
    return e;
  };
  // With the exact new moons within kNear of the mean ones, a comparison that the mean moment
  // settles with that much room needs no exact new moon.
  auto decide = [&](bool settle) {
    const double T = T_;
    auto within = [&](std::size_t i) {
      if (settle && (mean[i] + kNear <= T - NewMoonTolerance || mean[i] - kNear >= T + NewMoonTolerance)) return false;
      return std::fabs(T - exact(i)) < NewMoonTolerance;
    };
    auto at_or_before = [&](std::size_t i) {
      if (settle && mean[i] + kNear <= T) return true;
      if (settle && mean[i] - kNear >= T) return false;
      return exact(i) <= T;
    };
    auto after = [&](std::size_t i) {
      if (settle && mean[i] - kNear >= T) return true;
      if (settle && mean[i] + kNear <= T) return false;
      return T < exact(i);
    };
    // The first new moon within the tolerance of T, in the order of the offsets; otherwise the first
    // that begins a lunation holding T.
    for (std::size_t i = 0; i < 4; ++i) {
      if (within(i)) return exact(i);
    }
    for (std::size_t i = 0; i + 1 < 4; ++i) {
      if (at_or_before(i) && after(i + 1)) return exact(i);
    }
    // No new moon rather than the moment itself, whose Moon is no new moon (see the header).
    return kUndefined;
  };
  double found = Near() ? decide(true) : kUndefined;
  if (!Near() || !held) {
    for (std::size_t i = 0; i < 4; ++i) exact(i);
    found = decide(false);
  }
  if (found == kUndefined) return {kUndefined, kUndefined};
  return {MoonLonAt(found), found};
}

EclipsesAround LunationWork::Eclipses(double latitude, double longitude) {
  struct AtPlace {
    LunationWork& work;
    double latitude, longitude;
    double Mean(std::int64_t k) { return work.Mean(k); }
    bool Visible(std::int64_t k, double mean) { return work.Visible(k, mean, latitude, longitude); }
    double Exact(std::int64_t k, double mean) { return work.Exact(k, mean); }
  } source{*this, latitude, longitude};
  const EclipseMoments moments = EclipseMomentsAround(T_, EclipseSearchBound(settings_.EclipseSearchMode), source);
  EclipsesAround out;
  out.PreT = moments.PreT;
  out.PostT = moments.PostT;
  if (out.PreT != kUndefined) out.PreLon = MoonLonAt(out.PreT);
  if (out.PostT != kUndefined) out.PostLon = MoonLonAt(out.PostT);
  return out;
}

NewMoon PrenatalNewMoon(double T, const Settings& settings) { return LunationWork(T, settings).Prenatal(); }

EclipsesAround EclipsesAroundBirth(double T, double latitude, double longitude, const Settings& settings) {
  return LunationWork(T, settings).Eclipses(latitude, longitude);
}

Lunations LunationsAround(double T, double latitude, double longitude, bool new_moon, bool eclipses,
                          const Settings& settings) {
  LunationWork work(T, settings);
  Lunations out;
  if (new_moon) out.Prenatal = work.Prenatal();
  if (eclipses) out.Eclipses = work.Eclipses(latitude, longitude);
  return out;
}

double LuminaryDistance(std::uint8_t body, double T, const Settings& settings) {
  if (body == 0) return SunChartPosition(T, settings).Dist;
  return MoonChartPosition(T, settings).Dist;
}

}  // namespace natalfit::ephemeris
