// The twelve house cusps of a chart in the twelve house systems, the polar fallback, and the cusps
// from a given Midheaven for directed and progressed charts. Angles in degrees unless a name says
// radians; T in Julian centuries from JD 2415020.0, universal time. The settings a computation runs
// with arrive as an argument; nothing here reads or writes process-wide state.
#pragma once

#include <array>
#include <cstdint>

#include "foundation/chart_record.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {

struct InstantAngles;

// Cusp i (1..12) at index i - 1. Cusp 1 is the Ascendant and cusp 10 the Midheaven in the quadrant
// systems 0..4. A slot with no result holds foundation::kUndefined.
using HouseCusps = std::array<double, 12>;

// Beyond this absolute packed latitude (D.MMSS, so 66 degrees 00 minutes) the quadrant systems give
// way to a fallback.
inline constexpr double PolarLatitude = 66.0;

// 30 i + 60: the offset of cusp i from the ARMC in the systems that divide the equator or the prime
// vertical (cusp 1 at ARMC + 90, cusp 10 at ARMC + 360).
double HouseOffset(int i);

// The first root at or after x0 of K sin(F x + C) + cos x (degrees): the left end of a bracket no
// wider than 0.001 degrees. For Placidus, x is the diurnal semi-arc of the cusp. Without a root within
// one revolution after x0, or on a non-finite value, the result is foundation::kUndefined.
double SolveSemiArc(double x0, double c, double f, double k);

// Cusp j (1..6) of the topocentric system in radians, [0, 2 pi), from a = ARMC, b = obliquity and
// c = latitude, all in radians. Cusp j + 6 is the opposite point.
double TopocentricCusp(int j, double a, double b, double c);

// The house system a chart at the packed latitude uses: beyond PolarLatitude the quadrant systems
// 0..4 and the values above 11 become system 9 ("1 DAY - 12 EP") unless polar_fallback_mode is
// neither 0 nor 1. The service never asks; mode 0, which asked the desktop user, also takes system 9.
std::uint8_t PolarHouseSystem(std::uint8_t house_system, double packed_latitude, std::uint8_t polar_fallback_mode);

// The cusps of the chart's moment T and place (geo_lat, geo_lon in decimal degrees, east positive) in
// settings.HouseSystem after the polar fallback on the chart's packed Person.Latitude. Reads the
// chart's person part (systems 8 and 9: the moment of the birth data) and Lon[0] (system 7: the Sun,
// computed before). The cusps are not reduced to [0, 360) except in systems 6, 8 and 9.
// All cusps stay undefined for: a system value above 11 (below the polar latitude), a quadrant system
// with no solution at the latitude (Placidus without a semi-arc root, Koch with |tan phi tan eps sin
// ARMC| > 1, both possible only for T before about -46 within the polar latitude), a non-finite
// input, and the solar system without the Sun.
void ChartHouses(const foundation::ChartRecord& chart, double geo_lat, double geo_lon, double T,
                 const foundation::Settings& settings, HouseCusps& cusps);
// The same with the sidereal clock and the obliquity of the moment T taken once for the chart.
void ChartHouses(const foundation::ChartRecord& chart, double geo_lat, double geo_lon, const InstantAngles& angles,
                 const foundation::Settings& settings, HouseCusps& cusps);

// The cusps in settings.HouseSystem from the Midheaven mc (directions and progressions), with
// sun_lon as cusp 1 of the solar system, T for the obliquity and geo_lat in decimal degrees; geo_lon
// is not used. No polar test: a quadrant system without a solution at the latitude leaves all cusps
// undefined. A system value above 11 leaves the array as it came in. Every computed cusp is reduced
// into [0, 360).
void HousesFromMC(double mc, double sun_lon, double T, double geo_lon, double geo_lat,
                  const foundation::Settings& settings, HouseCusps& cusps);

}  // namespace natalfit::ephemeris
