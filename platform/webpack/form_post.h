// The fields of a posted form (application/x-www-form-urlencoded).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace natalfit::platform::webpack {

// Limits on what one post may carry.
inline constexpr std::size_t kMaxBodyBytes = 64 * 1024;
inline constexpr std::size_t kMaxFields = 256;

class TFormFields {
 public:
  void Add(std::string name, std::string value) { fields_.emplace_back(std::move(name), std::move(value)); }
  // The value of the first field of that name; nothing when it is absent.
  std::optional<std::string_view> Find(std::string_view name) const;
  std::size_t Count() const { return fields_.size(); }
  void Reserve(std::size_t count) { fields_.reserve(count); }

 private:
  std::vector<std::pair<std::string, std::string>> fields_;
};

// Decodes a urlencoded body ('+' is a blank, %XX a byte). Nothing when it is malformed (a '%' not
// followed by two hexadecimal digits) or holds more than max_fields fields. Names and values stay
// in the bytes the browser sent (UTF-8).
std::optional<TFormFields> ParseUrlEncoded(std::string_view body, std::size_t max_fields = kMaxFields);

}  // namespace natalfit::platform::webpack
