/*
 * Turns regions, countries and zone rules into the text the atlas reader parses, and throws
 * std::invalid_argument for input that fails its checks. WriteAtlas builds the index and the town
 * sections before it opens a file, so refused input leaves the files on disk as they were. The
 * country key ties the two files together: the index carries it after '@', and the town file has
 * one section under it.
 */
#include "atlas/atlas_writer.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <stdexcept>

#include "foundation/numeric.h"

namespace natalfit::atlas {
namespace {

// KindOfSuffix in zone_rules.cpp is the inverse, so a new kind needs an entry in both. zkStandard
// leaves the switch and gets "ST".
const char* SuffixOf(TZoneKind kind) {
  switch (kind) {
    case zkSummer:
      return "SZ";
    case zkAR:
      return "AR";
    case zkDoubleSummer:
      return "DZ";
    case zkMeanLocalTime:
      return "LM";
    case zkStandard:
      break;
  }
  return "ST";
}

void Refuse(const std::string& what, const std::string& text) {
  throw std::invalid_argument("atlas: " + what + ": '" + text + "'");
}

bool HasLineEnd(const std::string& s) { return s.find_first_of("\r\n") != std::string::npos; }

// The reader skips a line with "EUROPE", takes one with '[' as a region heading and strips both
// brackets from its name. A line end would split one entry into two. The match is case-sensitive,
// so "Europe" passes.
void CheckIndexName(const std::string& what, const std::string& name) {
  if (name.find_first_of("[]") != std::string::npos || name.find("EUROPE") != std::string::npos ||
      HasLineEnd(name)) {
    Refuse(what + " the index would misread", name);
  }
}

}  // namespace

std::string ZoneWord(int minutes_east, TZoneKind kind) {
  // Only the letter carries the sign: -330 minutes gives 330 / 60 = 3 and 330 % 60 = 30, written
  // "3W30".
  const int magnitude = std::abs(minutes_east);
  char text[32];
  std::snprintf(text, sizeof text, "%d%c%02d%s", magnitude / 60, minutes_east < 0 ? 'W' : 'E', magnitude % 60,
                SuffixOf(kind));
  return text;
}

std::string ZoneRuleText(const std::vector<RulePeriod>& periods) {
  if (periods.empty()) throw std::invalid_argument("atlas: a zone rule needs a period");
  std::string rule = ZoneWord(periods.front().Minutes, periods.front().Kind);
  // Periods are written in the order given. EvalZoneRule searches from the last one back, so they
  // must come in ascending date order.
  for (std::size_t i = 1; i < periods.size(); ++i) {
    const RulePeriod& p = periods[i];
    if (p.Month < 1 || p.Month > 12 || p.Day < 1 || p.Day > 31 || p.Year < 1000 || p.Year > 9999) {
      throw std::invalid_argument("atlas: zone change date does not fit MM/DD/YYYY");
    }
    char date[16];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", p.Month, p.Day, p.Year);
    rule += ',';
    rule += date;
    rule += ' ';
    rule += ZoneWord(p.Minutes, p.Kind);
  }
  return rule;
}

std::string RegionIndexText(const std::vector<AtlasRegion>& regions) {
  std::string text;
  for (const AtlasRegion& region : regions) {
    CheckIndexName("region name", region.Name);
    // The reader cuts a region name at kRegionNameMax bytes, so a longer one would come back
    // shortened.
    if (region.Name.empty() || region.Name.size() > kRegionNameMax) Refuse("region name length", region.Name);
    text += '[' + region.Name + "]\n";
    for (const AtlasCountry& country : region.Countries) {
      CheckIndexName("country name", country.Name);
      if (country.Name.find('@') != std::string::npos) Refuse("country name with '@'", country.Name);
      CheckIndexName("country key", country.Key);
      if (country.Key.empty() || country.Key.find('@') != std::string::npos) Refuse("country key", country.Key);
      text += country.Name + '@' + country.Key + '\n';
    }
  }
  return text;
}

std::vector<foundation::MultiFileSection> TownFileSections(const std::vector<AtlasRegion>& regions) {
  std::vector<foundation::MultiFileSection> sections;
  std::map<std::string, std::size_t> by_key;
  for (const AtlasRegion& region : regions) {
    for (const AtlasCountry& country : region.Countries) {
      foundation::MultiFileSection section{country.Key, {"[$COUNTRY=" + country.Key + "]"}};
      for (const std::string& line : country.TownLines) {
        // These are the tests of IsTownLine. The cast matters where char is signed: a code page
        // 866 letter above 127 would be negative and count as less than 4.
        const bool skipped = line.empty() || static_cast<unsigned char>(line.front()) < 4 ||
                             line.find("[$COUNTRY=") != std::string::npos || line == "[$TIME]";
        if (skipped) Refuse("town line the reader would skip", line);
        section.lines.push_back(line);
      }
      section.lines.push_back("[$TIME]");
      section.lines.insert(section.lines.end(), country.TimeLines.begin(), country.TimeLines.end());
      // The map holds each key's position in sections. For a known key nothing is inserted and
      // section is not moved from, so its lines can still be compared with the earlier ones.
      const auto [at, added] = by_key.emplace(country.Key, sections.size());
      if (added) {
        sections.push_back(std::move(section));
      } else if (sections[at->second].lines != section.lines) {
        Refuse("country key listed twice with different towns", country.Key);
      }
    }
  }
  return sections;
}

void WriteAtlas(const std::filesystem::path& directory, const std::vector<AtlasRegion>& regions) {
  const std::string index = RegionIndexText(regions);
  const auto sections = TownFileSections(regions);
  const std::filesystem::path index_file = directory / "towns.ndx";
  std::ofstream out(index_file, std::ios::binary | std::ios::trunc);
  out << index;
  // Closing first flushes the buffer, so a write that fails only then still shows in the stream
  // state.
  out.close();
  if (!out) throw foundation::IoError("cannot write region index '" + index_file.string() + "'");
  foundation::WriteMultiFile(directory / "towns.nd", sections);
}

}  // namespace natalfit::atlas
