// atlas_data: writes towns.ndx and towns.nd from a town list, a country list and a time-zone
// database.
//   atlas_data [--zoneinfo DIR] --towns FILE --countries FILE --out DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "atlas/atlas_writer.h"
#include "tools/atlas_data/atlas_model.h"

namespace {

int Usage() {
  std::fprintf(stderr, "usage: atlas_data [--zoneinfo DIR] --towns FILE --countries FILE --out DIR\n");
  return 2;
}

}  // namespace

// Returns 0 once both steps of building and writing succeed, 1 when either throws a
// std::exception, and 2 for a bad command line.
int main(int argc, char** argv) {
  std::string zoneinfo = "/usr/share/zoneinfo";
  std::string towns;
  std::string countries;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Tested before the option is recognised, so every argv[++i] below has a value to take. An
    // option given twice keeps its last value.
    if (i + 1 >= argc) return Usage();
    if (arg == "--zoneinfo") {
      zoneinfo = argv[++i];
    } else if (arg == "--towns") {
      towns = argv[++i];
    } else if (arg == "--countries") {
      countries = argv[++i];
    } else if (arg == "--out") {
      out = argv[++i];
    } else {
      return Usage();
    }
  }
  // The zone directory has a default and may be left out. An option given an empty value counts as
  // missing.
  if (out.empty() || towns.empty() || countries.empty()) return Usage();
  try {
    // The atlas is complete in memory before the output directory is created, so a malformed list
    // stops the run with that directory untouched.
    const auto atlas = natalfit::tools::BuildAtlas(zoneinfo, natalfit::tools::ReadTownList(towns),
                                                  natalfit::tools::ReadCountryList(countries));
    std::filesystem::create_directories(out);
    natalfit::atlas::WriteAtlas(out, atlas.Regions);
    std::size_t country_count = 0;
    for (const auto& r : atlas.Regions) country_count += r.Countries.size();
    std::printf("atlas_data: tzdata version %s; %zu regions, %zu countries, %zu towns written to %s\n",
                atlas.TzdataVersion.empty() ? "unknown" : atlas.TzdataVersion.c_str(), atlas.Regions.size(),
                country_count, atlas.Towns.size(), out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "atlas_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
