#include "tools/atlas_data/atlas_model.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <stdexcept>

#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/text.h"

namespace natalfit::tools {
namespace {

using atlas::RulePeriod;

constexpr std::int64_t kSecondsPerDay = 86400;

// Rounds to the nearest minute, halves away from zero: -17762 s is -296.03 minutes and gives -296.
int MinutesOf(std::int32_t seconds) { return static_cast<int>(std::lround(seconds / 60.0)); }

// The standard offset that a summer period is measured against: the nearest standard period
// before it, else the nearest after it.
std::int32_t StandardOffsetFor(const std::vector<ZoneState>& states, std::size_t i) {
  // k-- > 0 tests before it decrements, so the unsigned index stops at 0 and i == 0 skips the
  // loop. LMT is passed over here because a local mean offset would give an odd saving.
  for (std::size_t k = i; k-- > 0;) {
    if (!states[k].IsDst && states[k].Abbreviation != "LMT") return states[k].UtOffset;
  }
  for (std::size_t k = i + 1; k < states.size(); ++k) {
    if (!states[k].IsDst) return states[k].UtOffset;
  }
  // With no standard period at all the state is its own reference, so the saving is 0 and PeriodOf
  // writes it as standard time.
  return states[i].UtOffset;
}

// Leaves year, month and day at 0; RulePeriodsOf fills them in for each period but the first.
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
  // The kind depends on the saving, but what is subtracted is fixed by the kind. With standard
  // time at 630 minutes and summer at 660, the saving is 1800 s and the period is written as 600
  // with zkSummer, which still adds up to 660.
  const std::int32_t save = s.UtOffset - StandardOffsetFor(states, i);
  if (save == 7200) return {0, 0, 0, minutes - 120, atlas::zkDoubleSummer};
  // A negative "summer" (winter time marked as daylight saving) is written as the standard time
  // it is locally.
  if (save > 0) return {0, 0, 0, minutes - 60, atlas::zkSummer};
  return {0, 0, 0, minutes, atlas::zkStandard};
}

// Splits after the sign and the degree digits. "-0740023" with three digits gives 74, 'W' and
// "0023", so "74W0023"; going through an integer drops the leading zeros of the degrees only.
std::string CoordinateWord(const std::string& zone_tab, std::size_t degree_digits, char positive, char negative) {
  const std::string digits = zone_tab.substr(1);
  const int degrees = std::stoi(digits.substr(0, degree_digits));
  return std::to_string(degrees) + (zone_tab[0] == '-' ? negative : positive) + digits.substr(degree_digits);
}

// The region of a zone's continent ("Europe/Paris" gives "Europe", "Pacific/Fiji" "Pacific Ocean").
std::string RegionOfZoneContinent(const std::string& continent) {
  if (continent == "Atlantic" || continent == "Indian" || continent == "Pacific") return continent + " Ocean";
  return continent;
}

void Require(bool ok, const std::string& what) {
  if (!ok) throw foundation::FormatError("atlas data: " + what);
}

// The zone file's trailing TZ rule is not expanded: a file must list its changes to the last year
// written.
void CheckListsItsChanges(const ZoneHistory& history, const std::string& zone) {
  if (history.Transitions.empty() || history.Footer.find(',') == std::string::npos) return;
  int year = 0, month = 0, day = 0;
  const std::int64_t at = history.Transitions.back().At;
  CivilFromDays((at >= 0 ? at : at - (kSecondsPerDay - 1)) / kSecondsPerDay, year, month, day);
  Require(year >= kLastRuleYear, "zone file " + zone + " lists its changes only to " + std::to_string(year) +
                                     " (a slim file); its TZ rule '" + history.Footer + "' is not expanded");
}

// ASCII spellings of the Latin-1 letters U+00C0..U+00FF.
constexpr const char* kLatin1Ascii[64] = {
    "A", "A", "A", "A",  "A", "A", "AE", "C", "E", "E", "E", "E", "I", "I", "I", "I",
    "D", "N", "O", "O",  "O", "O", "O",  "x", "O", "U", "U", "U", "U", "Y", "Th", "ss",
    "a", "a", "a", "a",  "a", "a", "ae", "c", "e", "e", "e", "e", "i", "i", "i", "i",
    "d", "n", "o", "o",  "o", "o", "o",  "",  "o", "u", "u", "u", "u", "y", "th", "y"};

}  // namespace

// Copies ASCII bytes and looks up two-byte letters by the low six bits of their second byte. C3 B4
// gives index 52, "o". The ++i in the lookup consumes that second byte.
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
  // Without a '/' rfind returns npos, and npos + 1 wraps to 0, so the whole name is kept.
  std::string name = zone.substr(zone.rfind('/') + 1);
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}

// Expects the digit counts that ReadZoneTab has checked. The sign goes on last because minutes and
// seconds add to the magnitude: "-0740023" is -(74 + 0/60 + 23/3600), about -74.0064.
double LongitudeDegrees(const std::string& zone_tab) {
  const std::string digits = zone_tab.substr(1);
  double degrees = std::stoi(digits.substr(0, 3)) + std::stoi(digits.substr(3, 2)) / 60.0;
  if (digits.size() > 5) degrees += std::stoi(digits.substr(5, 2)) / 3600.0;
  return zone_tab[0] == '-' ? -degrees : degrees;
}

std::string LatitudeWord(const std::string& zone_tab) { return CoordinateWord(zone_tab, 2, 'N', 'S'); }
std::string LongitudeWord(const std::string& zone_tab) { return CoordinateWord(zone_tab, 3, 'E', 'W'); }

namespace {

// Country codes that GeoNames uses and iso3166.tab does not list.
const std::map<std::string, std::string> kCountriesBeyondIso3166 = {{"XK", "Kosovo"}};

// Longest town name written: the first field of a town line is read to 100 characters, and the two
// coordinate words must fit behind it.
constexpr std::size_t kTownNameMax = 80;

struct Town {
  std::string country, name, division, latitude_word, longitude_word;
  double latitude = 0.0, longitude = 0.0;  // decimal degrees, north and east positive
  std::int64_t population = 0;
  bool capital = false;
  std::string zone;
  std::string display;
};

// A plain decimal number within [low, high]; the project's parser, which no locale changes.
bool ReadDecimal(const std::string& text, double low, double high, double& value) {
  return text.find(',') == std::string::npos && foundation::StrToRealComma(text, value) && value >= low &&
         value <= high;
}

bool PrintableAscii(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '@'; });
}

// Distance on the sphere in degrees of arc.
double ArcDegrees(double lat1, double lon1, double lat2, double lon2) {
  constexpr double kRad = 3.14159265358979323846 / 180.0;
  const double c = std::sin(lat1 * kRad) * std::sin(lat2 * kRad) +
                   std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::cos((lon1 - lon2) * kRad);
  return std::acos(std::clamp(c, -1.0, 1.0)) / kRad;
}

double LatitudeDegrees(const std::string& zone_tab) {
  const std::string digits = zone_tab.substr(1);
  double degrees = std::stoi(digits.substr(0, 2)) + std::stoi(digits.substr(2, 2)) / 60.0;
  if (digits.size() > 4) degrees += std::stoi(digits.substr(4, 2)) / 3600.0;
  return zone_tab[0] == '-' ? -degrees : degrees;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

bool ZoneFileExists(const std::filesystem::path& zoneinfo, const std::string& zone) {
  if (zone.empty() || zone.find("..") != std::string::npos || zone.front() == '/') return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(zoneinfo / zone, ec);
}

// Where the atlas departs from the country list: a name or a continent of its own (nullptr keeps
// the list's).
struct CountryCorrection {
  const char* Name;
  const char* Continent;
};
const std::map<std::string, CountryCorrection> kCountryCorrections = {
    // The list gives English translations where the countries' ISO 3166 short names are the names
    // they use in English.
    {"AX", {"Aland Islands", nullptr}},  // "Aland"
    {"CI", {"Cote d'Ivoire", nullptr}},  // "Ivory Coast"
    {"TL", {"Timor-Leste", nullptr}},    // "East Timor"
    // The list places Russia in Asia; GeoNames places it in Europe, where its capital and most of its
    // people are.
    {"RU", {nullptr, "EU"}},
};

// Shorter common forms of long names, taken where the Country list's cut would show two names of
// one region alike ("Virgin Islands (British)" and "Virgin Islands (U.S.)" are both
// "Virgin Islands (..").
const std::map<std::string, std::string> kShorterForms = {{"VG", "UK Virgin Islands"},
                                                          {"VI", "US Virgin Islands"}};

// The regions of the country list's continents, the two Americas as one; Oceania, which is no
// region, leaves a country in the region of its zones (Australia, the islands of the Pacific Ocean,
// Timor-Leste in Asia).
const std::map<std::string, std::string> kRegionOfContinent = {
    {"AF", "Africa"}, {"AN", "Antarctica"}, {"AS", "Asia"}, {"EU", "Europe"},
    {"NA", "America"}, {"SA", "America"},   {"OC", ""}};

bool ValidContinent(const std::string& continent) { return kRegionOfContinent.count(continent) > 0; }

std::string RegionOfCountry(const std::string& continent, const std::string& zone_region) {
  const auto region = kRegionOfContinent.find(continent);
  Require(region != kRegionOfContinent.end(), "unknown continent '" + continent + "'");
  return region->second.empty() ? zone_region : region->second;
}

// A name as the Country list shows it, cut to its width.
std::string ShownInCountryList(const std::string& name) {
  return foundation::ShortenWithDots(name, kCountryListWidth);
}

// Names the countries of one region so that no two are alike in the Country list (the same
// after the cut, case aside): the alike ones take their shorter common forms, once.
void NameApartInCountryList(const std::string& region, std::vector<atlas::AtlasCountry>& countries) {
  for (int pass = 0; pass < 2; ++pass) {
    std::map<std::string, std::vector<atlas::AtlasCountry*>> by_shown;
    for (atlas::AtlasCountry& c : countries) by_shown[Lower(ShownInCountryList(c.Name))].push_back(&c);
    bool alike = false;
    for (const auto& [shown, group] : by_shown) {
      if (group.size() < 2) continue;
      alike = true;
      std::string names;
      for (atlas::AtlasCountry* c : group) {
        names += (names.empty() ? "'" : ", '") + c->Name + "'";
        if (pass > 0) continue;
        if (const auto shorter = kShorterForms.find(c->Key); shorter != kShorterForms.end()) c->Name = shorter->second;
      }
      Require(pass == 0, "countries of " + region + " alike in the Country list as '" +
                             ShownInCountryList(group.front()->Name) + "': " + names);
    }
    if (!alike) return;
  }
}

}  // namespace

std::string CoordinateWordOf(double degrees, char positive, char negative) {
  const std::int64_t seconds = std::llround(std::fabs(degrees) * 3600.0);
  char text[32];
  std::snprintf(text, sizeof text, "%lld%c%02lld%02lld", static_cast<long long>(seconds / 3600),
                degrees < 0 && seconds != 0 ? negative : positive, static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return text;
}

std::vector<ListedTown> ReadTownList(const std::filesystem::path& file) {
  std::vector<ListedTown> towns;
  ForEachDataLine(file, [&](const std::vector<std::string>& f, int number) {
    auto bad = [&](const std::string& what) {
      throw foundation::FormatError("town list '" + file.string() + "' line " + std::to_string(number) + ": " + what);
    };
    if (f.size() != 8) bad("expected 8 tab-separated fields");
    ListedTown t;
    t.Country = f[0];
    t.Name = f[1];
    t.Division = f[2];
    if (t.Country.size() != 2 || !std::isupper(static_cast<unsigned char>(t.Country[0])) ||
        !std::isupper(static_cast<unsigned char>(t.Country[1]))) {
      bad("bad country code '" + t.Country + "'");
    }
    if (t.Name.empty() || !PrintableAscii(t.Name) || !PrintableAscii(t.Division)) bad("name not in printable ASCII");
    if (!ReadDecimal(f[3], -90.0, 90.0, t.Latitude) || !ReadDecimal(f[4], -180.0, 180.0, t.Longitude)) {
      bad("bad coordinates");
    }
    double population = 0;
    if (!ReadDecimal(f[5], 0.0, 1e11, population)) bad("bad population");
    t.Population = static_cast<std::int64_t>(population);
    if (f[6] != "0" && f[6] != "1") bad("capital must be 0 or 1");
    t.Capital = f[6] == "1";
    t.Zone = f[7];
    towns.push_back(std::move(t));
  });
  return towns;
}

std::vector<ListedCountry> ReadCountryList(const std::filesystem::path& file) {
  std::vector<ListedCountry> countries;
  std::set<std::string> codes;
  ForEachDataLine(file, [&](const std::vector<std::string>& f, int number) {
    auto bad = [&](const std::string& what) {
      throw foundation::FormatError("country list '" + file.string() + "' line " + std::to_string(number) + ": " +
                                    what);
    };
    if (f.size() != 3) bad("expected 3 tab-separated fields");
    ListedCountry c{f[0], f[1], f[2]};
    if (c.Code.size() != 2 || !std::isupper(static_cast<unsigned char>(c.Code[0])) ||
        !std::isupper(static_cast<unsigned char>(c.Code[1]))) {
      bad("bad country code '" + c.Code + "'");
    }
    if (!codes.insert(c.Code).second) bad("country " + c.Code + " listed twice");
    if (!ValidContinent(c.Continent)) bad("bad continent '" + c.Continent + "'");
    // '[' would start a region in the index, and a line holding "EUROPE" is skipped there.
    if (c.Name.empty() || !PrintableAscii(c.Name) || c.Name.find_first_of("[]") != std::string::npos ||
        c.Name.find("EUROPE") != std::string::npos) {
      bad("name not in printable ASCII or not one the region index can hold");
    }
    countries.push_back(std::move(c));
  });
  return countries;
}

std::string TzdataVersion(const std::filesystem::path& zoneinfo) {
  std::ifstream in(zoneinfo / "tzdata.zi", std::ios::binary);
  std::string first;
  std::getline(in, first);
  const std::string prefix = "# version ";
  return first.rfind(prefix, 0) == 0 ? first.substr(prefix.size()) : "";
}

GeneratedAtlas BuildAtlas(const std::filesystem::path& zoneinfo, const std::vector<ListedTown>& listed,
                          const std::vector<ListedCountry>& countries) {
  const std::vector<ZoneTabEntry> zones = ReadZoneTab(zoneinfo / "zone.tab");
  const std::map<std::string, std::string> names = ReadIso3166(zoneinfo / "iso3166.tab");
  std::map<std::string, const ListedCountry*> listed_country;
  for (const ListedCountry& c : countries) listed_country.emplace(c.Code, &c);

  struct TabZone {
    std::string country, zone;
    double latitude, longitude;
  };
  std::vector<TabZone> tab_zones;
  std::map<std::string, std::string> region_of;  // country code -> region, from its first zone
  for (const ZoneTabEntry& z : zones) {
    Require(z.Zone.find('/') != std::string::npos, "zone without a continent: " + z.Zone);
    Require(z.Zone.find("..") == std::string::npos, "zone name leaves the database: " + z.Zone);
    region_of.emplace(z.Country, RegionOfZoneContinent(z.Zone.substr(0, z.Zone.find('/'))));
    tab_zones.push_back({z.Country, z.Zone, LatitudeDegrees(z.Latitude), LongitudeDegrees(z.Longitude)});
  }

  // The listed towns, each with the zone at its coordinates; where the boundary data gives none the
  // database has, the nearest zone of zone.tab in its country (else anywhere).
  std::map<std::string, std::vector<Town>> towns_of;  // by country code
  for (const ListedTown& l : listed) {
    Town t{l.Country, l.Name.substr(0, kTownNameMax), l.Division.substr(0, kTownNameMax),
           CoordinateWordOf(l.Latitude, 'N', 'S'), CoordinateWordOf(l.Longitude, 'E', 'W'),
           l.Latitude, l.Longitude, l.Population, l.Capital, l.Zone, ""};
    if (!ZoneFileExists(zoneinfo, t.zone) || t.zone.rfind("Etc/", 0) == 0) {
      const TabZone* best = nullptr;
      double best_arc = 0.0;
      for (int pass = 0; pass < 2 && best == nullptr; ++pass) {
        for (const TabZone& z : tab_zones) {
          if (pass == 0 && z.country != t.country) continue;
          const double arc = ArcDegrees(t.latitude, t.longitude, z.latitude, z.longitude);
          if (best == nullptr || arc < best_arc) {
            best = &z;
            best_arc = arc;
          }
        }
      }
      Require(best != nullptr, "no zone for " + t.name);
      t.zone = best->zone;
    }
    towns_of[t.country].push_back(std::move(t));
  }
  // Every town of zone.tab, unless the list has it (the same name within a degree).
  for (const ZoneTabEntry& z : zones) {
    std::vector<Town>& towns = towns_of[z.Country];
    const std::string name = TownNameOf(z.Zone);
    const double lat = LatitudeDegrees(z.Latitude);
    const double lon = LongitudeDegrees(z.Longitude);
    const bool listed_already = std::any_of(towns.begin(), towns.end(), [&](const Town& t) {
      return Lower(t.name) == Lower(name) && ArcDegrees(t.latitude, t.longitude, lat, lon) <= 1.0;
    });
    if (listed_already) continue;
    towns.push_back({z.Country, name, "", LatitudeWord(z.Latitude), LongitudeWord(z.Longitude), lat, lon, 0,
                     false, z.Zone, ""});
  }

  GeneratedAtlas atlas;
  atlas.TzdataVersion = TzdataVersion(zoneinfo);
  std::map<std::string, ZoneHistory> histories;
  std::map<std::string, std::vector<atlas::AtlasCountry>> countries_of;  // by region name
  for (auto& [code, all] : towns_of) {
    std::string country_name;
    const ListedCountry* listed_as = nullptr;
    const CountryCorrection* correction = nullptr;
    if (const auto c = kCountryCorrections.find(code); c != kCountryCorrections.end()) correction = &c->second;
    if (!countries.empty()) {
      const auto found = listed_country.find(code);
      Require(found != listed_country.end(), "country " + code + " is not in the country list");
      listed_as = found->second;
      country_name = correction != nullptr && correction->Name != nullptr ? correction->Name : listed_as->Name;
    } else if (const auto name = names.find(code); name != names.end()) {
      country_name = AsciiName(name->second);
    } else if (const auto extra = kCountriesBeyondIso3166.find(code); extra != kCountriesBeyondIso3166.end()) {
      country_name = extra->second;
    } else {
      Require(false, "country " + code + " is neither in iso3166.tab nor known otherwise");
    }
    // Of the towns of one name in one division, the most populous; towns of one name in several
    // divisions are told apart by theirs.
    std::stable_sort(all.begin(), all.end(), [](const Town& a, const Town& b) { return a.population > b.population; });
    std::set<std::pair<std::string, std::string>> seen_in_division;
    std::map<std::string, int> name_count;
    std::vector<Town> towns;
    for (Town& t : all) {
      if (!seen_in_division.insert({t.name, t.division}).second) continue;
      ++name_count[t.name];
      towns.push_back(std::move(t));
    }
    std::set<std::string> displays;
    std::vector<Town> shown;
    for (Town& t : towns) {
      // The seat of a division named after it ("San Jose" in the division of San Jose) keeps its name.
      const bool labelled = name_count[t.name] > 1 && !t.division.empty() && t.division != t.name;
      t.display = labelled ? t.name + ", " + t.division : t.name;
      if (displays.insert(t.display).second) shown.push_back(std::move(t));
    }
    std::sort(shown.begin(), shown.end(), [](const Town& a, const Town& b) {
      const std::string la = Lower(a.display), lb = Lower(b.display);
      return la != lb ? la < lb : a.display < b.display;
    });

    if (!region_of.count(code)) {
      const std::string& zone = shown.front().zone;
      region_of[code] = RegionOfZoneContinent(zone.substr(0, zone.find('/')));
    }
    if (listed_as != nullptr) {
      const std::string continent =
          correction != nullptr && correction->Continent != nullptr ? correction->Continent : listed_as->Continent;
      region_of[code] = RegionOfCountry(continent, region_of[code]);
    }
    atlas::AtlasCountry country{country_name, code, {}, {}};
    std::vector<std::string> rules;
    std::map<std::string, int> uses;
    for (const Town& t : shown) {
      auto [history, added] = histories.try_emplace(t.zone);
      if (added) {
        history->second = ReadZoneFile(zoneinfo / t.zone);
        CheckListsItsChanges(history->second, t.zone);
      }
      rules.push_back(atlas::ZoneRuleText(RulePeriodsOf(history->second, t.longitude)));
      ++uses[rules.back()];
    }
    // A history that several towns share is written once, as a time line.
    std::map<std::string, std::string> reference;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const Town& t = shown[i];
      std::string field = rules[i];
      if (uses[rules[i]] > 1) {
        auto [at, added] = reference.emplace(rules[i], "TIME" + std::to_string(reference.size() + 1));
        if (added) country.TimeLines.push_back(at->second + '=' + rules[i]);
        field = at->second;
      }
      const std::string first = t.display + ' ' + t.latitude_word + ' ' + t.longitude_word;
      Require(first.size() <= atlas::kTownFieldMax && atlas::TownDisplayName(first) == t.display,
              "town line the reader would misread: " + first);
      country.TownLines.push_back(first + '@' + field + "@*");
      atlas.Towns.push_back({code, first, t.zone, t.capital});
    }
    countries_of[region_of.at(code)].push_back(std::move(country));
  }

  for (auto& [region, in_region] : countries_of) {
    NameApartInCountryList(region, in_region);
    std::sort(in_region.begin(), in_region.end(),
              [](const atlas::AtlasCountry& a, const atlas::AtlasCountry& b) { return a.Name < b.Name; });
    atlas.Regions.push_back({region, std::move(in_region)});
  }
  return atlas;
}

}  // namespace natalfit::tools
