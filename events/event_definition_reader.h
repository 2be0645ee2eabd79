// Reading one event section of the model file into an EventDefinition.
#pragma once

#include <string>
#include <string_view>

#include "events/event_definition.h"
#include "events/foundation_names.h"

namespace natalfit::events {

// The title that marks a section as no event.
inline constexpr std::string_view kTitleAbsent = "The string absent";

// Reads the section into def, which is not cleared first: a key that defaults to the current
// value keeps the bytes def holds, and a rejected section leaves what it wrote. True when the
// section is an event. title receives the "_H" text; weight, orbProp and orbShift the keys
// "WEIGHT", "Orb_Prop" and "Orb_Shift" (1e10 when absent). nObjMod is the file's object
// numbering. Without "_H" nothing but title is written.
bool ReadEventDefinition(EventDefinition& def, double& weight, const TSpecIniFile& ini, std::string_view section,
                         std::string& title, double& orbProp, double& orbShift, int nObjMod);

}  // namespace natalfit::events
