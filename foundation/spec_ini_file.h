// The INI reader of the event-model files with typed readers for integer lists, point sets and
// reals with either decimal separator.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

#include "foundation/point_set.h"
#include "platform/ini/big_ini_file.h"

namespace natalfit::foundation {

class TSpecIniFile : public platform::ini::TBigIniFile {
 public:
  // Reads the whole file; raises IoError when it cannot be read and FormatError when it holds
  // more than can be indexed, both naming the file.
  explicit TSpecIniFile(const std::filesystem::path& file_name);

  // values[i] = def[i], then the i-th word of the key (words are separated by control bytes,
  // blanks and ','), read as a whole number, replaces values[i]; a word that is none gives def[i].
  // Only the first min(def.size(), values.size()) slots are touched, so def may be values itself.
  void ReadIntegers(std::string_view section, std::string_view ident, std::span<const std::int32_t> def,
                    std::span<std::int32_t> values) const;
  // An absent or empty key gives def; otherwise the set of the words that read as numbers 0..207.
  void ReadByteSet(std::string_view section, std::string_view ident, PointSet def, PointSet& value) const;
  // The key read as a real with ',' or '.'; value = def when it is none. Returns value.
  double ReadFloat(std::string_view section, std::string_view ident, double def, double& value) const;
};

}  // namespace natalfit::foundation
