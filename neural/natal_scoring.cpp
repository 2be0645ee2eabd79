/*
 * Scores birth records with a neural network whose inputs are the events of an event model. For
 * each record it calculates the natal charts and the positions around an event date, lets the
 * event list report which events occur, and hands these to the network as inputs of 0 or 1. The
 * first network output times 100 is the record's result. Loading checks that network and event
 * list match in size, and a person must be evaluated before the network computes, because the
 * inputs are read from its flags.
 */
#include "neural/natal_scoring.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>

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

// Works on its own copy of the path. Whatever follows the last dot of the file name is replaced,
// so "m.abc" and "m" both lead to "m.NN1".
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

void TNatalPerson::Evaluate(const events::TEvList& events, const foundation::Settings& settings,
                            events::DynamicChartWork* work) {
  // Only the address is kept, and the input adapter reads the count through it later, so the list
  // must outlive this person's use.
  Events = &events;
  foundation::PointSet natalObjects, transitObjects;
  events.GetRequiredObjects(natalObjects, transitObjects);
  // One flag per event, all cleared, so a repeated evaluation keeps no hits from the one before.
  Flags.assign(static_cast<std::size_t>(events.Count()), 0);

  // Every object either side needs is computed in full in both charts (flag 1, none left at 9).
  foundation::ChartRecord birth;
  foundation::SetChartPerson(birth, Birth, Name);
  foundation::SetComputeFlags(birth, natalObjects + transitObjects, foundation::PointSet{});
  ephemeris::CalculateChart(birth, ephemeris::kDateFromCivil, settings);
  // Copied after the birth chart has been calculated, so person, compute flags and T carry over
  // and only T has to move. The second calculation then starts from T instead of the civil date.
  foundation::ChartRecord later = birth;
  later.T = birth.T + kNatalStep;
  ephemeris::CalculateChart(later, ephemeris::kCivilFromDate, settings);

  // Transit records 1..4 stand at EventTime - 1, + 0, + 1 and + 2 days.
  std::array<events::PositionsRecord, 4> transit;
  const bool noEventDate = EventTime == kUndefined;
  if (noEventDate) {
    // The records are cleared rather than left out, because args points to all four in either
    // case; NoEventDate tells the evaluation that they stand for no moment.
    for (events::PositionsRecord& rec : transit) events::ClearPositionsRecord(rec);
  } else {
    foundation::ChartRecord place;
    place.Person.Zone = 0.0;
    place.Person.Latitude = EventLatitude;
    place.Person.Longitude = EventLongitude;
    place.Person.BirthExtra = 0.0;
    foundation::SetComputeFlags(place, transitObjects, foundation::PointSet{});
    // k chooses the slot as well as the day, so the order of the calls does not affect which
    // record holds which day: k = 1 is the event moment itself and k = 0 the day before.
    for (const int k : {1, 0, 2, 3}) {
      events::FillPositionsRecord(transit[static_cast<std::size_t>(k)], place.Person, place.ComputeFlags,
                                  EventTime + (k - 1) * kTransitStep, birth, work, false, settings);
    }
  }

  events::EvaluationArgs args;
  args.Transit = {&transit[0], &transit[1], &transit[2], &transit[3]};
  // Natal slots line up with the transit slots: 1 is the moment itself and 2 one step later. No
  // chart is calculated for slots 0 and 3, so they stay null. The pointers refer to locals of this
  // method, so args must not be kept beyond it.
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
    // Checked before the index is used on Flags, which has exactly Count() entries. An event found
    // more than once just sets its flag again.
    if (hit.EventIndex < 0 || hit.EventIndex >= events.Count()) {
      throw foundation::Error("event model: an occurred event has no item " + std::to_string(hit.EventIndex));
    }
    Flags[static_cast<std::size_t>(hit.EventIndex)] = 1;
  }
}

// Before Evaluate has run there is no event list, and the person offers no inputs.
int TNatalPersonInput::GetCount() const { return Person->Events != nullptr ? Person->Events->Count() : 0; }

double TNatalPersonInput::GetValue(int I) const {
  if (I < 1 || static_cast<std::size_t>(I) > Person->Flags.size()) {
    throw foundation::Error("natal person: no event flag " + std::to_string(I));
  }
  return Person->Flags[static_cast<std::size_t>(I - 1)] != 0 ? 1.0 : 0.0;
}

std::string TNatalPersonInput::GetName(int) const { return "Test"; }

namespace {

void LoadModel(const std::filesystem::path& path, const std::string& modelName, TNeuroNet& net,
               events::TEvList& events) {
  net.LoadFromFile(WithExtension(path, ".NN1"));
  const std::filesystem::path eventFile = WithExtension(path, ".NN2");
  bool existed = false;
  events.LoadFromFile(eventFile, "", 0, existed);
  const std::string model = "model " + modelName + ": ";
  // Tested before the count, so that a missing file is not reported as one without events.
  if (!existed) {
    throw foundation::Error(model + "the event file " + eventFile.filename().string() + " is missing");
  }
  if (events.Count() == 0) {
    throw foundation::Error(model + "the event file " + eventFile.filename().string() + " holds no event");
  }
  // Event i of the list feeds input i + 1 of the network. The pairing is by position alone, so
  // differing counts cannot be matched up.
  if (events.Count() != net.LayerSize(1)) {
    throw foundation::Error(model + "the event file has " + std::to_string(events.Count()) +
                            " events but the network has " + std::to_string(net.LayerSize(1)) + " inputs");
  }
}

// A model as read from its files; never computed with, only copied.
struct ModelImage {
  TNeuroNet Net;
  events::TEvList Events;
};

// The files a model image was read from, as they were then.
struct FileStamp {
  std::uintmax_t Size = 0;
  std::filesystem::file_time_type Time;
  bool operator==(const FileStamp&) const = default;
};

// Shared ownership lets a caller go on using an image after its entry has been replaced or the
// cache cleared.
struct CachedModel {
  std::array<FileStamp, 2> Stamps;
  std::shared_ptr<const ModelImage> Image;
};

// False when a file cannot be seen; the load then reports it.
bool StampFiles(const std::filesystem::path& path, std::array<FileStamp, 2>& stamps) {
  std::error_code ec;
  const std::array<std::filesystem::path, 2> files{WithExtension(path, ".NN1"), WithExtension(path, ".NN2")};
  for (std::size_t i = 0; i < files.size(); ++i) {
    stamps[i].Size = std::filesystem::file_size(files[i], ec);
    if (ec) return false;
    stamps[i].Time = std::filesystem::last_write_time(files[i], ec);
    if (ec) return false;
  }
  return true;
}

// A service reads one model; the bound only keeps stray paths from piling up.
constexpr std::size_t kMaxCachedModels = 8;

// The lock covers only the lookup and the store, not the reading of files, so a slow load does not
// hold up other requests. Two threads that miss together both load the model, and the later store
// replaces the earlier one.
std::shared_ptr<const ModelImage> ModelFromCache(const std::filesystem::path& path, const std::string& modelName) {
  static std::mutex mutex;
  static std::map<std::string, CachedModel> cache;

  std::error_code ec;
  // An absolute key lets a relative and a full path to the same model share an entry and keeps the
  // key valid if the working directory changes.
  std::filesystem::path key = std::filesystem::absolute(path, ec);
  if (ec) key = path;
  std::array<FileStamp, 2> stamps;
  const bool stamped = StampFiles(key, stamps);
  if (stamped) {
    const std::lock_guard lock(mutex);
    const auto it = cache.find(key.string());
    if (it != cache.end() && it->second.Stamps == stamps) return it->second.Image;
  }

  auto image = std::make_shared<ModelImage>();
  // A load that throws leaves here, before anything is stored, so a broken model is tried again on
  // the next request.
  LoadModel(path, modelName, image->Net, image->Events);
  // A file changed while being read is stamped again on the next request and read anew.
  std::array<FileStamp, 2> after;
  if (stamped && StampFiles(key, after) && after == stamps) {
    const std::lock_guard lock(mutex);
    // A ninth path empties the whole cache before it is stored; renewing a path already held
    // removes nothing else.
    if (cache.size() >= kMaxCachedModels && !cache.contains(key.string())) cache.clear();
    cache[key.string()] = CachedModel{stamps, image};
  }
  return image;
}

}  // namespace

TSingleNeuro::TSingleNeuro(const std::filesystem::path& path, ModelSource source) : modelName_(path.stem().string()) {
  if (source == ModelSource::Files) {
    LoadModel(path, modelName_, Net, Events);
    return;
  }
  const std::shared_ptr<const ModelImage> image = ModelFromCache(path, modelName_);
  // Run changes Net.Input for each record, so it works on this object's own members and leaves the
  // shared image unwritten.
  Net = image->Net;
  Events = image->Events;
}

// Results follow the order of the records. If a record throws, the results of those before it
// remain in Results.
void TSingleNeuro::Run(std::span<const foundation::PackedBirthRecord> records, const foundation::Settings& settings,
                       const ScoringProgress& progress, events::DynamicChartWork* work) {
  Results.Clear();
  const int count = static_cast<int>(records.size());
  std::vector<double> outputs;
  for (int i = 0; i < count; ++i) {
    const foundation::PackedBirthRecord& record = records[static_cast<std::size_t>(i)];
    foundation::EventDate date;
    // The event date and place come out of the record's name text. A fresh date for each record
    // keeps one record's values from reaching the next.
    foundation::ParseDateField(date, record.Name.View());
    TNatalPerson person(record, date.EventTime, date.EventLatitude, date.EventLongitude);
    person.Evaluate(Events, settings, work);

    const TNatalPersonInput input(person);
    Net.Input = &input;
    try {
      Net.Compute(outputs);
    } catch (...) {
      // input lives only for this pass of the loop, so the network must let go of it on the
      // failing path as well as the normal one.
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
    // Maps the record index to 1..100: the first of five records reports 1 and the last 100. A
    // single record is left out because its index range 0..0 has no width.
    if (count > 1 && progress) progress(foundation::InterpolateInt(1, 100, 0, count - 1, i));
  }
}

}  // namespace natalfit::neural
