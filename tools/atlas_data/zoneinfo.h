// Reading the time-zone database: zone.tab (each zone's country, coordinates and name),
// iso3166.tab (country names) and the compiled zone files (each zone's history of offsets).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "foundation/numeric.h"

namespace natalfit::tools {

struct ZoneTabEntry {
  std::string Country;    // ISO 3166 code
  std::string Latitude;   // "+DDMM" or "+DDMMSS"
  std::string Longitude;  // "+DDDMM" or "+DDDMMSS"
  std::string Zone;       // "America/New_York"
};

// The zones in file order; FormatError naming the file and line for a malformed line.
std::vector<ZoneTabEntry> ReadZoneTab(const std::filesystem::path& file);
// Country code -> name.
std::map<std::string, std::string> ReadIso3166(const std::filesystem::path& file);

struct ZoneState {
  std::int32_t UtOffset = 0;  // seconds east of Greenwich
  bool IsDst = false;
  std::string Abbreviation;
  bool operator==(const ZoneState&) const = default;
};

struct ZoneTransition {
  std::int64_t At = 0;  // seconds since 1970-01-01 00:00 UT
  ZoneState State;
};

struct ZoneHistory {
  ZoneState Initial;                         // in force before the first transition
  std::vector<ZoneTransition> Transitions;   // in time order
  std::string Footer;                        // the POSIX TZ string for times after the last one
};

// Reads a compiled zone file (TZif, the 64-bit data when present). FormatError naming the file
// for a truncated or malformed one.
ZoneHistory ReadZoneFile(const std::filesystem::path& file);

// The tab-separated fields of a line, empty ones included.
std::vector<std::string> TabFields(const std::string& line);

// Calls on_line(fields, line number) for every line of a tab-separated file that is neither empty nor
// a '#' comment. IoError naming the file when it cannot be read.
template <typename OnLine>
void ForEachDataLine(const std::filesystem::path& file, OnLine on_line) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw foundation::IoError("cannot open '" + file.string() + "'");
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.front() == '#') continue;
    on_line(TabFields(line), number);
  }
  if (in.bad()) throw foundation::IoError("cannot read '" + file.string() + "'");
}

// Days since 1970-01-01 to the civil (proleptic Gregorian) date.
void CivilFromDays(std::int64_t days, int& year, int& month, int& day);

}  // namespace natalfit::tools
