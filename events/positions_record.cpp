/*
 * Fills a packed transit record along one of two roads, chosen by whether a work record is passed.
 * Without one, a private chart is computed for the moment and its arrays are packed over all value
 * slots. With one, the record is cleared first, because the dynamic result supplies only six of
 * the nine six-byte arrays.
 */
#include "events/positions_record.h"

#include <memory>

#include "ephemeris/chart_engine.h"
#include "events/dynamic_chart.h"

namespace natalfit::events {

void ClearPositionsRecord(PositionsRecord& rec) {
  // Two loops are needed because the braced list must hold pointers of one type: these three
  // arrays have a slot for each chart object, the six below only one for each body.
  for (auto* block : {&rec.Lon, &rec.Helio, &rec.Decl}) block->fill(foundation::kUndefinedReal48);
  for (auto* block : {&rec.Lat, &rec.RA, &rec.Dist, &rec.HelioDist, &rec.HelioLat, &rec.HousePos}) {
    block->fill(foundation::kUndefinedReal48);
  }
  rec.Phase.fill(kUndefined);
}

void PackChartIntoPositions(PositionsRecord& rec, const ChartRecord& chart) {
  foundation::DoublesToReal48(chart.Lon, rec.Lon);
  foundation::BodyDoublesToReal48(chart.Lat, rec.Lat);
  foundation::BodyDoublesToReal48(chart.RA, rec.RA);
  foundation::DoublesToReal48(chart.Decl, rec.Decl);
  foundation::BodyDoublesToReal48(chart.Dist, rec.Dist);
  foundation::BodyDoublesToReal48(chart.HelioDist, rec.HelioDist);
  foundation::DoublesToReal48(chart.Helio, rec.Helio);
  foundation::BodyDoublesToReal48(chart.HelioLat, rec.HelioLat);
  foundation::BodyDoublesToReal48(chart.HousePos, rec.HousePos);
  // No phase is computed for a transit moment.
  rec.Phase.fill(kUndefined);
}

void FillPositionsRecord(PositionsRecord& rec, const foundation::PersonRecord& person,
                         const foundation::ObjectFlags& flags, double t, const ChartRecord& natalChart,
                         DynamicChartWork* work, bool skipWork, const Settings& settings) {
  if (work != nullptr) {
    if (skipWork) return;
    ClearPositionsRecord(rec);
    // The flags go into the result before the call, so that DynamicChart finds there which objects
    // are wanted.
    work->Result.ComputeFlags = flags;
    DynamicChart(*work, natalChart, person, t, settings);
    const foundation::CompactChartRecord& dynamic = work->Result;
    foundation::DoublesToReal48(dynamic.Lon, rec.Lon);
    foundation::DoublesToReal48(dynamic.Helio, rec.Helio);
    foundation::BodyDoublesToReal48(dynamic.Lat, rec.Lat);
    foundation::BodyDoublesToReal48(dynamic.RA, rec.RA);
    foundation::DoublesToReal48(dynamic.Decl, rec.Decl);
    foundation::BodyDoublesToReal48(dynamic.HelioLat, rec.HelioLat);
    return;
  }
  auto chart = std::make_unique<ChartRecord>();
  chart->Person = person;
  chart->ComputeFlags = flags;
  chart->T = t;
  ephemeris::CalculateChart(*chart, ephemeris::kCivilFromDate, settings);
  PackChartIntoPositions(rec, *chart);
}

}  // namespace natalfit::events
