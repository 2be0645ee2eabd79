/*
 * Reads a whole INI file into memory once and answers lookups by section and key, ignoring ASCII
 * case. The constructor loads the text and parses it in one pass into a flat list of entries, with
 * a small hash table built for each section that has keys. Lookups go from the section name to
 * that table and change nothing, and the typed readers build on the same lookup and fall back to
 * the caller's default. Where a section or a key occurs twice, the first one wins.
 */
#include "platform/ini/big_ini_file.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "platform/files/regular_file.h"

namespace natalfit::platform::ini {
namespace {

// Bytes outside A-Z pass unchanged, so accented letters match only when their bytes are identical.
constexpr unsigned char LowerAscii(unsigned char c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

constexpr bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
  std::size_t b = 0;
  std::size_t e = s.size();
  while (b < e && IsBlank(s[b])) ++b;
  while (e > b && IsBlank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  const unsigned char l = LowerAscii(static_cast<unsigned char>(c));
  if (l >= 'a' && l <= 'f') return l - 'a' + 10;
  return -1;
}

// Optionally signed decimal, '$' hexadecimal or 0x hexadecimal within 32 bits.
bool ParseIniInteger(std::string_view text, std::int32_t& value) {
  std::size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  int base = 10;
  if (i < text.size() && text[i] == '$') {
    base = 16;
    ++i;
  } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    base = 16;
    i += 2;
  }
  // Refuses empty text and a bare sign or prefix such as "-", "$" or "0x".
  if (i == text.size()) return false;
  // Accumulate the magnitude in 64 bits; anything beyond 32 bits is refused before it can overflow.
  constexpr std::int64_t kLimit = std::int64_t{1} << 31;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int d = base == 16 ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (d < 0) return false;
    magnitude = magnitude * base + d;
    // Checked after each digit, so the product stays far within 64 bits. The limit itself passes
    // here because -2147483648 is valid.
    if (magnitude > kLimit) return false;
  }
  const std::int64_t v = negative ? -magnitude : magnitude;
  // Refuses +2147483648, which the loop let through; "$FFFFFFFF" already failed there and does not
  // wrap to -1.
  if (v > std::numeric_limits<std::int32_t>::max()) return false;
  value = static_cast<std::int32_t>(v);
  return true;
}

}  // namespace

// Must fold case exactly as NoCaseEqual does, or equal keys would land in different slots and not
// be found.
std::size_t NoCaseHash::operator()(std::string_view s) const noexcept {
  std::uint64_t h = 14695981039346656037ull;  // FNV-1a
  for (const char c : s) {
    h ^= LowerAscii(static_cast<unsigned char>(c));
    h *= 1099511628211ull;
  }
  return static_cast<std::size_t>(h);
}

bool NoCaseEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (LowerAscii(static_cast<unsigned char>(a[i])) != LowerAscii(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

TBigIniFile::TBigIniFile(const std::filesystem::path& file_name) : file_name_(file_name) {
  try {
    // A pipe or a device in the file's place is refused without waiting on it.
    text_ = files::ReadRegularFile(file_name, "INI file");
  } catch (const files::FileError& e) {
    throw IniReadError(e.what());
  }
  Parse();
}

void TBigIniFile::Parse() {
  const std::string_view all(text_);
  // One growth of each table instead of many: every key line is a line.
  const std::size_t lines = static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) + 1;
  entries_.reserve(lines);
  // A table takes at most four slots per key, so this covers all sections together.
  slots_.reserve(4 * lines);
  std::size_t pos = 0;
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    if (end == std::string_view::npos) end = all.size();
    std::string_view line = all.substr(pos, end - pos);
    pos = end + 1;
    // Trim removes only spaces and tabs, so the CR of a CRLF line end has to go first.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

    line = Trim(line);
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[' && line.back() == ']' && line.size() >= 2) {
      // The previous section's entries are complete and contiguous only now, when the next header
      // appears.
      if (!sections_.empty()) IndexSection(sections_.back());
      const std::string_view name = Trim(line.substr(1, line.size() - 2));
      section_names_.emplace_back(name);
      sections_.push_back(Section{entries_.size(), 0, 0, 0});
      // A repeated section name keeps pointing at the first section; the later one's keys are
      // parsed but FindValue does not reach them.
      first_section_.try_emplace(name, sections_.size() - 1);
      continue;
    }
    const std::size_t eq = line.find('=');
    // Keys before the first header and lines without '=' are skipped silently. The first '='
    // splits, so "a=b=c" gives key "a" and value "b=c".
    if (sections_.empty() || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    entries_.push_back(Entry{key, Trim(line.substr(eq + 1)), NoCaseHash{}(key)});
    ++sections_.back().count;
  }
  if (!sections_.empty()) IndexSection(sections_.back());
}

// Builds an open-addressing table with linear probing. Its size is a power of two, so masking
// replaces the modulo, and at least twice the key count, so an empty slot remains to end each
// probe: 3 keys get 8 slots.
void TBigIniFile::IndexSection(Section& section) {
  if (section.count == 0) return;
  if (entries_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw IniFormatError("INI file '" + file_name_.string() + "' has too many keys");
  }
  std::size_t size = 4;
  while (size < 2 * section.count) size *= 2;
  section.slot_first = slots_.size();
  section.slot_count = size;
  slots_.resize(slots_.size() + size, 0);
  std::uint32_t* table = slots_.data() + section.slot_first;
  for (std::size_t e = section.first; e < section.first + section.count; ++e) {
    const Entry& entry = entries_[e];
    for (std::size_t i = entry.hash & (size - 1);; i = (i + 1) & (size - 1)) {
      if (table[i] == 0) {
        // Stored as index plus one because 0 marks an empty slot; the size check above keeps this
        // within 32 bits.
        table[i] = static_cast<std::uint32_t>(e + 1);
        break;
      }
      const Entry& other = entries_[table[i] - 1];
      if (other.hash == entry.hash && NoCaseEqual{}(other.key, entry.key)) break;  // the first one stays
    }
  }
}

// The returned view is valid no longer than this object.
std::optional<std::string_view> TBigIniFile::FindValue(std::string_view section, std::string_view ident) const {
  const auto s = first_section_.find(section);
  if (s == first_section_.end()) return std::nullopt;
  const Section& sec = sections_[s->second];
  // A section without keys has no table, and the mask below would wrap around.
  if (sec.slot_count == 0) return std::nullopt;
  const std::size_t hash = NoCaseHash{}(ident);
  const std::uint32_t* table = slots_.data() + sec.slot_first;
  for (std::size_t i = hash & (sec.slot_count - 1);; i = (i + 1) & (sec.slot_count - 1)) {
    if (table[i] == 0) return std::nullopt;
    const Entry& entry = entries_[table[i] - 1];
    if (entry.hash == hash && NoCaseEqual{}(entry.key, ident)) return entry.value;
  }
}

// A key present with an empty value yields an empty string, not the default.
std::string TBigIniFile::ReadString(std::string_view section, std::string_view ident, std::string_view def) const {
  return std::string(FindValue(section, ident).value_or(def));
}

std::int32_t TBigIniFile::ReadInteger(std::string_view section, std::string_view ident, std::int32_t def) const {
  const auto text = FindValue(section, ident);
  std::int32_t v = 0;
  return text && ParseIniInteger(*text, v) ? v : def;
}

// Words such as "true" are not integers and yield the default; any nonzero number is true.
bool TBigIniFile::ReadBool(std::string_view section, std::string_view ident, bool def) const {
  return ReadInteger(section, ident, def ? 1 : 0) != 0;
}

}  // namespace natalfit::platform::ini
