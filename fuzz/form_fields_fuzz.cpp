// The form's readers and the page's escaping. Input: LF-separated fields, the year, the day, the
// time, the latitude, the longitude and the zone as typed; the whole input is also the text that
// goes into the page. The input's size chooses the month, AM or PM and the sides.
//  - The readers give finite values; a coordinate shown and read again is the same to the shown
//    decimals (below 1e15); birth data of any values is stored or refused with the project's error.
//  - Escaped for HTML, no text holds a character that could end an element or an attribute; as a
//    JavaScript literal, only the safe characters and \u escapes; code page 1251 to UTF-8 is
//    valid UTF-8 and comes back to the same bytes.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/numeric.h"
#include "foundation/person_record.h"
#include "foundation/records.h"
#include "foundation/sexagesimal.h"
#include "foundation/time_scale.h"
#include "fuzz/fuzz_support.h"
#include "platform/webpack/page_text.h"
#include "web/form_fields.h"

namespace {

namespace wp = natalfit::platform::webpack;
using natalfit::fuzz::Finding;

void CheckFinite(double x, const char* what) {
  if (!std::isfinite(x)) Finding(std::string(what) + " is not finite");
}

void CheckCoordinate(std::string_view text, int side) {
  const double x = natalfit::web::ReadCoordinateText(text, side);
  CheckFinite(x, "a coordinate read");
  // Far beyond any coordinate the text outgrows what the reader looks at; the check refuses such values.
  if (std::fabs(x) >= 1e15) return;
  const natalfit::web::ShownCoordinate shown = natalfit::web::ShowCoordinateText(x);
  const double again = natalfit::web::ReadCoordinateText(shown.Text, shown.SideIndex);
  if (!(std::fabs(again - x) <= 0.00005 + 1e-15 * std::fabs(x))) Finding("a coordinate shown reads back as another");
}

// Valid UTF-8 with no surrogate and nothing beyond U+10FFFF; the code points go to `out`.
bool DecodeUtf8(std::string_view s, std::vector<char32_t>* out) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = 0;
    char32_t cp = 0;
    if (b < 0x80) {
      n = 1, cp = b;
    } else if (b >= 0xC2 && b <= 0xDF) {
      n = 2, cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
      n = 3, cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      n = 4, cp = b & 0x07;
    } else {
      return false;
    }
    if (i + n > s.size()) return false;
    for (std::size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (out) out->push_back(cp);
    i += n;
  }
  return true;
}

void CheckEscaping(std::string_view text) {
  const std::string utf8 = wp::Cp1251ToUtf8(text);
  if (!DecodeUtf8(utf8, nullptr)) Finding("code page 1251 gave malformed UTF-8");
  bool keeps = true;
  for (const char c : text) {
    const auto b = static_cast<unsigned char>(c);
    keeps = keeps && b != 0x98 && (b >= 0x20 || c == '\t' || c == '\n' || c == '\r');
  }
  if (keeps && wp::Utf8ToCp1251(utf8) != text) Finding("1251 text did not come back from UTF-8");
  std::string appended = "<";
  wp::AppendPageText(appended, text);
  if (appended != "<" + wp::EscapeHtml(utf8)) Finding("the appended page text is not the escaped UTF-8");

  for (const std::string_view s : {std::string_view(utf8), text}) {
    const std::string html = wp::EscapeHtml(s);
    if (html.find_first_of("<>\"'") != std::string::npos) Finding("escaped HTML holds < > \" or '");
    for (std::size_t amp = html.find('&'); amp != std::string::npos; amp = html.find('&', amp + 1)) {
      const std::string_view tail = std::string_view(html).substr(amp);
      if (!tail.starts_with("&amp;") && !tail.starts_with("&lt;") && !tail.starts_with("&gt;") &&
          !tail.starts_with("&quot;") && !tail.starts_with("&#39;")) {
        Finding("escaped HTML holds an & that begins no entity");
      }
    }

    const std::string js = wp::JsStringLiteral(s);
    if (js.size() < 2 || js.front() != '"' || js.back() != '"') Finding("a JavaScript literal is not quoted");
    const std::string_view inner = std::string_view(js).substr(1, js.size() - 2);
    std::vector<char32_t> cps;
    if (!DecodeUtf8(inner, &cps)) Finding("a JavaScript literal is malformed UTF-8");
    for (std::size_t i = 0; i < cps.size(); ++i) {
      const char32_t c = cps[i];
      const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                         c == '.' || c == ',' || c == '-' || c == '_';
      if (plain || (c >= 0x80 && c != 0x2028 && c != 0x2029)) continue;
      auto hex = [](char32_t h) { return (h >= '0' && h <= '9') || (h >= 'A' && h <= 'F') || (h >= 'a' && h <= 'f'); };
      if (c == '\\' && i + 5 < cps.size() && cps[i + 1] == 'u' && hex(cps[i + 2]) && hex(cps[i + 3]) &&
          hex(cps[i + 4]) && hex(cps[i + 5])) {
        i += 5;
        continue;
      }
      Finding("a JavaScript literal holds a character that is neither safe nor escaped");
    }
  }
}

// What "Calculate!" reads: each field either gives a value or adds a problem, never both and never
// neither; what it accepts is a real date of the calendar, a time of the day and a place within its
// limits, and the stored birth record takes it without an error.
void CheckCalculateReaders(const std::vector<std::string_view>& f, std::size_t size) {
  using namespace natalfit;
  web::TProblems problems;
  // Whether the last reader added a problem: one a field (the date's three fields, up to three).
  auto added = [&problems, last = std::size_t{0}](std::size_t most = 1) mutable {
    const std::size_t n = problems.size() - last;
    if (n > most) Finding("a field added more than one problem");
    last = problems.size();
    return n > 0;
  };
  const int month_index = static_cast<int>(size % 13) - 1;  // -1: no month chosen
  const std::optional<web::TBirthDate> date = web::ReadBirthDate(f[0], month_index, f[1], problems);
  if (date.has_value() == added(3)) Finding("the date gave a value and a problem, or neither");
  const bool gregorian_gap = date && date->Year == 1582 && date->Month == 10 && date->Day > 4 && date->Day < 15;
  if (date && (date->Month < 1 || date->Month > 12 || date->Day < 1 || gregorian_gap ||
               date->Day > web::DaysInMonth(date->Year, date->Month) || date->Year == 0)) {
    Finding("the date reader accepted a day the calendar does not have");
  }
  const std::optional<double> time = web::ReadBirthTime(f[2], size % 2 == 1, problems);
  if (time.has_value() == added()) Finding("the time gave a value and a problem, or neither");
  if (time && !(*time >= 0.0 && *time < 24.0)) Finding("the time reader accepted a time beyond the day");
  std::optional<double> place[3];
  const web::TPlaceField fields[3] = {web::TPlaceField::Latitude, web::TPlaceField::Longitude,
                                      web::TPlaceField::Zone};
  // Degrees up to 90 and 180; a zone below 24 hours, its seconds of 60 carried.
  const double limits[3] = {90.0, 180.0, 24.0};
  for (int k = 0; k < 3; ++k) {
    place[k] = web::ReadPlaceField(fields[k], f[3 + k], static_cast<int>(size / 2 % 2), problems);
    if (place[k].has_value() == added()) Finding("a place field gave a value and a problem, or neither");
    if (!place[k]) continue;
    const double units = foundation::DegMinToDecimal(std::fabs(*place[k]));
    if (!(k == 2 ? units < limits[k] : units <= limits[k])) Finding("a place field accepted a value beyond its limit");
  }
  if (!problems.empty()) {
    if (web::ProblemsMessage(problems).empty()) Finding("problems without a message");
    return;
  }
  foundation::PersonRecord person;
  person.Year = date->Year;
  person.Month = date->Month;
  person.Day = date->Day;
  person.Time = *time;
  person.Latitude = *place[0];
  person.Longitude = *place[1];
  person.Zone = *place[2];
  person.BirthExtra = 0.0;
  foundation::PackedBirthRecord packed;
  try {
    foundation::PersonToPackedBirth(packed, person);
  } catch (const foundation::Error& e) {
    Finding(std::string("accepted birth data could not be stored: ") + e.what());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  const std::string_view text = fuzz::AsText(data, size);
  std::vector<std::string_view> f = fuzz::Lines(text, 6);
  f.resize(6);

  foundation::PersonRecord person;
  person.Year = web::ReadWholeNumber(f[0], web::kDefaultYear);
  person.Month = 1 + static_cast<int>(size % 12);
  person.Day = web::ReadWholeNumber(f[1], web::kDefaultDay);
  person.Time = web::ReadTimeText(f[2], size % 2 == 1);
  CheckFinite(person.Time, "a time read");
  for (int side = 0; side < 2; ++side) {
    for (std::size_t k = 3; k < 6; ++k) CheckCoordinate(f[k], side);
  }
  person.Latitude = web::ReadCoordinateText(f[3], 0);
  person.Longitude = web::ReadCoordinateText(f[4], 1);
  person.Zone = web::ReadCoordinateText(f[5], 0);
  person.BirthExtra = 0.0;
  try {
    // The date the town list looks its zones up at.
    CheckFinite(foundation::DateToT(person.Year, person.Month, person.Day, 12.0), "a date's moment");
  } catch (const foundation::Error&) {
  }
  // Whatever they read, the birth data either goes into the stored record or is refused with the
  // project's error.
  foundation::PackedBirthRecord packed;
  try {
    foundation::PersonToPackedBirth(packed, person);
  } catch (const foundation::Error&) {
  }
  CheckCalculateReaders(f, size);
  CheckEscaping(text);
  return 0;
}
