// The atlas: the region index "towns.ndx" and the sectioned, scrambled town file "towns.nd".
// Input: the index, a zero byte, then the town file in plain text; each of its lines is scrambled
// as the file stores it (the scramble maps plain lines one to one onto stored ones, so every
// stored file is reachable). Every region and country is selected and every town looked up at a
// few dates: FindTown never raises, whatever the line holds.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/towns.h"
#include "foundation/multi_file_writer.h"
#include "foundation/numeric.h"
#include "foundation/time_scale.h"
#include "fuzz/fuzz_support.h"

namespace {

// Bounds that keep one input quick; the generated atlas's own lists are longer, but the code that
// reads them is the same for every entry.
constexpr std::size_t kMostRegions = 12;
constexpr std::size_t kMostCountries = 12;
constexpr std::size_t kMostTowns = 24;

std::string StoredTownFile(std::string_view plain) {
  std::string stored;
  const std::vector<std::string_view> lines = natalfit::fuzz::Lines(plain);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) stored += '\n';
    std::string_view line = lines[i];
    const bool cr = !line.empty() && line.back() == '\r';
    if (cr) line.remove_suffix(1);
    stored += natalfit::foundation::ScrambleLine(line);
    if (cr) stored += '\r';
  }
  return stored;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  const std::string_view input = fuzz::AsText(data, size);
  const std::size_t zero = input.find('\0');
  const std::string_view index = input.substr(0, zero);
  const std::string_view towns = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
  fuzz::WriteScratchFile("towns.ndx", index);
  fuzz::WriteScratchFile("towns.nd", StoredTownFile(towns));

  static const double kDates[] = {
      foundation::DateToT(1850, 1, 1, 12.0),
      foundation::DateToT(1942, 7, 15, 12.0),
      foundation::DateToT(2024, 3, 31, 12.0),
  };
  try {
    atlas::T_Towns atlas(fuzz::ScratchDir().string() + "/");
    for (std::size_t r = 0; r < atlas.RegionNames.size() && r < kMostRegions; ++r) {
      atlas.SelectRegion(static_cast<int>(r));
      for (std::size_t c = 0; c < atlas.Countries.size() && c < kMostCountries; ++c) {
        atlas.SelectCountry(static_cast<int>(c));
        for (std::size_t t = 0; t < atlas.TownLines.size() && t < kMostTowns; ++t) {
          for (const double date : kDates) {
            std::string name, marker;
            double latitude = 0.0, longitude = 0.0, zone = 0.0;
            atlas::TZoneKind kind = atlas::zkStandard;
            try {
              atlas.FindTown(atlas.TownLines[t], name, marker, date, latitude, longitude, zone, kind);
            } catch (const std::exception& e) {
              fuzz::Finding(std::string("FindTown raised: ") + e.what());
            }
          }
        }
      }
    }
  } catch (const foundation::Error&) {
    // The files themselves may be refused: one that cannot be read, a header line number that is no integer.
  }
  return 0;
}
