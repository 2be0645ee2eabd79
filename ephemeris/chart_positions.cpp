/*
 * Computes the results of one chart instant in place, in an order where later steps read what
 * earlier ones stored. The overloads all end in the one that takes both an external ephemeris and
 * an InstantResults. It raises working flags for dependencies, resets old results, then places the
 * bodies and nodes, applies the topocentric shift, and goes on to cusps, lots, angles and
 * lunations. Once longitudes are reduced the caller's flags return, and the formula part, sidereal
 * and draconic longitudes, declinations and phases are derived from the finished values.
 */
#include "ephemeris/chart_positions.h"

#include <cmath>
#include <cstddef>
#include <optional>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/body_positions.h"
#include "ephemeris/chart_engine.h"
#include "ephemeris/external_ephemeris.h"
#include "ephemeris/house_positions.h"
#include "ephemeris/houses.h"
#include "ephemeris/new_moons.h"
#include "ephemeris/phases.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/arabic_parts.h"
#include "foundation/aspect_tests.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "foundation/trig_kernels.h"

namespace natalfit::ephemeris {

using foundation::ChartRecord;
using foundation::kBodyCount;
using foundation::kChartObjectCount;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::Settings;

namespace {

using Flags = foundation::ObjectFlags;

// The marker is recognised by exact comparison, so a value has to be tested before any arithmetic
// is done on it. NaN passes as defined, which is why several callers test isfinite as well.
bool Defined(double x) { return x != kUndefined; }

bool Flagged(const Flags& flags, int i) { return flags[static_cast<std::size_t>(i)] != 0; }

// A flag that is already nonzero keeps its value, and an index outside the table is ignored.
void Raise(Flags& flags, int i) {
  if (i >= 0 && i < kChartObjectCount && flags[static_cast<std::size_t>(i)] == 0) flags[static_cast<std::size_t>(i)] = 1;
}

// A value that came out non-finite is one that could not be computed.
double FiniteOrUndefined(double x) { return std::isfinite(x) ? x : kUndefined; }

// A record may come in with results of an earlier computation; without this reset, an object that
// is not computed now would still show its old value. The moment, the place and the flags are left
// alone.
void ResetResults(ChartRecord& chart) {
  foundation::FillUndefined(chart.Lat, chart.RA, chart.Dist, chart.HelioLat, chart.HelioDist, chart.HousePos,
                            chart.Speed, chart.Zenith, chart.Phase);
  foundation::FillUndefined(chart.Lon, chart.Helio, chart.Sidereal, chart.Draconic, chart.DeclLon, chart.Decl);
}

// The dependencies of the objects that are computed from others.
void RaiseDependencies(Flags& flags, const Settings& settings) {
  // The Sun is not raised for this lot because it is computed whatever the flags.
  if (Flagged(flags, foundation::obFortune)) {
    Raise(flags, foundation::obCusp1);
    Raise(flags, foundation::obMoon);
  }
  if (Flagged(flags, foundation::obLotMarsSaturn)) {
    Raise(flags, foundation::obMars);
    Raise(flags, foundation::obSaturn);
    Raise(flags, foundation::obCusp1);
  }
  if (Flagged(flags, foundation::obFormulaPart)) {
    const foundation::PointSet members = foundation::FormulaPoints(settings.ArabicPartFormula.View());
    for (int i = 0; i < kChartObjectCount; ++i) {
      if (members.Contains(i)) Raise(flags, i);
    }
  }
  // The heliocentric slot of the north node receives the barycentre direction, which needs the
  // heliocentric place of every planet, hence all bodies. This test follows the formula's, so a
  // node named only in the formula brings the bodies in too.
  if (Flagged(flags, foundation::obNorthNode)) {
    for (int b = 0; b < kBodyCount; ++b) Raise(flags, b);
  }
}

// The mean node (a quartic in centuries from J2000.0, universal time), with the principal term of
// the true node unless the mean one is asked for. Not reduced.
double LunarNode(double T, const Settings& settings) {
  const double m = T - 1.0000000127;
  const double m2 = m * m;
  double node = 125.044555 - 1934.1361849 * m + 0.0020762 * m2 + m2 * m / 467410.0 - m2 * m2 / 60616000.0;
  if (settings.UseMeanNode == 0) {
    // The mean node runs on universal time, but the periodic term needs ephemeris time. Its two
    // angles d and f are polynomials in te, counted from the zero of T and not from that of m. The
    // term moves the node by at most 1.6 degrees either way.
    const double te = foundation::ApplyDeltaT(T, settings);
    const double te2 = te * te;
    const double te3 = te2 * te;
    const double d = 350.737486 + 445267.1142 * te - 0.001436 * te2 + 0.0000019 * te3;
    const double f = 11.250889 + 483202.0251 * te - 0.003211 * te2 - 0.0000003 * te3;
    node -= 1.6 * SinDeg(2.0 * d - 2.0 * f);
  }
  return node;
}

// 36 deg 8 min on 1800-01-01 0h, moving 0.1408138 degrees a day. Not reduced.
double WhiteMoon(double T) {
  // Dividing by DAY turns the difference of T into days. Ten days after the start the result is
  // 36.13333 + 1.40814, about 37.5415.
  return (T - foundation::DateToT(1800, 1, 1, 0.0)) / foundation::DAY * 0.1408138 + 36.13333333333;
}

// The optional external ephemeris: a body's eight values, each kept only when the library gave it.
void TakeExternalBody(ChartRecord& chart, int b, const ExternalBodyValues& v) {
  const auto i = static_cast<std::size_t>(b);
  // A slot the library gives no usable value for keeps its content: the series' own value for the
  // Sun and the Moon, and for a planet either that or the undefined mark left by the reset.
  auto take = [](double& slot, double value) {
    if (Defined(value) && std::isfinite(value)) slot = value;
  };
  take(chart.Lon[i], v.Lon);
  take(chart.Lat[i], v.Lat);
  take(chart.Dist[i], v.Dist);
  take(chart.RA[i], v.RA);
  take(chart.Decl[i], v.Decl);
  take(chart.Helio[i], v.HelioLon);
  take(chart.HelioLat[i], v.HelioLat);
  take(chart.HelioDist[i], v.HelioDist);
}

void ExternalNode(ChartRecord& chart, const Settings& settings, const ExternalEphemeris& external) {
  const Flags& flags = chart.ComputeFlags;
  // When neither node is flagged the library is not asked, and the series' node already in the
  // chart stands.
  if (!Flagged(flags, foundation::obNorthNode) && !Flagged(flags, foundation::obSouthNode)) return;
  ExternalBodyValues v;
  const int body = settings.UseMeanNode != 0 ? kExternalMeanNode : kExternalTrueNode;
  if (external.Body(body, chart.T, settings, v) && Defined(v.Lon) && std::isfinite(v.Lon)) {
    chart.Lon[foundation::obNorthNode] = v.Lon;
    // The sum can pass 360; flagged nodes are reduced later with the other longitudes.
    chart.Lon[foundation::obSouthNode] = v.Lon + 180.0;
  }
}

// Altitude above the horizon of a body; undefined where the arccosine has no argument. place: the
// sine and cosine of the latitude.
double Altitude(double decl, double ra, const CosSin& place, double local_angle) {
  const CosSin d = SinCosDeg(decl);
  // x is the sine of the altitude, which is also the cosine of the distance from the zenith. A
  // body on the meridian with a declination equal to the latitude gives x = 1 and an altitude of
  // 90.
  const double x = d.s * place.s + d.c * place.c * CosDeg(local_angle - ra);
  // Written as a negated range test so that NaN, for which both comparisons are false, is rejected
  // too.
  if (!(x >= -1.0 && x <= 1.0)) return kUndefined;
  return 90.0 - ArcCosRad(x) * kRadToDeg;
}

// Declination of an ecliptic point; undefined where the arcsine has no argument.
double EclipticDeclination(double lon, double sin_eps) {
  // The sine of the declination is the sine of the longitude times that of the obliquity: 0 at
  // longitude 0, and the full obliquity at 90.
  const double x = foundation::Sine(lon * kDegToRad) * sin_eps;
  if (!(x >= -1.0 && x <= 1.0)) return kUndefined;
  return ArcSinRad(x) * kRadToDeg;
}

// The direction from the Sun to the barycentre of the Sun and the planets, [0, 360); undefined
// unless every planet 2..9 has its heliocentric place.
double BarycentreLongitude(const ChartRecord& chart) {
  // The 1.0 is the Sun, so the planet masses are fractions of the solar mass.
  double mass = 1.0;
  for (const double m : PlanetMasses) mass += m;
  // Index 0 holds the Sun as seen from the Earth. Turned by 180 degrees, its longitude gives the
  // Earth's direction from the Sun, so PlanetMasses[0] weighs the Earth here. Index 1 adds no term
  // of its own.
  double x = foundation::Cosine((chart.Lon[0] + 180.0) * kDegToRad) * PlanetMasses[0] * chart.HelioDist[0];
  double y = foundation::Sine((chart.Lon[0] + 180.0) * kDegToRad) * PlanetMasses[0] * chart.HelioDist[0];
  for (std::size_t b = 2; b < kBodyCount; ++b) {
    // One missing planet would shift the sum without any sign of it, so the whole result becomes
    // undefined.
    if (!Defined(chart.Helio[b]) || !Defined(chart.HelioDist[b])) return kUndefined;
    x += foundation::Cosine(chart.Helio[b] * kDegToRad) * PlanetMasses[b] * chart.HelioDist[b];
    y += foundation::Sine(chart.Helio[b] * kDegToRad) * PlanetMasses[b] * chart.HelioDist[b];
  }
  return FiniteOrUndefined(foundation::ArcTan2Pos(y / mass, x / mass) * kRadToDeg);
}

// Part of Fortune (object 35) or the lot of Mars and Saturn (object 36): Ascendant + a - b by day,
// Ascendant - a + b by night when the night form is asked for. day holds whether the chart is a day
// chart once the first lot that needs it has asked: it reads only the Sun and the cusps, which
// neither lot changes, so both lots of an instant share one answer.
double Lot(const ChartRecord& chart, double a, double b, const Settings& settings, std::optional<bool>& day) {
  // With the Ascendant at 100, a = 50 and b = 200, the day form gives -50, which the later
  // reduction turns into 310, and the night form gives 250. An undefined input makes the lot
  // undefined, and so does a NightLotsReversed other than 0 or 1.
  const double asc = chart.Lon[foundation::obCusp1];
  if (!Defined(asc) || !Defined(a) || !Defined(b)) return kUndefined;
  switch (settings.NightLotsReversed) {
    case 0: return asc + a - b;
    case 1:
      if (!day) day = foundation::IsDayChart(chart, settings);
      return *day ? asc + a - b : asc - a + b;
    default: return kUndefined;
  }
}

}  // namespace

void ComputeChartPositions(ChartRecord& chart, const Settings& settings) {
  ComputeChartPositions(chart, settings, ProcessExternalEphemeris(), InstantResults::kAll);
}

void ComputeChartPositions(ChartRecord& chart, const Settings& settings, const ExternalEphemeris& external) {
  ComputeChartPositions(chart, settings, external, InstantResults::kAll);
}

void ComputeChartPositions(ChartRecord& chart, const Settings& settings, InstantResults results) {
  ComputeChartPositions(chart, settings, ProcessExternalEphemeris(), results);
}

void ComputeChartPositions(ChartRecord& chart, const Settings& settings, const ExternalEphemeris& external,
                           InstantResults results) {
  const bool all = results == InstantResults::kAll;
  chart.PrenatalEclipseT = kUndefined;
  chart.PostnatalEclipseT = kUndefined;
  Flags& flags = chart.ComputeFlags;
  // This happens before the flags are copied, so the cleared flags stay cleared for the caller as
  // well.
  for (int i = 0; i < kChartObjectCount; ++i) {
    if (!foundation::ComputablePoints.Contains(i)) flags[static_cast<std::size_t>(i)] = 0;
  }
  // Taken before dependencies are raised; restoring this copy later hides the working flags from
  // the caller.
  const Flags callers = flags;
  ResetResults(chart);
  RaiseDependencies(flags, settings);

  const double T = chart.T;
  const double phi = foundation::DegMinToDecimal(chart.Person.Latitude);
  const double lambda = foundation::DegMinToDecimal(chart.Person.Longitude);
  // Asked once, so that every branch below works from the same answer.
  const bool external_available = external.Available();

  // What every body's place at T shares, once.
  const BodyInstant instant = BodyInstantAt(T, settings);
  // The sidereal clock and the obliquity, once, from their first use on (where an unrepresentable
  // calendar year raises its error).
  std::optional<InstantAngles> angles_at;
  const auto angles = [&]() -> const InstantAngles& {
    if (!angles_at) angles_at.emplace(T);
    return *angles_at;
  };
  // The frame is built at the first topocentric place that is needed and then reused. A chart that
  // needs none never pays for it.
  std::optional<TopocentricFrame> frame_at;
  const auto frame = [&]() -> const TopocentricFrame& {
    if (!frame_at) frame_at.emplace(phi, lambda, angles());
    return *frame_at;
  };

  // The Sun always: the planets of this computation need its place.
  const SunChartResult sun = SunChartPosition(instant, settings);
  chart.Lon[0] = sun.Lon;
  chart.Lat[0] = sun.Lat;
  chart.RA[0] = sun.RA;
  chart.Decl[0] = sun.Decl;
  // The heliocentric slots of object 0 describe the Earth, not the Sun. With the Sun at 100 the
  // Earth stands at 280, and the distance is the same seen from either end.
  chart.HelioLat[0] = sun.EarthHelioLat;
  chart.HelioDist[0] = sun.Dist;
  chart.Dist[0] = chart.HelioDist[0];
  chart.Helio[0] = ModReal(360, chart.Lon[0] + 180.0);

  const MoonChartResult moon = MoonChartPosition(instant);
  chart.Lon[1] = moon.Lon;
  chart.Lat[1] = moon.Lat;
  chart.Dist[1] = moon.Dist;
  chart.RA[1] = moon.RA;
  chart.Decl[1] = moon.Decl;
  chart.Lon[foundation::obBlackMoon] = moon.MeanApogee;
  // The default is the point opposite the apogee; WhiteMoonMode 1 replaces it below when the
  // object is flagged.
  chart.Lon[foundation::obWhiteMoon] = moon.MeanApogee + 180.0;

  chart.Lon[foundation::obNorthNode] = LunarNode(T, settings);
  chart.Lon[foundation::obSouthNode] = chart.Lon[foundation::obNorthNode] + 180.0;
  // Mode 2 asks for the node in its own branch below, so this call leaves that mode out.
  if (settings.ExternalEphemerisMode != 2 && external_available) ExternalNode(chart, settings, external);

  const bool white_moon = settings.WhiteMoonMode == 1 && Flagged(flags, foundation::obWhiteMoon);
  if (white_moon) chart.Lon[foundation::obWhiteMoon] = WhiteMoon(T);

  if (settings.ExternalEphemerisMode == 2 && external_available) {
    // In this mode the planets are not computed from the series at all: one the library cannot
    // give stays undefined, while the Sun and the Moon fall back on the values stored above. If
    // the library is absent, mode 2 takes the else branch and uses the series throughout.
    for (int b = 0; b < kBodyCount; ++b) {
      ExternalBodyValues v;
      if (Flagged(flags, b) && external.Body(b, T, settings, v)) TakeExternalBody(chart, b, v);
    }
    ExternalNode(chart, settings, external);
    if (Flagged(flags, foundation::obWhiteMoon) || Flagged(flags, foundation::obBlackMoon)) {
      ExternalBodyValues v;
      if (external.Body(kExternalMeanApogee, T, settings, v) && Defined(v.Lon) && std::isfinite(v.Lon)) {
        chart.Lon[foundation::obBlackMoon] = v.Lon;
        chart.Lon[foundation::obWhiteMoon] = v.Lon + 180.0;
        // The line before has just overwritten the White Moon with the point opposite the
        // library's apogee, so the separately computed value is stored again.
        if (white_moon) chart.Lon[foundation::obWhiteMoon] = WhiteMoon(T);
      }
    }
  } else {
    // Objects 0 and 1 are already placed. Each planet is given sun.Sun, which is why the Sun has
    // to come first. The working flags are tested, so planets needed only as dependencies are
    // computed too.
    for (int b = 2; b < kBodyCount; ++b) {
      if (!Flagged(flags, b)) continue;
      const PlanetChartResult p = PlanetChartPosition(b, instant, sun.Sun, settings);
      const auto i = static_cast<std::size_t>(b);
      chart.Helio[i] = p.HelioLon;
      chart.HelioLat[i] = p.HelioLat;
      chart.HelioDist[i] = p.HelioDist;
      chart.Lon[i] = p.Lon;
      chart.Lat[i] = p.Lat;
      chart.Dist[i] = p.Dist;
      chart.RA[i] = p.RA;
      chart.Decl[i] = p.Decl;
    }
  }
  // Mode 1 keeps the series for Pluto between the starts of 1897 and 2050 and asks the library
  // outside them. If that request fails, the series' values stay.
  if (Flagged(flags, foundation::obPluto) && external_available && settings.ExternalEphemerisMode == 1 &&
      (T < foundation::DateToT(1897, 1, 1, 0.0) || T > foundation::DateToT(2050, 1, 1, 0.0))) {
    ExternalBodyValues v;
    if (external.Body(foundation::obPluto, T, settings, v)) TakeExternalBody(chart, foundation::obPluto, v);
  }

  // The shift has to follow every source of body places and come before the lots, so that these
  // and the sidereal and draconic longitudes start from the shifted places. A body without a
  // distance is passed over, since its parallax cannot be found.
  if (settings.TopocentricCorrection != 0) {
    for (std::size_t b = 0; b < kBodyCount; ++b) {
      if (flags[b] == 0 || !Defined(chart.Lon[b]) || !Defined(chart.Lat[b]) || !Defined(chart.Dist[b])) continue;
      const EclipticPoint p = frame().Place(chart.Lon[b], chart.Lat[b], chart.Dist[b]);
      chart.Lon[b] = p.Lon;
      chart.Lat[b] = p.Lat;
    }
  }
  chart.TopoMoonLon = kUndefined;
  chart.TopoMoonLat = kUndefined;
  if (!all) {
    // The motion instant keeps no topocentric Moon (nor so builds the parallax frame for it).
  } else if (settings.TopocentricCorrection != 0) {
    // The loop above has already shifted a flagged Moon; placing it again would count the parallax
    // twice.
    chart.TopoMoonLon = chart.Lon[1];
    chart.TopoMoonLat = chart.Lat[1];
  } else if (Flagged(flags, foundation::obMoon)) {
    // The chart's own Moon stays geocentric here; only the two extra fields receive the shifted
    // place.
    const EclipticPoint p = frame().Place(chart.Lon[1], chart.Lat[1], chart.Dist[1]);
    chart.TopoMoonLon = p.Lon;
    chart.TopoMoonLat = p.Lat;
  }

  if (Flagged(flags, foundation::obSlowPoint)) chart.Lon[foundation::obSlowPoint] = SlowPoint(T);

  // The formula can raise a lot after the lots' own dependencies were looked at, leaving no cusp
  // flag set. Testing the lots here still brings in the Ascendant they need.
  bool cusps_wanted = Flagged(flags, foundation::obFortune) || Flagged(flags, foundation::obLotMarsSaturn);
  for (int i = foundation::obCusp1; i <= foundation::obCusp12; ++i) cusps_wanted = cusps_wanted || Flagged(flags, i);
  if (cusps_wanted) {
    HouseCusps cusps;
    ChartHouses(chart, phi, lambda, angles(), settings, cusps);
    // One wanted cusp stores all that could be computed, flagged or not, since the lots and the
    // day test read them. They are reduced here because the general reduction below covers flagged
    // objects only.
    for (std::size_t i = 0; i < cusps.size(); ++i) {
      if (Defined(cusps[i]) && std::isfinite(cusps[i])) chart.Lon[foundation::obCusp1 + i] = ModReal(360, cusps[i]);
    }
  }

  std::optional<bool> day;
  if (Flagged(flags, foundation::obFortune)) {
    chart.Lon[foundation::obFortune] = Lot(chart, chart.Lon[1], chart.Lon[0], settings, day);
  }
  if (Flagged(flags, foundation::obLotMarsSaturn)) {
    chart.Lon[foundation::obLotMarsSaturn] = Lot(chart, chart.Lon[4], chart.Lon[6], settings, day);
  }

  const InstantAngles& sky = angles();
  // The sidereal clock counts hours, and 15 degrees make an hour: 6 hours give 90 degrees.
  const double local_angle = 15.0 * sky.Clock.At(lambda);
  const CosSin local = SinCosDeg(local_angle);
  const CosSin place = SinCosDeg(phi);
  if (Flagged(flags, foundation::obEastPoint)) {
    // This is the Ascendant formula for latitude 0, where the term with the tangent of the
    // latitude vanishes. At a local angle of 0 it gives 90 degrees.
    chart.Lon[foundation::obEastPoint] = foundation::ArcTan2Pos(local.c, -local.s * sky.CosEps) * kRadToDeg;
  }
  // The vertex is the Ascendant formula with the local angle turned by 180 degrees and the
  // latitude replaced by its complement, whose tangent is place.c / place.s.
  if (Flagged(flags, foundation::obVertex)) {
    const double y = -local.c;
    // Close to the equator the pole term is dropped rather than divided by a vanishing sine.
    const double x = std::fabs(phi) < 0.1 ? local.s * sky.CosEps
                                           : local.s * sky.CosEps - sky.SinEps * place.c / place.s;
    chart.Lon[foundation::obVertex] = FiniteOrUndefined(foundation::ArcTan2Pos(y, x) * kRadToDeg);
  }

  const bool new_moon = Flagged(flags, foundation::obPrenatalNewMoon);
  const bool eclipses =
      Flagged(flags, foundation::obPrenatalEclipse) || Flagged(flags, foundation::obPostnatalEclipse);
  const Lunations lunations = LunationsAround(T, phi, lambda, new_moon, eclipses, settings);
  if (new_moon) chart.Lon[foundation::obPrenatalNewMoon] = lunations.Prenatal.Lon;
  // Either eclipse flag fills both longitudes and both moments, as the two come from the same
  // call.
  if (eclipses) {
    const EclipsesAround& e = lunations.Eclipses;
    chart.Lon[foundation::obPrenatalEclipse] = e.PreLon;
    chart.PrenatalEclipseT = e.PreT;
    chart.Lon[foundation::obPostnatalEclipse] = e.PostLon;
    chart.PostnatalEclipseT = e.PostT;
  }

  // The formula part is skipped because it has no value yet and must be evaluated from reduced
  // longitudes. This loop runs on the working flags, so dependencies are reduced before the
  // formula reads them. Undefined entries are passed over, because reducing the marker could turn
  // it into an ordinary angle.
  for (int i = 0; i < kChartObjectCount; ++i) {
    const auto s = static_cast<std::size_t>(i);
    if (i == foundation::obFormulaPart || flags[s] == 0 || !Defined(chart.Lon[s])) continue;
    chart.Lon[s] = std::isfinite(chart.Lon[s]) ? ModReal(360, chart.Lon[s]) : kUndefined;
  }

  for (int i = foundation::obCusp1; i <= foundation::obCusp12; ++i) {
    const auto s = static_cast<std::size_t>(i);
    // The setting picks what fills a cusp's heliocentric slot: nothing, fixed steps of 30 degrees
    // (the fourth cusp gets 90), or the cusp's own longitude. Any other mode leaves the undefined
    // mark from the reset. This has to precede the formula's heliocentric evaluation, which may
    // read these slots.
    switch (settings.HelioCuspMode) {
      case 0: chart.Helio[s] = kUndefined; break;
      case 1: chart.Helio[s] = (i - foundation::obCusp1) * 30.0; break;
      case 2: chart.Helio[s] = chart.Lon[s]; break;
      default: break;
    }
  }

  // From here on the flags are the caller's: the dependencies were working flags only.
  flags = callers;

  // The planets raised as dependencies still have their values although their flags are gone, so
  // this works after the flags are restored.
  if (all) chart.Helio[foundation::obNorthNode] = BarycentreLongitude(chart);

  if (Flagged(flags, foundation::obFormulaPart)) {
    const std::string_view formula = settings.ArabicPartFormula.View();
    // Stored before the loop below, so the formula part also gets its sidereal and draconic
    // longitudes.
    chart.Lon[foundation::obFormulaPart] = foundation::EvalFormula(formula, chart.Lon, T);
    // The heliocentric value reads only the values and the formula the longitude's evaluation read
    // before it, so it raises nothing that one did not.
    if (all) chart.Helio[foundation::obFormulaPart] = foundation::EvalFormula(formula, chart.Helio, T);
  }

  chart.NegAyanamsa = -foundation::Ayanamsa(T, settings);
  for (std::size_t i = 0; i < kChartObjectCount; ++i) {
    const double lon = chart.Lon[i];
    // The sidereal longitude is not reduced: a longitude of 10 with an ayanamsa of 24 gives -14.
    // The draconic one is: 10 with the node at 350 gives -340, stored as 20.
    chart.Sidereal[i] = Defined(lon) ? lon + chart.NegAyanamsa : kUndefined;
    chart.Draconic[i] = Defined(lon) ? ModReal(360, lon - chart.Lon[foundation::obNorthNode]) : kUndefined;
  }

  if (all) {
    for (std::size_t b = 0; b < kBodyCount; ++b) {
      // The flags are the caller's again, so a body computed only as a dependency gets no
      // altitude.
      if (flags[b] == 0 || !Defined(chart.Lon[b]) || !Defined(chart.Decl[b]) || !Defined(chart.RA[b])) continue;
      chart.Zenith[b] = Altitude(chart.Decl[b], chart.RA[b], place, local_angle);
    }
    // At this point the declinations hold only the bodies' values; those of the ecliptic points
    // are filled in further down.
    TopocentricHousePositions(chart.Person, ChartPlace{T, phi, place.s, place.c, lambda, local_angle}, chart.RA,
                              chart.Decl, chart.HousePos);
  }

  // The longitudes are the starting values, and objects that the loop does not reach keep them.
  chart.DeclLon = chart.Lon;
  for (std::size_t b = 0; b < kBodyCount; ++b) {
    if (flags[b] == 0 || !Defined(chart.Lon[b]) || !Defined(chart.Decl[b])) continue;
    // A declination alone fits two longitudes (30 and 150 share one), and the right ascension is
    // passed along with it.
    chart.DeclLon[b] = LongitudeOfDeclination(sky, chart.RA[b], chart.Decl[b]);
  }

  const double sin_eps = sky.SinEps;
  // The listed objects are treated as points on the ecliptic, so longitude and obliquity are
  // enough for their declination. The bodies are not in the list and keep the declinations that
  // came with their places.
  for (const int i : {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 35, 36, 38, 39}) {
    const auto s = static_cast<std::size_t>(i);
    if (flags[s] == 0 || !Defined(chart.Lon[s])) continue;
    chart.Decl[s] = EclipticDeclination(chart.Lon[s], sin_eps);
  }

  // Runs last, on the finished record and under the caller's flags.
  ChartPhases(chart);
}

}  // namespace natalfit::ephemeris
