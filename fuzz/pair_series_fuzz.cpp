// The pair-series file "Metrics.dat": records of two Int32 body numbers and 120000 Doubles. A real
// record is nearly a megabyte, so the input describes the file: its first byte chooses
//  - even: the input after it is the file itself (short files, partial and malformed records);
//  - odd: the file is the input after it repeated up to one record and a part more, so that whole
//    records with fuzzed bodies and samples are read.
// Every pair is then asked for at moments inside, at and beyond the series' days.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "events/pair_series.h"
#include "foundation/numeric.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace natalfit;
  if (size == 0) return 0;
  const std::string_view rest = fuzz::AsText(data + 1, size - 1);
  std::string file_bytes;
  if (data[0] % 2 == 0 || rest.empty()) {
    file_bytes.assign(rest);
  } else {
    const std::size_t length = events::kMetricsRecordSize + 8 * (data[0] / 2);
    file_bytes.reserve(length);
    while (file_bytes.size() < length) file_bytes.append(rest.substr(0, length - file_bytes.size()));
  }
  const auto file = fuzz::WriteScratchFile(events::kMetricsFileName, file_bytes);
  try {
    const events::TPlanetary_T series(file);
    static const double kMoments[] = {events::MetricsEpoch - 1.0, events::MetricsEpoch, 0.0, 1.0, 2.2854,
                                      foundation::kUndefined, NAN, INFINITY};
    for (int a = -1; a <= 10; ++a) {
      for (int b = -1; b <= 10; ++b) {
        for (const double t : kMoments) series.PairSeriesValue(a, b, t);
      }
    }
  } catch (const foundation::Error&) {
  }
  return 0;
}
