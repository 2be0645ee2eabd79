#include "neural/natal_scoring.h"

#include <array>
#include <cmath>

#include "ephemeris/chart_engine.h"
#include "events/evaluation_args.h"
#include "events/pair_series.h"
#include "events/positions_record.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/person_record.h"

namespace natalfit::neural {
namespace {

using foundation::kUndefined;

constexpr double kNatalStep = foundation::DAY / 96;  // 15 minutes
constexpr double kTransitStep = foundation::DAY;

std::filesystem::path WithExtension(std::filesystem::path path, const char* extension) {
  path.replace_extension(extension);
  return path;
}

}  // namespace

TNatalPerson::TNatalPerson(const foundation::PackedBirthRecord& record, double eventTime, double eventLatitude,
                           double eventLongitude)
    : Name(record.Name.Str()), EventTime(eventTime), EventLatitude(eventLatitude), EventLongitude(eventLongitude) {
  foundation::PackedBirthToPerson(record, Birth);
}

void TNatalPerson::Evaluate(const events::TEvList& events, const foundation::Settings& settings) {
  Events = &events;
  foundation::PointSet natalObjects, transitObjects;
  events.GetRequiredObjects(natalObjects, transitObjects);
  Flags.assign(static_cast<std::size_t>(events.Count()), 0);

  // Both charts compute everything either side needs, with no object left to a second pass.
  foundation::ChartRecord birth;
  foundation::SetChartPerson(birth, Birth, Name);
  foundation::SetComputeFlags(birth, natalObjects + transitObjects, foundation::PointSet{});
  ephemeris::CalculateChart(birth, ephemeris::kDateFromCivil, settings);
  foundation::ChartRecord later = birth;
  later.T = birth.T + kNatalStep;
  ephemeris::CalculateChart(later, ephemeris::kCivilFromDate, settings);

  // Transit records 1..4 stand at EventTime - 1, + 0, + 1 and + 2 days.
  std::array<events::PositionsRecord, 4> transit;
  const bool noEventDate = EventTime == kUndefined;
  if (noEventDate) {
    for (events::PositionsRecord& rec : transit) events::ClearPositionsRecord(rec);
  } else {
    foundation::ChartRecord place;
    place.Person.Zone = 0.0;
    place.Person.Latitude = EventLatitude;
    place.Person.Longitude = EventLongitude;
    place.Person.BirthExtra = 0.0;
    foundation::SetComputeFlags(place, transitObjects, foundation::PointSet{});
    for (const int k : {1, 0, 2, 3}) {
      events::FillPositionsRecord(transit[static_cast<std::size_t>(k)], place.Person, place.ComputeFlags,
                                  EventTime + (k - 1) * kTransitStep, birth, nullptr, false, settings);
    }
  }

  events::EvaluationArgs args;
  args.Transit = {&transit[0], &transit[1], &transit[2], &transit[3]};
  args.Natal = {nullptr, &birth, &later, nullptr};
  args.TransitStepDays = kTransitStep / foundation::DAY;
  args.EventT = EventTime;
  args.ZoneHours = 0.0;
  args.NoEventDate = noEventDate;
  args.AstroSettings = &settings;
  args.PairSeries = &events::PlanetarySeries();

  std::vector<events::TEvInfoElementAbout> found;
  events.EvaluateAll(args, 1, &found, true);
  for (const events::TEvInfoElementAbout& hit : found) {
    if (hit.EventIndex < 0 || hit.EventIndex >= events.Count()) {
      throw foundation::Error("event model: an occurred event has no item " + std::to_string(hit.EventIndex));
    }
    Flags[static_cast<std::size_t>(hit.EventIndex)] = 1;
  }
}

int TNatalPersonInput::GetCount() const { return Person->Events != nullptr ? Person->Events->Count() : 0; }

double TNatalPersonInput::GetValue(int I) const {
  if (I < 1 || static_cast<std::size_t>(I) > Person->Flags.size()) {
    throw foundation::Error("natal person: no event flag " + std::to_string(I));
  }
  return Person->Flags[static_cast<std::size_t>(I - 1)] != 0 ? 1.0 : 0.0;
}

std::string TNatalPersonInput::GetName(int) const { return "Test"; }

TSingleNeuro::TSingleNeuro(const std::filesystem::path& path) : modelName_(path.stem().string()) {
  Net.LoadFromFile(WithExtension(path, ".NN1"));
  const std::filesystem::path eventFile = WithExtension(path, ".NN2");
  bool existed = false;
  Events.LoadFromFile(eventFile, "", 0, existed);
  const std::string model = "model " + modelName_ + ": ";
  if (!existed) {
    throw foundation::Error(model + "the event file " + eventFile.filename().string() + " is missing");
  }
  if (Events.Count() == 0) {
    throw foundation::Error(model + "the event file " + eventFile.filename().string() + " holds no event");
  }
  if (Events.Count() != Net.LayerSize(1)) {
    throw foundation::Error(model + "the event file has " + std::to_string(Events.Count()) +
                            " events but the network has " + std::to_string(Net.LayerSize(1)) + " inputs");
  }
}

void TSingleNeuro::Run(std::span<const foundation::PackedBirthRecord> records, const foundation::Settings& settings,
                       const ScoringProgress& progress) {
  Results.Clear();
  const int count = static_cast<int>(records.size());
  std::vector<double> outputs;
  for (int i = 0; i < count; ++i) {
    const foundation::PackedBirthRecord& record = records[static_cast<std::size_t>(i)];
    foundation::EventDate date;
    foundation::ParseDateField(date, record.Name.View());
    TNatalPerson person(record, date.EventTime, date.EventLatitude, date.EventLongitude);
    person.Evaluate(Events, settings);

    const TNatalPersonInput input(person);
    Net.Input = &input;
    try {
      Net.Compute(outputs);
    } catch (...) {
      Net.Input = nullptr;
      throw;
    }
    Net.Input = nullptr;
    // A score the network could not give would show as a confident full fitness.
    if (outputs.empty() || outputs[0] == kUndefined || !std::isfinite(outputs[0])) {
      throw foundation::Error("model " + modelName_ + ": the network gives no score for record " +
                              std::to_string(i + 1));
    }
    Results.Add(outputs[0] * 100.0);
    if (count > 1 && progress) progress(foundation::InterpolateInt(1, 100, 0, count - 1, i));
  }
}

}  // namespace natalfit::neural
