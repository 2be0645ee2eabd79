// The portfolio list "Portfolio.pdl": any bytes load into a list, and the list saved and loaded
// again is the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "events/portfolio.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  const auto file = fuzz::WriteScratchFile("Portfolio.pdl", fuzz::AsText(data, size));
  events::TPortfolio first;
  first.Load(file);
  if (first.LoadFailed()) fuzz::Finding("a readable portfolio failed to load");
  if (first.List != events::SplitPortfolioLines(fuzz::AsText(data, size))) {
    fuzz::Finding("the loaded list is not the file's lines");
  }
  if (!first.Save()) fuzz::Finding("a loaded portfolio was not saved");
  events::TPortfolio second;
  second.Load(file);
  if (second.List != first.List) fuzz::Finding("the portfolio saved and loaded again is another list");
  return 0;
}
