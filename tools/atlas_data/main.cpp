// atlas_data: writes towns.ndx and towns.nd from a time-zone database.
//   atlas_data [--zoneinfo DIR] --out DIR
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "atlas/atlas_writer.h"
#include "tools/atlas_data/atlas_model.h"

// Exit status is 0 on success, 1 when building or writing throws, and 2 for a usage error.
int main(int argc, char** argv) {
  std::string zoneinfo = "/usr/share/zoneinfo";
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option given last without a value fails the i + 1 test and ends in the usage message,
    // like an unknown argument.
    if ((arg == "--zoneinfo" || arg == "--out") && i + 1 < argc) {
      (arg == "--out" ? out : zoneinfo) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: atlas_data [--zoneinfo DIR] --out DIR\n");
      return 2;
    }
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: atlas_data [--zoneinfo DIR] --out DIR\n");
    return 2;
  }
  try {
    // The whole atlas is built before the output directory is created, so a database that is
    // refused leaves the output untouched.
    const auto regions = natalfit::tools::BuildAtlas(zoneinfo);
    std::filesystem::create_directories(out);
    natalfit::atlas::WriteAtlas(out, regions);
    std::size_t countries = 0;
    std::size_t towns = 0;
    for (const auto& r : regions) {
      countries += r.Countries.size();
      // BuildAtlas adds one town line per zone, so this is also the number of zones read.
      for (const auto& c : r.Countries) towns += c.TownLines.size();
    }
    std::printf("atlas_data: %zu regions, %zu countries, %zu towns written to %s\n", regions.size(), countries,
                towns, out.c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "atlas_data: %s\n", e.what());
    return 1;
  }
  return 0;
}
