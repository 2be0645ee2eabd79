// The atlas object: the region index, the selection of a region and a country, and the reading of
// one town line.
#include "atlas/towns.h"

#include <cctype>
#include <sstream>

#include "foundation/numeric.h"
#include "foundation/text.h"
#include "foundation/regular_file.h"

namespace natalfit::atlas {
namespace {

using foundation::CharSet;
using foundation::WordAt;

const CharSet kBlank{' '};
const CharSet kAt{'@'};

// Town lines stop at this line of a country section; time lines follow it.
constexpr std::string_view kTimeMarker = "[$TIME]";

// The cast to unsigned matters because names in code page 866 may start with bytes above 127,
// which are negative where char is signed and would fail the comparison. The emptiness test must
// come before front().
bool IsTownLine(std::string_view line) {
  return line != kTimeMarker && line.find("[$COUNTRY=") == std::string_view::npos && !line.empty() &&
         static_cast<unsigned char>(line.front()) >= 4;
}

}  // namespace

T_Towns::T_Towns(std::string_view path) : path_(path) {
  // Both file names are appended as plain text, so "data" must become "data/" first.
  if (!path_.empty() && path_.back() != '/') path_ += '/';
  data_file_ = std::make_unique<foundation::TMultiFile>(path_ + "towns.nd");
  LoadRegionIndex();
}

void T_Towns::LoadRegionIndex() {
  // RegionNames holds raw pointers into regions_, so the two lists are emptied and filled
  // together.
  RegionNames.clear();
  regions_.clear();
  const std::string file_name = path_ + "towns.ndx";
  // Read whole first: a pipe or a device in its place is refused without waiting on it.
  std::istringstream in(foundation::ReadRegularFile(file_name, "region index"));
  // Stays null until the first bracketed line, so country lines ahead of any region are dropped.
  TRegions* region = nullptr;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Deliberately case-sensitive: "[Europe]" is a region, "[EUROPE]" is not.
    if (line.find("EUROPE") != std::string::npos) continue;
    if (line.find('[') != std::string::npos) {
      // Each region has its own heap object, so its address holds when regions_ grows and moves
      // its pointers.
      auto next = std::make_unique<TRegions>();
      next->Name = foundation::DropCharSet(line, CharSet{'[', ']'}).substr(0, kRegionNameMax);
      region = next.get();
      RegionNames.push_back({region->Name, region});
      regions_.push_back(std::move(next));
    } else if (region != nullptr) {
      region->CountryLines.push_back(line);
    }
  }
  if (in.bad()) throw foundation::IoError("cannot read region index '" + file_name + "'");
}

// Fills Countries only; TownLines and TimeRules keep their contents until SelectCountry runs.
void T_Towns::SelectRegion(int index) {
  Countries.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= RegionNames.size()) return;
  for (const std::string& country : RegionNames[static_cast<std::size_t>(index)].Data->CountryLines) {
    // "France@FR" gives the name "France" and the section key "FR".
    Countries.push_back({WordAt(1, country, kAt), std::make_unique<PTString>(PTString{WordAt(2, country, kAt)})});
  }
}

void T_Towns::SelectCountry(int index) {
  TownLines.clear();
  TimeRules.clear();
  if (index < 0 || static_cast<std::size_t>(index) >= Countries.size()) return;
  if (!data_file_->SeekSection(Countries[static_cast<std::size_t>(index)].Data->Value)) return;
  std::string line;
  while (!data_file_->EndOfSection()) {
    data_file_->ReadLine(line);
    // The marker is consumed here and lands in neither list. Without one, this loop runs to the
    // section's end and TimeRules stays empty.
    if (line == kTimeMarker) break;
    if (IsTownLine(line)) TownLines.push_back(line);
  }
  while (!data_file_->EndOfSection()) {
    data_file_->ReadLine(line);
    TimeRules.push_back(line);
  }
}

void T_Towns::ResolveZoneRule(std::string_view field, std::string& rule) const {
  rule.clear();
  if (field.empty()) return;
  const std::string s = foundation::DropChar(field, ' ');
  std::string upper = s;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (upper.find("TIME") == std::string::npos) {
    // The field is passed on with its blanks, since EvalZoneRule splits a later period's date from
    // its zone at a blank.
    rule = std::string(field);
    return;
  }
  // Upper case served only the test above; the lookup keeps the field's own case. "East TIME"
  // searches for "EastTIME=" and takes the text after the '=', and the first matching line wins.
  const std::string target = s + "=";
  for (const std::string& line : TimeRules) {
    if (line.find(target) != std::string::npos) {
      rule = WordAt(2, line, CharSet{'='});
      return;
    }
  }
}

bool T_Towns::FindTown(std::string_view line, std::string& display_name, std::string& marker, double t,
                       double& latitude, double& longitude, double& zone, TZoneKind& kind) const {
  latitude = foundation::kUndefined;
  longitude = foundation::kUndefined;
  zone = foundation::kUndefined;
  kind = zkStandard;
  std::string first = WordAt(1, line, kAt).substr(0, kTownFieldMax);
  display_name = TownDisplayName(first);
  marker = WordAt(3, line, kAt);
  if (marker == "*") marker.clear();
  for (int i = 0; i < 12 && first.size() > 4 && first.back() == ' '; ++i) first.pop_back();

  const int n = foundation::CountWords(first, kBlank);
  // Three words are the least that make n - 2 a valid word number below. The name and marker are
  // already set on this return.
  if (n < 3) return false;
  double lat = 0.0;
  double lon = 0.0;
  // Latitude and longitude are set together or not at all, so testing the latitude at the end
  // covers both.
  if (ParseCoordinate(WordAt(n - 1, first, kBlank), lat) && ParseCoordinate(WordAt(n, first, kBlank), lon)) {
    latitude = lat;
    longitude = lon;
  }
  double zone_word = 0.0;
  if (ParseZoneOffset(WordAt(n - 2, first, kBlank), zone_word)) zone = zone_word;

  std::string rule;
  ResolveZoneRule(WordAt(2, line, kAt), rule);
  // The rule replaces the zone word read above, even with kUndefined when it does not read. It
  // needs a longitude because a mean time period derives its offset from it.
  if (!rule.empty() && !foundation::IsUndefined(longitude)) zone = EvalZoneRule(rule, kind, longitude, t);
  return !foundation::IsUndefined(latitude);
}

}  // namespace natalfit::atlas
