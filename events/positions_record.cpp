#include "events/positions_record.h"

#include <algorithm>

namespace natalfit::events {

void ClearPositionsRecord(PositionsRecord& rec) {
  for (auto* block : {&rec.Lon, &rec.Helio, &rec.Decl}) block->fill(foundation::kUndefinedReal48);
  for (auto* block : {&rec.Lat, &rec.RA, &rec.Dist, &rec.HelioDist, &rec.HelioLat, &rec.HousePos}) {
    block->fill(foundation::kUndefinedReal48);
  }
  rec.Phase.fill(kUndefined);
}

}  // namespace natalfit::events
