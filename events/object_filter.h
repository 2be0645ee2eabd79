// Object filters: signs, houses, ruled houses and motion that an object must satisfy,
// with their text form in the event-model file (tokens ",N*").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "events/foundation_names.h"
#include "events/positions_record.h"

namespace natalfit::events {

// A set of 0..127 in 16 bytes, member n being bit n mod 8 of byte n div 8.
#pragma pack(push, 1)
struct SmallSet128 {
  std::uint8_t Bytes[16];
  bool Has(int n) const { return n >= 0 && n <= 127 && (Bytes[n / 8] >> (n % 8) & 1) != 0; }
  void Add(int n) {
    if (n >= 0 && n <= 127) Bytes[n / 8] = static_cast<std::uint8_t>(Bytes[n / 8] | 1 << (n % 8));
  }
  bool Empty() const;
  bool operator==(const SmallSet128&) const = default;
};

struct ObjectFilter {
  SmallSet128 Signs;
  SmallSet128 Houses;
  SmallSet128 RuledHouses;
  std::uint8_t HouseSource;  // 0 natal cusps, any other value transit cusps
  std::uint8_t RuledSource;
  std::uint8_t Motion;       // 0 any, 1 direct, 2 retrograde
  std::uint8_t Combine;      // 0 any given part, otherwise all given parts
};
#pragma pack(pop)
static_assert(sizeof(SmallSet128) == 16);
static_assert(sizeof(ObjectFilter) == 52);
static_assert(offsetof(ObjectFilter, HouseSource) == 48);

// Text is cut to 255 characters first, as the file's short strings are.
void ParseFilter(std::string_view text, ObjectFilter& f);
bool FilterNotEmpty(const ObjectFilter& f);
bool FilterEquals(const ObjectFilter& a, const ObjectFilter& b);
void FilterSides(const ObjectFilter& f, bool& natal, bool& transit);

// Whether the object passes the filter. Natal samples 2 and 3, transit records 2 and 3.
// An object above 39 or a side other than 0 and 1 has no longitude and fails a non-empty filter.
bool FilterMatches(std::uint8_t obj, std::uint8_t side, const ObjectFilter& f, const ChartRecord& natalSample2,
                   const ChartRecord& natalSample3, const PositionsRecord& transitRecord2,
                   const PositionsRecord& transitRecord3, std::uint8_t coordKind,
                   const Settings& settings = kDefaultSettings);

}  // namespace natalfit::events
