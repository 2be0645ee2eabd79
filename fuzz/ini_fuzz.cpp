// The typed INI reader of the model files: any text reads, and every section's keys read through
// every typed reader. The names asked for are those of the input's own key lines, as a reader
// of a model file asks for the names it knows, plus a few that are absent.
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/numeric.h"
#include "foundation/point_set.h"
#include "foundation/spec_ini_file.h"
#include "fuzz/fuzz_support.h"

namespace {

constexpr std::size_t kMostSections = 12;
constexpr std::size_t kMostNames = 24;

std::vector<std::string> KeyNames(std::string_view text) {
  std::vector<std::string> names{"", "_T", "absent"};
  for (const std::string_view line : natalfit::fuzz::Lines(text)) {
    if (names.size() >= kMostNames) break;
    const std::size_t eq = line.find('=');
    if (eq != std::string_view::npos) names.emplace_back(line.substr(0, eq));
  }
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  const std::string_view text = fuzz::AsText(data, size);
  const auto file = fuzz::WriteScratchFile("model.ini", text);
  try {
    const foundation::TSpecIniFile ini(file);
    std::vector<std::string> sections = ini.ReadSections();
    if (sections.size() > kMostSections) sections.resize(kMostSections);
    sections.emplace_back("no such section");
    const std::vector<std::string> names = KeyNames(text);
    for (const std::string& section : sections) {
      for (const std::string& name : names) {
        const std::string value = ini.ReadString(section, name, "default");
        ini.ReadInteger(section, name, -7);
        ini.ReadBool(section, name, true);
        std::array<std::int32_t, 12> values{};
        const std::array<std::int32_t, 12> def{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ini.ReadIntegers(section, name, def, values);
        ini.ReadIntegers(section, name, values, values);  // the defaults may be the values themselves
        foundation::PointSet set;
        ini.ReadByteSet(section, name, foundation::PointSet{}, set);
        double real = 0.0;
        if (ini.ReadFloat(section, name, 0.5, real) != real) fuzz::Finding("ReadFloat returned another value than it set");
        if (!std::isfinite(real)) fuzz::Finding("ReadFloat gave a value that is not finite");
      }
    }
  } catch (const foundation::Error&) {
  }
  return 0;
}
