/*
 * Decodes the tab-separated zone and country tables and the binary TZif files into the plain
 * structures that the atlas is built from. The table readers go through ForEachDataLine, which
 * splits lines with TabFields, and check the fields of each line before using them. ReadZoneFile
 * loads a whole file into a Bytes reader and takes its blocks strictly in file order, since each
 * read moves one shared position. Malformed input raises FormatError with the line or byte where
 * it was noticed.
 */
#include "tools/atlas_data/zoneinfo.h"

#include <fstream>
#include <iterator>
#include <sstream>

#include "foundation/numeric.h"

namespace natalfit::tools {
namespace {

using foundation::FormatError;
using foundation::IoError;

[[noreturn]] void Malformed(const std::filesystem::path& file, int line, const std::string& what) {
  throw FormatError("'" + file.string() + "' line " + std::to_string(line) + ": " + what);
}

bool AllDigits(const std::string& s) {
  for (const char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return !s.empty();
}

// A byte reader that never reads outside the file's data.
class Bytes {
 public:
  Bytes(const std::filesystem::path& file, std::string data) : file_(file), data_(std::move(data)) {}
  std::uint64_t Big(std::size_t width) {
    Need(width);
    std::uint64_t v = 0;
    // Without the cast to an unsigned byte, a char of 0x80 or more could be sign-extended and
    // overwrite the higher bytes already gathered.
    for (std::size_t i = 0; i < width; ++i) v = (v << 8) | static_cast<std::uint8_t>(data_[pos_ + i]);
    pos_ += width;
    return v;
  }
  std::int64_t Signed(std::size_t width) {
    const std::uint64_t v = Big(width);
    if (width == 8) return static_cast<std::int64_t>(v);
    // Flipping the sign bit and subtracting its weight extends a narrow two's complement value:
    // for four bytes, 0xFFFFB9B0 becomes 0x7FFFB9B0, and less 0x80000000 that is -18000, five
    // hours west.
    const std::uint64_t sign = std::uint64_t{1} << (width * 8 - 1);
    return static_cast<std::int64_t>(v ^ sign) - static_cast<std::int64_t>(sign);
  }
  std::string Take(std::size_t n) {
    Need(n);
    std::string s = data_.substr(pos_, n);
    pos_ += n;
    return s;
  }
  void Skip(std::uint64_t n) {
    Need(n);
    pos_ += static_cast<std::size_t>(n);
  }
  std::string Rest() const { return data_.substr(pos_); }
  [[noreturn]] void Fail(const std::string& what) const {
    throw FormatError("zone file '" + file_.string() + "' at byte " + std::to_string(pos_) + ": " + what);
  }

 private:
  void Need(std::uint64_t n) const {
    // The position never passes the end, so the subtraction cannot wrap, whereas pos_ + n could
    // for a huge n. The reading methods call this before they touch the data or move.
    if (n > data_.size() - pos_) Fail("truncated");
  }
  const std::filesystem::path& file_;
  std::string data_;
  std::size_t pos_ = 0;
};

struct TzifCounts {
  std::uint64_t isut, isstd, leap, time, type, chars;
};

TzifCounts ReadHeader(Bytes& bytes, char& version) {
  if (bytes.Take(4) != "TZif") bytes.Fail("not a compiled zone file");
  version = bytes.Take(1)[0];
  bytes.Skip(15);
  TzifCounts c{};
  c.isut = bytes.Big(4);
  c.isstd = bytes.Big(4);
  c.leap = bytes.Big(4);
  c.time = bytes.Big(4);
  c.type = bytes.Big(4);
  c.chars = bytes.Big(4);
  // ReadZoneFile relies on this: type 0 must exist to supply the state before the first
  // transition.
  if (c.type == 0) bytes.Fail("no local time types");
  return c;
}

}  // namespace

std::vector<std::string> TabFields(const std::string& line) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  while (true) {
    const std::size_t tab = line.find('\t', start);
    // On the last field tab is npos, and the huge count that results makes substr stop at the end
    // of the line. "a\t\tb" gives "a", "" and "b"; an empty line gives one empty field.
    fields.push_back(line.substr(start, tab - start));
    if (tab == std::string::npos) break;
    start = tab + 1;
  }
  return fields;
}

std::vector<ZoneTabEntry> ReadZoneTab(const std::filesystem::path& file) {
  std::vector<ZoneTabEntry> entries;
  ForEachDataLine(file, [&](const std::vector<std::string>& f, int line) {
    if (f.size() < 3 || f[0].size() != 2 || f[2].empty()) Malformed(file, line, "expected code, coordinates, zone");
    const std::string& c = f[1];
    // +DDMM+DDDMM or +DDMMSS+DDDMMSS
    const std::size_t split = c.find_first_of("+-", 1);
    // The search starts at 1 to pass over the latitude's own sign, so "+404251-0740023" splits at
    // 7. Empty coordinates give npos and are refused before c[0] is looked at.
    if (split == std::string::npos || (c[0] != '+' && c[0] != '-')) Malformed(file, line, "bad coordinates");
    ZoneTabEntry e{f[0], c.substr(0, split), c.substr(split), f[2]};
    const bool short_form = e.Latitude.size() == 5 && e.Longitude.size() == 6;
    const bool long_form = e.Latitude.size() == 7 && e.Longitude.size() == 8;
    if ((!short_form && !long_form) || !AllDigits(e.Latitude.substr(1)) || !AllDigits(e.Longitude.substr(1))) {
      Malformed(file, line, "bad coordinates '" + c + "'");
    }
    entries.push_back(std::move(e));
  });
  return entries;
}

std::map<std::string, std::string> ReadIso3166(const std::filesystem::path& file) {
  std::map<std::string, std::string> names;
  ForEachDataLine(file, [&](const std::vector<std::string>& f, int line) {
    if (f.size() < 2 || f[0].size() != 2 || f[1].empty()) Malformed(file, line, "expected code and name");
    // A code listed twice keeps the name from its later line.
    names[f[0]] = f[1];
  });
  return names;
}

ZoneHistory ReadZoneFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw IoError("cannot open zone file '" + file.string() + "'");
  std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw IoError("cannot read zone file '" + file.string() + "'");
  Bytes bytes(file, std::move(data));

  char version = 0;
  TzifCounts c = ReadHeader(bytes, version);
  std::size_t time_size = 4;
  // Version 1 files hold a NUL here and only 32-bit data. In the block skipped, a transition takes
  // 4 + 1 bytes, a type 4 + 1 + 1 and a leap second 4 + 4. The second header has counts of its
  // own, which must replace the first ones.
  if (version >= '2') {
    // Skip the 32-bit data; the 64-bit data that follows covers the whole history.
    bytes.Skip(c.time * 5 + c.type * 6 + c.chars + c.leap * 8 + c.isstd + c.isut);
    c = ReadHeader(bytes, version);
    time_size = 8;
  }
  std::vector<std::int64_t> times(static_cast<std::size_t>(c.time));
  for (auto& t : times) t = bytes.Signed(time_size);
  std::vector<std::uint8_t> indexes(static_cast<std::size_t>(c.time));
  for (auto& i : indexes) {
    i = static_cast<std::uint8_t>(bytes.Big(1));
    // Checked here because state() indexes the types without a test of its own.
    if (i >= c.type) bytes.Fail("transition to an unknown local time type");
  }
  struct TypeInfo {
    std::int32_t utoff;
    bool isdst;
    std::size_t abbr;
  };
  std::vector<TypeInfo> types(static_cast<std::size_t>(c.type));
  for (auto& t : types) {
    t.utoff = static_cast<std::int32_t>(bytes.Signed(4));
    t.isdst = bytes.Big(1) != 0;
    t.abbr = static_cast<std::size_t>(bytes.Big(1));
  }
  const std::string chars = bytes.Take(static_cast<std::size_t>(c.chars));
  bytes.Skip(c.leap * (time_size + 4) + c.isstd + c.isut);

  // An abbreviation runs from its index to the next NUL: in "LMT\0EDT\0EST\0", index 4 gives
  // "EDT". Should the last one lack its NUL, the terminator of c_str() ends it.
  auto state = [&](std::size_t type) {
    const TypeInfo& t = types[type];
    if (t.abbr >= chars.size()) bytes.Fail("abbreviation index outside the table");
    return ZoneState{t.utoff, t.isdst, std::string(chars.c_str() + t.abbr)};
  };
  ZoneHistory history;
  history.Initial = state(0);
  for (std::size_t i = 0; i < times.size(); ++i) {
    // Equal times are refused as well, so each transition is strictly later than the one before.
    if (i > 0 && times[i] <= times[i - 1]) bytes.Fail("transitions out of order");
    history.Transitions.push_back({times[i], state(indexes[i])});
  }
  if (time_size == 8) {
    std::string footer = bytes.Rest();
    if (footer.size() >= 2 && footer.front() == '\n') {
      // The footer stands between two newlines: "\nEST5EDT,M3.2.0,M11.1.0\n" loses both, and
      // "\n\n" gives an empty footer. If the closing newline is missing, the rest of the file is
      // taken.
      footer = footer.substr(1, footer.find('\n', 1) - 1);
      history.Footer = footer;
    }
  }
  return history;
}

void CivilFromDays(std::int64_t days, int& year, int& month, int& day) {
  // Days to the proleptic Gregorian calendar, counting from 0000-03-01 in 400-year eras.
  days += 719468;
  // Division truncates toward zero, so negative days are shifted first to round down; day -1 then
  // falls in era -1 with doe 146096, not in era 0.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Years start in March here, which puts the leap day last and lets one formula serve every
  // month, with mp 0 for March. For 1970-01-01, doe is 135080, yoe 369, doy 306 and mp 10, hence
  // January, and the year goes up by one.
  const std::int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2 ? 1 : 0));
}

}  // namespace natalfit::tools
