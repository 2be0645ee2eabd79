/*
 * Turns a model file into a list of weighted events and scores one person against that list.
 * Loading walks the file's sections, skips the options section and those that don't fit the
 * prefix, and appends one item per definition the reader accepts; the options keys then fill the
 * header, ranges and group settings. Evaluation first completes four evenly spaced natal samples
 * from the two it is given, then expands each item and adds its weighted result to a sum. Items
 * are appended on load, so a list that is to be reloaded has to be cleared first.
 */
#include "events/event_model_list.h"

#include <optional>

#include "events/event_definition_reader.h"
#include "events/event_expander.h"
#include "events/natal_houses.h"
#include "events/single_event.h"

namespace natalfit::events {
namespace {

// Definitions are kept as raw bytes, so these two header fields are written through their offsets;
// this holds only while the header starts at byte 0 of Bytes.
constexpr std::size_t kUVL1Offset = offsetof(EventHeader, UVL1);
constexpr std::size_t kGrIndOffset = offsetof(EventHeader, GrInd);

std::string UpperAscii(std::string_view s) {
  std::string r(s);
  for (char& c : r) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return r;
}

// The options keys of a model file, or their defaults when there is no file.
class OptionsReader {
 public:
  // Keeps the pointer without owning it, so the INI file must outlive the reader. A null pointer
  // makes every getter fall back.
  OptionsReader(const TSpecIniFile* ini, std::string section) : ini_(ini), section_(std::move(section)) {}
  std::int32_t Integer(std::string_view key, std::int32_t def) const {
    return ini_ != nullptr ? ini_->ReadInteger(section_, key, def) : def;
  }
  // The group strings keep at most 255 characters; the header is kept whole.
  std::string String(std::string_view key, bool cut = true) const {
    if (ini_ == nullptr) return std::string();
    std::string text = ini_->ReadString(section_, key, "");
    return cut ? std::string(foundation::CutToShort(text)) : text;
  }
  double Float(std::string_view key, double def) const {
    double v = def;
    if (ini_ != nullptr) ini_->ReadFloat(section_, key, def, v);
    return v;
  }

 private:
  const TSpecIniFile* ini_;
  std::string section_;
};

// The angle from y0 (at 0) through y1 (at 1) continued one step back (early) and two ahead
// (late): InterpolateToAngle(y0, y1, 0, 1, steps) for steps -1 and 2, the difference of y0 and
// y1 taken once. Over 0..1 the interpolation's factor is the step count itself, and -d and 2d
// are exact, so both have the bits of the interpolation.
void ContinueAngleBothWays(double y0, double y1, double& early, double& late) {
  // The difference is signed, so the continuation crosses 0 correctly: 358 and 1 give d = 3, early
  // 355 and late 364, which wraps to 4.
  const double d = foundation::AngleDiff(y0, y1);
  early = foundation::ModReal(360, y0 + d * -1.0);
  late = foundation::ModReal(360, y0 + d * 2.0);
}

}  // namespace

// The tag is the second parameter but the last member; the two aux values are narrowed to float
// here.
TEvInfoElementAbout::TEvInfoElementAbout(std::int32_t eventIndex, std::int32_t tag, double value,
                                         double secondaryValue, long double aux1, long double aux2)
    : EventIndex(eventIndex),
      Value(value),
      SecondaryValue(secondaryValue),
      Aux1(static_cast<float>(aux1)),
      Aux2(static_cast<float>(aux2)),
      Tag(tag) {}

TEvList::TEvList() { ResetGroups(); }

void TEvList::ResetGroups() {
  GroupCount = 1;
  GroupHeaders = "All Events";
  GroupWeights = "1;";
  GroupUseWeights = "1;";
  GroupWeightsMin = "-10;";
  GroupWeightsMax = "10;";
  for (EventItem& item : Items) {
    const std::int32_t zero = 0;
    // Copied bytewise because the field lies inside a byte buffer, which promises no alignment for
    // an Int32.
    std::memcpy(item.Definition.Bytes.data() + kGrIndOffset, &zero, sizeof zero);
  }
}

void TEvList::Clear() {
  Items.clear();
  Header.clear();
  GroupHeaders.clear();
  GroupWeights.clear();
  GroupUseWeights.clear();
  GroupWeightsMin.clear();
  GroupWeightsMax.clear();
}

void TEvList::Add(const EventDefinition& definition, std::string_view title, double weight, double orbProp,
                  double orbShift, double extra1) {
  EventItem item;
  item.Definition = definition;
  // Set on the copy, not on the caller's definition: LoadFromFile passes its shared buffer, whose
  // bytes later sections may take as defaults.
  item.Definition.Bytes[kUVL1Offset] = 1;
  item.Title = std::string(title);
  item.Weight = weight;
  item.OrbProp = orbProp;
  item.OrbShift = orbShift;
  item.Extra1 = extra1;
  item.Extra2 = 100;
  item.Extra3 = 0;
  Items.push_back(std::move(item));
}

void TEvList::GetItem(int i, EventItem& item) const {
  const EventItem* p = ItemPtr(i);
  // Thrown before the assignment, so the caller's item is unchanged on failure.
  if (p == nullptr) throw foundation::Error("event list: no item " + std::to_string(i));
  item = *p;
}

// Null for an index outside the list. The pointer goes into Items, so a later Add or Clear can
// invalidate it.
EventItem* TEvList::ItemPtr(int i) {
  return i >= 0 && i < Count() ? &Items[static_cast<std::size_t>(i)] : nullptr;
}

const EventItem* TEvList::ItemPtr(int i) const {
  return i >= 0 && i < Count() ? &Items[static_cast<std::size_t>(i)] : nullptr;
}

int TEvList::LoadFromFile(const std::filesystem::path& fileName, std::string_view prefix, std::uint8_t maxCount) {
  bool existed = false;
  return LoadFromFile(fileName, prefix, maxCount, existed);
}

int TEvList::LoadFromFile(const std::filesystem::path& fileName, std::string_view prefix, std::uint8_t maxCount,
                          bool& fileExisted) {
  FileName = fileName;
  // The INI reader raises on a missing file, which is an empty model here; an existing file
  // that cannot be read still raises.
  std::error_code ec;
  // With an error code, status does not throw. Only a definite "not found" counts as missing; a
  // denied access counts as existing, so opening the file then reports the failure.
  fileExisted = std::filesystem::status(fileName, ec).type() != std::filesystem::file_type::not_found;
  std::optional<TSpecIniFile> ini;
  if (fileExisted) ini.emplace(fileName);
  const TSpecIniFile* file = ini ? &*ini : nullptr;

  const std::string optionsName = std::string(prefix) + "OPTIONS";
  const OptionsReader options(file, optionsName);
  // Read ahead of the other options because every section's definition is read with it.
  const int nObjMod = options.Integer("NObjMod", 0);

  const std::vector<std::string> noSections;
  const std::vector<std::string>& sections = file != nullptr ? file->ReadSections() : noSections;
  std::size_t limit = sections.size();
  // The limit counts sections, not items: with maxCount 5 and the options section among the first
  // five, at most four items result.
  if (maxCount != 0 && maxCount < limit) limit = maxCount;

  // One buffer for all sections: keys that default to the current value take what earlier
  // sections left there.
  EventDefinition buffer;
  // Without a file the section list is empty, so the body never runs and file is not null where it
  // is dereferenced.
  for (std::size_t s = 0; s < limit; ++s) {
    const std::string& name = sections[s];
    if (UpperAscii(name) == optionsName) continue;
    if (!prefix.empty() && !std::string_view(name).starts_with(prefix)) continue;
    double weight = kUndefined, orbProp = kUndefined, orbShift = kUndefined;
    std::string title;
    // A rejected section leaves no gap: the next accepted one takes the next item index.
    if (!ReadEventDefinition(buffer, weight, *file, foundation::CutToShort(name), title, orbProp, orbShift, nObjMod)) {
      continue;
    }
    // Only the weight gets a number when the section leaves it undefined; the two orb values stay
    // undefined in the item.
    if (weight == kUndefined) weight = 1.0;
    Add(buffer, title, weight, orbProp, orbShift, 2.7);
  }

  Header = options.String("HEADER", false);
  Style = options.Integer("STYLE", 0);
  CycType = options.Integer("CycType", 1);
  MinRange = options.Float("MinRange", 0.0);
  MaxRange = options.Float("MaxRange", 1.0);
  // These two default to their present values, so a file without the keys leaves them as they
  // were, unlike the other options.
  UserI1 = options.Integer("UserI1", UserI1);
  UserI2 = options.Integer("UserI2", UserI2);
  GroupCount = options.Integer("Viru_CountGroups", 0);
  GroupHeaders = options.String("Viru_Headers");
  GroupWeights = options.String("Viru_Weights");
  GroupUseWeights = options.String("Viru_UseWeights");
  GroupWeightsMin = options.String("Viru_WeightsMin");
  GroupWeightsMax = options.String("Viru_WeightsMax");
  if (Header.empty()) Header = ExtractFileName(fileName.string());
  // Counts all sections, whatever the limit, prefix or rejections did: 5 sections give 4, no file
  // gives -1.
  return static_cast<int>(sections.size()) - 1;
}

void TEvList::GetRequiredObjects(PointSet& first, PointSet& second) const {
  first = PointSet{};
  second = PointSet{};
  for (const EventItem& item : Items) {
    // Fresh sets for each item, so the totals grow only by what this item needs.
    PointSet f, s;
    CollectEventObjects(item.Definition, f, s, false);
    first = first + f;
    second = second + s;
  }
}

namespace {

// The continued values of ExtrapolateNatalSamples, written into early and late that are already
// copies of birth.
void ContinueNatalSamples(const ChartRecord& birth, const ChartRecord& later, ChartRecord& early,
                          ChartRecord& late) {
  // The later chart is one step after birth, so the four samples are evenly spaced: moments 100
  // and 103 give 97 and 106.
  const double step = later.T - birth.T;
  early.T = birth.T - step;
  late.T = birth.T + 2 * step;
  for (std::size_t i = 0; i < foundation::kChartObjectCount; ++i) {
    const double y0 = birth.Lon[i];
    if (y0 == kUndefined) continue;
    try {
      ContinueAngleBothWays(y0, later.Lon[i], early.Lon[i], late.Lon[i]);
    } catch (const foundation::Error&) {
      // Both are reset because early may already have been written when the error came from late.
      early.Lon[i] = kUndefined;
      late.Lon[i] = kUndefined;
    }
  }
  for (std::size_t b = 0; b < foundation::kBodyCount; ++b) {
    if (birth.Lat[b] != kUndefined) {
      // Latitudes don't wrap, so plain interpolation serves: 1.0 and 1.5 give 0.5 and 2.0.
      early.Lat[b] = foundation::Interpolate(birth.Lat[b], later.Lat[b], 0.0, 1.0, -1.0);
      late.Lat[b] = foundation::Interpolate(birth.Lat[b], later.Lat[b], 0.0, 1.0, 2.0);
    }
    if (birth.RA[b] != kUndefined) {
      ContinueAngleBothWays(birth.RA[b], later.RA[b], early.RA[b], late.RA[b]);
    }
    if (birth.Helio[b] != kUndefined) {
      ContinueAngleBothWays(birth.Helio[b], later.Helio[b], early.Helio[b], late.Helio[b]);
    }
  }
}

}  // namespace

// The four records must be distinct, since the outputs are overwritten before the inputs are last
// read.
void ExtrapolateNatalSamples(const ChartRecord& birth, const ChartRecord& later, ChartRecord& early,
                             ChartRecord& late) {
  early = birth;
  late = birth;
  ContinueNatalSamples(birth, later, early, late);
}

double TEvList::EvaluateAll(const EvaluationArgs& callerArgs, std::uint8_t valueMode,
                            std::vector<TEvInfoElementAbout>* found, bool clearFound) const {
  if (found != nullptr && clearFound) found->clear();
  const ChartRecord& birth = callerArgs.NatalSample(2);
  const ChartRecord& later = callerArgs.NatalSample(3);
  const double step = later.T - birth.T;
  // Written as negated comparisons so that a NaN step is rejected too.
  if (!(step > 0) || !(callerArgs.TransitStepDays > 0)) {
    throw foundation::Error("event model: the natal and transit steps must be positive");
  }
  // Built as copies of the birth chart rather than assigned over default records.
  ChartRecord early = birth;
  ChartRecord late = birth;
  ContinueNatalSamples(birth, later, early, late);

  const NatalHouseTable houses(birth, callerArgs.Config());
  EvaluationArgs args = callerArgs;
  // Slots 0 to 3 are samples 1 to 4. They point to locals and the caller's charts, so args must
  // not be kept beyond this call.
  args.Natal = {&early, &birth, &later, &late};
  args.NatalHouses = &houses;
  args.NatalStepDays = step / DAY;
  args.BirthT = birth.T;
  args.ExactTimeFlag = false;
  args.DataFeed = nullptr;

  ExpansionScratch scratch;
  ExpansionSums sums;  // cleared by each expansion
  double sum = 0;
  for (std::size_t i = 0; i < Items.size(); ++i) {
    const EventItem& item = Items[i];
    // A zero weight adds nothing to the sum, so the expansion is worth its cost only when hits are
    // to be reported.
    if (found == nullptr && item.Weight == 0) continue;
    const int hits = ExpandAndEvaluateEvent(item.Definition, args, nullptr, sums, scratch);
    const double value = valueMode == 0 ? static_cast<double>(hits) : static_cast<double>(sums.Accumulator);
    // With weight 2 and 3 hits, value mode 0 adds 6.
    sum += item.Weight * value;
    if (hits != 0 && found != nullptr) {
      double secondary = static_cast<double>(sums.SumSecondary);
      // Over several objects the summed secondary value belongs to no single one, so it is
      // reported as undefined.
      if (!IsSingleObjectDefinition(item.Definition, args.Config())) secondary = kUndefined;
      found->emplace_back(static_cast<std::int32_t>(i), 0, value, secondary, sums.Aux1, sums.Aux2);
    }
  }
  return sum;
}

std::string ExtractFileName(std::string_view path) {
  // Both separators count on every platform. A path ending in one gives an empty name.
  const std::size_t slash = path.find_last_of("/\\");
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace natalfit::events
