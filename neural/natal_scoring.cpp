#include "neural/natal_scoring.h"

#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

#include <sys/stat.h>

#include "ephemeris/chart_engine.h"
#include "events/evaluation_args.h"
#include "events/pair_series.h"
#include "events/positions_record.h"
#include "foundation/angles.h"
#include "foundation/chart_record.h"
#include "foundation/constants.h"
#include "foundation/numeric.h"
#include "foundation/person_record.h"
#include "platform/files/file_watch.h"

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
  foundation::PointSet natalObjects, transitObjects;
  events.GetRequiredObjects(natalObjects, transitObjects);
  Evaluate(events, natalObjects, transitObjects, settings, work);
}

void TNatalPerson::Evaluate(const events::TEvList& events, const foundation::PointSet& natalObjects,
                            const foundation::PointSet& transitObjects, const foundation::Settings& settings,
                            events::DynamicChartWork* work) {
  Events = &events;
  Flags.assign(static_cast<std::size_t>(events.Count()), 0);

  // Every object either side needs is computed in full in both charts (flag 1, none left at 9).
  foundation::ChartRecord birth;
  foundation::SetChartPerson(birth, Birth, Name);
  foundation::SetComputeFlags(birth, natalObjects + transitObjects, foundation::PointSet{});
  ephemeris::CalculateChart(birth, ephemeris::kDateFromCivil, settings);
  foundation::ChartRecord later = birth;
  later.T = birth.T + kNatalStep;
  ephemeris::CalculateChart(later, ephemeris::kCivilFromDate, settings);

  // Transit records 1..4 stand at EventTime - 1, + 0, + 1 and + 2 days; without an event date all
  // four are the one cleared record, which the evaluation only reads.
  static const events::PositionsRecord kCleared = [] {
    events::PositionsRecord rec;
    events::ClearPositionsRecord(rec);
    return rec;
  }();
  events::EvaluationArgs args;
  args.Transit = {&kCleared, &kCleared, &kCleared, &kCleared};
  const bool noEventDate = EventTime == kUndefined;
  std::optional<std::array<events::PositionsRecord, 4>> dated;
  if (!noEventDate) {
    std::array<events::PositionsRecord, 4>& transit =
        dated.emplace(std::array<events::PositionsRecord, 4>{kCleared, kCleared, kCleared, kCleared});
    foundation::ChartRecord place;
    place.Person.Zone = 0.0;
    place.Person.Latitude = EventLatitude;
    place.Person.Longitude = EventLongitude;
    place.Person.BirthExtra = 0.0;
    foundation::SetComputeFlags(place, transitObjects, foundation::PointSet{});
    for (const int k : {1, 0, 2, 3}) {
      events::FillPositionsRecord(transit[static_cast<std::size_t>(k)], place.Person, place.ComputeFlags,
                                  EventTime + (k - 1) * kTransitStep, birth, work, false, settings);
    }
    args.Transit = {&transit[0], &transit[1], &transit[2], &transit[3]};
  }

  args.Natal = {nullptr, &birth, &later, nullptr};
  args.TransitStepDays = kTransitStep / foundation::DAY;
  args.EventT = EventTime;
  args.ZoneHours = 0.0;
  args.NoEventDate = noEventDate;
  args.AstroSettings = &settings;
  args.PairSeries = &events::PlanetarySeries();

  std::vector<events::TEvInfoElementAbout> found;
  found.reserve(static_cast<std::size_t>(events.Count()));
  events.EvaluateAll(args, 1, &found, true);
  for (const events::TEvInfoElementAbout& hit : found) {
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

// The files a model was read from, as they were then: a file written again (its size, its
// modification or change time) or replaced by another (its device and inode) no longer matches.
struct FileStamp {
  dev_t Device = 0;
  ino_t Inode = 0;
  off_t Size = 0;
  std::int64_t ModifiedNs = 0;
  std::int64_t ChangedNs = 0;
  bool operator==(const FileStamp&) const = default;
};

// One stat of the file; false when it cannot be seen (the load then reports why).
bool StampFile(const std::string& file, FileStamp& stamp) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0) return false;
  stamp.Device = st.st_dev;
  stamp.Inode = st.st_ino;
  stamp.Size = st.st_size;
  stamp.ModifiedNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  stamp.ChangedNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  return true;
}

using Stamps = std::array<FileStamp, 2>;

bool StampFiles(const std::array<std::string, 2>& files, Stamps& stamps) {
  return StampFile(files[0], stamps[0]) && StampFile(files[1], stamps[1]);
}

// A service reads one model; the bound only keeps stray paths from piling up.
constexpr std::size_t kMaxCachedModels = 8;

}  // namespace

// A model as read from its files, read by every scorer of it and changed by none.
struct TSingleNeuro::Model {
  std::string Name;
  std::array<std::string, 2> Files;  // the ".NN1" and ".NN2" names
  Stamps Stamped;
  TNeuroNet Net;
  events::TEvList Events;
  // What the events need in the natal charts and in the transit records.
  foundation::PointSet NatalObjects;
  foundation::PointSet TransitObjects;
  // The pass of Net; each scorer starts a state of its own from it.
  std::optional<NetworkPass> Pass;
};

namespace {

void ReadModel(const std::filesystem::path& path, TSingleNeuro::Model& model) {
  LoadModel(path, model.Name, model.Net, model.Events);
  model.Events.GetRequiredObjects(model.NatalObjects, model.TransitObjects);
  model.Pass.emplace(model.Net);
}

std::shared_ptr<TSingleNeuro::Model> NewModel(const std::filesystem::path& path) {
  auto model = std::make_shared<TSingleNeuro::Model>();
  model->Name = path.stem().string();
  model->Files = {WithExtension(path, ".NN1").string(), WithExtension(path, ".NN2").string()};
  return model;
}

// A model in the cache (none when its files could not be read) and the watch on its files, which
// stays with the path: closing a watch can wait on the kernel for milliseconds.
struct CachedModel {
  std::shared_ptr<TSingleNeuro::Model> Model;
  std::shared_ptr<platform::files::FileWatch> Watch;
  std::uint64_t Arming = 0;  // the watch's arming that vouches for Model (0: none)
};

class ModelCache {
 public:
  CachedModel Find(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto it = models_.find(path);
    return it != models_.end() ? it->second : CachedModel{};
  }

  // What the entry replaces, or the entries a full cache drops, go only after the lock is let go.
  void Put(const std::string& path, CachedModel entry) {
    std::map<std::string, CachedModel, std::less<>> dropped;
    const std::lock_guard lock(mutex_);
    if (models_.size() >= kMaxCachedModels && !models_.contains(path)) dropped.swap(models_);
    std::swap(models_[path], entry);
  }

  // One refresh at a time: a change is read once, and a watch is armed, the files looked at and the
  // arming confirmed by one request in that order.
  std::mutex Refreshing;

 private:
  std::mutex mutex_;
  // Keyed by the path as given: a relative one names other files once the working directory
  // changes, and their device and inode tell them apart (no watch watches it).
  std::map<std::string, CachedModel, std::less<>> models_;
};

bool StampsMatch(const TSingleNeuro::Model& model) {
  Stamps stamps;
  return StampFiles(model.Files, stamps) && stamps == model.Stamped;
}

// The model of `path` as read when its files last changed; a file that is gone is reported by the
// load, as reading them for every request would. A request asks the watch on the two files whether
// anything concerning them happened since they were last looked at (one poll). When it cannot
// tell, the files are stamped (one stat each) and read again when either differs from when they
// were read; the watch is armed before those stamps and confirmed after them, and the model in
// the cache names the arming that vouches for it. Where no watch can be had the stamps are taken
// on every request, and a watch is tried again when the files are read again.
std::shared_ptr<TSingleNeuro::Model> ModelFromCache(const std::string& path) {
  static ModelCache cache;
  CachedModel cached = cache.Find(path);
  if (cached.Model) {
    if (cached.Watch->Quiet(cached.Arming)) return cached.Model;
    if (!cached.Watch->Watching() && StampsMatch(*cached.Model)) return cached.Model;
  }

  const std::lock_guard refresh(cache.Refreshing);
  // Refreshed by another request while this one waited.
  cached = cache.Find(path);
  if (cached.Model && cached.Watch->Quiet(cached.Arming)) return cached.Model;
  std::shared_ptr<platform::files::FileWatch> watch = cached.Watch;
  std::uint64_t arming = 0;
  if (cached.Model) {
    if (watch->Watching()) arming = watch->Arm();
    if (StampsMatch(*cached.Model)) {
      if (arming != 0) {
        cache.Put(path, CachedModel{cached.Model, watch, arming});
        watch->Confirm();
      }
      return cached.Model;
    }
  }

  std::shared_ptr<TSingleNeuro::Model> model = NewModel(path);
  bool stamped = StampFiles(model->Files, model->Stamped);
  // Files that are there are watched from before the stamps the model keeps; missing ones are
  // reported by the load.
  if (stamped && arming == 0) {
    if (!watch) {
      watch = std::make_shared<platform::files::FileWatch>(
          std::vector<std::string>(model->Files.begin(), model->Files.end()));
    }
    arming = watch->Arm();
    stamped = StampFiles(model->Files, model->Stamped);
  }
  try {
    ReadModel(path, *model);
  } catch (...) {
    if (watch) cache.Put(path, CachedModel{nullptr, watch, 0});
    throw;
  }
  // A file changed while being read is stamped again on the next request and read anew.
  Stamps stamps;
  if (stamped && StampFiles(model->Files, stamps) && stamps == model->Stamped) {
    cache.Put(path, CachedModel{model, watch, arming});
    if (arming != 0) watch->Confirm();
  } else if (watch) {
    cache.Put(path, CachedModel{nullptr, watch, 0});
  }
  return model;
}

}  // namespace

TSingleNeuro::TSingleNeuro(const std::filesystem::path& path, ModelSource source)
    : TSingleNeuro(path.native(), source) {}

TSingleNeuro::TSingleNeuro(const std::string& path, ModelSource source)
    : model_(source == ModelSource::Files ? NewModel(path) : ModelFromCache(path)),
      Net(model_->Net),
      Events(model_->Events) {
  if (source == ModelSource::Files) ReadModel(path, *model_);
  model_->Pass->Start(state_);
}

TSingleNeuro::~TSingleNeuro() = default;

void TSingleNeuro::Run(std::span<const foundation::PackedBirthRecord> records, const foundation::Settings& settings,
                       const ScoringProgress& progress, events::DynamicChartWork* work) {
  Results.Clear();
  const int count = static_cast<int>(records.size());
  for (int i = 0; i < count; ++i) {
    const foundation::PackedBirthRecord& record = records[static_cast<std::size_t>(i)];
    foundation::EventDate date;
    foundation::ParseDateField(date, record.Name.View());
    TNatalPerson person(record, date.EventTime, date.EventLatitude, date.EventLongitude);
    person.Evaluate(Events, model_->NatalObjects, model_->TransitObjects, settings, work);

    const std::span<const double> outputs = model_->Pass->Compute(TNatalPersonInput(person), state_);
    // A score the network could not give would show as a confident full fitness.
    if (outputs.empty() || outputs[0] == kUndefined || !std::isfinite(outputs[0])) {
      throw foundation::Error("model " + model_->Name + ": the network gives no score for record " +
                              std::to_string(i + 1));
    }
    Results.Add(outputs[0] * 100.0);
    if (count > 1 && progress) progress(foundation::InterpolateInt(1, 100, 0, count - 1, i));
  }
}

}  // namespace natalfit::neural
