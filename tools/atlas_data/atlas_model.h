// The atlas built from a town list, a country list and the time-zone database: regions by the
// continent of each country, each country's towns with their coordinates and zone rules.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "atlas/atlas_writer.h"
#include "tools/atlas_data/zoneinfo.h"

namespace natalfit::tools {

// Zone changes after this year are not written; the last period stays in force.
inline constexpr int kLastRuleYear = 2037;

// The rule periods of a zone's history, to the minute, each change dated so that the rule gives the
// zone in force at local noon of every date: a change made at or before local noon (in the offset
// before it) is dated the day before, a later one on its own day. A period the database calls LMT is local mean time
// (LM) at the town's longitude (decimal degrees, east positive) unless it lies across the date line
// from it. Summer periods carry SZ on the zone one hour below (DZ two hours below when
// they are two hours ahead of standard time), so the offset in force is always the database's.
std::vector<atlas::RulePeriod> RulePeriodsOf(const ZoneHistory& history, double longitude);

// Decimal degrees, east positive, of zone.tab's "-0740023".
double LongitudeDegrees(const std::string& zone_tab);

// Town name of a zone: its last component with '_' as blanks ("America/New_York" -> "New York").
std::string TownNameOf(const std::string& zone);

// The ASCII spelling of a UTF-8 name ("Côte d'Ivoire" -> "Cote d'Ivoire"); FormatError for a
// character outside ASCII and the Latin-1 letters.
std::string AsciiName(const std::string& utf8);

// Coordinate words of the atlas from zone.tab's "+4042" / "-0740023" forms: "40N42", "74W0023".
std::string LatitudeWord(const std::string& zone_tab);
std::string LongitudeWord(const std::string& zone_tab);

// One town of the town list that tools/atlas_data/towns/town_list.js writes from GeoNames.
struct ListedTown {
  std::string Country;   // ISO 3166 code
  std::string Name;      // ASCII
  std::string Division;  // the first-level division, ASCII; may be empty
  double Latitude = 0.0;   // decimal degrees, north positive
  double Longitude = 0.0;  // decimal degrees, east positive
  std::int64_t Population = 0;
  bool Capital = false;
  std::string Zone;  // the zone at its coordinates; empty when the boundary data has none
};

// The town list: '#' lines are comments, every other line "CC NAME DIVISION LAT LON POPULATION
// CAPITAL ZONE" separated by tabs. FormatError naming the file and line for a malformed line.
std::vector<ListedTown> ReadTownList(const std::filesystem::path& file);

// One country of the country list that tools/atlas_data/towns/country_list.js writes.
struct ListedCountry {
  std::string Code;       // ISO 3166 code
  std::string Continent;  // AF, AN, AS, EU, NA, OC or SA
  std::string Name;       // English, ASCII
};

// The country list: '#' lines are comments, every other line "CODE CONTINENT NAME" separated by
// tabs. FormatError naming the file and line for a malformed line or a code listed twice.
std::vector<ListedCountry> ReadCountryList(const std::filesystem::path& file);

// The page's Country list shows a name cut to this many characters (the last two of them "..").
inline constexpr int kCountryListWidth = 18;

// A coordinate word to the second from decimal degrees: "45N3032", "73W3516".
std::string CoordinateWordOf(double degrees, char positive, char negative);

// The version named on the first line of the database's tzdata.zi ("2025b"), or "".
std::string TzdataVersion(const std::filesystem::path& zoneinfo);

// A bundled town with the zone its history was taken from.
struct GeneratedTown {
  std::string Key;         // its country's section
  std::string FirstField;  // "Name LAT LON" as in its town line
  std::string Zone;
  bool Capital = false;
};

struct GeneratedAtlas {
  std::vector<atlas::AtlasRegion> Regions;
  std::vector<GeneratedTown> Towns;
  std::string TzdataVersion;
};

// The atlas from a zoneinfo directory (zone.tab, iso3166.tab and the compiled zone files), a town
// list and a country list: every listed town and every town of zone.tab that the list does not hold
// (the same name within a degree), in the countries of zone.tab. Of the towns of one name in one
// first-level division only the most populous is kept; towns of one name in several divisions are
// shown as "Name, Division" (the seat of a division named after it keeps its bare name). Each town's history is that of its zone; a listed town without a zone
// of the database takes the nearest zone of zone.tab in its country.
// Each country is named and placed by the country list: under its continent (North and South
// America as "America"; a country of Oceania, which is no region, under the continent or ocean of
// its first zone: "Australia", "Pacific Ocean"). Every country of the atlas must be listed. Without
// a country list, countries take the names of iso3166.tab and the region of their first zone.
// Where the Country list's cut would show two names of one region alike, the generator names them
// by a shorter common form; FormatError when that leaves two alike.
GeneratedAtlas BuildAtlas(const std::filesystem::path& zoneinfo, const std::vector<ListedTown>& towns,
                          const std::vector<ListedCountry>& countries = {});

}  // namespace natalfit::tools
