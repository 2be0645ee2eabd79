// Writes atlas files in the layout T_Towns reads: the region index "towns.ndx" and the sectioned,
// scrambled town file "towns.nd"; and the text of a zone rule. The data tool and the test fixtures
// use it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "atlas/towns.h"
#include "foundation/multi_file_writer.h"

namespace natalfit::atlas {

// One period of a zone rule as written: the zone in whole minutes east (before the kind's hours)
// and, for every period but the first, the date from whose noon it applies.
struct RulePeriod {
  int Year = 0;
  int Month = 0;
  int Day = 0;
  int Minutes = 0;
  TZoneKind Kind = zkStandard;
};

// "5W00ST": hours, E or W, two digits of minutes, the kind's suffix.
std::string ZoneWord(int minutes_east, TZoneKind kind);
// "5W00ST,04/07/1991 5W00SZ,...": the first period's date is not written. Raises
// std::invalid_argument for no periods or a date that does not fit MM/DD/YYYY.
std::string ZoneRuleText(const std::vector<RulePeriod>& periods);

struct AtlasCountry {
  std::string Name;                    // shown in the country list
  std::string Key;                     // its section in the town file
  std::vector<std::string> TownLines;  // "Name LAT LON@ZONEFIELD@MARKER"
  std::vector<std::string> TimeLines;  // "NAMETIME=RULE"
};

struct AtlasRegion {
  std::string Name;
  std::vector<AtlasCountry> Countries;
};

// The index text, one LF-ended line per region and country. Raises std::invalid_argument for a
// name the reader would take otherwise (a '[' or ']', "EUROPE", '@' in a country name, an empty
// or overlong region name, an empty key, a line end).
std::string RegionIndexText(const std::vector<AtlasRegion>& regions);

// The town file's sections, one per key in order of first appearance: "[$COUNTRY=KEY]", the town
// lines, "[$TIME]", the time lines. A key listed twice must carry the same lines. Raises
// std::invalid_argument for a town line the reader would skip or one that ends the town lines.
std::vector<foundation::MultiFileSection> TownFileSections(const std::vector<AtlasRegion>& regions);

// Writes directory/"towns.ndx" and directory/"towns.nd"; IoError naming a file that cannot be
// written.
void WriteAtlas(const std::filesystem::path& directory, const std::vector<AtlasRegion>& regions);

}  // namespace natalfit::atlas
