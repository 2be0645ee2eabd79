// The chart engine: the flags and the order of one instant, the entry points and the motion, and
// the longitude of a declination.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "ephemeris/astronomical_kernel.h"
#include "ephemeris/body_positions.h"
#include "ephemeris/chart_engine.h"
#include "ephemeris/chart_positions.h"
#include "ephemeris/external_ephemeris.h"
#include "ephemeris/new_moons.h"
#include "ephemeris/trig.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/settings.h"
#include "foundation/time_scale.h"

namespace natalfit::ephemeris {
namespace {

using foundation::ChartRecord;
using foundation::DAY;
using foundation::DateToT;
using foundation::kUndefined;
using foundation::PointSet;
using foundation::Settings;

// The marker is compared exactly, so a NaN would count as defined.
bool Defined(double x) { return x != kUndefined; }

// Berlin, 1990-06-15 14:30 local time, zone 2.00 (12:30 UT).
ChartRecord Birth(const PointSet& flags) {
  // Time, zone and coordinates are packed, with minutes as the two decimals: 52.31 means 52 deg 31
  // min. T is not set here, so a test must either compute with kDateFromCivil or set T itself.
  ChartRecord chart;
  chart.Person.Year = 1990;
  chart.Person.Month = 6;
  chart.Person.Day = 15;
  chart.Person.Time = 14.30;
  chart.Person.Zone = 2.00;
  chart.Person.Latitude = 52.31;
  chart.Person.Longitude = 13.24;
  foundation::SetComputeFlags(chart, flags, PointSet{});
  return chart;
}

ChartRecord Computed(const PointSet& flags, const Settings& settings = Settings{}) {
  ChartRecord chart = Birth(flags);
  CalculateChart(chart, kDateFromCivil, settings);
  return chart;
}

const PointSet kAll = foundation::ComputablePoints;

TEST(ChartEngine, AllFlagsZeroComputesOnlyTheLuminariesNodesAndApsides) {
  const ChartRecord c = Computed(PointSet{});
  for (int i = 0; i < foundation::kChartObjectCount; ++i) {
    SCOPED_TRACE(i);
    // Slots 0, 1 and 30 to 33 are filled even without a flag; the other slots must keep the
    // undefined marker.
    const bool always = i == 0 || i == 1 || (i >= 30 && i <= 33);
    EXPECT_EQ(Defined(c.Lon[i]), always);
    EXPECT_EQ(Defined(c.Sidereal[i]), always);
    EXPECT_EQ(Defined(c.Draconic[i]), always);
    EXPECT_EQ(Defined(c.DeclLon[i]), always);
    // What the engine computes unasked must not show up in the caller's flags.
    EXPECT_EQ(c.ComputeFlags[i], 0);
  }
  // Unflagged, the nodes and the perigee are not reduced; the apogee comes reduced from the series.
  EXPECT_GE(c.Lon[33], 0.0);
  EXPECT_LT(c.Lon[33], 360.0);
  // The sum is compared without reduction: an apogee of 200 gives 380 here, so code that reads
  // unflagged slots must expect values of 360 and more.
  EXPECT_EQ(c.Lon[32], c.Lon[33] + 180.0);
  EXPECT_EQ(c.Lon[31], c.Lon[30] + 180.0);
  EXPECT_EQ(c.Phase[0], 0.0);
  EXPECT_TRUE(Defined(c.Phase[1]));
  EXPECT_FALSE(Defined(c.Helio[30]));
  EXPECT_EQ(c.PrenatalEclipseT, kUndefined);
}

// The second instant of a chart with motion keeps only what the motion arrays take: those come out
// bit for bit as from the whole computation, the skipped results undefined, with the formula part
// flagged (whose longitude is kept, its heliocentric value not) or not.
TEST(ChartEngine, TheMotionInstantKeepsItsValuesAndSkipsTheRest) {
  const auto bits = [](const auto& values) {
    std::vector<std::uint64_t> out;
    for (const double v : values) out.push_back(std::bit_cast<std::uint64_t>(v));
    return out;
  };
  for (const bool formula : {false, true}) {
    Settings s;
    if (formula) s.ArabicPartFormula = std::string_view("\x00\xFA\x04\xFB\x1E", 5);
    ChartRecord whole = Birth(formula ? kAll : kAll - PointSet{foundation::obFormulaPart});
    whole.T = foundation::PersonToT(whole.Person) + 0.25 / 36525.0;
    ChartRecord motion = whole;
    ComputeChartPositions(whole, s, InstantResults::kAll);
    ComputeChartPositions(motion, s, InstantResults::kMotionValues);
    EXPECT_EQ(bits(motion.Lon), bits(whole.Lon)) << formula;
    EXPECT_EQ(bits(motion.Decl), bits(whole.Decl)) << formula;
    EXPECT_EQ(bits(motion.Sidereal), bits(whole.Sidereal)) << formula;
    EXPECT_EQ(bits(motion.Draconic), bits(whole.Draconic)) << formula;
    EXPECT_EQ(bits(motion.DeclLon), bits(whole.DeclLon)) << formula;
    EXPECT_EQ(bits(motion.Phase), bits(whole.Phase)) << formula;
    EXPECT_EQ(Defined(whole.Lon[foundation::obFormulaPart]), formula);
    EXPECT_EQ(Defined(whole.Helio[foundation::obFormulaPart]), formula);
    EXPECT_EQ(motion.Helio[foundation::obFormulaPart], kUndefined);
    for (int b = 0; b < 10; ++b) {
      EXPECT_TRUE(Defined(whole.HousePos[b]) && Defined(whole.Zenith[b])) << b;
      EXPECT_EQ(motion.HousePos[b], kUndefined) << b;
      EXPECT_EQ(motion.Zenith[b], kUndefined) << b;
    }
    EXPECT_TRUE(Defined(whole.Helio[foundation::obNorthNode]));
    EXPECT_EQ(motion.Helio[foundation::obNorthNode], kUndefined) << formula;
    EXPECT_TRUE(Defined(whole.TopoMoonLon) && Defined(whole.TopoMoonLat));
    EXPECT_EQ(motion.TopoMoonLon, kUndefined);
    EXPECT_EQ(motion.TopoMoonLat, kUndefined);
  }
}

TEST(ChartEngine, FlagsOfNoObjectAreCleared) {
  ChartRecord c = Birth(PointSet{0});
  // The flags are set directly in the record, so that it is the computation that has to clear
  // them.
  for (int i = 10; i <= 14; ++i) c.ComputeFlags[i] = 1;
  CalculateChart(c, kDateFromCivil, Settings{});
  for (int i = 10; i <= 14; ++i) EXPECT_EQ(c.ComputeFlags[i], 0);
  EXPECT_EQ(c.ComputeFlags[0], 1);
}

TEST(ChartEngine, DependenciesAreWorkingFlagsOnly) {
  // Point 35 is built from cusp 18, the Sun and the Moon. The engine raises what it needs for its
  // own use, fills all twelve cusps, and still returns a record in which 35 is the one flag set.
  const ChartRecord c = Computed(PointSet{35});
  for (int i = 18; i <= 29; ++i) EXPECT_TRUE(Defined(c.Lon[i])) << i;
  EXPECT_TRUE(Defined(c.Lon[35]));
  for (int i = 0; i < foundation::kChartObjectCount; ++i) EXPECT_EQ(c.ComputeFlags[i], i == 35 ? 1 : 0) << i;
  // Steps on the caller's flags skip the cusps: no declination of their own.
  EXPECT_FALSE(Defined(c.Decl[18]));
  EXPECT_TRUE(Defined(c.Decl[35]));
}

// Flag 30 pulls in bodies 2 to 9, but the steps differ in which flags they follow. House position
// and phase are filled for these extra bodies, while the altitude is left undefined.
TEST(ChartEngine, NodeFlagComputesEveryBodyForTheBarycentre) {
  const ChartRecord c = Computed(PointSet{30});
  for (int b = 2; b <= 9; ++b) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(Defined(c.Lon[b]));
    EXPECT_EQ(c.ComputeFlags[b], 0);
    EXPECT_FALSE(Defined(c.Zenith[b]));  // the altitude needs the caller's flag
    EXPECT_EQ(c.DeclLon[b], c.Lon[b]);   // so does the declination longitude
    EXPECT_TRUE(Defined(c.HousePos[b]));
    EXPECT_TRUE(Defined(c.Phase[b]));
  }
  EXPECT_GE(c.Helio[30], 0.0);
  EXPECT_LT(c.Helio[30], 360.0);
  // Helio[30] depends on the complete set of bodies 0 to 9, not on flag 30: without body 7 it
  // stays undefined, and with all ten it appears though 30 is unflagged.
  PointSet most = foundation::PointSet::Range(0, 9);
  most.Exclude(7);
  EXPECT_FALSE(Defined(Computed(most).Helio[30]));
  EXPECT_TRUE(Defined(Computed(foundation::PointSet::Range(0, 9)).Helio[30]));
}

TEST(ChartEngine, LotsByTheNightRule) {
  Settings s;
  const ChartRecord day = Computed(PointSet{35, 36}, s);  // 12:30 UT in June: the Sun is up
  // ModReal takes the modulus first. By day the Moon is added and the Sun subtracted: a cusp at
  // 100, Moon at 50 and Sun at 80 give 70. By night the two swap signs and the same places give
  // 130.
  EXPECT_NEAR(day.Lon[35], foundation::ModReal(360, day.Lon[18] + day.Lon[1] - day.Lon[0]), 1e-9);  // degrees
  EXPECT_NEAR(day.Lon[36], foundation::ModReal(360, day.Lon[18] + day.Lon[4] - day.Lon[6]), 1e-9);  // degrees
  ChartRecord night = Birth(PointSet{35, 36});
  // 2:00 in zone 2 is 0:00 UT, when the Sun is below Berlin's horizon.
  night.Person.Time = 2.00;
  CalculateChart(night, kDateFromCivil, s);
  EXPECT_NEAR(night.Lon[35], foundation::ModReal(360, night.Lon[18] - night.Lon[1] + night.Lon[0]), 1e-9);  // degrees
  EXPECT_NEAR(night.Lon[36], foundation::ModReal(360, night.Lon[18] - night.Lon[4] + night.Lon[6]), 1e-9);  // degrees
  // With the value 2 neither lot is computed, by day or by night.
  s.NightLotsReversed = 2;
  const ChartRecord none = Computed(PointSet{35, 36}, s);
  EXPECT_FALSE(Defined(none.Lon[35]));
  EXPECT_FALSE(Defined(none.Lon[36]));
}

TEST(ChartEngine, VertexShortFormNearTheEquator) {
  ChartRecord c = Birth(PointSet{39});
  c.Person.Latitude = 0.03;  // 0 deg 3 min = 0.05 degrees
  CalculateChart(c, kDateFromCivil, Settings{});
  // SiderealTime returns hours and takes decimal degrees of longitude, so the packed longitude is
  // unpacked first and the result is multiplied by 15 to get an angle.
  const double a = 15.0 * SiderealTime(c.T, foundation::DegMinToDecimal(c.Person.Longitude));
  const double eps = Obliquity(c.T);
  const double short_form = foundation::ArcTan2Pos(-CosDeg(a), SinDeg(a) * CosDeg(eps)) * kRadToDeg;
  EXPECT_NEAR(c.Lon[39], short_form, 1e-9);  // degrees
  // Just beyond 0.1 degrees the pole term takes over and the Vertex jumps.
  c.Person.Latitude = 0.07;
  // The packed 0.07 is 7 minutes of arc, 7 / 60 = 0.117 degrees, which is past the limit; the 0.05
  // degrees used above is below it.
  CalculateChart(c, kDateFromCivil, Settings{});
  EXPECT_GT(std::fabs(foundation::AngleDiff(c.Lon[39], short_form)), 30.0);
}

TEST(ChartEngine, SiderealLongitudesAreNotReduced) {
  ChartRecord c = Birth(PointSet{0});
  c.Person.Year = 2000;
  c.Person.Month = 3;
  c.Person.Day = 30;  // the Sun near 10 degrees Aries
  CalculateChart(c, kDateFromCivil, Settings{});
  // This bound and the next one together force a negative sum: a Sun at 10 with an offset of -20
  // gives -10, which has to be stored as it is. The draconic longitude, in contrast, is reduced to
  // the circle.
  ASSERT_LT(c.Lon[0], 15.0);
  EXPECT_LT(c.NegAyanamsa, -15.0);
  EXPECT_EQ(c.Sidereal[0], c.Lon[0] + c.NegAyanamsa);
  EXPECT_LT(c.Sidereal[0], 0.0);
  EXPECT_EQ(c.Draconic[0], foundation::ModReal(360, c.Lon[0] - c.Lon[30]));
}

TEST(ChartEngine, HelioSlotsOfTheCusps) {
  Settings s;
  const PointSet cusps = foundation::PointSet::Range(18, 29);
  s.HelioCuspMode = 0;
  EXPECT_FALSE(Defined(Computed(cusps, s).Helio[18]));
  s.HelioCuspMode = 1;
  const ChartRecord signs = Computed(cusps, s);
  // Mode 1 gives the slots fixed steps of 30 degrees from 0, so slot 29 holds (29 - 18) * 30 =
  // 330. Mode 0 leaves them undefined, and mode 2 copies the cusp's own longitude.
  EXPECT_EQ(signs.Helio[18], 0.0);
  EXPECT_EQ(signs.Helio[29], 330.0);
  s.HelioCuspMode = 2;
  const ChartRecord same = Computed(cusps, s);
  EXPECT_EQ(same.Helio[27], same.Lon[27]);
}

TEST(ChartEngine, WhiteMoonOnItsEpoch) {
  Settings s;
  s.WhiteMoonMode = 1;
  ChartRecord c = Birth(PointSet{32});
  c.T = DateToT(1800, 1, 1, 0.0);
  // kCivilFromDate keeps the T set above; kDateFromCivil would replace it with the 1990 birth
  // moment.
  CalculateChart(c, kCivilFromDate, s);
  EXPECT_NEAR(c.Lon[32], 36.13333333333, 1e-9);  // degrees
  // T counts centuries and DAY is one day in that unit. Ten days add 1.408138 degrees, a steady
  // 0.1408138 per day, so the second place is about 37.5415.
  c.T += 10 * DAY;
  CalculateChart(c, kCivilFromDate, s);
  EXPECT_NEAR(c.Lon[32], 36.13333333333 + 1.408138, 1e-9);  // degrees
}

TEST(ChartEngine, TopocentricCorrection) {
  Settings s;
  const ChartRecord geo = Computed(kAll, s);
  s.TopocentricCorrection = 1;
  const ChartRecord topo = Computed(kAll, s);
  const double moon_shift = std::fabs(foundation::AngleDiff(geo.Lon[1], topo.Lon[1]));
  EXPECT_GT(moon_shift, 0.1);  // degrees: the Moon's parallax is up to about one degree
  EXPECT_LT(moon_shift, 1.1);
  // The Sun's parallax is about 9 arcseconds, 0.0024 degree, so its shift stays far below the
  // Moon's.
  EXPECT_LT(std::fabs(foundation::AngleDiff(geo.Lon[0], topo.Lon[0])), 0.01);
  // The correction moves the Moon's longitude but leaves the stored distance geocentric.
  EXPECT_EQ(topo.Dist[1], geo.Dist[1]);
  EXPECT_EQ(topo.TopoMoonLon, topo.Lon[1]);
  // TopoMoonLon is filled even with the setting off, so a geocentric chart carries the corrected
  // Moon beside the plain one.
  EXPECT_NEAR(geo.TopoMoonLon, topo.Lon[1], 1e-12);  // degrees
}

TEST(ChartEngine, LunationPointsAndDistances) {
  const Settings s;
  const ChartRecord c = Computed(PointSet{15, 17}, s);
  EXPECT_NEAR(c.Lon[17], PrenatalNewMoon(c.T, s).Lon, 1e-12);
  // The place is passed in decimal degrees, unpacked from Birth: 52 deg 31 min, and 13 deg 24 min
  // = 13.4. The exact comparisons below need the same place the engine uses.
  const EclipsesAround e = EclipsesAroundBirth(c.T, 52.0 + 31.0 / 60, 13.4, s);
  EXPECT_EQ(c.PrenatalEclipseT, e.PreT);
  EXPECT_EQ(c.PostnatalEclipseT, e.PostT);
  EXPECT_EQ(c.Lon[15], e.PreLon);
  EXPECT_EQ(c.Lon[16], e.PostLon);  // computed with its partner though not flagged
  EXPECT_LT(c.PrenatalEclipseT, c.T);
  EXPECT_GT(c.PostnatalEclipseT, c.T);
  EXPECT_EQ(LuminaryDistance(0, c.T, s), c.Dist[0]);
  EXPECT_EQ(LuminaryDistance(1, c.T, s), c.Dist[1]);
}

TEST(ChartEngine, FullChartIsComplete) {
  const ChartRecord c = Computed(kAll);
  for (int i = 0; i < foundation::kChartObjectCount; ++i) {
    // Slots 10 to 14 hold no object and stay out of the completeness check.
    if (i >= 10 && i <= 14) continue;
    SCOPED_TRACE(i);
    EXPECT_TRUE(Defined(c.Lon[i]));
    // Slot 34 has to be defined, as checked above, but is not held to the range 0 to 360.
    if (i != 34) {
      EXPECT_GE(c.Lon[i], 0.0);
      EXPECT_LT(c.Lon[i], 360.0);
    }
  }
  for (int b = 0; b < foundation::kBodyCount; ++b) {
    SCOPED_TRACE(b);
    EXPECT_TRUE(Defined(c.Zenith[b]));
    EXPECT_TRUE(Defined(c.HousePos[b]));
    EXPECT_TRUE(Defined(c.Phase[b]));
  }
  // The Sun at 12:30 UT in Berlin in June stands high in the south.
  EXPECT_GT(c.Zenith[0], 55.0);
  // Zenith holds the height above the horizon, not the distance from the zenith. At local noon it
  // would be about 90 - 52.5 + 23.3 = 60.8 degrees; some 1.4 hours later the Sun has sunk to about
  // 57.
  EXPECT_LT(c.Zenith[0], 62.0);
  EXPECT_TRUE(Defined(c.Lon[34]));
}

TEST(ChartEntryPoints, SettlingTheMoment) {
  ChartRecord c = Birth(PointSet{0});
  CalculateChart(c, kDateFromCivil, Settings{});
  // 14:30 less the two hours of the zone is 12.5 hours UT.
  EXPECT_NEAR(c.T, DateToT(1990, 6, 15, 12.5), 1e-12);  // centuries
  c.T = DateToT(1990, 6, 15, 12.5);
  c.Person.Zone = 5.30;
  c.Person.Time = 0.0;
  // In this direction the civil fields are derived from T: 12:30 UT plus a zone of 5 h 30 min
  // gives 18:00, replacing the 0.0 set above.
  CalculateChart(c, kCivilFromDate, Settings{});
  // Packed fields are copied out first: the assertions bind their arguments to references.
  EXPECT_EQ(std::int32_t{c.Person.Day}, 15);
  EXPECT_NEAR(double{c.Person.Time}, 18.00, 1e-9);  // packed hours
  // Any other date mode leaves both as they are.
  c.T = DateToT(2001, 1, 1, 0.0);
  CalculateChart(c, 2, Settings{});
  EXPECT_EQ(c.T, DateToT(2001, 1, 1, 0.0));
  EXPECT_EQ(std::int32_t{c.Person.Year}, 1990);
}

TEST(ChartEntryPoints, MotionOverFortySeconds) {
  ChartRecord c = Birth(PointSet{0, 1, 2, 4});
  CalculateChartWithMotion(c, kDateFromCivil, kTwoInstants, Settings{});
  EXPECT_NEAR(c.T, DateToT(1990, 6, 15, 12.5), 1e-12);  // centuries: the moment itself
  EXPECT_NEAR(c.Speed[1], 13.0, 2.5);                    // degrees per day
  // Forty seconds go 2160 times into a day, so a Moon at 13.2 degrees per day moves 13.2 / 2160 =
  // 0.0061 degree between the instants.
  EXPECT_NEAR(c.Lon2[1] - c.Lon[1], 0.0061, 0.0012);     // degrees
  EXPECT_NEAR(c.Speed[0], 0.955, 0.01);                  // degrees per day
  // AngleDiff gives the second angle less the first, so forward motion is positive.
  EXPECT_NEAR(c.Speed[0], foundation::AngleDiff(c.Lon[0], c.Lon2[0]) * 2160.0, 1e-6);
  EXPECT_FALSE(Defined(c.Speed[3]));
  EXPECT_TRUE(Defined(c.Phase2[1]));
  EXPECT_TRUE(Defined(c.Decl2[2]));

  // A later one-instant computation clears the second instant.
  CalculateChart(c, kDateFromCivil, Settings{});
  for (int i = 0; i < foundation::kChartObjectCount; ++i) {
    EXPECT_FALSE(Defined(c.Lon2[i]) || Defined(c.Sidereal2[i]) || Defined(c.Draconic2[i]) ||
                 Defined(c.DeclLon2[i]) || Defined(c.Decl2[i]))
        << i;
  }
  for (int b = 0; b < foundation::kBodyCount; ++b) {
    EXPECT_FALSE(Defined(c.Phase2[b]));
    EXPECT_FALSE(Defined(c.Speed[b]));
  }
}

TEST(ChartEntryPoints, MotionWithTheCivilFieldsFromT) {
  ChartRecord c = Birth(PointSet{1});
  const double t0 = DateToT(1990, 6, 15, 12.5);
  c.T = t0;
  CalculateChartWithMotion(c, kCivilFromDate, kTwoInstants, Settings{});
  // T must come back bit for bit, even though two instants were computed; the civil time likewise
  // belongs to the moment itself.
  EXPECT_EQ(c.T, t0);
  EXPECT_NEAR(double{c.Person.Time}, 14.30, 1e-9);  // packed hours, zone 2.00
  EXPECT_GT(c.Lon2[1], c.Lon[1]);
}

TEST(ChartEntryPoints, MotionWithAFixedMomentHasNoSpeed) {
  ChartRecord c = Birth(PointSet{0, 1, 5});
  c.T = DateToT(1990, 6, 15, 12.5);
  // Date mode 2 settles nothing, so both instants use the same T. The speed is then a defined 0.0,
  // not the undefined marker, and the two sets of longitudes agree bit for bit, undefined slots
  // included.
  CalculateChartWithMotion(c, 2, kTwoInstants, Settings{});
  for (const int b : {0, 1, 5}) EXPECT_EQ(c.Speed[b], 0.0) << b;
  EXPECT_EQ(std::memcmp(c.Lon.data(), c.Lon2.data(), sizeof c.Lon), 0);
  EXPECT_EQ(std::memcmp(c.Phase.data(), c.Phase2.data(), sizeof c.Phase), 0);
}

TEST(ChartEntryPoints, OtherMotionModesChangeNothing) {
  ChartRecord c = Birth(kAll);
  c.T = 0.5;
  unsigned char before[sizeof(ChartRecord)];
  std::memcpy(before, &c, sizeof c);
  // An unknown motion mode has to return before the date is settled: kDateFromCivil would
  // otherwise overwrite the T of 0.5. Comparing the whole record catches a change in any field.
  CalculateChartWithMotion(c, kDateFromCivil, 2, Settings{});
  EXPECT_EQ(std::memcmp(before, &c, sizeof c), 0);

  // Motion mode 0 is the one-instant computation.
  ChartRecord one = Birth(kAll);
  CalculateChartWithMotion(one, kDateFromCivil, kOneInstant, Settings{});
  EXPECT_TRUE(Defined(one.Phase[1]));
  EXPECT_FALSE(Defined(one.Phase2[1]));
}

TEST(ChartEntryPoints, NonFiniteMomentRaises) {
  ChartRecord c = Birth(kAll);
  c.T = std::nan("");
  // Mode 2 passes the NaN through to the engine; kDateFromCivil would replace it with a valid date
  // first.
  EXPECT_THROW(CalculateChart(c, 2, Settings{}), foundation::FloatError);
}

TEST(LongitudeOfDeclination, Table) {
  const double t = DateToT(2000, 1, 1, 12.0);
  const double eps = Obliquity(t);
  // Two ecliptic points share a declination, and the second argument picks the side. Declination
  // 10 gives asin(sin 10 / sin 23.44) = 25.9 degrees, or 180 - 25.9 = 154.1; the argument 100
  // selects the latter and 80 the former.
  const double a = LongitudeOfDeclination(t, 100.0, 10.0);
  EXPECT_GT(a, 90.0);
  EXPECT_LT(a, 270.0);
  const double b = LongitudeOfDeclination(t, 80.0, 10.0);
  EXPECT_LE(b, 90.0);
  // A declination beyond the obliquity folds back: 30 becomes 2 eps - 30.
  EXPECT_NEAR(LongitudeOfDeclination(t, 80.0, 30.0), LongitudeOfDeclination(t, 80.0, 2 * eps - 30.0), 1e-12);
  // Without a declination the second argument is handed back untouched, not even reduced to the
  // circle.
  EXPECT_EQ(LongitudeOfDeclination(t, 400.0, kUndefined), 400.0);
  // The ecliptic point's own declination gives the point back.
  for (const double lon : {15.0, 60.0, 120.0, 200.0, 300.0}) {
    // Latitude 0 puts the point on the ecliptic, where the inversion is exact. The samples lie on
    // both sides of 90 and 270, so the choice of side is tested as well.
    const Equatorial e = EclipticToEquatorial(lon, 0.0, t);
    EXPECT_NEAR(LongitudeOfDeclination(t, e.RA, e.Decl), lon, 1e-6) << lon;  // degrees
  }
  // At the obliquity itself the solstice, never the 0 of a failed root.
  EXPECT_NEAR(LongitudeOfDeclination(t, 80.0, eps), 90.0, 1e-6);    // degrees
  EXPECT_NEAR(LongitudeOfDeclination(t, 260.0, -eps), 270.0, 1e-6);  // degrees
  // A NaN here yields 0.0 and does not raise, unlike a NaN moment given to CalculateChart.
  EXPECT_EQ(LongitudeOfDeclination(t, std::nan(""), 5.0), 0.0);
}

// Folded once, a declination beyond three times the obliquity stays outside [-eps, eps]: the
// square root's argument is then plainly negative, a floating-point fault that gives 0.
TEST(LongitudeOfDeclination, NoPointOfTheEclipticGivesZero) {
  const double t = DateToT(2000, 1, 1, 12.0);
  for (const double ra : {10.0, 100.0, 200.0, 300.0}) {
    for (const double decl : {80.0, -80.0, 75.0, -89.0}) {
      EXPECT_EQ(LongitudeOfDeclination(t, ra, decl), 0.0) << ra << " " << decl;
    }
  }
}

}  // namespace
}  // namespace natalfit::ephemeris

namespace natalfit::ephemeris {
namespace {

// A library that answers every body with a place of its own number: geocentric longitude 100 + body,
// heliocentric 200 + body.
ExternalEphemeris FakeLibrary() {
  ExternalEphemerisEntries e;
  e.SetPath = [](const char*) {};
  e.JulianDay = [](int, int, int, double, int) { return 2450000.0; };
  e.DeltaT = [](double) { return 0.0; };
  // The time argument is ignored, so the constant Julian day and delta-T above do no harm. The
  // heliocentric bit of flags selects the second set of values, stored as longitude, latitude and
  // distance; returning 0 reports success.
  e.Calc = [](double, int body, int flags, double* values, char*) {
    const bool helio = (flags & kExternalHeliocentric) != 0;
    values[0] = (helio ? 200.0 : 100.0) + body;
    values[1] = helio ? -0.25 : 0.5;
    values[2] = helio ? 3.0 : 2.0;
    return 0;
  };
  e.Close = [] {};
  return ExternalEphemeris(e, "ephe", "");
}

TEST(ChartEngineExternal, AllBodiesTheNodeAndTheApogeeFromTheLibrary) {
  const ExternalEphemeris library = FakeLibrary();
  Settings s;
  s.ExternalEphemerisMode = 2;
  ChartRecord c = Birth(PointSet{1, 3, 31, 33});  // 31: the node without raising every body
  c.T = DateToT(1990, 6, 15, 12.5);
  // ComputeChartPositions is called directly and settles no date, which is why T is set by hand
  // first.
  ComputeChartPositions(c, s, library);
  EXPECT_EQ(c.Lon[1], 101.0);
  EXPECT_EQ(c.Lon[3], 103.0);
  EXPECT_EQ(c.Lat[3], 0.5);
  EXPECT_EQ(c.Dist[3], 2.0);
  EXPECT_EQ(c.Helio[3], 203.0);
  EXPECT_EQ(c.HelioLat[3], -0.25);
  EXPECT_EQ(c.HelioDist[3], 3.0);
  EXPECT_FALSE(Defined(c.Lon[5]));  // not flagged: neither the library nor the series
  // Flag 31 alone brings in slot 30 from the library, and slot 31 is then placed opposite it.
  EXPECT_EQ(c.Lon[30], 100.0 + kExternalTrueNode);
  EXPECT_EQ(c.Lon[31], c.Lon[30] + 180.0);
  EXPECT_EQ(c.Lon[33], 100.0 + kExternalMeanApogee);
  EXPECT_TRUE(Defined(c.Lon[0]));  // the Sun unflagged keeps the series' place
}

TEST(ChartEngineExternal, PlutoOutsideTheSeriesYears) {
  const ExternalEphemeris library = FakeLibrary();
  Settings s;
  // Mode 1 asks the library for body 9 alone, and only when the date lies outside the years of its
  // series: 1850 takes 109 from the library, 1990 does not. Body 8 keeps the engine's own place.
  s.ExternalEphemerisMode = 1;
  ChartRecord c = Birth(PointSet{8, 9});
  c.T = DateToT(1850, 1, 1, 0.0);
  ComputeChartPositions(c, s, library);
  EXPECT_EQ(c.Lon[9], 109.0);
  EXPECT_NE(c.Lon[8], 108.0);
  c.T = DateToT(1990, 1, 1, 0.0);
  ComputeChartPositions(c, s, library);
  EXPECT_NE(c.Lon[9], 109.0);
  // Without the library the engine keeps its own values.
  c.T = DateToT(1850, 1, 1, 0.0);
  // The same record is reused without a library argument, so the engine must fall back on its own
  // value even though the mode still asks for one.
  ComputeChartPositions(c, s);
  EXPECT_NE(c.Lon[9], 109.0);
  EXPECT_TRUE(Defined(c.Lon[9]));
}

}  // namespace
}  // namespace natalfit::ephemeris
