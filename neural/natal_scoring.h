// Natal scoring: one model (a network file ".NN1" and an event-model file ".NN2" of one base name)
// scores birth records. For each record the birth chart and the chart 15 minutes later are
// computed, the event model decides which of its events occur, event i sets input i of the
// network to 1 (0 otherwise), and the network's output times 100 is the record's score.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "events/event_model_list.h"
#include "events/positions_record.h"
#include "foundation/double_lists.h"
#include "foundation/records.h"
#include "foundation/settings.h"
#include "neural/network_input.h"
#include "neural/neuro_net.h"

namespace natalfit::neural {

// One birth record being scored.
class TNatalPerson {
 public:
  // Birth from the head of the record, Name from its name text; Flags stays empty. The event
  // place is packed D.MMSS; eventTime is T of the event date or foundation::kUndefined.
  TNatalPerson(const foundation::PackedBirthRecord& record, double eventTime, double eventLatitude,
               double eventLongitude);

  // Fills Flags, one per event of `events` in item order: 1 when the event occurs for this
  // person. `events` is borrowed and must outlive the person (TNatalPersonInput reads its count).
  // The charts are computed with `settings`; the pair series is the process-wide one. `work`
  // (returns and progressions for the transit positions) is none on the scoring road.
  void Evaluate(const events::TEvList& events, const foundation::Settings& settings,
                events::DynamicChartWork* work = nullptr);
  // The same with the objects the events need (TEvList::GetRequiredObjects of `events`) already
  // known, as a scorer knows them for its model.
  void Evaluate(const events::TEvList& events, const foundation::PointSet& natalObjects,
                const foundation::PointSet& transitObjects, const foundation::Settings& settings,
                events::DynamicChartWork* work = nullptr);

  foundation::PersonRecord Birth;
  std::string Name;
  double EventTime;
  double EventLatitude;
  double EventLongitude;
  const events::TEvList* Events = nullptr;
  std::vector<std::uint8_t> Flags;
};

// Shows a person's flags to the network: input I (1-based) is Flags[I-1] as 0.0 or 1.0.
class TNatalPersonInput : public TInputAbstract {
 public:
  // `person` is borrowed.
  explicit TNatalPersonInput(const TNatalPerson& person) : Person(&person) {}

  // The number of events of the person's model (0 before Evaluate).
  int GetCount() const override;
  // An index outside the flags raises foundation::Error.
  double GetValue(int I) const override;
  std::string GetName(int I) const override;

  const TNatalPerson* Person;
};

// Called after each record when more than one is scored: 1 after the first, 100 after the last.
using ScoringProgress = std::function<void(int position)>;

// Where a scorer takes its model from. Reading the event file is most of the cost of a request,
// so by default the files are read once and kept while they stay as they were (checked with one
// stat of each file per scorer); a file written again or replaced is read again.
enum class ModelSource { Cache, Files };

// One loaded model. The network, its pass and the event model are read-only and shared by the
// scorers of one reading of the files; what a pass leaves behind (the neurons' outputs, which the
// next pass of the same scorer reads) is the scorer's own, so a scorer serves one request on one
// thread, and each one starts from the network as read.
class TSingleNeuro {
 public:
  struct Model;

  // Loads the network from `path` with its extension replaced by ".NN1" and the event model from
  // the same with ".NN2" (the extension of `path` itself does not matter). A model whose event
  // file is missing or holds no event, or whose event count differs from the network's input
  // count, is refused with foundation::Error naming the model: its scores would not depend on the
  // birth data. Errors of the network file pass through (foundation::IoError, FormatError).
  explicit TSingleNeuro(const std::filesystem::path& path, ModelSource source = ModelSource::Cache);
  // The same for a path in a string, which a cached model is found by without taking it apart.
  explicit TSingleNeuro(const std::string& path, ModelSource source = ModelSource::Cache);
  ~TSingleNeuro();
  TSingleNeuro(const TSingleNeuro&) = delete;
  TSingleNeuro& operator=(const TSingleNeuro&) = delete;

  // Scores every record in order into Results (cleared first), with the charts computed under
  // `settings`. A record for which the network gives no score (an output it marks undefined, or
  // not finite) raises foundation::Error; so do the errors of the chart engine and the events.
  void Run(std::span<const foundation::PackedBirthRecord> records, const foundation::Settings& settings,
           const ScoringProgress& progress = {}, events::DynamicChartWork* work = nullptr);

 private:
  std::shared_ptr<Model> model_;
  NetworkPassState state_;

 public:
  // The network as read. Not the scorer's own, as Events.
  const TNeuroNet& Net;
  // Not the scorer's own: the list is the same for every request of one reading of the files, so
  // the scorers of it share one instead of each copying it, and none changes it (one list
  // evaluates on several threads at once).
  const events::TEvList& Events;
  foundation::TVelmDoubleList Results;
};

}  // namespace natalfit::neural
