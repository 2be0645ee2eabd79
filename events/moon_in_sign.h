// The Moon in its sign: whether it still perfects an aspect before it leaves the sign (the
// void-of-course test) and which aspect it perfects next.
#pragma once

#include <cstdint>
#include <span>

#include "events/object_filter.h"
#include "events/positions_record.h"
#include "foundation/chart_record.h"
#include "foundation/point_set.h"
#include "foundation/settings.h"

namespace natalfit::events {

using ObjectPositions = std::span<const double, foundation::kChartObjectCount>;

// The mover M (samples 0 and 1) reaches the point A within the step without leaving the sign
// of M0, with A ahead of M in the sign.
bool PerfectsInSign(double m0, double m1, double a0, double a1);

// True when the Moon (M0, M1) still perfects one of the aspect rows in Aspects with the body B
// (B0, B1) in its sign, or when it moves more than a sign per step (no answer).
bool VoidOfCourseTest(const foundation::PointSet& aspects, double m0, double m1, double b0, double b1);

// The aspects (object o of Objects, row of Aspects) that the Moon (object 1) perfects before it
// leaves its sign, in order of time. Mode 0: the first decides, 1: the last decides, 2: any
// that passes (o in ResultObjects, row in ResultAspects and the filter); other modes: False.
// Obj and Aspect receive the candidate tested last (0 and 0 when none was).
bool MoonAspectInSign(ObjectPositions posNow, ObjectPositions posLater, std::uint8_t mode,
                      const foundation::PointSet& objects, const foundation::PointSet& aspects,
                      const foundation::PointSet& resultObjects, const foundation::PointSet& resultAspects,
                      std::uint8_t filterSide, const ObjectFilter& filter, const foundation::ChartRecord& filterChart1,
                      const foundation::ChartRecord& filterChart2, const PositionsRecord& filterRecord1,
                      const PositionsRecord& filterRecord2, std::uint8_t& obj, std::uint8_t& aspect,
                      const foundation::Settings& settings = foundation::kDefaultSettings);

}  // namespace natalfit::events
