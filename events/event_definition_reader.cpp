/*
 * Fills an event record from one section of an ini file, driven by a table of key specifications.
 * ReadEventDefinition first checks that the section has a title, then reads the header keys, which
 * set the type byte, and then the keys of that type. For each key SectionReader finds a default,
 * reads the value, adjusts it and stores it at the key's byte offset. The record serves as input
 * too, since some defaults are the bytes already in it. IsSingleObjectDefinition later judges the
 * filled record through its typed views.
 */
#include "events/event_definition_reader.h"

#include <algorithm>
#include <cstring>

#include "events/event_keys.h"

namespace natalfit::events {

namespace {

// Offsets in the packed record need not be aligned for T, so the value is copied instead of read
// through a cast pointer.
template <typename T>
T Load(const EventDefinition& def, std::size_t offset) {
  T v;
  std::memcpy(&v, def.Bytes.data() + offset, sizeof(T));
  return v;
}

// Writes exactly sizeof(T) bytes, so T must have the width of the field; an int stored into a byte
// field would overwrite the three bytes after it.
template <typename T>
void Store(EventDefinition& def, std::size_t offset, const T& v) {
  std::memcpy(def.Bytes.data() + offset, &v, sizeof(T));
}

// Bit i stands for member i: mask 10 gives members 1 and 3. A table default can therefore name
// members 0 to 63 only.
PointSet SetFromMask(std::uint64_t mask) {
  PointSet s{};
  for (int i = 0; i < 64; ++i) {
    if (mask >> i & 1) s.Include(i);
  }
  return s;
}

std::string CutTo(std::string s, std::size_t n) {
  if (s.size() > n) s.resize(n);
  return s;
}

class SectionReader {
 public:
  // The record and the ini file are held by reference and must outlive the reader.
  SectionReader(EventDefinition& def, const TSpecIniFile& ini, std::string section, int nObjMod)
      : def_(def), ini_(ini), section_(std::move(section)), nObjMod_(nObjMod) {}

  // False when the key rejects the section.
  bool Read(const KeySpec& k) {
    const std::string key = KeyName(k);
    switch (k.Kind) {
      case KeyKind::Byte: {
        const std::int32_t def = k.Default.Current ? Load<std::uint8_t>(def_, k.Offset) : k.Default.Int;
        // Only the low 8 bits are kept, so 300 becomes 44 and -1 becomes 255.
        std::uint8_t v = static_cast<std::uint8_t>(ini_.ReadInteger(section_, key, def));
        if (k.Post == KeyPost::RemapObject) v = RemapPoint(nObjMod_, v);
        Store(def_, k.Offset, v);
        // The byte is stored before the rejection, so a rejected section still leaves 255 in the
        // record.
        return !(k.Post == KeyPost::RemapObject && v == 255);
      }
      case KeyKind::Int32: {
        const std::int32_t def = k.Default.Current ? Load<std::int32_t>(def_, k.Offset) : k.Default.Int;
        std::int32_t v = ini_.ReadInteger(section_, key, def);
        // Keeps 1 to 49999; anything else, 50000 included, becomes 0.
        if (k.Post == KeyPost::GroupIndexClamp && (v <= 0 || v >= 50000)) v = 0;
        Store(def_, k.Offset, v);
        return true;
      }
      case KeyKind::Bool: {
        const bool def = k.Default.Current ? Load<std::uint8_t>(def_, k.Offset) != 0 : k.Default.Int != 0;
        Store(def_, k.Offset, static_cast<std::uint8_t>(ini_.ReadBool(section_, key, def) ? 1 : 0));
        return true;
      }
      case KeyKind::Real: {
        const double def = k.Default.Current ? Load<double>(def_, k.Offset) : k.Default.Real;
        double v = def;
        ini_.ReadFloat(section_, key, def, v);
        Store(def_, k.Offset, v);
        return true;
      }
      case KeyKind::Set: {
        const PointSet def = k.Default.Current ? Load<PointSet>(def_, k.Offset) : SetFromMask(k.Default.Set);
        PointSet v{};
        ini_.ReadByteSet(section_, key, def, v);
        if (k.Post == KeyPost::Remap || k.Post == KeyPost::RemapRejectEmpty) v = RemapPointSet(nObjMod_, v);
        Store(def_, k.Offset, v);
        // Emptiness is judged after remapping, so a set that had members in the file is still
        // rejected when none of them survives.
        return !(k.Post == KeyPost::RemapRejectEmpty && v.Empty());
      }
      case KeyKind::SmallSet2:
      case KeyKind::SmallSet3: {
        PointSet v{};
        ini_.ReadByteSet(section_, key, PointSet{}, v);
        const int bits = k.Kind == KeyKind::SmallSet3 ? 3 : 2;
        // Members become bits: 0 and 2 pack to 5 in a three-bit set, while a two-bit set drops the
        // 2 and packs to 1. A missing key falls back to the empty set, not to the table default.
        std::uint8_t packed = 0;
        for (int i = 0; i < bits; ++i) {
          if (v.Contains(i)) packed = static_cast<std::uint8_t>(packed | 1 << i);
        }
        Store(def_, k.Offset, packed);
        return true;
      }
      case KeyKind::Integers: {
        // The field is copied to a local array and back because ReadIntegers works on ints and the
        // packed field is not aligned for them.
        std::int32_t current[70];
        std::memcpy(current, def_.Bytes.data() + k.Offset, sizeof current);
        std::int32_t values[70];
        ini_.ReadIntegers(section_, key, current, values);
        std::memcpy(def_.Bytes.data() + k.Offset, values, sizeof values);
        return true;
      }
      case KeyKind::Filter: {
        ObjectFilter f{};
        // Filters and prices never fall back to the bytes in the record; each starts from a fresh
        // value.
        ParseFilter(CutTo(ini_.ReadString(section_, key, ""), 255), f);
        Store(def_, k.Offset, f);
        return true;
      }
      case KeyKind::Price: {
        PriceParam p{};
        ParsePriceParam(CutTo(ini_.ReadString(section_, key, ""), 255), p);
        Store(def_, k.Offset, p);
        return true;
      }
      case KeyKind::Wave: {
        UserWave w{};
        // The default wave is formatted to text and parsed again, so a missing key takes the same
        // path as a written one.
        ParseWave(ini_.ReadString(section_, key, FormatWave(DefaultWave())), w);
        Store(def_, k.Offset, w);
        return true;
      }
      case KeyKind::Text15: {
        // Only the length byte and the characters are written; the rest of the field stays.
        const std::size_t length = std::min<std::size_t>(def_.Bytes[k.Offset], 15);
        const std::string current(reinterpret_cast<const char*>(def_.Bytes.data() + k.Offset + 1), length);
        const std::string v = CutTo(ini_.ReadString(section_, key, current), 15);
        def_.Bytes[k.Offset] = static_cast<std::uint8_t>(v.size());
        std::memcpy(def_.Bytes.data() + k.Offset + 1, v.data(), v.size());
        return true;
      }
    }
    return true;
  }

 private:
  std::string KeyName(const KeySpec& k) const {
    constexpr std::size_t kPrice8 = 64;
    // Byte 64 is PRICE8 of PricePatternView. It is tested as it stands at this moment, so PRICE8
    // must be stored before the keys that depend on it.
    if (k.Post == KeyPost::PricePattern && def_.Bytes[kPrice8] == 1) return "PRICE_1_1";
    return std::string(k.Key);
  }

  EventDefinition& def_;
  const TSpecIniFile& ini_;
  std::string section_;
  int nObjMod_;
};

}  // namespace

// Returns false when the title is missing, with the record untouched, or when a type key rejects
// the section, with the keys read up to then already stored.
bool ReadEventDefinition(EventDefinition& def, double& weight, const TSpecIniFile& ini, std::string_view section,
                         std::string& title, double& orbProp, double& orbShift, int nObjMod) {
  const std::string name(section.substr(0, std::min<std::size_t>(section.size(), 255)));
  // The default is a marker text, which tells a missing title from one that is present but empty.
  title = ini.ReadString(name, "_H", std::string(kTitleAbsent));
  if (title == kTitleAbsent) return false;

  SectionReader reader(def, ini, name, nObjMod);
  const auto keys = EventKeys();
  for (const KeySpec& k : keys) {
    // These keys come first because they set the type byte used below. Their result is ignored, so
    // a header key cannot reject the section.
    if (k.Type == kHeaderKeys) reader.Read(k);
  }
  // These three go to the caller's variables and not into the record, with kUndefined as the
  // default.
  ini.ReadFloat(name, "WEIGHT", kUndefined, weight);
  ini.ReadFloat(name, "Orb_Prop", kUndefined, orbProp);
  ini.ReadFloat(name, "Orb_Shift", kUndefined, orbShift);

  const std::uint8_t type = def.EventType();
  // Types without keys of their own are accepted with the header alone.
  if (type > 42 || type == etReserved28 || type == etReserved38) return true;
  for (const KeySpec& k : keys) {
    if (k.Type == type && !reader.Read(k)) return false;
  }
  return true;
}

bool IsSingleObjectDefinition(const EventDefinition& def, const Settings& settings) {
  // Change events, with a nonzero Mode, never count as single.
  if (def.Mode() != 0) return false;
  switch (def.EventType()) {
    case etAspect: {
      const auto v = def.View<AspectView>();
      return CountPoints(v.A1) == 1 && CountPoints(v.A4) == 1;
    }
    case etMidpoint: {
      const auto v = def.View<MidpointView>();
      return CountPoints(v.M1) == 1 && CountPoints(v.M2) == 1 && CountPoints(v.M5) == 1;
    }
    case etAngleCombination: {
      const auto v = def.View<AngleCombinationView>();
      return CountPoints(v.AN2) == 1 && CountPoints(v.AN4) == 1;
    }
    // Its objects are single bytes and not sets, so there is nothing to count.
    case etCompositePoint:
      return true;
    case etExtraBodyAspect: {
      const auto v = def.View<ExtraBodyAspectView>();
      int given = 0;  // element by element: the packed array's ints are not aligned
      for (std::size_t i = 0; i < sizeof v.ATA2 / sizeof v.ATA2[0]; ++i) given += v.ATA2[i] != 0 ? 1 : 0;
      return given == 1;
    }
    case etCycle:
      return settings.CycleEventSingleObject != 0;
    default:
      return false;
  }
}

}  // namespace natalfit::events
