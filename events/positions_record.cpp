#include "events/positions_record.h"

#include <algorithm>

namespace natalfit::events {

void ClearPositionsRecord(PositionsRecord& rec) {
  const Real48 undefined = DoubleToReal48(kUndefined);
  for (auto* block : {rec.Lon, rec.Helio, rec.Decl}) std::fill(block, block + 40, undefined);
  for (auto* block : {rec.Lat, rec.RA, rec.Dist, rec.HelioDist, rec.HelioLat, rec.HousePos}) {
    std::fill(block, block + 10, undefined);
  }
  std::fill(std::begin(rec.Phase), std::end(rec.Phase), kUndefined);
}

}  // namespace natalfit::events
