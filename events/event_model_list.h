// The event model of a scoring model: the settings of the model file's options section and
// one event item per accepted event section, in file order. Item i (0-based) feeds input i + 1
// of the network.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "events/evaluation_args.h"
#include "events/event_definition.h"
#include "events/foundation_names.h"

namespace natalfit::events {

struct EventItem {
  EventDefinition Definition;  // as read, except that UVL1 is always 1
  std::string Title;           // the "_H" text; empty for none
  double Weight = 1.0;
  double OrbProp = kUndefined;
  double OrbShift = kUndefined;
  // Kept with the model; nothing reads them.
  double Extra1 = 2.7;
  std::int32_t Extra2 = 100;
  std::int32_t Extra3 = 0;
};

// One event that occurred in an evaluation of the model.
struct TEvInfoElementAbout {
  TEvInfoElementAbout(std::int32_t eventIndex, std::int32_t tag, double value, double secondaryValue,
                      long double aux1, long double aux2);

  std::int32_t EventIndex;  // 0-based index of the item
  double Value;             // the hit count, or the accumulator (value mode 1)
  double SecondaryValue;    // 1e10 for a definition that names more than one object in a role
  float Aux1;
  float Aux2;
  std::int32_t Tag;

  bool operator==(const TEvInfoElementAbout&) const = default;
};

class TEvList {
 public:
  TEvList();

  // One group, "All Events", and every item in it.
  void ResetGroups();
  // Frees every item and empties the header and the group strings; the other fields stay.
  void Clear();
  int Count() const { return static_cast<int>(Items.size()); }
  // Appends a copy of definition with UVL1 set to 1; Extra2 100, Extra3 0.
  void Add(const EventDefinition& definition, std::string_view title, double weight, double orbProp,
           double orbShift, double extra1);
  // Copies item i (0-based); i outside the list raises Error.
  void GetItem(int i, EventItem& item) const;
  EventItem* ItemPtr(int i);
  const EventItem* ItemPtr(int i) const;

  // Appends the events of the model file. The result is the number of sections in the file
  // minus one (the number of event sections when it has one options section). A missing file
  // gives no items, the default settings and the file's name as the header (result -1);
  // fileExisted tells the two apart. A file that exists but cannot be read raises IoError.
  // Only the first maxCount sections are read when maxCount is not 0; with a non-empty prefix
  // only sections whose name begins with it.
  int LoadFromFile(const std::filesystem::path& fileName, std::string_view prefix, std::uint8_t maxCount);
  int LoadFromFile(const std::filesystem::path& fileName, std::string_view prefix, std::uint8_t maxCount,
                   bool& fileExisted);

  // The objects the events need in the natal charts (first) and in the transit records (second).
  void GetRequiredObjects(PointSet& first, PointSet& second) const;

  // Evaluates every event for one person and returns the weighted sum over the events (the hit
  // count in value mode 0, else the accumulator, times the weight). args gives the four transit
  // records, natal samples 2 (the birth chart) and 3 (the later chart), TransitStepDays,
  // EventT, ZoneHours, NoEventDate, the Spares, the settings and the pair series. Natal samples
  // 1 and 4 are extrapolated here from samples 2 and 3, and the natal step is the distance of
  // those two; ExactTimeFlag is off and there is no data feed. Items of weight 0 are evaluated
  // only when found is given; found (emptied first when clearFound) receives every event
  // that occurred. Both steps must be positive, else Error. The list is not changed, so one
  // list may evaluate on several threads at once.
  double EvaluateAll(const EvaluationArgs& args, std::uint8_t valueMode, std::vector<TEvInfoElementAbout>* found,
                     bool clearFound) const;

  std::string Header;
  std::filesystem::path FileName;
  std::int32_t Style = 0;
  std::int32_t CycType = 1;
  double MinRange = 0.0;
  double MaxRange = 0.0;
  std::int32_t UserI1 = 0;
  std::int32_t UserI2 = 0;
  std::int32_t GroupCount = 1;
  std::string GroupHeaders;
  std::string GroupWeights;
  std::string GroupUseWeights;
  std::string GroupWeightsMin;
  std::string GroupWeightsMax;
  std::vector<EventItem> Items;
};

// Natal samples 1 and 4 from samples 2 (birth) and 3 (later): copies of the birth chart whose
// moments lie one step before and two steps after birth, with the longitudes of objects 0..39,
// and the latitude, right ascension and heliocentric longitude of bodies 0..9 continued in a
// straight line. Undefined birth values stay undefined; a longitude that cannot be continued
// becomes undefined in both.
void ExtrapolateNatalSamples(const ChartRecord& birth, const ChartRecord& later, ChartRecord& early,
                             ChartRecord& late);

// The name after the last '/' or '\'.
std::string ExtractFileName(std::string_view path);

}  // namespace natalfit::events
