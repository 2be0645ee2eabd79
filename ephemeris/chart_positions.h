// The computation of one chart instant: everything a chart record holds for the moment in its T
// and the place in its person part. Internal to the chart engine: charts are computed through
// CalculateChart and CalculateChartWithMotion (ephemeris/chart_engine.h), which settle the moment
// first and fill the second-instant arrays after.
#pragma once

#include "foundation/chart_record.h"
#include "foundation/settings.h"

namespace natalfit::ephemeris {

class ExternalEphemeris;

// Fills chart for chart.T (universal time) and the place of chart.Person, with the settings of the
// computation it belongs to. Every result field is set: computed, or foundation::kUndefined. The
// Sun, the Moon, the nodes and the apsides (objects 0, 1, 30..33) are computed whatever the flags;
// every other object needs its flag or a flag that depends on it; the house positions, the
// barycentre direction and the phases follow from whatever bodies were computed. Flags 10..14 are
// cleared; otherwise the flags come back as they went in. The second-instant arrays and Speed are
// left to the entry points. A failure of the series (a non-finite T) propagates.
// The optional external ephemeris is the process's (no library).
void ComputeChartPositions(foundation::ChartRecord& chart, const foundation::Settings& settings);
// The same with the given external ephemeris for the bodies, the node and the apogee, as the settings'
// ExternalEphemerisMode asks: 1 Pluto outside 1897..2050, 2 everything.
void ComputeChartPositions(foundation::ChartRecord& chart, const foundation::Settings& settings,
                           const ExternalEphemeris& external);

// What the caller keeps of one computation. The second instant of a chart with motion keeps its
// longitudes, declinations, sidereal and draconic longitudes, declination longitudes and phases
// only, and the next computation resets every other result; for it the house positions, the
// altitudes (Zenith), the barycentre direction, the formula part's heliocentric value and the
// topocentric Moon (TopoMoonLon, TopoMoonLat) are left undefined instead of computed.
enum class InstantResults { kAll, kMotionValues };
void ComputeChartPositions(foundation::ChartRecord& chart, const foundation::Settings& settings,
                           InstantResults results);
void ComputeChartPositions(foundation::ChartRecord& chart, const foundation::Settings& settings,
                           const ExternalEphemeris& external, InstantResults results);

}  // namespace natalfit::ephemeris
