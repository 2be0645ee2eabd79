/*
 * Splits a posted body at '&' into pairs and each pair at its first '=', then decodes '+' and %XX
 * in both halves into strings that the fields own. One bad escape or one field too many rejects
 * the whole body instead of giving part of it.
 */
#include "platform/webpack/form_post.h"

#include <algorithm>

namespace natalfit::platform::webpack {
namespace {

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> Decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  std::size_t run = 0;  // start of the plain bytes not yet copied
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '+' && s[i] != '%') continue;
    out.append(s, run, i - run);
    if (s[i] == '+') {
      out += ' ';
    } else {
      // For "%4" i + 2 is 2, not below the size of 2, so a cut-off escape is refused before s[i +
      // 2] is read.
      if (i + 2 >= s.size()) return std::nullopt;
      const int hi = HexValue(s[i + 1]);
      const int lo = HexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    }
    run = i + 1;
  }
  out.append(s, run, s.size() - run);
  return out;
}

}  // namespace

std::optional<std::string_view> TFormFields::Find(std::string_view name) const {
  for (const auto& [n, v] : fields_) {
    if (n == name) return std::string_view(v);
  }
  return std::nullopt;
}

std::optional<TFormFields> ParseUrlEncoded(std::string_view body, std::size_t max_fields) {
  TFormFields fields;
  const auto separators = static_cast<std::size_t>(std::count(body.begin(), body.end(), '&'));
  fields.Reserve(std::min(separators + 1, max_fields));
  std::size_t start = 0;
  // A trailing '&' leaves start equal to the size, which gives one more, empty pair; the step
  // after it ends the loop.
  while (start <= body.size()) {
    std::size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    const std::string_view pair = body.substr(start, end - start);
    if (!pair.empty()) {
      // Tested before the add, so exactly max_fields fields pass; empty pairs do not count.
      if (fields.Count() == max_fields) return std::nullopt;
      const std::size_t eq = pair.find('=');
      auto name = Decode(pair.substr(0, eq));
      auto value = Decode(eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1));
      if (!name || !value) return std::nullopt;
      fields.Add(std::move(*name), std::move(*value));
    }
    start = end + 1;
  }
  return fields;
}

}  // namespace natalfit::platform::webpack
