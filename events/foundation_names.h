// The foundation names that the event engine uses, declared once for its namespace.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/angles.h"
#include "foundation/arabic_parts.h"
#include "foundation/astro_tables.h"
#include "foundation/chart_objects.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/houses_of_points.h"
#include "foundation/number_text.h"
#include "foundation/numeric.h"
#include "foundation/point_set.h"
#include "foundation/real48.h"
#include "foundation/settings.h"
#include "foundation/spec_ini_file.h"
#include "foundation/text.h"

namespace natalfit::events {

using foundation::AngleDiff;
using foundation::ChartRecord;
using foundation::CharSet;
using foundation::CountPoints;
using foundation::CuspsDefinedValues;
using foundation::DAY;
using foundation::HouseOfValues;
using foundation::HouseRulers;
using foundation::Interpolate;
using foundation::kDefaultSettings;
using foundation::kUndefined;
using foundation::ModReal;
using foundation::PointSet;
using foundation::Real48;
using foundation::Real48ToDouble;
using foundation::RealToStrAuto;
using foundation::RemapPoint;
using foundation::RemapPointSet;
using foundation::Settings;
using foundation::SignOf;
using foundation::StrToLongTrimmed;
using foundation::StrToRealAnySep;
using foundation::TSpecIniFile;
using foundation::WordAt;

}  // namespace natalfit::events
