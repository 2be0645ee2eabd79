// The sample atlas built from the time-zone database: regions by the continent of each country's
// principal zone, each country's towns (one per zone) with their coordinates and zone rules.
#pragma once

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

// The whole atlas from a zoneinfo directory (zone.tab, iso3166.tab and the compiled zone files).
std::vector<atlas::AtlasRegion> BuildAtlas(const std::filesystem::path& zoneinfo);

}  // namespace natalfit::tools
