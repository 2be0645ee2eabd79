/*
 * Reads integer lists, number sets and reals from an ini file, each with a default. The
 * constructor loads through the base class and translates its read and format errors into IoError
 * and FormatError. The readers take a missing value as empty text, and a word that does not parse
 * gives way to the default or is skipped.
 */
#include "foundation/spec_ini_file.h"

#include <algorithm>
#include <string>

#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/text.h"

namespace natalfit::foundation {
namespace {

// Control bytes, the blank and ','.
constexpr CharSet ListDelimiters() {
  CharSet s;
  for (int c = 0; c <= 32; ++c) s.Add(static_cast<unsigned char>(c));
  s.Add(',');
  return s;
}
constexpr CharSet kListDelimiters = ListDelimiters();

// Calls f(word) for each word of s in order, until f returns false.
template <typename F>
void ForEachListWord(std::string_view s, F f) {
  ForEachWord(s, kListDelimiters,
              [&](int, std::size_t start, std::size_t length) { return f(s.substr(start, length)); });
}

}  // namespace

// A function try block, since the base class constructor throws before the body is entered.
TSpecIniFile::TSpecIniFile(const std::filesystem::path& file_name) try : TBigIniFile(file_name) {
} catch (const platform::ini::IniReadError& e) {
  throw IoError(e.what());
} catch (const platform::ini::IniFormatError& e) {
  throw FormatError(e.what());
}

void TSpecIniFile::ReadIntegers(std::string_view section, std::string_view ident, std::span<const std::int32_t> def,
                                std::span<std::int32_t> values) const {
  // The shorter span sets the count. Defaults go in first, so places without a word keep them: def
  // 1, 2, 3 with "7,?" gives 7, 2, 3.
  const std::size_t n = std::min(def.size(), values.size());
  for (std::size_t i = 0; i < n; ++i) values[i] = def[i];
  const std::string_view text = FindValue(section, ident).value_or(std::string_view{});
  std::size_t i = 0;
  ForEachListWord(text, [&](std::string_view word) {
    if (i >= n) return false;
    std::int32_t v = 0;
    // On failure v holds an error position, not a number, so it must not be stored.
    values[i] = StrToLongTrimmed(word, v) ? v : def[i];
    ++i;
    return true;
  });
}

void TSpecIniFile::ReadByteSet(std::string_view section, std::string_view ident, PointSet def, PointSet& value) const {
  const std::string_view text = FindValue(section, ident).value_or(std::string_view{});
  // Empty text selects def, while text without a usable number, such as "-", yields the empty set.
  if (text.empty()) {
    value = def;
    return;
  }
  value = PointSet{};
  ForEachListWord(text, [&](std::string_view word) {
    std::int32_t v = 0;
    if (StrToLongTrimmed(word, v) && v >= 0 && v <= PointSet::kMaxMember) value.Include(v);
    return true;
  });
}

double TSpecIniFile::ReadFloat(std::string_view section, std::string_view ident, double def, double& value) const {
  const std::string_view text = CutToShort(FindValue(section, ident).value_or(std::string_view{}));
  double v = 0;
  value = StrToRealComma(text, v) ? v : def;
  return value;
}

}  // namespace natalfit::foundation
