// The words of a town line and its zone rule: coordinates, zone offsets, zone periods and the rule's
// evaluation at a moment.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "atlas/towns.h"
#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/sexagesimal.h"
#include "foundation/text.h"
#include "foundation/time_scale.h"

namespace natalfit::atlas {
namespace {

using foundation::CharSet;
using foundation::CountWords;

const CharSet kBlank{' '};

// The fields of text between separators, as WordAt counts them: empty fields do not count.
std::vector<std::string_view> Fields(std::string_view text, char separator) {
  std::vector<std::string_view> fields;
  std::size_t at = 0;
  while (at < text.size()) {
    if (text[at] == separator) {
      ++at;
      continue;
    }
    std::size_t end = text.find(separator, at);
    if (end == std::string_view::npos) end = text.size();
    fields.push_back(text.substr(at, end - at));
    at = end;
  }
  return fields;
}

std::string Upper(std::string_view s) {
  std::string u(s);
  // toupper is undefined for negative values, which a signed char holds for letters above 127.
  for (char& c : u) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return u;
}

// Every number of a town line or a zone rule is a whole number as StrToLongTrimmed reads it: blanks
// before it and after it, a '+' or '-', decimal digits or hexadecimal ones after '$', 'x' or "0x",
// and nothing else up to the end of the text. So the minutes "+5" and "$A" of a coordinate word
// are 5 and 10.
std::optional<std::int32_t> ReadInteger(std::string_view s) {
  std::int32_t v = 0;
  if (!foundation::StrToLongTrimmed(s, v)) return std::nullopt;
  return v;
}

// "5W00" -> hours and minutes around the first E or W; nullopt when either does not read.
std::optional<double> ReadHoursMinutes(std::string_view upper) {
  // Expects upper-case text with the kind suffix already cut off, since all that follows the
  // letter is read as minutes.
  const std::size_t at = upper.find_first_of("EW");
  if (at == std::string_view::npos) return std::nullopt;
  const auto hours = ReadInteger(upper.substr(0, at));
  const auto minutes = ReadInteger(upper.substr(at + 1));
  if (!hours || !minutes) return std::nullopt;
  // Packed, not decimal: "5W30" becomes 5 + 0.30 = 5.30, then -5.30. Negating the sum keeps the
  // sign when the hours are zero, so "0W30" is -0.30.
  const double value = *hours + *minutes / 100.0;
  return upper[at] == 'W' ? -value : value;
}

// Expects upper case; a suffix not listed here counts as standard time.
TZoneKind KindOfSuffix(std::string_view suffix) {
  if (suffix == "SZ") return zkSummer;
  if (suffix == "AR") return zkAR;
  if (suffix == "DZ") return zkDoubleSummer;
  if (suffix == "LM") return zkMeanLocalTime;
  return zkStandard;
}

// Adds whole hours to a written H.MM zone in whole minutes. This departs from adding the hours to
// the packed number, which would make half an hour west plus one hour 0.70: the sum is taken in
// minutes, so -0.30 plus one hour is 0.30. Nor does it pass through decimal hours, whose four
// decimals would turn 0.20 plus one hour into 1.1960 (1 h 19 min 60 s) where 1.20 is meant. The
// written minutes count as the packed form reads them (4.70 is 5 h 10 min).
double AddHours(double packed, std::int64_t hours) {
  const std::int64_t n = foundation::Round64(std::fabs(packed) * 100.0);
  const std::int64_t minutes = (packed < 0.0 ? -1 : 1) * (n / 100 * 60 + n % 100) + hours * 60;
  const std::int64_t m = minutes < 0 ? -minutes : minutes;
  const double sum = static_cast<double>(m / 60) + static_cast<double>(m % 60) / 100.0;
  return minutes < 0 ? -sum : sum;
}

}  // namespace

bool ParseZonePeriod(std::string_view text, double& offset, TZoneKind& kind, double longitude) {
  const std::string upper = Upper(text);
  if (upper.size() <= 2) return false;
  const TZoneKind k = KindOfSuffix(std::string_view(upper).substr(upper.size() - 2));
  const auto zone = ReadHoursMinutes(std::string_view(upper).substr(0, upper.size() - 2));
  if (!zone) return false;
  double value = *zone;
  switch (k) {
    case zkSummer:
    case zkAR:
      value = AddHours(value, 1);
      break;
    case zkDoubleSummer:
      value = AddHours(value, 2);
      break;
    case zkMeanLocalTime:
      // A longitude that cannot be converted makes the period unreadable, like any other bad word.
      try {
        value = foundation::DecimalToDegMin(foundation::DegMinToDecimal(longitude) / 15.0);
      } catch (const foundation::ConversionError&) {
        return false;
      }
      break;
    case zkStandard:
      break;
  }
  offset = value;
  kind = k;
  return true;
}

std::string TownDisplayName(std::string_view whole_field) {
  const std::string_view field = foundation::CutToShort(whole_field);
  std::string name;
  const int n = CountWords(field, kBlank);
  if (n < 3) {
    name = std::string(field);
  } else {
    // The start position counts from 1. In "New York 40N43 74W00" the third of four words starts
    // at 10, so nine characters are kept and the trailing blank is trimmed below.
    const int start = foundation::WordStartS(n - 1, field, kBlank);
    name = std::string(field.substr(0, start > 0 ? static_cast<std::size_t>(start - 1) : 0));
  }
  while (!name.empty() && name.back() == ' ') name.pop_back();
  return name;
}

double T_Towns::EvalZoneRule(std::string_view rule, TZoneKind& kind, double longitude, double t) {
  // One pass over the rule: a long history must not cost a rescan per period.
  const std::vector<std::string_view> parts = Fields(rule, ',');
  if (parts.empty()) return foundation::kUndefined;
  std::vector<ZonePeriod> periods(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    ZonePeriod& period = periods[k];
    if (k == 0) {
      if (!ParseZonePeriod(foundation::DropChar(parts[k], ' '), period.Offset, period.Kind, longitude)) {
        return foundation::kUndefined;
      }
      continue;
    }
    const std::vector<std::string_view> words = Fields(parts[k], ' ');
    if (words.size() < 2 || !ParseZonePeriod(words[1], period.Offset, period.Kind, longitude)) {
      return foundation::kUndefined;
    }
    const std::vector<std::string_view> date = Fields(words[0], '/');
    const auto month = date.size() > 0 ? ReadInteger(date[0]) : std::nullopt;
    const auto day = date.size() > 1 ? ReadInteger(date[1]) : std::nullopt;
    const auto year = date.size() > 2 ? ReadInteger(date[2]) : std::nullopt;
    if (!month || !day || !year) return foundation::kUndefined;
    // Any integers are taken as the calendar arithmetic gives them: 02/30 is 1 March.
    period.Start = foundation::DateToT(*year, *month, *day, 12.0);
  }
  const ZonePeriod* in_force = &periods.front();
  for (std::size_t i = periods.size() - 1; i >= 1; --i) {
    if (periods[i].Start < t) {
      in_force = &periods[i];
      break;
    }
  }
  kind = in_force->Kind;
  return in_force->Offset;
}

bool T_Towns::ParseCoordinate(std::string_view word, double& value) {
  const std::string upper = Upper(word);
  const std::size_t at = upper.find_first_of("NSEW");
  if (at == std::string::npos) return foundation::StrToRealComma(word, value);
  const auto degrees = ReadInteger(std::string_view(upper).substr(0, at));
  const std::string_view rest = std::string_view(upper).substr(at + 1, 20);
  if (!degrees) return false;
  double v = 0.0;
  if (rest.size() == 2) {
    const auto minutes = ReadInteger(rest);
    if (!minutes) return false;
    v = *degrees + *minutes / 100.0;
  } else if (rest.size() == 4) {
    const auto minutes = ReadInteger(rest.substr(0, 2));
    const auto seconds = ReadInteger(rest.substr(2, 2));
    if (!minutes || !seconds) return false;
    v = *degrees + *minutes / 100.0 + *seconds / 10000.0;
  } else {
    return false;
  }
  if (upper.find('S') != std::string::npos || upper.find('W') != std::string::npos) v = -v;
  value = v;
  return true;
}

bool T_Towns::ParseZoneOffset(std::string_view word, double& value) {
  // Gives the written offset alone; unlike ParseZonePeriod it adds no hours for a kind. The
  // temporary upper-case string lives until the call has returned, and the result keeps no view of
  // it.
  const auto zone = ReadHoursMinutes(Upper(word));
  if (!zone) return false;
  value = *zone;
  return true;
}

}  // namespace natalfit::atlas
