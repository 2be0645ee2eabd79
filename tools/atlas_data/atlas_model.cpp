#include "tools/atlas_data/atlas_model.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <stdexcept>

#include "foundation/numeric.h"

namespace natalfit::tools {
namespace {

using atlas::RulePeriod;

constexpr std::int64_t kSecondsPerDay = 86400;

int MinutesOf(std::int32_t seconds) { return static_cast<int>(std::lround(seconds / 60.0)); }

// The standard offset that a summer period is measured against: the nearest standard period
// before it, else the nearest after it.
std::int32_t StandardOffsetFor(const std::vector<ZoneState>& states, std::size_t i) {
  for (std::size_t k = i; k-- > 0;) {
    if (!states[k].IsDst && states[k].Abbreviation != "LMT") return states[k].UtOffset;
  }
  for (std::size_t k = i + 1; k < states.size(); ++k) {
    if (!states[k].IsDst) return states[k].UtOffset;
  }
  return states[i].UtOffset;
}

RulePeriod PeriodOf(const std::vector<ZoneState>& states, std::size_t i, double longitude) {
  const ZoneState& s = states[i];
  const int minutes = MinutesOf(s.UtOffset);
  // Mean time kept on the other side of the date line (as in Alaska before 1867) is a day away from
  // what the longitude gives, so it is written as the standard time it was.
  if (s.Abbreviation == "LMT" && std::fabs(s.UtOffset / 3600.0 - longitude / 15.0) <= 12.0) {
    return {0, 0, 0, minutes, atlas::zkMeanLocalTime};
  }
  if (s.Abbreviation == "LMT") return {0, 0, 0, minutes, atlas::zkStandard};
  if (!s.IsDst) return {0, 0, 0, minutes, atlas::zkStandard};
  const std::int32_t save = s.UtOffset - StandardOffsetFor(states, i);
  if (save == 7200) return {0, 0, 0, minutes - 120, atlas::zkDoubleSummer};
  // A negative "summer" (winter time marked as daylight saving) is written as the standard time
  // it is locally.
  if (save > 0) return {0, 0, 0, minutes - 60, atlas::zkSummer};
  return {0, 0, 0, minutes, atlas::zkStandard};
}

std::string CoordinateWord(const std::string& zone_tab, std::size_t degree_digits, char positive, char negative) {
  const std::string digits = zone_tab.substr(1);
  const int degrees = std::stoi(digits.substr(0, degree_digits));
  return std::to_string(degrees) + (zone_tab[0] == '-' ? negative : positive) + digits.substr(degree_digits);
}

std::string RegionOfContinent(const std::string& continent) {
  if (continent == "Atlantic" || continent == "Indian" || continent == "Pacific") return continent + " Ocean";
  return continent;
}

void Require(bool ok, const std::string& what) {
  if (!ok) throw foundation::FormatError("atlas data: " + what);
}

// ASCII spellings of the Latin-1 letters U+00C0..U+00FF.
constexpr const char* kLatin1Ascii[64] = {
    "A", "A", "A", "A",  "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O",  "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

}  // namespace

std::string AsciiName(const std::string& utf8) {
  std::string ascii;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (c < 0x80) {
      ascii += static_cast<char>(c);
      continue;
    }
    // Two-byte sequences C3 80..C3 BF are U+00C0..U+00FF.
    const bool latin1 = c == 0xC3 && i + 1 < utf8.size() && (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80;
    Require(latin1, "name with a character outside Latin-1 letters: " + utf8);
    ascii += kLatin1Ascii[static_cast<unsigned char>(utf8[++i]) & 0x3F];
  }
  return ascii;
}

std::vector<RulePeriod> RulePeriodsOf(const ZoneHistory& history, double longitude) {
  std::vector<ZoneState> states{history.Initial};
  for (const ZoneTransition& t : history.Transitions) states.push_back(t.State);

  std::vector<RulePeriod> periods{PeriodOf(states, 0, longitude)};
  std::vector<std::int64_t> dated{0};  // the day number of each period's date
  for (std::size_t i = 0; i < history.Transitions.size(); ++i) {
    RulePeriod p = PeriodOf(states, i + 1, longitude);
    // A dated period is in force after noon of its date, so a change made at or before local noon
    // (in the time before it) is dated the day before: the zone at noon is then the one in force.
    const std::int64_t local = history.Transitions[i].At + states[i].UtOffset;
    std::int64_t days = (local >= 0 ? local : local - (kSecondsPerDay - 1)) / kSecondsPerDay;
    if (local - days * kSecondsPerDay <= kSecondsPerDay / 2) --days;
    CivilFromDays(days, p.Year, p.Month, p.Day);
    if (p.Year > kLastRuleYear) break;
    // Changes dated on one day or out of order: the latest is the one in force from that noon on.
    while (periods.size() > 1 && dated.back() >= days) {
      periods.pop_back();
      dated.pop_back();
    }
    if (periods.back().Minutes == p.Minutes && periods.back().Kind == p.Kind) continue;
    periods.push_back(p);
    dated.push_back(days);
  }
  return periods;
}

std::string TownNameOf(const std::string& zone) {
  std::string name = zone.substr(zone.rfind('/') + 1);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

double LongitudeDegrees(const std::string& zone_tab) {
  const std::string digits = zone_tab.substr(1);
  double degrees = std::stoi(digits.substr(0, 3)) + std::stoi(digits.substr(3, 2)) / 60.0;
  if (digits.size() > 5) degrees += std::stoi(digits.substr(5, 2)) / 3600.0;
  return zone_tab[0] == '-' ? -degrees : degrees;
}

std::string LatitudeWord(const std::string& zone_tab) { return CoordinateWord(zone_tab, 2, 'N', 'S'); }
std::string LongitudeWord(const std::string& zone_tab) { return CoordinateWord(zone_tab, 3, 'E', 'W'); }

std::vector<atlas::AtlasRegion> BuildAtlas(const std::filesystem::path& zoneinfo) {
  const std::vector<ZoneTabEntry> zones = ReadZoneTab(zoneinfo / "zone.tab");
  const std::map<std::string, std::string> names = ReadIso3166(zoneinfo / "iso3166.tab");

  struct Town {
    std::string name, coordinates, rule;
  };
  std::map<std::string, std::vector<Town>> towns_of;  // by country code
  std::map<std::string, std::string> region_of;        // country code -> region, from its first zone
  for (const ZoneTabEntry& z : zones) {
    Require(z.Zone.find('/') != std::string::npos, "zone without a continent: " + z.Zone);
    Require(z.Zone.find("..") == std::string::npos, "zone name leaves the database: " + z.Zone);
    region_of.emplace(z.Country, RegionOfContinent(z.Zone.substr(0, z.Zone.find('/'))));
    const ZoneHistory history = ReadZoneFile(zoneinfo / z.Zone);
    if (!history.Transitions.empty() && history.Footer.find(',') != std::string::npos) {
      int year = 0, month = 0, day = 0;
      const std::int64_t at = history.Transitions.back().At;
      CivilFromDays((at >= 0 ? at : at - (kSecondsPerDay - 1)) / kSecondsPerDay, year, month, day);
      Require(year >= kLastRuleYear, "zone file " + z.Zone + " lists its changes only to " + std::to_string(year) +
                                         " (a slim file); its TZ rule '" + history.Footer + "' is not expanded");
    }
    towns_of[z.Country].push_back(
        {TownNameOf(z.Zone), LatitudeWord(z.Latitude) + ' ' + LongitudeWord(z.Longitude),
         atlas::ZoneRuleText(RulePeriodsOf(history, LongitudeDegrees(z.Longitude)))});
  }

  std::map<std::string, std::vector<atlas::AtlasCountry>> countries_of;  // by region name
  for (auto& [code, towns] : towns_of) {
    const auto name = names.find(code);
    Require(name != names.end(), "country " + code + " is not in iso3166.tab");
    std::sort(towns.begin(), towns.end(), [](const Town& a, const Town& b) { return a.name < b.name; });

    // A history that several towns share is written once, as a time line.
    std::map<std::string, int> uses;
    for (const Town& t : towns) ++uses[t.rule];
    std::map<std::string, std::string> reference;
    atlas::AtlasCountry country{AsciiName(name->second), code, {}, {}};
    std::set<std::string> seen;
    for (const Town& t : towns) {
      Require(seen.insert(t.name).second, "two towns named " + t.name + " in " + code);
      std::string field = t.rule;
      if (uses[t.rule] > 1) {
        auto [at, added] = reference.emplace(t.rule, "TIME" + std::to_string(reference.size() + 1));
        if (added) country.TimeLines.push_back(at->second + '=' + t.rule);
        field = at->second;
      }
      country.TownLines.push_back(t.name + ' ' + t.coordinates + '@' + field + "@*");
    }
    countries_of[region_of.at(code)].push_back(std::move(country));
  }

  std::vector<atlas::AtlasRegion> regions;
  for (auto& [region, countries] : countries_of) {
    std::sort(countries.begin(), countries.end(),
              [](const atlas::AtlasCountry& a, const atlas::AtlasCountry& b) { return a.Name < b.Name; });
    regions.push_back({region, std::move(countries)});
  }
  return regions;
}

}  // namespace natalfit::tools
