// The atlas: regions and their countries from the index "towns.ndx", each country's towns and
// time lines from the sectioned town file "towns.nd", and the zone in force at a town on a date.
//
// A town line is "Name [zone] LAT LON@ZONEFIELD@MARKER" (code page 866). Coordinates and zones are
// packed D.MMSS / H.MM, north, east and zones east of Greenwich positive. A zone rule is
// "Z0,MM/DD/YYYY Z1,MM/DD/YYYY Z2..." where each zone is hours, E or W, two digits of minutes and a
// two-letter kind suffix; a dated period applies from 12:00 of its date.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/multi_file.h"

namespace natalfit::atlas {

enum TZoneKind : int {
  zkStandard = 0,
  zkSummer = 1,
  zkAR = 2,
  zkDoubleSummer = 3,
  zkMeanLocalTime = 4,
};

struct ZonePeriod {
  double Start = 0.0;   // T of 12:00 of the change date; unused for the first period
  double Offset = 0.0;  // packed H.MM, east positive, the kind's hours included
  TZoneKind Kind = zkStandard;
};

// Longest region name kept from the index.
inline constexpr std::size_t kRegionNameMax = 50;
// Longest first field of a town line that is looked at.
inline constexpr std::size_t kTownFieldMax = 100;

struct TRegions {
  std::string Name;                       // at most kRegionNameMax bytes
  std::vector<std::string> CountryLines;  // "Display name@KEY", as in the index
};

// A string hung on a list entry.
struct PTString {
  std::string Value;
};

// One entry of a list of names, each with an optional object.
template <typename Object>
struct TNamedEntry {
  std::string Name;
  Object Data;
};

// One period of a zone rule, "5W00SZ": the kind from the two-letter suffix, the offset in force
// (the written zone plus the kind's hours; for zkMeanLocalTime the longitude, packed D.MMSS,
// divided by 15). False when the text is too short, has neither E nor W, or a number does not read.
bool ParseZonePeriod(std::string_view text, double& offset, TZoneKind& kind, double longitude);

// The name part of a town's first field (its first 255 characters): without its last two words
// (the coordinates) when it has at least three; trailing blanks removed.
std::string TownDisplayName(std::string_view field);

class T_Towns {
 public:
  // Opens path/"towns.nd" and reads path/"towns.ndx"; an empty path opens both by bare name.
  // A file that cannot be read raises IoError naming it.
  explicit T_Towns(std::string_view path);
  T_Towns(const T_Towns&) = delete;
  T_Towns& operator=(const T_Towns&) = delete;

  void LoadRegionIndex();
  // Out-of-range indexes and keys without a section leave the selection empty; a town file whose
  // header index holds a line number that is no integer raises ConversionError.
  void SelectRegion(int index);
  void SelectCountry(int index);

  // Reads one town line for the moment t (T of noon of the date). True when a latitude was found;
  // the zone is kUndefined when it cannot be found or read.
  bool FindTown(std::string_view line, std::string& display_name, std::string& marker, double t,
                double& latitude, double& longitude, double& zone, TZoneKind& kind) const;

  // The offset (packed H.MM) of the rule in force at t, or kUndefined (kind unchanged) when the
  // rule cannot be read (a word that does not read, or mean time at a longitude that cannot be
  // converted). Dates are any integers, taken as the calendar arithmetic gives them.
  static double EvalZoneRule(std::string_view rule, TZoneKind& kind, double longitude, double t);
  // "55N4500", "40N43", "74W00" or a plain decimal number; packed D.MMSS, south and west negative.
  // Degrees, minutes and seconds are whole numbers as StrToLongTrimmed reads them: "40N+5" is 40.05.
  static bool ParseCoordinate(std::string_view word, double& value);
  // "5W00": packed H.MM, west negative.
  static bool ParseZoneOffset(std::string_view word, double& value);
  // The rule a town's zone field stands for: a "TIME" reference looked up in TimeRules, or the
  // field itself.
  void ResolveZoneRule(std::string_view field, std::string& rule) const;

  const std::string& Path() const { return path_; }
  const std::vector<std::unique_ptr<TRegions>>& Regions() const { return regions_; }

  std::vector<TNamedEntry<TRegions*>> RegionNames;
  std::vector<TNamedEntry<std::unique_ptr<PTString>>> Countries;
  std::vector<std::string> TownLines;
  std::vector<std::string> TimeRules;

 private:
  std::string path_;
  std::unique_ptr<foundation::TMultiFile> data_file_;
  std::vector<std::unique_ptr<TRegions>> regions_;
};

}  // namespace natalfit::atlas
